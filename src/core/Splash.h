#pragma once
// Splash: the first scene the launch runs. It draws nothing of its own (the
// Java side shows its splash picture over the app meanwhile). On the frame
// after it has appeared it sets up the game progress and builds the home
// page; no sooner than 3 s after its own creation it replaces itself by the
// home page, without a transition, and tells the Java side to take its
// picture away (action 14). The one scene change that does not go through
// the loading scene. Main thread only.
#include <cstdint>

#include "engine/scene/Layer.h"

namespace eng {
class Scene;
}

class Splash : public eng::Layer {
public:
    static constexpr int64_t kMinimumShowMs = 3000;
    static constexpr int kHideSplashPictureAction = 14;

    // A scene holding a new splash layer; null when the layer cannot be made.
    static eng::Scene* createScene();

    ~Splash() override;

    [[nodiscard]] bool init() override;
    void onEnterTransitionDidFinish() override;
    // The two steps: build what comes next, then show it.
    void onCreateNextScene(float dt);
    void onGotoNextScene(float dt);

    int64_t getCreationTime() const { return _creationTime; }
    // The home page's scene while it waits for its turn; null before and after.
    eng::Scene* getNextScene() const { return _nextScene; }

private:
    int64_t _creationTime = 0;
    eng::Scene* _nextScene = nullptr;  // retained until the switch
    bool _started = false;
};
