// The host runs a built-in scene headless, plays a scenario and writes frames.
#include <gtest/gtest.h>

#include <filesystem>

#include "HostRunner.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "support/TestFiles.h"

namespace {
// The options of a run of `demo` for `seconds`, its data in dir.
host::Options demoOptions(const std::string& dir, const char* demo, double seconds,
                          const std::string& assets = ZELLY_ASSETS_DIR) {
    host::Options opts;
    opts.assetsDir = assets;
    opts.dataDir = dir + "data";
    opts.seconds = seconds;
    opts.demo = demo;
    return opts;
}
} // namespace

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
    eng::LogCapture log;
    host::RunResult r = host::run(opts, scenario);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.frames, 120u);  // two seconds at 60 frames a second, on the engine clock
    EXPECT_TRUE(log.contains("button clicked 2"));
    if (r.screenshotsWritten == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    eng::Image img;
    ASSERT_TRUE(img.initWithImageFile(dir + "frame.png"));
    EXPECT_EQ(img.getWidth(), 1363);
    EXPECT_EQ(img.getHeight(), 768);
}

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
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.list);
        int lit = 0;
        for (int y = std::max(0, e.y - 130); y < std::min(768, e.y + 130); ++y)
            for (int x = e.x - 130; x < e.x + 130; ++x) {
                const unsigned char* p = img.getData() + (size_t(y) * 1363 + x) * 4;
                if (p[0] + p[1] + p[2] > 300) ++lit;
            }
        EXPECT_GT(lit, 20);
    }
}

TEST(HostRun, RefusesAnUnknownDemoAndAMissingAssetsFolder) {
    testsupport::TempFolder folder("host-bad");
    std::string dir = folder.path();
    host::Options opts = demoOptions(dir, "no-such-demo", 0.1);
    host::RunResult r = host::run(opts, host::Scenario{});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no-such-demo"), std::string::npos);

    opts.demo.clear();
    opts.assetsDir = dir + "missing";
    r = host::run(opts, host::Scenario{});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no assets folder"), std::string::npos);
}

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
    EXPECT_EQ(o.extraSteps[0], "1.5 screenshot a.png");

    const char* bad[] = {"zelly-host", "--size", "big"};
    EXPECT_FALSE(host::parseArgs(3, const_cast<char**>(bad), &o, &msg));
    EXPECT_NE(msg.find("WxH"), std::string::npos);
}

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
    EXPECT_FALSE(centre[0] == 24 && centre[1] == 26 && centre[2] == 32);
    const unsigned char* corner = img.getData() + (size_t(700) * img.getWidth() + 20) * 4;
    EXPECT_TRUE(corner[0] == 24 && corner[1] == 26 && corner[2] == 32);
}

// The pack's demos: the town map's river shows between its banks, every
// skeleton of the sheets reads (the node logs the ones that do not).
TEST(HostRun, PackDemosDrawTheTownAndItsSkeletons) {
    testsupport::TempFolder folder("host-pack");
    const std::string dir = folder.path();
    for (const char* demo : {"characters", "props", "townmap"}) {
        SCOPED_TRACE(demo);
        const host::Options opts = demoOptions(dir, demo, 0.3);
        host::Scenario scenario;
        std::string err;
        ASSERT_TRUE(scenario.parse("0.2 screenshot " + dir + demo + ".png\n", &err)) << err;
        eng::LogCapture log;
        host::RunResult r = host::run(opts, scenario);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_FALSE(log.contains("create spine")) << "a skeleton of the pack does not read";
        EXPECT_FALSE(log.contains("slot picture not loaded"));
        if (r.screenshotsWritten == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
        if (std::string(demo) != "townmap") continue;
        eng::Image img;
        ASSERT_TRUE(img.initWithImageFile(dir + "townmap.png"));
        // The map at half size from x = 41: the river (map x 1536 to 1728, 300
        // rows from the top) and the grass east of it (map point 1900, 1100).
        const unsigned char* river = img.getData() + (size_t(300) * img.getWidth() + 850) * 4;
        EXPECT_GT(river[2], river[0] + 60);
        const unsigned char* grass = img.getData() + (size_t(218) * img.getWidth() + 991) * 4;
        EXPECT_GT(grass[1], grass[2] + 40);
    }
}
