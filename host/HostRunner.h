#pragma once
// Runs the game the way a phone would, without a screen: sets up files, the
// clock and the renderer, launches the application delegate, pumps frames and
// plays a scenario of touches, keys and screenshots.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Scenario.h"
#include "engine/platform/Application.h"

namespace host {

// The moment headless runs start at: 2026-01-01 00:00:05 UTC (a day whose
// draw puts an event beside Zelly's door, which the town tour visits).
constexpr int64_t kVirtualEpochMillis = 1767225605000;

struct Options {
    std::string assetsDir = "assets";
    std::string dataDir = "run-data";
    double seconds = 5.0;          // how long the run lasts on the engine clock (may be infinite)
    bool realtime = false;         // follow the wall clock instead of the virtual one
    // Show the frames in a window, on the wall clock, with the mouse and keys
    // as fingers and device keys (HostWindow.h); closing the window ends the run.
    bool window = false;
    bool useGL = true;             // false: the null renderer (nothing is drawn)
    int frameWidth = 1363, frameHeight = 768;
    int language = 0;              // the device language number (0 English, 1 Chinese, 12 Arabic)
    std::string scenarioFile;
    std::string demo;              // a built-in test scene instead of the game ("" = the game)
    std::string layout;            // the layout the "layout" demo shows
    std::string play;              // an animation of it to play once at the start
    std::vector<std::string> extraSteps;  // scenario lines from the command line
    // The app's Java side on a real JVM (the bridge does nothing without one).
    bool java = true;
    std::string javaClassPath = ZELLY_JAVA_SIDE_JAR;
    std::string javaAnswers;       // a script of the Java side's answers
    std::string javaLibrary;       // the JVM library ("" searches the usual places)
    // Runs on the main thread after each scenario step has been carried out,
    // before the next frame: a test sees there the scene a screenshot showed.
    std::function<void(const Step&)> afterStep;
    // Where a run on the virtual clock starts, in milliseconds since the epoch:
    // every seed the game takes from the clock, the day's draw among them, is
    // then the same in every run. Runs on the wall clock (--realtime,
    // --window) start at the time of day.
    int64_t virtualEpochMillis = kVirtualEpochMillis;
};

struct RunResult {
    bool ok = false;
    // The options or the scenario cannot make a run (error says why): nothing ran.
    bool usageError = false;
    unsigned int frames = 0;
    int screenshotsWritten = 0;
    // Screenshots not written: the file could not be written, nothing could be
    // drawn, or the game ended before their time. (With the null renderer
    // screenshots are skipped, not failed.)
    int screenshotsFailed = 0;
    std::string error;
};

// Parses command-line arguments; false with a message on bad input. Numbers
// are read as Numbers.h says; --language is a number of eng::LanguageType.
// --window without --seconds runs until the window is closed.
[[nodiscard]] bool parseArgs(int argc, char** argv, Options* opts, std::string* message);
std::string usage();

// Runs the game (or a demo) for opts.seconds on the engine clock, or on the wall
// clock with opts.realtime or opts.window, a frame every frame interval. Refused
// as a usage error, before anything runs: a screenshot timed after the end, a
// frame size past what GL draws, a window without GL to draw its frames. A frame
// GL could not draw (out of memory) ends the run with an error, and so does a
// window that cannot be opened (no display). Closing the window ends the run
// like the end of its time, screenshots not yet due counting as not written.
RunResult run(const Options& opts, const Scenario& scenario);

// The delegate for a run: the game's own for "", else a built-in demo (the
// "layout" demo shows the layout named by `layout` and plays its animation
// `play`); null when unknown.
eng::ApplicationDelegate* createDelegateFor(const std::string& demo, const std::string& layout = "",
                                           const std::string& play = "");

} // namespace host
