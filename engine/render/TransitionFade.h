#pragma once
// A transition through a colour: it draws a filled layer over the scenes, so
// it lives with the renderer.
#include "engine/base/Types.h"
#include "engine/scene/Transition.h"

namespace eng {

// Fades the outgoing scene out through a colour (black by default), then the
// incoming scene in, each over half the duration.
class TransitionFade : public TransitionScene {
public:
    static constexpr int kFadeLayerTag = 0xFADE;

    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    TransitionFade() = default;
    [[nodiscard]] bool initWithDuration(float duration, Scene* scene, const Color3B& color);

    const Color3B& getColor3B() const { return _fadeColor; }

    void onEnter() override;
    void onExit() override;

protected:
    Color3B _fadeColor = Color3B::BLACK;
};

} // namespace eng
