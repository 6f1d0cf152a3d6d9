// The game's first run as scripts/run plays it: the real host with the pack,
// an empty store and host/scenarios/first-run.txt. Every screen's frame is
// written: the black splash, the home page (sky above), the loading screen
// and the town map (grass all over); then the tour of the town map after it
// (host/scenarios/town-tour.txt), checked in the scene at each of its frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "HostRunner.h"
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "core/P002.h"
#include "core/P006.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/Skeleton.h"
#include "map/Build.h"
#include "map/MapHeart.h"
#include "map/P000.h"
#include "map/P004.h"
#include "map/P005.h"
#include "nodes/YKBase.h"
#include "nodes/YKSkeletonAnimation.h"
#include "support/TestFiles.h"
#include "world/ModelSprite.h"
#include "world/ThoughtBubble.h"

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
// `afterStep` sees the scene after each step.
int playScenario(const char* name, double seconds, const std::string& dir, int expectedShots,
                 std::function<void(const host::Step&)> afterStep = {}) {
    host::Options opts;
    opts.assetsDir = ZELLY_ASSETS_DIR;
    opts.dataDir = dir + "data";
    opts.seconds = seconds;
    opts.java = false;
    opts.afterStep = std::move(afterStep);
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

// What the town map held when one of the tour's screenshots was taken.
struct TourFrame {
    bool map = false;           // the town map runs
    bool bubble = false;        // the wounded townsperson (game 6) is near Zelly, its bubble shown
    int prepare = 0;            // the game of the open prepare dialog, 0 without one
    int shop = 0;               // the plot of the open build shop, 0 without one
    int chosenCard = 0;         // the shop's card under the mark
    bool buyQuestion = false;   // the shop asks whether to buy
    bool minimap = false;       // the minimap is open and answers taps
    bool popupOpen = false;     // the game progress's popup-open flag
    int events = 0;             // the day's events left
    int plot4 = -1;             // the building stored for plot 4
    bool plot4Built = false;    // and standing on it
    int hearts = -1;
    float zellyX = 0;           // Zelly's map x
    // Where the tour's targets stand on the screen (the middles of their
    // "box" attachments; the button's middle), for a tour to be mended.
    eng::Vec2 woundedAt, plot4At, minimapButtonAt;
};

// The middle of a skeleton's "box" attachment on the screen; (-1, -1) without one.
eng::Vec2 boxOnScreen(YKSkeletonAnimation* skeleton) {
    if (!skeleton || !skeleton->getSkeleton()) return eng::Vec2(-1, -1);
    skeleton->updateWorldTransform();
    eng::skel::SkeletonBounds bounds;
    bounds.update(*skeleton->getSkeleton());
    const eng::skel::SkeletonBounds::Polygon* box = bounds.polygonForSlot("box");
    if (!box || box->vertices.size() < 2) return eng::Vec2(-1, -1);
    eng::Vec2 sum(0, 0);
    const size_t n = box->vertices.size() / 2;
    for (size_t i = 0; i < n; ++i) sum += eng::Vec2(box->vertices[2 * i], box->vertices[2 * i + 1]);
    return skeleton->convertToWorldSpace(sum / static_cast<float>(n));
}

template <typename Dialog>
Dialog* findInScene(eng::Node* node) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<Dialog*>(node)) return found;
    for (eng::Node* child : node->getChildren())
        if (Dialog* found = findInScene<Dialog>(child)) return found;
    return nullptr;
}

TourFrame tourFrameNow() {
    TourFrame f;
    P000* map = P000::running();
    if (!map) return f;
    f.map = true;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    GameManager* progress = GameManager::getInstance();
    for (GameEvent* event : progress->getGameEventList()) {
        ++f.events;
        ModelSprite* townsperson = P000::asModel(event->getModel());
        if (event->getGameNumber() != 6 || !townsperson) continue;
        f.woundedAt = boxOnScreen(townsperson->getModelSkeleton());
        f.bubble = townsperson->getNearZelly() && townsperson->getThoughtBubble() &&
                   townsperson->getThoughtBubble()->isVisible();
    }
    if (findInScene<P002>(scene)) f.prepare = progress->getCurrentGameNumber();
    if (P005* shop = findInScene<P005>(scene)) {
        f.shop = shop->getPlace();
        if (shop->getChosenCard()) f.chosenCard = shop->getChosenCard()->getTag();
        f.buyQuestion = shop->getPopup() && findInScene<P006>(shop);
    }
    if (P004* minimap = findInScene<P004>(scene)) f.minimap = minimap->isUpdating();
    f.popupOpen = progress->getHavePop();
    f.plot4 = progress->getBuildList()[3];
    if (Build* plot = map->getBuild(4)) {
        f.plot4Built = plot->isBuild();
        f.plot4At = boxOnScreen(plot->isBuild() ? plot->getBuild() : plot->getConstruction());
    }
    if (MapHeart* bar = map->getMapHeart())
        if (YKBase* button = YKBase::convertToYKBase(bar->getSubNode("minimap"))) {
            const eng::Rect r = button->getContentRectInWorld();
            f.minimapButtonAt = eng::Vec2(r.getMidX(), r.getMidY());
        }
    f.hearts = progress->getHeartCount();
    if (ModelSprite* zelly = P000::zelly()) f.zellyX = zelly->getPosition().x;
    return f;
}

std::string describe(const TourFrame& f) {
    char text[480];
    std::snprintf(text, sizeof text,
                  "map %d, bubble %d, prepare %d, shop %d (card %d, question %d), minimap %d, popup flag %d, "
                  "events %d, plot 4 holds %d (built %d), hearts %d, Zelly at x %.0f; on the screen: the wounded "
                  "townsperson at (%.0f, %.0f), plot 4 at (%.0f, %.0f), the minimap button at (%.0f, %.0f)",
                  f.map, f.bubble, f.prepare, f.shop, f.chosenCard, f.buyQuestion, f.minimap, f.popupOpen, f.events,
                  f.plot4, f.plot4Built, f.hearts, f.zellyX, f.woundedAt.x, f.woundedAt.y, f.plot4At.x, f.plot4At.y,
                  f.minimapButtonAt.x, f.minimapButtonAt.y);
    return text;
}

// The tour after the first run, replayed through the real host: at each of
// its screenshots the scene must show what the frame is named after, so a
// change in the town that moves a target fails here rather than writing
// frames of the wrong thing. The scenario's taps hit their targets where this
// run puts them (the run starts at host::kVirtualEpochMillis); a failure
// names what the scene held instead, with where the targets stood.
TEST(HostFirstRun, TheTourOpensAnEventTheBuildShopAndTheMinimap) {
    testsupport::TempFolder folder("host-town-tour");
    const std::string dir = folder.path();
    std::map<std::string, TourFrame> frames;
    const int written = playScenario("town-tour.txt", 31.4, dir, 9, [&](const host::Step& step) {
        if (step.kind == host::Step::Kind::Screenshot)
            frames[std::filesystem::path(step.file).filename().string()] = tourFrameNow();
    });
    ASSERT_GE(written, 0);

    // What each frame shows: dialogs open, the events left, the plot and the hearts.
    struct Expected {
        const char* file;
        int prepare, shop, chosenCard;
        bool buyQuestion, minimap, popupOpen;
        int plot4, hearts;
    } expected[] = {
        {"1-town-map.png", 0, 0, 0, false, false, false, 0, 10},         // the wounded wolf calls
        {"2-event.png", 6, 0, 0, false, false, true, 0, 10},             // its prepare dialog
        {"3-walking.png", 0, 0, 0, false, false, false, 0, 10},          // left by BACK
        {"4-walked.png", 0, 0, 0, false, false, false, 0, 10},
        {"5-build-shop.png", 0, 4, 1, false, false, true, 0, 10},        // the shop for plot 4, the house chosen
        {"6-buy-question.png", 0, 4, 1, true, false, true, 0, 10},       // asked to buy it
        {"7-built.png", 0, 0, 0, false, false, false, 1, 4},             // bought for six hearts
        {"8-minimap.png", 0, 0, 0, false, true, true, 1, 4},
        {"9-minimap-closed.png", 0, 0, 0, false, false, false, 1, 4},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file);
        ASSERT_EQ(frames.count(e.file), 1u);
        const TourFrame& f = frames[e.file];
        SCOPED_TRACE(describe(f));
        EXPECT_TRUE(f.map);
        EXPECT_EQ(f.prepare, e.prepare);
        EXPECT_EQ(f.shop, e.shop);
        EXPECT_EQ(f.chosenCard, e.chosenCard);
        EXPECT_EQ(f.buyQuestion, e.buyQuestion);
        EXPECT_EQ(f.minimap, e.minimap);
        EXPECT_EQ(f.popupOpen, e.popupOpen);
        EXPECT_EQ(f.plot4, e.plot4);
        EXPECT_EQ(f.plot4Built, e.plot4 != 0);
        EXPECT_EQ(f.hearts, e.hearts);
        EXPECT_EQ(f.events, 4);  // the event was closed, not left
        // The later frames follow from this one: the first that went wrong says most.
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_TRUE(frames["1-town-map.png"].bubble);
    // Zelly walked to the right along the road and stayed there.
    EXPECT_GT(frames["3-walking.png"].zellyX, frames["2-event.png"].zellyX + 100);
    EXPECT_GT(frames["4-walked.png"].zellyX, frames["3-walking.png"].zellyX + 100);
    EXPECT_EQ(frames["9-minimap-closed.png"].zellyX, frames["4-walked.png"].zellyX);

    if (written == 0) GTEST_SKIP() << "no GL on this machine: nothing drawn";
    ASSERT_EQ(written, 9);
    eng::Image before, after;
    ASSERT_TRUE(before.initWithImageFile(dir + "1-town-map.png"));
    ASSERT_TRUE(after.initWithImageFile(dir + "4-walked.png"));
    for (const eng::Image* img : {&before, &after}) {
        const Tally t = tallyOf(*img);
        EXPECT_GE(t.green * 100, t.all * 20);  // the town's grass, as on the first run's map frame
        EXPECT_LT(t.sky, t.all / 3);           // still the town, not the home page
    }
    ASSERT_EQ(before.getWidth(), after.getWidth());
    ASSERT_EQ(before.getHeight(), after.getHeight());
    // The map has scrolled after her.
    int changed = 0, all = 0;
    const unsigned char* a = before.getData();
    const unsigned char* b = after.getData();
    for (int i = 0; i < before.getWidth() * before.getHeight(); i += 7, ++all)
        if (std::abs(a[i * 4] - b[i * 4]) + std::abs(a[i * 4 + 1] - b[i * 4 + 1]) + std::abs(a[i * 4 + 2] - b[i * 4 + 2]) > 60)
            ++changed;
    EXPECT_GT(changed, all / 10);
}

} // namespace
