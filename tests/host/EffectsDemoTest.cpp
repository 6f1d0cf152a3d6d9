// The effects demo: tips, hint arrows, sounding bursts and shows on the pack's
// pictures and particle lists, drawn mid-flight.
#include <gtest/gtest.h>

#include "HostRunner.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "support/TestFiles.h"

TEST(EffectsDemo, DrawsArrowsAndBurstsAndSoundsTheBursts) {
    testsupport::TempFolder folder("host-effects");
    const std::string dir = folder.path();
    host::Options opts;
    opts.assetsDir = ZELLY_ASSETS_DIR;
    opts.dataDir = dir + "data";
    opts.seconds = 0.5;
    opts.demo = "effects";
    host::Scenario scenario;
    std::string err;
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
    auto at = [&](int x, int yUp) { return img.getData() + (size_t(img.getHeight() - 1 - yUp) * img.getWidth() + x) * 4; };
    // The nudging arrow pointing up at (470, 380): yellow.
    const unsigned char* arrow = at(470, 380);
    EXPECT_GT(arrow[0], 200);
    EXPECT_GT(arrow[1], 170);
    EXPECT_LT(arrow[2], 120);
    // Between the four sliding arrows: the backdrop, bluish.
    const unsigned char* gap = at(260, 380);
    EXPECT_GT(gap[2], gap[1]);
}
