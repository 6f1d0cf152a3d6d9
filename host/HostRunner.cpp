#include "HostRunner.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/AppDelegateFactory.h"
#include "core/CoreLibrary.h"
#include "engine/base/ProcessReset.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "HostGraphics.h"
#include "platform/YKJavaBridge.h"
#include "platform/YKJavaSide.h"

namespace host {

std::string usage() {
    return "usage: zelly-host [--assets DIR] [--data DIR] [--seconds S] [--scenario FILE]\n"
           "                  [--screenshot SECONDS:FILE.png]... [--language N] [--size WxH]\n"
           "                  [--demo NAME] [--layout LAYOUT [--play ANIMATION]] [--null-renderer] [--realtime]\n"
           "                  [--java-classpath PATH] [--java-answers FILE] [--java-libjvm FILE] [--no-java]\n"
           "demos: pictures, sprite3d, particles, platform, tmx, characters, townmap, layout (--layout\n"
           "names a layout of the pack: its file, or a part of it such as p301_homepage; --play\n"
           "plays one of its animations once)\n";
}

bool parseArgs(int argc, char** argv, Options* o, std::string* msg) {
    std::vector<std::string> shots;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string* out) {
            if (i + 1 >= argc) { *msg = a + " needs a value"; return false; }
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") { msg->clear(); return false; }
        else if (a == "--assets") { if (!next(&o->assetsDir)) return false; }
        else if (a == "--data") { if (!next(&o->dataDir)) return false; }
        else if (a == "--scenario") { if (!next(&o->scenarioFile)) return false; }
        else if (a == "--demo") { if (!next(&o->demo)) return false; }
        else if (a == "--layout") { if (!next(&o->layout)) return false; }
        else if (a == "--play") { if (!next(&o->play)) return false; }
        else if (a == "--seconds") {
            if (!next(&v)) return false;
            o->seconds = std::atof(v.c_str());
            if (o->seconds <= 0) { *msg = "--seconds must be positive"; return false; }
        } else if (a == "--language") {
            if (!next(&v)) return false;
            o->language = std::atoi(v.c_str());
        } else if (a == "--size") {
            if (!next(&v)) return false;
            if (std::sscanf(v.c_str(), "%dx%d", &o->frameWidth, &o->frameHeight) != 2 || o->frameWidth <= 0 ||
                o->frameHeight <= 0) {
                *msg = "--size takes WxH";
                return false;
            }
        } else if (a == "--screenshot") {
            if (!next(&v)) return false;
            shots.push_back(v);
        } else if (a == "--null-renderer") { o->useGL = false; }
        else if (a == "--realtime") { o->realtime = true; }
        else if (a == "--no-java") { o->java = false; }
        else if (a == "--java-classpath") { if (!next(&o->javaClassPath)) return false; }
        else if (a == "--java-answers") { if (!next(&o->javaAnswers)) return false; }
        else if (a == "--java-libjvm") { if (!next(&o->javaLibrary)) return false; }
        else { *msg = "unknown argument " + a; return false; }
    }
    for (auto& s : shots) {
        auto colon = s.find(':');
        if (colon == std::string::npos) { *msg = "--screenshot takes SECONDS:FILE"; return false; }
        o->extraSteps.push_back(s.substr(0, colon) + " screenshot " + s.substr(colon + 1));
    }
    return true;
}

namespace {
// The app's Java side: the JVM is started (or, in a later run of the same
// process, joined) on this thread, the engine's main thread. The bridge is
// installed by the platform layer's register function whether or not a JVM
// can start (without one it does nothing); the shutdown's reset lets go of it.
void startJavaSide(const Options& opts) {
    if (!opts.java) {
        eng::logPrint(eng::LOG_INFO, "host", "no Java side (--no-java): bridge requests do nothing");
        YKJavaBridge::detach();
        return;
    }
    YKJni::VMOptions vm;
    vm.classPath = opts.javaClassPath;
    vm.libjvmPath = opts.javaLibrary;
    if (!YKJavaBridge::start(vm)) return;
    YKJavaSide::clearScript();
    YKJavaSide::clearCalls();
    std::string error;
    if (!opts.javaAnswers.empty() && !YKJavaSide::loadScript(opts.javaAnswers, &error))
        eng::logPrint(eng::LOG_WARN, "host", "Java answers not read: %s", error.c_str());
}
} // namespace

RunResult run(const Options& opts, const Scenario& scenarioIn) {
    RunResult result;
    Scenario scenario = scenarioIn;
    if (!opts.extraSteps.empty()) {
        std::string text;
        for (auto& st : opts.extraSteps) text += st + "\n";
        Scenario extra;
        std::string err;
        if (!extra.parse(text, &err)) { result.error = err; return result; }
        scenario.steps.insert(scenario.steps.end(), extra.steps.begin(), extra.steps.end());
        std::stable_sort(scenario.steps.begin(), scenario.steps.end(),
                         [](const Step& a, const Step& b) { return a.time < b.time; });
    }

    // Every layer's hooks and resets, lowest first.
    registerGameLibraries();
    eng::Clock::reset();
    eng::Clock::setVirtual(!opts.realtime);

    std::error_code ec;
    std::filesystem::create_directories(opts.dataDir, ec);
    std::string assets = std::filesystem::absolute(opts.assetsDir, ec).string();
    std::string data = std::filesystem::absolute(opts.dataDir, ec).string();
    if (!std::filesystem::is_directory(assets)) {
        result.error = "no assets folder at " + assets;
        return result;
    }
    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({assets});
    files->setWritablePath(data);

    auto* director = eng::Director::getInstance();
    director->setFrameSize(static_cast<float>(opts.frameWidth), static_cast<float>(opts.frameHeight));
    std::unique_ptr<Graphics> graphics = Graphics::create(opts.useGL);

    startJavaSide(opts);

    auto* app = eng::Application::getInstance();
    app->setCurrentLanguage(static_cast<eng::LanguageType>(opts.language));
    std::unique_ptr<eng::ApplicationDelegate> delegate(createDelegateFor(opts.demo, opts.layout, opts.play));
    if (!delegate) {
        result.error = "unknown demo '" + opts.demo + "'";
        return result;
    }
    app->setDelegate(delegate.get());
    if (!app->launch()) {
        result.error = "the application refused to launch";
        return result;
    }

    size_t next = 0;
    const double end = opts.seconds;
    auto applyDue = [&](double now) {
        while (next < scenario.steps.size() && scenario.steps[next].time <= now + 1e-9) {
            const Step& s = scenario.steps[next++];
            eng::Vec2 p(s.x, s.y);
            switch (s.kind) {
            case Step::Kind::Down: eng::TouchInput::began(s.id, p); break;
            case Step::Kind::Move: eng::TouchInput::moved(s.id, p); break;
            case Step::Kind::Up: eng::TouchInput::ended(s.id, p); break;
            case Step::Kind::Cancel: eng::TouchInput::cancelled(s.id, p); break;
            case Step::Kind::Key:
                eng::TouchInput::keyPressed(static_cast<eng::EventKeyboard::KeyCode>(s.id));
                eng::TouchInput::keyReleased(static_cast<eng::EventKeyboard::KeyCode>(s.id));
                break;
            case Step::Kind::Screenshot:
                if (graphics->screenshot(s.file)) ++result.screenshotsWritten;
                else eng::logPrint(eng::LOG_WARN, "host", "screenshot %s failed", s.file.c_str());
                break;
            case Step::Kind::Background: app->enterBackground(); break;
            case Step::Kind::Foreground: app->enterForeground(); break;
            }
        }
    };

    const double interval = director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60.0;
    while (!director->hasEnded()) {
        double now = eng::Clock::now();
        applyDue(now);
        if (now >= end - 1e-9) break;
        // The Java side hands its answers over on this thread, between frames.
        YKJavaBridge::pump();
        if (opts.realtime) director->mainLoop();
        else director->advance(static_cast<float>(interval));
        ++result.frames;
    }
    applyDue(end);

    // Scenes, caches and every other process-wide state go, higher layers
    // first, while the drawing surface still stands.
    eng::resetProcessState();
    result.ok = true;
    return result;
}

} // namespace host
