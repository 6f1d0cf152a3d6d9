// The host runs a built-in scene headless, plays a scenario and writes frames.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>

#include "HostRunner.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Image.h"
#include "nodes/YKUtils.h"
#include "support/TestFiles.h"

namespace {
// The options of a run of `demo` for `seconds`, its data in dir.
host::Options demoOptions(const std::string& dir, const char* demo, double seconds,
                          const std::string& assets = ZELLY_ASSETS_DIR) {
    // dir is joined to "data" without a separator, so it has to end with a slash.
    host::Options opts;
    opts.assetsDir = assets;
    opts.dataDir = dir + "data";
    opts.seconds = seconds;
    opts.demo = demo;
    return opts;
}
} // namespace

// Two taps on one button, each a down and an up 0.1 s apart at the same point. The log line with
// the number 2 shows that both were counted, and the picture is taken at 1.5 s, after the second
// tap has ended.
TEST(HostRun, PicturesDemoAnswersTapsAndWritesItsFrame) {
    testsupport::TempFolder folder("host-pictures");
    std::string dir = folder.path();
    const host::Options opts = demoOptions(dir, "pictures", 2);
    host::Scenario scenario;
    std::string err;
    ASSERT_TRUE(scenario.parse("0.5 down 1 621 180\n0.6 up 1 621 180\n"
                               "1.0 down 1 621 180\n1.1 up 1 621 180\n"
                               "1.5 screenshot " + dir + "frame.png\n",
                               &err))
        << err;
    // Made before the run, since the lines looked for below are logged while it plays.
    eng::LogCapture log;
    host::RunResult r = host::run(opts, scenario);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.frames, 120u);  // two seconds at 60 frames a second, on the engine clock
    EXPECT_TRUE(log.contains("button clicked 2"));
    // The frame count and the log are checked first, so they still hold the host to account on a
    // machine without GL; only the picture checks are skipped.
    if (r.screenshotsWritten == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    eng::Image img;
    ASSERT_TRUE(img.initWithImageFile(dir + "frame.png"));
    EXPECT_EQ(img.getWidth(), 1363);
    EXPECT_EQ(img.getHeight(), 768);
}

// The assets folder of this run is the folder of real particle lists, not the pack. The test needs
// that data and is left out where it is absent.
TEST(HostRun, ParticlesDemoShowsTheRealListsMidFlight) {
    ZELLY_REQUIRE_REALDATA();
    const std::string lists = testsupport::realdata("particle-plist");
    testsupport::TempFolder folder("host-particles");
    const std::string dir = folder.path();
    const host::Options opts = demoOptions(dir, "particles", 2, lists);
    host::Scenario scenario;
    std::string err;
    ASSERT_TRUE(scenario.parse("1.75 screenshot " + dir + "frame.png\n", &err)) << err;
    host::RunResult r = host::run(opts, scenario);
    ASSERT_TRUE(r.ok) << r.error;
    if (r.screenshotsWritten == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    eng::Image img;
    ASSERT_TRUE(img.initWithImageFile(dir + "frame.png"));
    ASSERT_EQ(img.getWidth(), 1363);
    // Each effect lights its quarter of the dark sky (rows counted from the top).
    struct Effect {
        const char* list;
        int x, y;
    } effects[] = {{"Phoenix", 340, 292}, {"SpinningPeas", 1022, 292}, {"qipao01", 340, 630}, {"magic", 1022, 522}};
    // Each effect has its own window of 260 by 260 pixels round its point, so one that shows
    // nothing fails by name even when the other three are bright.
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.list);
        int lit = 0;
        // For the list at y 630 the rows run from 500 to 759. The clamps keep a point nearer the
        // top or bottom edge from reading outside the 768 rows; the columns have none, so x must
        // stay at least 130 from either side.
        for (int y = std::max(0, e.y - 130); y < std::min(768, e.y + 130); ++y)
            for (int x = e.x - 130; x < e.x + 130; ++x) {
                // Four bytes a pixel, rows stored from the top. The width of 1363 is fixed here,
                // which is why it is asserted before the loop.
                const unsigned char* p = img.getData() + (size_t(y) * 1363 + x) * 4;
                // The three channels add up to 765 at most, so a pixel counts as lit from about
                // two fifths of full white.
                if (p[0] + p[1] + p[2] > 300) ++lit;
            }
        EXPECT_GT(lit, 20);
    }
}

// Both refusals come back as a result with ok false and an error text that names the cause, so a
// caller can show it as it stands.
TEST(HostRun, RefusesAnUnknownDemoAndAMissingAssetsFolder) {
    testsupport::TempFolder folder("host-bad");
    std::string dir = folder.path();
    host::Options opts = demoOptions(dir, "no-such-demo", 0.1);
    host::RunResult r = host::run(opts, host::Scenario{});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no-such-demo"), std::string::npos);

    // The options are used again with the demo name cleared, so the second refusal can only be put
    // down to the missing folder.
    opts.demo.clear();
    opts.assetsDir = dir + "missing";
    r = host::run(opts, host::Scenario{});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no assets folder"), std::string::npos);
}

// Reads one full command line into options, then a bad one. The first array holds a value for each
// option but the flag --null-renderer, which turns useGL off by itself.
TEST(HostRun, ArgumentsBecomeOptionsAndScreenshotSteps) {
    const char* argv[] = {"zelly-host", "--seconds", "4", "--demo", "pictures", "--screenshot", "1.5:a.png",
                          "--size", "800x600", "--null-renderer", "--language", "12"};
    host::Options o;
    std::string msg;
    ASSERT_TRUE(host::parseArgs(static_cast<int>(std::size(argv)), const_cast<char**>(argv), &o, &msg)) << msg;
    EXPECT_DOUBLE_EQ(o.seconds, 4);
    EXPECT_EQ(o.demo, "pictures");
    EXPECT_EQ(o.frameWidth, 800);
    EXPECT_EQ(o.frameHeight, 600);
    EXPECT_FALSE(o.useGL);
    EXPECT_EQ(o.language, 12);
    ASSERT_EQ(o.extraSteps.size(), 1u);
    // The argument "1.5:a.png" is rewritten as a scenario line: the colon becomes the word
    // screenshot and the file name is kept as given.
    EXPECT_EQ(o.extraSteps[0], "1.5 screenshot a.png");

    // The message has to show the expected form WxH, not just say that the size is bad.
    const char* bad[] = {"zelly-host", "--size", "big"};
    EXPECT_FALSE(host::parseArgs(3, const_cast<char**>(bad), &o, &msg));
    EXPECT_NE(msg.find("WxH"), std::string::npos);
}

// A window without --seconds runs for an infinite time, and without a window the default is 5 s.
// The case with both options is given in both orders, because --window must not overwrite seconds
// that were read before it.
TEST(HostRun, AWindowRunsUntilItIsClosedUnlessGivenSeconds) {
    struct Case {
        std::vector<const char*> args;
        bool window;
        double seconds;
    } cases[] = {
        {{"--window"}, true, std::numeric_limits<double>::infinity()},
        {{"--window", "--seconds", "3"}, true, 3},
        {{"--seconds", "3", "--window"}, true, 3},
        {{}, false, 5},
    };
    for (const Case& c : cases) {
        // The first entry stands for the program name, as in main's argv; the case's own arguments
        // follow it.
        std::vector<const char*> argv = {"zelly-host"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        host::Options o;
        std::string msg;
        ASSERT_TRUE(host::parseArgs(static_cast<int>(argv.size()), const_cast<char**>(argv.data()), &o, &msg)) << msg;
        EXPECT_EQ(o.window, c.window);
        // Compared with plain equality: infinity equals itself, while a comparison by difference
        // would give NaN.
        EXPECT_EQ(o.seconds, c.seconds);
    }
}

// The values cover not-a-number, infinity, overflow, trailing text, hexadecimal, zero, an empty
// text and a leading space. Each has to be refused outright rather than read in part, so "3abc"
// must not pass as 3.
TEST(HostRun, BadNumbersAndOptionsAreRefusedNamingTheOption) {
    struct Case {
        std::vector<const char*> args;
        const char* option;
    } cases[] = {
        {{"--seconds", "nan"}, "--seconds"},      {{"--seconds", "inf"}, "--seconds"},
        {{"--seconds", "1e400"}, "--seconds"},    {{"--seconds", "3abc"}, "--seconds"},
        {{"--seconds", "0x10"}, "--seconds"},     {{"--seconds", "0"}, "--seconds"},
        {{"--seconds", ""}, "--seconds"},         {{"--seconds", " 2"}, "--seconds"},
        {{"--language", "9999"}, "--language"},   {{"--language", "-7"}, "--language"},
        {{"--language", "x"}, "--language"},      {{"--language", "1.5"}, "--language"},
        {{"--language", "19"}, "--language"},     {{"--size", "800x"}, "--size"},
        {{"--size", "0x600"}, "--size"},          {{"--size", "800x600x2"}, "--size"},
        {{"--size", "99999999999x2"}, "--size"},  {{"--size", "1e3x600"}, "--size"},
        {{"--screenshot", "abc:x.png"}, "--screenshot"}, {{"--screenshot", "nan:x.png"}, "--screenshot"},
        {{"--screenshot", "x.png"}, "--screenshot"},     {{"--screenshot", "1:"}, "--screenshot"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"zelly-host"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* a : c.args) shown += std::string(a) + " ";
        // New for each case, so nothing read from one command line carries over to the next.
        host::Options o;
        std::string msg;
        EXPECT_FALSE(host::parseArgs(static_cast<int>(argv.size()), const_cast<char**>(argv.data()), &o, &msg))
            << shown;
        // The message must name the option at fault, and the arguments are printed with it to tell
        // the cases apart when one fails.
        EXPECT_NE(msg.find(c.option), std::string::npos) << shown << "-> " << msg;
    }
    // The accepted side of the same limits: an exponent gives 10 seconds, language 18 passes where
    // 19 was refused above, and a time may begin with its decimal point.
    const char* good[] = {"zelly-host", "--seconds", "1e1", "--language", "18", "--screenshot", ".5:a.png"};
    host::Options o;
    std::string msg;
    ASSERT_TRUE(host::parseArgs(static_cast<int>(std::size(good)), const_cast<char**>(good), &o, &msg)) << msg;
    EXPECT_DOUBLE_EQ(o.seconds, 10);
    EXPECT_EQ(o.language, 18);
}

namespace {

// A small frame of the pictures demo for tests of the run itself. The folder must outlive the run,
// as the data is kept inside it.
host::Options picturesRun(const testsupport::TempFolder& folder, double seconds) {
    host::Options opts = demoOptions(folder.path(), "pictures", seconds);
    opts.frameWidth = 320;
    opts.frameHeight = 240;
    opts.java = false;  // what these runs look at needs no Java side
    return opts;
}

// Asks a tiny default backend whether it has GL. A backend that could not be made counts as no GL,
// so the callers skip their drawing checks instead of failing.
bool glAvailable() {
    auto b = eng::RenderBackend::createDefault(8, 8);
    return b && b->hasGL();
}

} // namespace

// The two screenshots come by different ways, one as an extra step and one from the scenario. The
// one at exactly 1 s is within the run, while the one at 1.5 s makes the whole run a usage error.
TEST(HostRun, AScreenshotAfterTheEndIsAUsageError) {
    testsupport::TempFolder folder("host-late");
    host::Options opts = picturesRun(folder, 1);
    // The slash operator binds tighter than the plus, so the path is joined first and then
    // appended to the step's text.
    opts.extraSteps.push_back("1 screenshot " + folder / "last.png");  // at the end: taken
    host::Scenario scenario;
    std::string err;
    ASSERT_TRUE(scenario.parse("1.5 screenshot " + folder / "late.png" + "\n", &err)) << err;
    host::RunResult r = host::run(opts, scenario);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.usageError);
    // No frames at all: the steps are checked against the end before the run begins, not when the
    // late one falls due.
    EXPECT_EQ(r.frames, 0u);
    EXPECT_NE(r.error.find("late.png at 1.5 s, after the end of the run at 1 s"), std::string::npos) << r.error;
}

// Both screenshots fall at the same moment. The first goes to a folder that does not exist, and
// its failure must neither end the run nor keep the second from being written; the result counts
// them apart.
TEST(HostRun, AScreenshotThatCannotBeWrittenIsCounted) {
    if (!glAvailable()) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    testsupport::TempFolder folder("host-shot-fails");
    host::Options opts = picturesRun(folder, 0.5);
    opts.extraSteps.push_back("0.25 screenshot " + folder / "no-such-folder/a.png");
    opts.extraSteps.push_back("0.25 screenshot " + folder / "b.png");
    host::RunResult r = host::run(opts, host::Scenario{});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.screenshotsWritten, 1);
    EXPECT_EQ(r.screenshotsFailed, 1);
}

// The size passes as a number but is more than GL can draw, so it is found out by the run and not
// by parseArgs. It is still the user's to correct, hence a usage error that names --size and the
// limit.
TEST(HostRun, ASizePastWhatGLDrawsIsAUsageError) {
    if (!glAvailable()) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    testsupport::TempFolder folder("host-size");
    host::Options opts = picturesRun(folder, 0.5);
    opts.frameWidth = opts.frameHeight = 40000;
    host::RunResult r = host::run(opts, host::Scenario{});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.usageError);
    EXPECT_NE(r.error.find("--size 40000x40000"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("at most"), std::string::npos) << r.error;
}

namespace {
// Kept outside the function and carried from call to call, so a test has to set it to 0 before it
// installs the function.
int g_errorReads = 0;
// GL errors as the renderer reads them: GL_OUT_OF_MEMORY at the tenth read, else none.
unsigned int outOfMemoryAtTheTenthRead() { return ++g_errorReads == 10 ? 0x0505u /* GL_OUT_OF_MEMORY */ : 0u; }
} // namespace

// Makes GL report an error part way through a run. It should stop there with a failure that is not
// a usage error, since nothing was wrong with the options.
TEST(HostRun, AFrameGLCannotDrawEndsTheRun) {
    if (!glAvailable()) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    testsupport::TempFolder folder("host-oom");
    host::Options opts = picturesRun(folder, 2);
    g_errorReads = 0;
    eng::Renderer::setGLErrorSourceForTesting(outOfMemoryAtTheTenthRead);
    host::RunResult r = host::run(opts, host::Scenario{});
    // Taken out before any check: the source is set for the whole class, and a check that ended
    // the test early would leave it in place for the tests after it.
    eng::Renderer::setGLErrorSourceForTesting(nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.usageError);
    // The tenth read falls in the tenth frame, which is counted although it failed; an undisturbed
    // run of 2 s would have had 120.
    EXPECT_EQ(r.frames, 10u);  // one read a frame while there is no error
    EXPECT_NE(r.error.find("frame 10 could not be drawn: GL ran out of memory"), std::string::npos) << r.error;
}

// Compares processor time with elapsed time over one real second. The frame count alone would not
// show whether the host sleeps between frames or keeps asking for the time.
TEST(HostRun, RealtimeRunsAFrameEachIntervalAndEndsOnTime) {
    testsupport::TempFolder folder("host-realtime");
    host::Options opts = picturesRun(folder, 1);
    opts.useGL = false;  // the pacing, not the drawing
    opts.realtime = true;
    const auto wallStart = std::chrono::steady_clock::now();
    // std::clock gives the processor time of the whole process, so time spent asleep does not add
    // to it.
    const std::clock_t cpuStart = std::clock();
    host::RunResult r = host::run(opts, host::Scenario{});
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Puts the clock back to virtual after the realtime run. It stands before the first ASSERT,
    // which would leave the test and pass the wall clock on to later ones.
    eng::Clock::setVirtual(true);
    ASSERT_TRUE(r.ok) << r.error;
    // The lower bound leaves 10 ms for rounding; the upper one leaves half a second for starting
    // and closing down on a slow machine.
    EXPECT_GE(wall, 0.99);
    EXPECT_LT(wall, 1.5);
    EXPECT_GE(r.frames, 45u);  // 60 a second, a few lost to a busy machine
    EXPECT_LE(r.frames, 61u);
    EXPECT_LT(cpu, 0.5 * wall) << "the frame pump spins";
}

// The game seeds its random numbers from the clock's epoch time: headless runs
// all start at one moment, so they draw the same numbers (the day's events
// among them); a run on the wall clock starts at the time of day.
TEST(HostRun, HeadlessRunsStartAtOneMomentAndRealtimeRunsAtTheTimeOfDay) {
    struct Seen {
        int64_t epochAtZero = 0;  // the epoch time less the run's elapsed time
        int firstRandom = 0;      // the first number drawn after seeding from the clock
    };
    // Plays one short run and returns what the clock and the random numbers showed at its only
    // step. The temporary folder is made inside, so each run begins with its own empty store.
    auto runOnce = [](bool realtime) {
        testsupport::TempFolder folder("host-epoch");
        host::Options opts = picturesRun(folder, 0.6);
        opts.useGL = false;
        opts.realtime = realtime;
        Seen seen;
        // Called after the step even though its screenshot is skipped, which is what makes this a
        // way to look into a run without GL. seen is captured by reference and outlives the run.
        opts.afterStep = [&seen](const host::Step&) {
            // Taking off the elapsed time gives the moment the run began, whichever frame the step
            // falls in: at 0.5 s the epoch time is 500 ms past the start, and 500 is subtracted
            // again.
            seen.epochAtZero = eng::Clock::epochMillis() - std::llround(eng::Clock::now() * 1000);
            YKUtils::randomize();
            // Drawn straight after the seeding, with nothing in between to use up a number, so
            // equal seeds give equal values.
            seen.firstRandom = std::rand();
        };
        host::Scenario scenario;
        std::string err;
        EXPECT_TRUE(scenario.parse("0.5 screenshot unseen.png\n", &err)) << err;  // skipped: nothing is drawn
        const host::RunResult r = host::run(opts, scenario);
        // Needed after a realtime run and harmless after a headless one, which is on the virtual
        // clock already.
        eng::Clock::setVirtual(true);
        EXPECT_TRUE(r.ok) << r.error;
        return seen;
    };
    const Seen first = runOnce(false), second = runOnce(false);
    // One millisecond of slack, because the elapsed seconds are rounded to whole milliseconds. The
    // two headless runs below are compared exactly, as they take the same steps.
    EXPECT_NEAR(static_cast<double>(first.epochAtZero), static_cast<double>(host::kVirtualEpochMillis), 1);
    EXPECT_EQ(second.epochAtZero, first.epochAtZero);
    EXPECT_EQ(second.firstRandom, first.firstRandom);
    // Read before the realtime run is started, so that run begins a little later than this; the 5
    // seconds allowed cover its start.
    const int64_t wallNow = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(static_cast<double>(runOnce(true).epochAtZero), static_cast<double>(wallNow), 5000);
}

namespace {
// Runs the zelly-host program with `args`; its exit code (-1 when it did not exit).
int runHostProgram(const std::vector<std::string>& args) {
    // Each argument is put in single quotes to reach the program whole, spaces included, so none
    // may contain a single quote itself.
    std::string command = std::string("'") + ZELLY_HOST_PROGRAM + "' --assets '" + ZELLY_ASSETS_DIR + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

// Checks the exit codes a script sees: 2 for a mistake in the arguments, 1 for a run whose
// screenshot could not be written, 0 for a good run. One case gives a folder where a scenario file
// is expected, another a screenshot later than the end of the run.
TEST(HostProgram, UsageErrorsExitWithTwo) {
    testsupport::TempFolder folder("host-program");
    const std::string data = folder / "data";
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"--seconds", "nan"}, 2},
        {{"--language", "9999"}, 2},
        {{"--screenshot", "abc:x.png"}, 2},
        {{"--scenario", folder.dir()}, 2},
        {{"--seconds", "1", "--screenshot", "2:" + folder / "late.png"}, 2},
        {{"--null-renderer", "--seconds", "0.2"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data", data, "--demo", "pictures", "--no-java"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The message prints the first two arguments, so a case needs at least two.
        EXPECT_EQ(runHostProgram(args), c.code) << c.args[0] << " " << c.args[1];
    }
    // A plain return and not a skip, since the cases above have been checked by now; the two that
    // follow depend on GL.
    if (!glAvailable()) return;
    EXPECT_EQ(runHostProgram({"--data", data, "--demo", "pictures", "--no-java", "--size", "40000x40000"}), 2);
    EXPECT_EQ(runHostProgram({"--data", data, "--demo", "pictures", "--no-java", "--seconds", "0.2", "--screenshot",
                              "0.1:" + folder / "no-such-folder/a.png"}),
              1);
}

// Two points are enough to tell that the map is drawn and where: one must differ from the backdrop
// and the other must match it.
TEST(HostRun, TileMapDemoDrawsARealMap) {
    ZELLY_REQUIRE_REALDATA();
    testsupport::TempFolder folder("host-tmx");
    const std::string dir = folder.path();
    const host::Options opts = demoOptions(dir, "tmx", 0.5);
    host::Scenario scenario;
    std::string err;
    ASSERT_TRUE(scenario.parse("0.2 screenshot " + dir + "tmx.png\n", &err)) << err;
    eng::LogCapture log;
    host::RunResult r = host::run(opts, scenario);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(log.contains("tmx: sewers.tmx, 50 x 50 tiles, 2 layers"));
    if (r.screenshotsWritten == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    eng::Image img;
    ASSERT_TRUE(img.initWithImageFile(dir + "tmx.png"));
    // The map fills the middle of the screen: not the backdrop's colour there.
    const unsigned char* centre = img.getData() + (size_t(384) * img.getWidth() + 681) * 4;
    // The point (681, 384) is the middle of a frame of 1363 by 768. It differs from the backdrop
    // when any one channel does.
    EXPECT_FALSE(centre[0] == 24 && centre[1] == 26 && centre[2] == 32);
    // The other half of the check, near the lower left corner. It shows that the backdrop really
    // has this colour, without which the test at the centre would prove nothing.
    const unsigned char* corner = img.getData() + (size_t(700) * img.getWidth() + 20) * 4;
    EXPECT_TRUE(corner[0] == 24 && corner[1] == 26 && corner[2] == 32);
}

// The effects demo: tips, hint arrows, sounding bursts and shows on the pack's
// pictures and particle lists, drawn mid-flight.
TEST(HostRun, EffectsDemoDrawsArrowsAndBurstsAndSoundsTheBursts) {
    testsupport::TempFolder folder("host-effects");
    const std::string dir = folder.path();
    const host::Options opts = demoOptions(dir, "effects", 0.5);
    host::Scenario scenario;
    std::string err;
    // Taken 0.05 s before the end, while the effects are still moving.
    ASSERT_TRUE(scenario.parse("0.45 screenshot " + dir + "effects.png\n", &err)) << err;
    eng::LogCapture log;
    host::RunResult r = host::run(opts, scenario);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(log.contains("cannot load picture"));
    EXPECT_FALSE(log.contains("no particles from"));
    EXPECT_EQ(log.count("Play Sound : sound/Effect_end02.mp3"), 1u);  // the end burst, once so far
    EXPECT_EQ(log.count("Play Sound : sound/Effect_step01.mp3"), 1u);
    if (r.screenshotsWritten == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    eng::Image img;
    ASSERT_TRUE(img.initWithImageFile(dir + "effects.png"));
    // Takes y counted up from the bottom edge, while the image stores its rows from the top: in a
    // frame 768 high, 380 up is row 768 - 1 - 380 = 387.
    auto at = [&](int x, int yUp) { return img.getData() + (size_t(img.getHeight() - 1 - yUp) * img.getWidth() + x) * 4; };
    // The nudging arrow pointing up at (470, 380): yellow.
    const unsigned char* arrow = at(470, 380);
    // Yellow is strong red and green with little blue; bounds instead of exact values leave room
    // for blending at the edges.
    EXPECT_GT(arrow[0], 200);
    EXPECT_GT(arrow[1], 170);
    EXPECT_LT(arrow[2], 120);
    // Between the four sliding arrows: the backdrop, bluish.
    const unsigned char* gap = at(260, 380);
    EXPECT_GT(gap[2], gap[1]);
}

// The pack's demos: the town map's river shows between its banks, every
// skeleton of the sheets reads (the node logs the ones that do not).
TEST(HostRun, PackDemosDrawTheTownAndItsSkeletons) {
    // The three demos share one folder, so the screenshot takes the demo's name to keep them
    // apart.
    testsupport::TempFolder folder("host-pack");
    const std::string dir = folder.path();
    for (const char* demo : {"characters", "props", "townmap"}) {
        SCOPED_TRACE(demo);
        const host::Options opts = demoOptions(dir, demo, 0.3);
        host::Scenario scenario;
        std::string err;
        ASSERT_TRUE(scenario.parse("0.2 screenshot " + dir + demo + ".png\n", &err)) << err;
        // A new capture for each demo, so a line logged by one is not held against the next.
        eng::LogCapture log;
        host::RunResult r = host::run(opts, scenario);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_FALSE(log.contains("create spine")) << "a skeleton of the pack does not read";
        EXPECT_FALSE(log.contains("slot picture not loaded"));
        if (r.screenshotsWritten == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
        // Only the town map has points to sample; for the other two the log checks above are the
        // test.
        if (std::string(demo) != "townmap") continue;
        eng::Image img;
        ASSERT_TRUE(img.initWithImageFile(dir + "townmap.png"));
        // The map at half size from x = 41: the river (map x 1536 to 1728, 300
        // rows from the top) and the grass east of it (map point 1900, 1100).
        const unsigned char* river = img.getData() + (size_t(300) * img.getWidth() + 850) * 4;
        // Column 850 is map x (850 - 41) * 2 = 1618, between the banks at 1536 and 1728.
        EXPECT_GT(river[2], river[0] + 60);
        // Map point (1900, 1100) at half size: column 41 + 950 = 991, and row 768 - 550 = 218, as
        // map y counts upwards.
        const unsigned char* grass = img.getData() + (size_t(218) * img.getWidth() + 991) * 4;
        EXPECT_GT(grass[1], grass[2] + 40);
    }
}

// The wardrobe's scenario: the four pieces of suit 4 put on by taps and one
// drag, and Zelly announces the suit; the frame shows the open drawer.
TEST(HostRun, WardrobeScenarioDressesZellyInASuit) {
    testsupport::TempFolder folder("host-wardrobe");
    const std::string dir = folder.path();
    // The time has to reach past the scenario's last screenshot, since one after the end is
    // refused as a usage error.
    const host::Options opts = demoOptions(dir, "wardrobe", 8);
    host::Scenario scenario;
    std::string err;
    ASSERT_TRUE(scenario.load(std::string(ZELLY_ASSETS_DIR) + "/../host/scenarios/wardrobe.txt", &err)) << err;
    // The scenario's own file name is replaced so that the picture lands in the temporary folder.
    // Several screenshots would all be given this one file.
    for (host::Step& step : scenario.steps)
        if (step.kind == host::Step::Kind::Screenshot) step.file = dir + "wardrobe.png";
    eng::LogCapture log;
    host::RunResult r = host::run(opts, scenario);
    ASSERT_TRUE(r.ok) << r.error;
    // The suit's voice is the sign that the pieces were put on, and it can be checked without GL.
    EXPECT_TRUE(log.contains("sound/zelly_suit04.mp3"));
    EXPECT_FALSE(log.contains("slot picture not loaded"));
    if (r.screenshotsWritten == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    eng::Image img;
    ASSERT_TRUE(img.initWithImageFile(dir + "wardrobe.png"));
    EXPECT_EQ(img.getWidth(), 1363);
}

// The frame's dialogs: the prepare dialog over the town map and the finish
// dialog with three hearts, each written by its scenario; the finish dialog's
// show sounds the voice of three hearts.
TEST(HostRun, DialogScenariosShowThePrepareAndFinishDialogs) {
    // Each dialog is told by a sound in the log, heard with or without GL, and by a frame of full
    // size where drawing is possible.
    struct Case {
        const char* demo;
        const char* scenario;
        double seconds;
        const char* heard;  // a sound file the run plays
    };
    const Case cases[] = {{"prepare", "prepare-dialog", 1.2, "sound/popup.mp3"},
                          {"finish", "finish-dialog", 7, "sound/zelly_win01.mp3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demo);
        testsupport::TempFolder folder(std::string("host-") + c.demo);
        const std::string dir = folder.path();
        const host::Options opts = demoOptions(dir, c.demo, c.seconds);
        host::Scenario scenario;
        std::string err;
        ASSERT_TRUE(scenario.load(std::string(ZELLY_ASSETS_DIR) + "/../host/scenarios/" + c.scenario + ".txt", &err))
            << err;
        for (host::Step& step : scenario.steps)
            if (step.kind == host::Step::Kind::Screenshot) step.file = dir + c.scenario + ".png";
        eng::LogCapture log;
        host::RunResult r = host::run(opts, scenario);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(log.contains(c.heard));
        // Goes on instead of skipping, so the second dialog's sound is still checked on a machine
        // that draws nothing.
        if (r.screenshotsWritten == 0) continue;  // no GL on this machine: nothing drawn
        eng::Image img;
        ASSERT_TRUE(img.initWithImageFile(dir + c.scenario + ".png"));
        EXPECT_EQ(img.getWidth(), 1363);
        EXPECT_EQ(img.getHeight(), 768);
    }
}
