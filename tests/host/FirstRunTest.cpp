// The game's first run as scripts/run plays it: the real host with the pack,
// an empty store and host/scenarios/first-run.txt. Every screen's frame is
// written: the black splash, the home page (sky above), the loading screen
// and the town map (grass all over).
#include <gtest/gtest.h>

#include <string>

#include "HostRunner.h"
#include "engine/render/Image.h"
#include "support/TestFiles.h"

namespace {

struct Tally {
    int black = 0, green = 0, sky = 0, all = 0;
};

Tally tallyOf(const eng::Image& img) {
    Tally t;
    const unsigned char* p = img.getData();
    for (int i = 0; i < img.getWidth() * img.getHeight(); i += 7, ++t.all) {
        const int r = p[i * 4], g = p[i * 4 + 1], b = p[i * 4 + 2];
        if (r + g + b < 30) ++t.black;
        if (g > r + 30 && g > b + 30) ++t.green;
        if (b > r + 30 && b >= g) ++t.sky;
    }
    return t;
}

TEST(HostFirstRun, PlaysFromTheSplashToTheTownMapAndWritesEachScreen) {
    testsupport::TempFolder folder("host-first-run");
    const std::string dir = folder.path();
    host::Options opts;
    opts.assetsDir = ZELLY_ASSETS_DIR;
    opts.dataDir = dir + "data";
    opts.seconds = 17;
    opts.java = false;
    host::Scenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.load(std::string(ZELLY_ASSETS_DIR) + "/../host/scenarios/first-run.txt", &error)) << error;
    int shots = 0;
    for (host::Step& step : scenario.steps)
        if (step.kind == host::Step::Kind::Screenshot) {
            step.file = dir + step.file;
            ++shots;
        }
    ASSERT_EQ(shots, 5);
    const host::RunResult r = host::run(opts, scenario);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.screenshotsFailed, 0);
    if (r.screenshotsWritten == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    ASSERT_EQ(r.screenshotsWritten, 5);

    // Each screen by its share of black, sky and green samples: the town's
    // grass is a good part of the map's frame, though buildings, roads and the
    // heart bar cover much of it.
    struct Screen {
        const char* file;
        bool black, sky;
        int greenFrom, greenTo;  // percent of the samples
    } screens[] = {{"1-splash.png", true, false, 0, 5},
                   {"3-home-page.png", false, true, 0, 33},
                   {"5-town-map.png", false, false, 20, 100}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.file);
        eng::Image img;
        ASSERT_TRUE(img.initWithImageFile(dir + s.file));
        const Tally t = tallyOf(img);
        EXPECT_EQ(t.black > t.all * 9 / 10, s.black);
        EXPECT_EQ(t.sky > t.all / 3, s.sky);
        EXPECT_GE(t.green * 100, t.all * s.greenFrom);
        EXPECT_LE(t.green * 100, t.all * s.greenTo);
    }
    eng::Image loading;
    EXPECT_TRUE(loading.initWithImageFile(dir + "4-loading.png"));
}

} // namespace
