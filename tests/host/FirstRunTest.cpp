// The game's first run as scripts/run plays it: the real host with the pack,
// an empty store and host/scenarios/first-run.txt. Every screen's frame is
// written: the black splash, the home page (sky above), the loading screen
// and the town map (grass all over); then the walk on the town map after it.
#include <gtest/gtest.h>

#include <cstdlib>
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

// Plays the scenario of host/scenarios through the real host with the pack
// and an empty store in the folder, its screenshots written there; the
// number of screenshots written (0 without GL), or -1 after a failure.
int playScenario(const char* name, double seconds, const std::string& dir, int expectedShots) {
    host::Options opts;
    opts.assetsDir = ZELLY_ASSETS_DIR;
    opts.dataDir = dir + "data";
    opts.seconds = seconds;
    opts.java = false;
    host::Scenario scenario;
    std::string error;
    const bool loaded = scenario.load(std::string(ZELLY_ASSETS_DIR) + "/../host/scenarios/" + name, &error);
    EXPECT_TRUE(loaded) << error;
    if (!loaded) return -1;
    int shots = 0;
    for (host::Step& step : scenario.steps)
        if (step.kind == host::Step::Kind::Screenshot) {
            step.file = dir + step.file;
            ++shots;
        }
    EXPECT_EQ(shots, expectedShots);
    const host::RunResult r = host::run(opts, scenario);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.screenshotsFailed, 0);
    if (!r.ok || r.screenshotsFailed != 0) return -1;
    return r.screenshotsWritten;
}

TEST(HostFirstRun, PlaysFromTheSplashToTheTownMapAndWritesEachScreen) {
    testsupport::TempFolder folder("host-first-run");
    const std::string dir = folder.path();
    const int written = playScenario("first-run.txt", 17, dir, 5);
    ASSERT_GE(written, 0);
    if (written == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    ASSERT_EQ(written, 5);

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

// The walk after the first run: the town map before, while and after Zelly
// is led along the road; the map has scrolled after her.
TEST(HostFirstRun, TheTourWalksZellyAlongTheRoadAndTheMapFollows) {
    testsupport::TempFolder folder("host-town-tour");
    const std::string dir = folder.path();
    const int written = playScenario("town-tour.txt", 23, dir, 3);
    ASSERT_GE(written, 0);
    if (written == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    ASSERT_EQ(written, 3);
    eng::Image before, after;
    ASSERT_TRUE(before.initWithImageFile(dir + "1-town-map.png"));
    ASSERT_TRUE(after.initWithImageFile(dir + "3-walked.png"));
    for (const eng::Image* img : {&before, &after}) {
        const Tally t = tallyOf(*img);
        EXPECT_GE(t.green * 100, t.all * 20);  // the town's grass, as on the first run's map frame
        EXPECT_LT(t.sky, t.all / 3);           // still the town, not the home page
    }
    ASSERT_EQ(before.getWidth(), after.getWidth());
    ASSERT_EQ(before.getHeight(), after.getHeight());
    int changed = 0, all = 0;
    const unsigned char* a = before.getData();
    const unsigned char* b = after.getData();
    for (int i = 0; i < before.getWidth() * before.getHeight(); i += 7, ++all)
        if (std::abs(a[i * 4] - b[i * 4]) + std::abs(a[i * 4 + 1] - b[i * 4 + 1]) + std::abs(a[i * 4 + 2] - b[i * 4 + 2]) > 60)
            ++changed;
    EXPECT_GT(changed, all / 10);
    eng::Image walking;
    EXPECT_TRUE(walking.initWithImageFile(dir + "2-walking.png"));
}

} // namespace
