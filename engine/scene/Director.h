#pragma once
// The director: owns the scheduler, the action manager and the event
// dispatcher, the scene stack, the design resolution and the frame loop.
//
// Frame pump (advance): the clock moves by dt; unless animation is stopped or
// the director is paused, the scheduler runs (per-frame updates, timers, the
// action manager, functions queued for the main thread); a pending scene change
// takes effect; the running scene is drawn when a renderer is set; the
// autorelease pool is drained.
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/math/Math.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

class Director : public Ref {
public:
    static Director* getInstance();
    // Tears everything down (scenes, scheduler, actions, listeners) so that the
    // next getInstance starts afresh; tests call it between cases.
    static void destroyInstance();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    void setRenderer(Renderer* r) { _renderer = r; }

    // --- view ------------------------------------------------------------
    // The device surface in pixels. The engine starts with a neutral 960 x 640
    // for both; the app (or the host, or a test fixture) sets its own.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    // The design size in points (what nodes lay out against).
    Size getWinSize() const { return _designSize; }
    Size getWinSizeInPixels() const { return _frameSize; }
    // The part of the design area that is on screen.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Screen pixels (origin top left, y down) to world points and back.
    Vec2 convertToGL(const Vec2& screen) const;
    Vec2 convertToUI(const Vec2& world) const;
    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float f) { _contentScaleFactor = f; }
    // The viewport rectangle in pixels the design area maps to.
    Rect getViewportRect() const;

    // --- scenes ----------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popToRootScene();
    Scene* getRunningScene() const { return _runningScene; }
    size_t getSceneCount() const { return _sceneStack.size(); }
    // True while a transition scene runs or a change waits for the next frame.
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }

    // --- frame loop ------------------------------------------------------
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    // While stopped, frames neither tick the scheduler nor draw.
    void stopAnimation() { _invalid = true; }
    void startAnimation();
    bool isAnimationRunning() const { return !_invalid; }
    // Pause keeps drawing but freezes the scheduler's time.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    // Ends the director: the running scene exits and the loop stops.
    void end();
    bool hasEnded() const { return _ended; }

    // One frame of dt seconds on the engine clock (virtual mode advances it).
    void advance(float dt);
    // Advance in steps of the animation interval until `seconds` have passed.
    void runFor(double seconds);
    // One frame in real-time mode: dt from the clock since the last frame.
    void mainLoop();
    void drawScene();
    // Replaces the plain visit of the running scene when drawing (the renderer
    // installs its frame begin/end here). Called only while a renderer is set.
    void setDrawHook(std::function<void(Renderer*, Scene*)> hook) { _drawHook = std::move(hook); }

    float getDeltaTime() const { return _deltaTime; }
    unsigned int getTotalFrames() const { return _totalFrames; }

    // Called when the running scene leaves; observers such as caches hook in.
    void purgeCachedData();
    void setPurgeCachedDataHook(std::function<void()> hook) { _purgeHook = std::move(hook); }

    Color4F getClearColor() const { return _clearColor; }
    void setClearColor(const Color4F& c) { _clearColor = c; }

private:
    friend class TransitionScene;
    Director();
    ~Director() override;
    void setNextScene();
    void updateViewport();
    void purgeScenes();

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;

    Size _frameSize{960, 640};
    Size _designSize{960, 640};
    ResolutionPolicy _policy = ResolutionPolicy::UNKNOWN;
    float _scaleX = 1, _scaleY = 1;
    float _contentScaleFactor = 1;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    std::vector<Scene*> _sceneStack;  // retained
    bool _sendCleanupToScene = false;

    double _animationInterval = 1.0 / 60.0;
    bool _invalid = false;
    bool _paused = false;
    bool _ended = false;
    float _deltaTime = 0;
    double _lastFrameTime = -1;
    unsigned int _totalFrames = 0;
    std::function<void()> _purgeHook;
    Color4F _clearColor{0, 0, 0, 1};
    std::function<void(Renderer*, Scene*)> _drawHook;
    Size _requestedDesignSize{960, 640};  // as asked; FIXED_* policies widen _designSize
    bool _cleanupOldScene = false;          // the pending change cleans the leaving scene up
    bool _scenesPurged = false;
};

} // namespace eng
