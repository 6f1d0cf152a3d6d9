#pragma once
// Scene transitions. The director runs a transition as a scene; the transition
// shows the outgoing and the incoming scene and, when done, hands over to the
// incoming one.
//
// Lifecycle: when the transition starts, the outgoing scene gets
// onExitTransitionDidStart and the incoming scene onEnter; when it ends, the
// outgoing scene gets onExit (and cleanup when it was replaced, not pushed)
// and the incoming scene onEnterTransitionDidFinish. Touches are not delivered
// while a transition runs.
#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace eng {

class TransitionScene : public Scene {
public:
    static TransitionScene* create(float duration, Scene* scene);
    TransitionScene() = default;
    ~TransitionScene() override;
    [[nodiscard]] bool initWithDuration(float duration, Scene* scene);

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }

    // Ends the transition: shows the incoming scene and asks the director to
    // make it the running scene. Kinds call it when their animation is over.
    void finish();
    // Hides the outgoing scene and shows the incoming one.
    void hideOutShowIn();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Scene* _inScene = nullptr;   // retained
    Scene* _outScene = nullptr;  // retained
    float _duration = 0;
    bool _isInSceneOnTop = true;
    bool _cleanupOutScene = true;
    bool _finished = false;
};

} // namespace eng
