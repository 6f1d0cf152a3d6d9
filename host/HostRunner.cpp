/*
 * Turns the command line into options and plays one run of the app with them. parseArgs() fills
 * the options and checks each value; run() merges the screenshots into the scenario, sets up
 * clock, folders, graphics and Java side in that order, launches the delegate, then alternates due
 * steps with frames until the time is up, the game ends, the window closes or GL fails. The
 * engine's state is process-wide, so a finished run ends by resetting it, which lets a later run
 * in the same process start afresh.
 */
#include "HostRunner.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>

#include "config/ConfigLanguageSetting.h"
#include "core/AppDelegateFactory.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "map/MapLibrary.h"
#include "engine/base/ProcessReset.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "HostGraphics.h"
#include "HostWindow.h"
#include "Numbers.h"
#include "layout/YKLayerJsonPreload.h"
#include "platform/YKJavaBridge.h"
#include "platform/YKJavaSide.h"

namespace host {
namespace {
// Upper bound of --language. It follows this one enumerator, so a language placed after it in the
// enum is refused until this line changes.
constexpr long kLastLanguage = static_cast<long>(eng::LanguageType::BULGARIAN);
} // namespace

// Written by hand beside parseArgs(): an option added there has to be added here too.
std::string usage() {
    return "usage: zelly-host [--assets DIR] [--data DIR] [--seconds S] [--scenario FILE]\n"
           "                  [--screenshot SECONDS:FILE.png]... [--language N] [--size WxH]\n"
           "                  [--demo NAME] [--layout LAYOUT [--play ANIMATION]] [--null-renderer] [--realtime]\n"
           "                  [--window]\n"
           "                  [--java-classpath PATH] [--java-answers FILE] [--java-libjvm FILE] [--no-java]\n"
           "demos: pictures, sprite3d, particles, platform, tmx, characters, props, townmap, effects,\n"
           "wardrobe, map, prepare, finish, layout (--layout "
           "names a layout of the pack: its file, or a part of it such as p301_homepage; --play\n"
           "plays one of its animations once)\n"
           "--window shows the frames in a window on the wall clock until it is closed (or for --seconds):\n"
           "the mouse is a finger, Ctrl adds its mirror image about the centre (pinch), Escape or\n"
           "Backspace is BACK, F1 or M is MENU\n";
}

// False means two things: help was asked for, with msg left empty, or an argument is bad, with the
// reason in msg. Options read before the bad one are already stored in o. A repeated option
// overwrites its earlier value, except --screenshot, which adds one more picture each time.
bool parseArgs(int argc, char** argv, Options* o, std::string* msg) {
    std::vector<std::string> shots;
    bool secondsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the value whatever it looks like, and moves i past it: in
        // "--demo --window" the demo is named "--window" and no window is asked for.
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
            if (!parseDecimal(v, &o->seconds) || o->seconds <= 0) {
                *msg = "--seconds takes a positive decimal number of seconds, not '" + v + "'";
                return false;
            }
            // Remembered apart from the value, so that --window leaves a given length alone
            // whichever of the two options comes first.
            secondsGiven = true;
        } else if (a == "--language") {
            if (!next(&v)) return false;
            long language = 0;
            if (!parseWhole(v, 0, kLastLanguage, &language)) {
                *msg = "--language takes a language number from 0 to " + std::to_string(kLastLanguage) + ", not '" +
                       v + "'";
                return false;
            }
            o->language = static_cast<int>(language);
        } else if (a == "--size") {
            if (!next(&v)) return false;
            // Split at the first lowercase x: 800x600 gives 800 and 600. The INT_MAX bound on both
            // parts keeps the casts to int below in range.
            const size_t x = v.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !parseWhole(v.substr(0, x), 1, INT_MAX, &w) ||
                !parseWhole(v.substr(x + 1), 1, INT_MAX, &h)) {
                *msg = "--size takes WxH in whole pixels, not '" + v + "'";
                return false;
            }
            o->frameWidth = static_cast<int>(w);
            o->frameHeight = static_cast<int>(h);
        } else if (a == "--screenshot") {
            if (!next(&v)) return false;
            shots.push_back(v);
        } else if (a == "--null-renderer") { o->useGL = false; }
        else if (a == "--realtime") { o->realtime = true; }
        else if (a == "--window") { o->window = true; }
        else if (a == "--no-java") { o->java = false; }
        else if (a == "--java-classpath") { if (!next(&o->javaClassPath)) return false; }
        else if (a == "--java-answers") { if (!next(&o->javaAnswers)) return false; }
        else if (a == "--java-libjvm") { if (!next(&o->javaLibrary)) return false; }
        else { *msg = "unknown argument " + a; return false; }
    }
    // A window is played with until it is closed.
    if (o->window && !secondsGiven) o->seconds = std::numeric_limits<double>::infinity();
    // Each picture becomes a line of scenario text: "2.5:out.png" turns into "2.5 screenshot
    // out.png". The split is at the first colon, so the file name may hold colons of its own.
    // Parsing here only checks the line, so that a mistake is reported as a bad argument; run()
    // parses the stored text again.
    for (auto& s : shots) {
        auto colon = s.find(':');
        if (colon == std::string::npos) { *msg = "--screenshot takes SECONDS:FILE, not '" + s + "'"; return false; }
        std::string step = s.substr(0, colon) + " screenshot " + s.substr(colon + 1);
        Scenario check;
        std::string why;
        if (!check.parse(step, &why)) {
            // "line 1: ..." says nothing here: the option is the line.
            *msg = "--screenshot '" + s + "': " + why.substr(why.find(": ") + 2);
            return false;
        }
        o->extraSteps.push_back(step);
    }
    return true;
}

namespace {

// The frame pump of --realtime: a frame every frame interval on the wall
// clock, the last wait cut short at the end of the run.
void waitForNextFrame(double* nextFrame, double interval, double end) {
    // nextFrame is a deadline carried from call to call, so a late wake-up shortens the next wait
    // instead of shifting all later frames. With an interval of 0.02, a deadline of 1.00 and the
    // clock at 1.005, the new deadline is 1.02 and the wait 0.015 s.
    const double now = eng::Clock::now();
    *nextFrame += interval;
    if (*nextFrame < now) *nextFrame = now;  // behind: no burst of frames to catch up
    // For a window without --seconds the end is infinite, and the minimum is then simply the
    // deadline.
    const double until = std::min(*nextFrame, end);
    if (until > now) std::this_thread::sleep_for(std::chrono::duration<double>(until - now));
}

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
    // A JVM that does not start is no error: the run goes on, and the answers file is not read.
    if (!YKJavaBridge::start(vm)) return;
    YKJavaSide::clearScript();
    YKJavaSide::clearCalls();
    std::string error;
    // The clearing above has to come before this, or it would drop the answers just loaded. A file
    // that cannot be read costs only a warning.
    if (!opts.javaAnswers.empty() && !YKJavaSide::loadScript(opts.javaAnswers, &error))
        eng::logPrint(eng::LOG_WARN, "host", "Java answers not read: %s", error.c_str());
}

// The layout's name counts only for the layout demo: "layout" with p301_homepage gives "Zelly:
// layout p301_homepage", while "tmx" gives "Zelly: tmx" even if a layout was named.
std::string windowTitle(const Options& opts) {
    if (opts.demo.empty()) return "Zelly";
    if (opts.demo == "layout" && !opts.layout.empty()) return "Zelly: layout " + opts.layout;
    return "Zelly: " + opts.demo;
}
} // namespace

// Failures come back in the result: error with usageError set is an option that cannot be
// honoured, error alone is a set-up or a frame that failed. The steps of scenarioIn must already
// be in time order, because they are played with an index that only moves forward and are sorted
// here only when --screenshot adds some.
RunResult run(const Options& opts, const Scenario& scenarioIn) {
    RunResult result;
    auto usageError = [&](const std::string& why) {
        result.error = why;
        result.usageError = true;
        return result;
    };
    Scenario scenario = scenarioIn;
    if (!opts.extraSteps.empty()) {
        std::string text;
        for (auto& st : opts.extraSteps) text += st + "\n";
        Scenario extra;
        std::string err;
        if (!extra.parse(text, &err)) return usageError("--screenshot: " + err);
        scenario.steps.insert(scenario.steps.end(), extra.steps.begin(), extra.steps.end());
        // Stable, so steps of equal time keep their order, and the scenario's own come before
        // those added by --screenshot: a touch and a picture both at 2 s are played in that order.
        std::stable_sort(scenario.steps.begin(), scenario.steps.end(),
                         [](const Step& a, const Step& b) { return a.time < b.time; });
    }
    const double end = opts.seconds;
    for (const Step& s : scenario.steps) {
        // Refused before anything starts, since such a picture could not be taken. In a 5 s run a
        // picture at 5 passes and one at 5.1 does not; with an infinite end none is refused.
        if (s.kind == Step::Kind::Screenshot && s.time > end + 1e-9) {
            char when[64];
            std::snprintf(when, sizeof when, "%g s, after the end of the run at %g s", s.time, end);
            return usageError("screenshot " + s.file + " at " + when);
        }
    }

    if (opts.window && !opts.useGL)
        return usageError("--window shows the frames GL draws: it does not go with --null-renderer");

    // The window first: without a display the run ends here, before anything starts.
    std::unique_ptr<Window> window;
    if (opts.window) {
        std::string why;
        window = Window::open(windowTitle(opts), opts.frameWidth, opts.frameHeight, &why);
        if (!window) {
            result.error = "--window: " + why;
            return result;
        }
    }
    // A window is played with as it comes: the engine's clock follows the wall clock.
    const bool realtime = opts.realtime || opts.window;

    // Every layer's hooks and resets, lowest first.
    registerGameLibraries();
    // The chosen epoch applies only to the virtual clock; a realtime run passes -1 in its place.
    eng::Clock::reset(realtime ? -1 : opts.virtualEpochMillis);
    eng::Clock::setVirtual(!realtime);

    // The error_code overloads keep a failing path from throwing; for the assets folder the
    // directory check below then reports it.
    std::error_code ec;
    std::filesystem::create_directories(opts.dataDir, ec);
    std::string assets = std::filesystem::absolute(opts.assetsDir, ec).string();
    std::string data = std::filesystem::absolute(opts.dataDir, ec).string();
    if (!std::filesystem::is_directory(assets)) {
        result.error = "no assets folder at " + assets;
        return result;
    }
    auto* files = eng::FileUtils::getInstance();
    // The pack is the app's package: relative search paths (the game's
    // "ZH_CN/" for Chinese) are taken inside it.
    files->setDefaultResourceRootPath(assets);
    files->setSearchPaths({assets});
    files->setWritablePath(data);

    auto* director = eng::Director::getInstance();
    // Has to come before Graphics::create(), which reads its size from the director.
    director->setFrameSize(static_cast<float>(opts.frameWidth), static_cast<float>(opts.frameHeight));
    std::string sizeError;
    std::unique_ptr<Graphics> graphics = Graphics::create(opts.useGL, &sizeError);
    if (!graphics) {
        eng::resetProcessState();
        return usageError("--size " + std::to_string(opts.frameWidth) + "x" + std::to_string(opts.frameHeight) +
                          ": " + sizeError);
    }
    // Graphics::create() accepts a machine without GL, but a window would then have nothing to
    // show, so here it ends the run.
    if (window && !graphics->drawsFrames()) {
        eng::resetProcessState();
        result.error = "--window: no GL context here to draw the frames with";
        return result;
    }

    // Done before launch(), so that a bridge request made while the app starts already meets the
    // Java side, or its absence, as the options ask.
    startJavaSide(opts);

    auto* app = eng::Application::getInstance();
    app->setCurrentLanguage(static_cast<eng::LanguageType>(opts.language));
    // The application is handed a bare pointer; ownership stays here, which keeps the delegate
    // alive through the loop and the final reset.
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

    // Index of the first step not yet played. The loop, the last call at the end of the run and
    // the count of missed pictures all go on from it.
    size_t next = 0;
    int screenshotsSkipped = 0;
    // Plays the steps due by now, each once. The 1e-9 forgives rounding: a time added up from
    // sixty frames of 1/60 s may fall a hair short of 1, and a step at 1 s must not slip to the
    // next frame for that.
    auto applyDue = [&](double now) {
        while (next < scenario.steps.size() && scenario.steps[next].time <= now + 1e-9) {
            const Step& s = scenario.steps[next++];
            eng::Vec2 p(s.x, s.y);
            // The fields change meaning with the kind: id is the touch for the finger steps, the
            // key code for Key, the amount for Hearts and the language number for Language, while
            // file is a path for Screenshot and a key for List.
            switch (s.kind) {
            case Step::Kind::Down: eng::TouchInput::began(s.id, p); break;
            case Step::Kind::Move: eng::TouchInput::moved(s.id, p); break;
            case Step::Kind::Up: eng::TouchInput::ended(s.id, p); break;
            case Step::Kind::Cancel: eng::TouchInput::cancelled(s.id, p); break;
            // Press and release come together, with no frame between them, so a held key cannot be
            // played this way.
            case Step::Kind::Key:
                eng::TouchInput::keyPressed(static_cast<eng::EventKeyboard::KeyCode>(s.id));
                eng::TouchInput::keyReleased(static_cast<eng::EventKeyboard::KeyCode>(s.id));
                break;
            // Saves the frame already drawn, not the coming one: a touch played just before at the
            // same time does not show in it yet.
            case Step::Kind::Screenshot:
                // Skipped counts only pictures given up through --null-renderer. If GL was asked
                // for but could not start, they count as failed.
                if (!opts.useGL) {
                    ++screenshotsSkipped;
                } else if (graphics->screenshot(s.file)) {
                    ++result.screenshotsWritten;
                } else {
                    ++result.screenshotsFailed;
                    eng::logPrint(eng::LOG_WARN, "host", "screenshot %s failed", s.file.c_str());
                }
                break;
            case Step::Kind::Background: app->enterBackground(); break;
            case Step::Kind::Foreground: app->enterForeground(); break;
            case Step::Kind::Hearts: GameManager::getInstance()->addHeart(s.id); break;
            case Step::Kind::List: Common::updateListByKey(s.file.c_str(), s.index, s.id, true); break;
            case Step::Kind::Language: ConfigLanguageSetting::instance()->setCurLanguage(s.id); break;
            }
            // Called for each step played, also for a picture that was skipped or failed.
            if (opts.afterStep) opts.afterStep(s);
        }
    };

    // Falls back to 60 frames a second when the director gives no positive interval. The value is
    // the time step of a virtual run and the pace of a realtime one.
    const double interval = director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60.0;
    double nextFrame = 0;
    bool frameFailed = false;
    bool windowClosed = false;
    // Lives outside the loop so that its storage is reused from frame to frame.
    std::vector<uint8_t> pixels;
    while (!director->hasEnded()) {
        // The person at the window acts before the scenario's steps of this frame.
        if (window && !window->pumpEvents()) {
            // Closing the window is a normal end: ok still becomes true below.
            windowClosed = true;
            break;
        }
        double now = eng::Clock::now();
        applyDue(now);
        // Tested after the steps and before the frame, so steps due now are played but no frame is
        // drawn past the end.
        if (now >= end - 1e-9) break;
        // The Java side hands its answers over on this thread, between frames.
        YKJavaBridge::pump();
        if (realtime) {
            director->mainLoop();
        } else {
            // On the virtual clock the background work of a frame (layout and
            // skeleton parsing, picture decoding) is finished before the next
            // frame, so a run does not depend on how fast this machine is.
            YKLayerJsonPreload::getInstance()->waitForParsingIdle(30.0);
            eng::TextureCache::getInstance()->waitForLoaderIdle();
            director->advance(static_cast<float>(interval));
        }
        // Counted before the failure check, so the error below names the failing frame, counting
        // from 1.
        ++result.frames;
        if (graphics->lastFrameFailed()) {
            frameFailed = true;
            break;
        }
        if (window) {
            // When the pixels cannot be read, show() is left out for this frame and the run goes
            // on.
            int width = 0, height = 0;
            if (graphics->readFrame(&pixels, &width, &height)) window->show(pixels.data(), width, height);
        }
        // A virtual run does not wait and goes as fast as the frames can be made.
        if (realtime) waitForNextFrame(&nextFrame, interval, end);
    }
    if (frameFailed) {
        result.error = "frame " + std::to_string(result.frames) + " could not be drawn: GL ran out of memory";
    } else {
        // Steps due at the very end of the run; none once the game has ended
        // or the window was closed: their frames were never drawn.
        if (!director->hasEnded() && !windowClosed) applyDue(end);
        // Two reasons are enough: after a run to its full time applyDue(end) has played every
        // picture, since later ones were refused at the start.
        const char* why = windowClosed ? "the window was closed" : "the game ended";
        for (; next < scenario.steps.size(); ++next) {
            const Step& s = scenario.steps[next];
            // Other steps left over are dropped without a word; only a missing picture is
            // something the caller waits for.
            if (s.kind != Step::Kind::Screenshot) continue;
            ++result.screenshotsFailed;
            eng::logPrint(eng::LOG_WARN, "host", "screenshot %s at %g s not taken: %s at %g s", s.file.c_str(),
                          s.time, why, eng::Clock::now());
        }
    }
    if (screenshotsSkipped > 0)
        eng::logPrint(eng::LOG_INFO, "host", "%d screenshots skipped: nothing is drawn with --null-renderer",
                      screenshotsSkipped);

    // Scenes, caches and every other process-wide state go, higher layers
    // first, while the drawing surface still stands.
    eng::resetProcessState();
    // Missed pictures do not make the run fail; a caller that needs them has to look at
    // screenshotsFailed too.
    result.ok = !frameFailed;
    return result;
}

} // namespace host
