#pragma once
// GameApplication: the game's application delegate. At launch it fixes the
// design resolution (1363 x 768, no border) and the scale factors
// TO_SCALE_WIDTH / TO_SCALE_HEIGHT (core/ScreenScale.h), the language and the
// file search path ("ZH_CN/" in front for Chinese; English for every other
// language), switches adverts off for the store "China_Telecom" and the
// channel "AUDIT" (for the rest of the process), sets the frame interval to
// 1/60 s, runs the first scene, starts the platform bridge, tells the Java
// side the native version (2), starts the session timer and preloads the
// sound group "Common".
//
// Sessions: 2 s after the launch the more-games feed is refreshed, the rating
// prompt offered and a full-screen advert prepared. Going to the background
// stops the frame loop and pauses every sound; coming back resumes them, and
// after 30 000 ms or more away it is a new session: the resume advert at once
// for the stores "GOOGLE_PLAY", "AMAZON" and "CAFE_BAZAAR", and after 2 s the
// feed and the rating offer again.
//
// The first scene comes from a seam: the splash scene's maker when the layer
// that has it installs one (setFirstSceneMaker, from its register function),
// an empty scene until then.
//
// Main thread only.
#include <cstdint>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/platform/Application.h"

namespace eng {
class Scene;
}

// Runs the delayed work of a session on the engine's scheduler.
class SessionTimer : public eng::Ref {
public:
    static constexpr float kDelaySeconds = 2.0f;

    // Once, 2 s from now.
    void sessionStart();
    void sessionResume();
    // More games, the rating offer and a full-screen advert made ready.
    void onSessionStartTimer(float);
    // More games and the rating offer.
    void onSessionResumeTimer(float);

private:
    void schedule(const char* key, void (SessionTimer::*step)(float));
};

class GameApplication : public eng::ApplicationDelegate {
public:
    static constexpr float kDesignWidth = 1363;
    static constexpr float kDesignHeight = 768;
    static constexpr double kFrameInterval = 1.0 / 60.0;
    static constexpr int kNativeVersion = 2;
    static constexpr int64_t kNewSessionAfterMs = 30000;
    static constexpr int kLanguageChinese = 1;
    static constexpr int kLanguageEnglish = 0;
    static constexpr const char* kMoreGamesAppKey = "QT7KWZAPN28XJD";
    static constexpr const char* kFullScreenAdKey = "bH2rTq9LxVe4NcKs8GwDa3Pm";

    // What the GL context is asked for (the platform makes it; the Linux host
    // makes its offscreen context before the launch).
    struct GLContextAttrs {
        int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
    };

    using SceneMaker = std::function<eng::Scene*()>;
    // The maker of the first scene (null: an empty scene).
    static void setFirstSceneMaker(SceneMaker maker);
    // No maker (process reset).
    static void resetForProcess();

    void initGLContextAttrs() override { _glContextAttrs = GLContextAttrs(); }
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    const GLContextAttrs& getGLContextAttrs() const { return _glContextAttrs; }
    int64_t getBackgroundTime() const { return _backgroundTime; }
    SessionTimer& getSessionTimer() { return _sessionTimer; }

private:
    int64_t _backgroundTime = 0;
    SessionTimer _sessionTimer;
    GLContextAttrs _glContextAttrs;
};
