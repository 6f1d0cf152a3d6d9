/*
 * Drives the game one frame at a time and changes scenes between the scheduler's work and the
 * drawing. Replacing, pushing or popping a scene edits the stack and records a pending scene;
 * advance lets setNextScene carry the change out after the scheduler has run, so callbacks still
 * see the old scene as running. The stack and the running slot hold separate references, so a
 * scene taken off the stack lives until it has exited. The view functions share scales that
 * updateViewport derives from the frame size, the requested design size and the policy.
 */
#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"

namespace eng {
namespace {
Director* s_director = nullptr;
} // namespace

Director* Director::getInstance() {
    if (!s_director) s_director = new Director();
    return s_director;
}

void Director::destroyInstance() {
    Director* d = s_director;
    if (!d) return;
    // The instance stays reachable while scenes exit: their hooks may ask for it.
    d->purgeScenes();
    // Break the reference cycles between the managers and the nodes they hold.
    d->_actionManager->removeAllActions();
    d->_scheduler->unscheduleAll();
    // The constructor's update captured the action manager as a plain pointer, so it is withdrawn
    // by its target before the managers are released.
    d->_scheduler->unscheduleUpdate(d->_actionManager);
    d->_scheduler->removeAllFunctionsToBePerformedInMainThread();
    d->_eventDispatcher->removeAllEventListeners();
    // Fingers held in one run of the engine mean nothing to the next.
    TouchInput::reset();
    s_director = nullptr;
    d->release();
}

// Nothing built here may call getInstance: s_director is still null until this constructor
// returns, so the call would construct another director.
Director::Director() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    // Actions run as the scheduler's first per-frame update.
    ActionManager* am = _actionManager;
    // The action manager is also the target, the key destroyInstance unschedules it by. The false
    // starts the update unpaused.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false, [am](float dt) { am->update(dt); });
    _eventDispatcher = new EventDispatcher();
    updateViewport();
}

Director::~Director() {
    _eventDispatcher->release();
    _actionManager->release();
    _scheduler->release();
}

// --- view --------------------------------------------------------------------

void Director::setFrameSize(float width, float height) {
    // Zero and negative sizes are refused because the scales come from dividing by the design
    // size, and the conversions divide by the scales in turn.
    if (width <= 0 || height <= 0) {
        logPrint(LOG_WARN, "Director", "ignoring frame size %gx%g", width, height);
        return;
    }
    _frameSize = Size(width, height);
    updateViewport();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) {
        logPrint(LOG_WARN, "Director", "ignoring design resolution %gx%g", width, height);
        return;
    }
    // Kept apart from _designSize, which the FIXED policies overwrite. A later frame resize then
    // starts from what was asked for, not from an already adjusted size.
    _requestedDesignSize = Size(width, height);
    _policy = policy;
    updateViewport();
}

// With a 1920x1080 frame and a 960x640 design, sx is 2 and sy is 1.6875. NO_BORDER takes 2 for
// both axes and SHOW_ALL takes 1.6875. FIXED_HEIGHT keeps 640 points of height and widens the
// design to about 1137.8; FIXED_WIDTH keeps 960 and cuts the height to 540.
void Director::updateViewport() {
    _designSize = _requestedDesignSize;
    float sx = _frameSize.width / _designSize.width;
    float sy = _frameSize.height / _designSize.height;
    switch (_policy) {
    case ResolutionPolicy::NO_BORDER:
        sx = sy = std::max(sx, sy);
        break;
    case ResolutionPolicy::SHOW_ALL:
        sx = sy = std::min(sx, sy);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        // The height fits; the width follows the frame's aspect.
        sx = sy;
        _designSize.width = _frameSize.width / sx;
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        sy = sx;
        _designSize.height = _frameSize.height / sy;
        break;
    // The axes keep their separate scales, so the design fills the frame and stretches when the
    // aspects differ.
    case ResolutionPolicy::EXACT_FIT:
    case ResolutionPolicy::UNKNOWN:
        break;
    }
    _scaleX = sx;
    _scaleY = sy;
}

// Centres the scaled design area in the frame. For 960x640 in 1920x1080, SHOW_ALL gives 1620x1080
// at x 150, leaving bars at the sides; NO_BORDER gives 1920x1280 at y -100, so the origin can be
// negative.
Rect Director::getViewportRect() const {
    const float w = _designSize.width * _scaleX, h = _designSize.height * _scaleY;
    return Rect((_frameSize.width - w) / 2, (_frameSize.height - h) / 2, w, h);
}

Size Director::getVisibleSize() const {
    if (_policy == ResolutionPolicy::NO_BORDER) return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    return _designSize;
}

// Under NO_BORDER the overhang is split evenly. In the 1920x1080 example 960x540 points are
// visible, so the origin is (0, 50).
Vec2 Director::getVisibleOrigin() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        Size v = getVisibleSize();
        return Vec2((_designSize.width - v.width) / 2, (_designSize.height - v.height) / 2);
    }
    return Vec2::ZERO;
}

// Flips y, removes the viewport offset, then undoes the scale. Under SHOW_ALL in the example
// above, screen pixel (150, 1080) becomes world point (0, 0).
Vec2 Director::convertToGL(const Vec2& screen) const {
    const Rect vp = getViewportRect();
    return Vec2((screen.x - vp.origin.x) / _scaleX, (_frameSize.height - screen.y - vp.origin.y) / _scaleY);
}

Vec2 Director::convertToUI(const Vec2& world) const {
    const Rect vp = getViewportRect();
    return Vec2(world.x * _scaleX + vp.origin.x, _frameSize.height - (world.y * _scaleY + vp.origin.y));
}

// --- scenes ------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logPrint(LOG_WARN, "Director", "runWithScene: no scene");
        return;
    }
    if (_runningScene || !_sceneStack.empty()) {
        logPrint(LOG_WARN, "Director", "runWithScene while a scene runs; replacing it");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logPrint(LOG_WARN, "Director", "replaceScene: no scene");
        return;
    }
    if (_sceneStack.empty()) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) return;
    // Retained before the top is released, because both may be the same scene and the release
    // could otherwise free it.
    scene->retain();
    Scene* top = _sceneStack.back();
    _sceneStack.back() = scene;
    top->release();  // the running scene keeps its own reference
    // Replacing the top with the scene already running cancels a pending change instead of
    // queueing one.
    _nextScene = scene == _runningScene ? nullptr : scene;
    _cleanupOldScene = true;
    _sendCleanupToScene = true;
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logPrint(LOG_WARN, "Director", "pushScene: no scene");
        return;
    }
    scene->retain();
    _sceneStack.push_back(scene);
    _nextScene = scene;
    // The covered scene stays on the stack to be entered again later, so it exits without the
    // cleanup that would drop its actions and timers.
    _cleanupOldScene = false;
    _sendCleanupToScene = true;
}

void Director::popScene() {
    if (_sceneStack.empty()) return;
    Scene* top = _sceneStack.back();
    _sceneStack.pop_back();
    top->release();
    if (_sceneStack.empty()) {
        // The last scene is off the stack but still in the running slot; purgeScenes exits it on
        // the next advance.
        end();
        return;
    }
    _nextScene = _sceneStack.back();
    _cleanupOldScene = true;
    _sendCleanupToScene = true;
}

void Director::popToRootScene() {
    if (_sceneStack.size() <= 1) return;
    while (_sceneStack.size() > 1) {
        Scene* s = _sceneStack.back();
        _sceneStack.pop_back();
        // The running scene is skipped here because it must exit before it is cleaned up, which
        // setNextScene does.
        if (s != _runningScene) s->cleanup();
        s->release();
    }
    _nextScene = _sceneStack.back();
    _cleanupOldScene = true;
    _sendCleanupToScene = true;
}

void Director::setNextScene() {
    Scene* next = _nextScene;
    // Cleared before any hook runs, so a scene change requested from a hook survives until the
    // next frame.
    _nextScene = nullptr;
    if (!next || next == _runningScene) {
        _sendCleanupToScene = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
        return;
    }
    auto* runningTransition = dynamic_cast<TransitionScene*>(_runningScene);
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;
    // A transition hands over to its own incoming scene, which it has entered
    // already; any other scene replacing a running transition cuts it short.
    const bool handOver = runningTransition && runningTransition->getInScene() == next;

    Scene* old = _runningScene;
    next->retain();
    // A transition that comes in keeps the old scene on stage and exits it itself.
    if (old && !nextIsTransition) {
        old->onExitTransitionDidStart();
        old->onExit();
        if (_cleanupOldScene) old->cleanup();
        // Cut short: the scene that was coming in leaves with the transition.
        if (runningTransition && !handOver) {
            Scene* in = runningTransition->getInScene();
            if (in->isRunning()) {
                in->onExitTransitionDidStart();
                in->onExit();
            }
            if (_cleanupOldScene) in->cleanup();
        }
    }
    _runningScene = next;
    // On a handover the transition has already entered this scene, and entering it here would run
    // its hooks twice.
    if (!handOver) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
    if (old) old->release();
    // A pending scene at this point was requested by one of the hooks above.
    _sendCleanupToScene = nextIsTransition || _nextScene != nullptr;
}

// Empties the running slot and the stack into locals first, so hooks that ask for the running
// scene get null and cannot disturb the loop. A scene that is both running and stacked is cleaned
// up once but released twice, once for each reference.
void Director::purgeScenes() {
    _nextScene = nullptr;
    Scene* running = _runningScene;
    _runningScene = nullptr;
    if (running) {
        if (running->isRunning()) {
            running->onExitTransitionDidStart();
            running->onExit();
        }
        running->cleanup();
    }
    std::vector<Scene*> stack;
    stack.swap(_sceneStack);
    for (Scene* s : stack) {
        if (s != running) s->cleanup();
        s->release();
    }
    if (running) running->release();
    _sendCleanupToScene = false;
}

// --- frame loop --------------------------------------------------------------

void Director::startAnimation() {
    _invalid = false;
    _lastFrameTime = -1;  // the first real-time frame after a stop gets dt 0
}

void Director::pause() { _paused = true; }

void Director::resume() {
    _paused = false;
    // Makes the next real-time frame start with dt 0, so time spent paused does not arrive as one
    // long step.
    _lastFrameTime = -1;
}

void Director::end() { _ended = true; }

void Director::advance(float dt) {
    // Written this way round so that NaN becomes 0 as well, not just negative values.
    if (!(dt > 0)) dt = 0;
    Clock::advance(dt);
    if (_ended) {
        // The end takes effect at the next frame, outside any callback.
        if (!_scenesPurged) {
            // Later frames after the end only move the clock and drain the pool.
            _scenesPurged = true;
            purgeScenes();
        }
        AutoreleasePool::current()->clear();
        return;
    }
    if (!_invalid) {
        _deltaTime = dt;
        if (!_paused) _scheduler->update(dt);
        // Placed before drawing so the new scene appears in this same frame. It also runs while
        // paused.
        if (_nextScene) setNextScene();
        if (_renderer) drawScene();
        ++_totalFrames;
    }
    AutoreleasePool::current()->clear();
}

void Director::runFor(double seconds) {
    const double step = _animationInterval > 0 ? _animationInterval : 1.0 / 60.0;
    double remaining = seconds;
    while (remaining > 1e-9) {
        const double dt = std::min(step, remaining);
        advance(static_cast<float>(dt));
        remaining -= dt;
    }
}

void Director::mainLoop() {
    double dt;
    if (Clock::isVirtual()) {
        // Virtual time moves by exactly one interval per call, whatever the real time between
        // calls.
        dt = _animationInterval;
    } else {
        const double now = Clock::now();
        dt = _lastFrameTime < 0 ? 0 : now - _lastFrameTime;
        _lastFrameTime = now;
    }
    advance(static_cast<float>(dt));
}

void Director::drawScene() {
    if (!_renderer || !_runningScene) return;
    if (_drawHook) {
        // The hook takes over completely, so it has to visit the scene itself.
        _drawHook(_renderer, _runningScene);
    } else {
        _runningScene->visit(_renderer, Mat4::IDENTITY, 0);
    }
}

void Director::purgeCachedData() {
    if (_purgeHook) _purgeHook();
}

} // namespace eng
