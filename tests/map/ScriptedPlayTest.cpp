// One day of play through the real scenes, on the virtual clock with
// injected touches, for a returning player: the home page's start, the town
// map waking up, Zelly led to the nearest event, its prepare dialog, play
// (the core tests' small mini-game standing in for the game), the finish
// dialog's OK, the hearts flying into the bar back on the map, Zelly walked
// home to sleep, and a new day drawn.
//
// Pictures of the map (offscreen GL; none without it) are written to
// <build>/test-pictures/: play-1-wake-up.png (Zelly stepping out of her
// house), play-2-event.png (beside the event's townsperson calling with its
// bubble), play-3-hearts.png (the hearts on their way into the bar),
// play-4-home.png (at her door with the clothes and sleep bubbles) and
// play-5-new-day.png (the next morning).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "MapPlayFixture.h"
#include "core/GameEvent.h"
#include "core/GameScenes.h"
#include "core/P003.h"
#include "core/P301.h"
#include "core/PLoader.h"
#include "engine/render/Label.h"
#include "engine/render/RenderView.h"
#include "map/MapHeart.h"

namespace {

using coretest::MiniGamePlan;
using coretest::TestMiniGame;
using eng::Vec2;

// The day's draw follows the clock the random generator is seeded from:
// each case starts the clock at another second, which draws another day.
struct PlayDay {
    const char* name;
    int64_t clockShiftMillis;
};
void PrintTo(const PlayDay& day, std::ostream* os) { *os << day.name; }

class ScriptedPlayTest : public MapPlayFixture, public ::testing::WithParamInterface<PlayDay> {
protected:
    void SetUp() override {
        MapPlayFixture::SetUp();
        eng::Clock::reset(kEpochMillis + GetParam().clockShiftMillis);
        coretest::registerMiniGames();
        TestMiniGame::s_plan = MiniGamePlan{};
        TestMiniGame::s_made = 0;
        TestMiniGame::s_plan.playSeconds = 3;
        TestMiniGame::s_plan.stars = 2;
        // A returning player: not the first day after installing, ten hearts.
        eng::UserDefault::getInstance()->setBoolForKey(GameManager::kFirstDayKey, false);
        storeInt(GameManager::kHeartCountKey, 10);
        // Drawn only for the pictures: the frames between them run undrawn.
        view = eng::RenderView::create(static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight), true);
        undrawn();
    }
    // No renderer and no draw hook: the director neither visits nor draws.
    static void undrawn() {
        eng::Director::getInstance()->setDrawHook(nullptr);
        eng::Director::getInstance()->setRenderer(nullptr);
    }
    void TearDown() override {
        view.reset();
        MapPlayFixture::TearDown();
    }
    template <class T>
    static T* running() {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        return scene ? findIn<T>(scene) : nullptr;
    }
    // Frames until `done` holds, at most `seconds` of map time.
    template <class Done>
    bool until(Done done, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    static void tapCentre(eng::Node* node, int id = 1) {
        ASSERT_NE(node, nullptr);
        const eng::Size size = node->getContentSize();
        tap(id, node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    }
    void picture(const char* name) {
        if (!view || !view->hasGL()) return;
        view->attach(eng::Director::getInstance());
        frame();
        undrawn();
        const std::filesystem::path dir(ZELLY_TEST_PICTURES_DIR);
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(view->saveFrame((dir / name).string())) << name;
    }
    // A walkable point beside a townsperson, within the 200 points of a call.
    static Vec2 besideOf(const Vec2& at) {
        for (const Vec2& step : {Vec2(-128, 0), Vec2(128, 0), Vec2(0, -128), Vec2(0, 128)})
            if (tiles()->isFreeAtTileCoord(tileOf(at + step))) return at + step;
        return at;
    }

    // The nearest walkable point that Zelly can reach and that lies well out
    // of her door's reach; the door itself when there is none.
    static Vec2 awayFromHome() {
        const Vec2 door = tiles()->getZellyHomePoint(0);
        const std::vector<int> roads = roadsFrom(tileOf(zelly()->getPosition()));
        const eng::Size size = tiles()->getMapSize();
        Vec2 best = door;
        for (int row = 0; row < static_cast<int>(size.height); ++row)
            for (int column = 0; column < static_cast<int>(size.width); ++column) {
                const Vec2 at = centreOf(column, row);
                const float away = at.distanceSquared(door);
                if (away <= 2 * P000::kReachPointSquared || (best != door && away >= best.distanceSquared(door))) continue;
                if (!roadTo(roads, Vec2(static_cast<float>(column), static_cast<float>(row))).empty()) best = at;
            }
        return best;
    }

    std::unique_ptr<eng::RenderView> view;
};

TEST_P(ScriptedPlayTest, FromTheHomePageThroughAGameToANewDay) {
    // The home page, its intro played, and its start button.
    const PLoader* home = PLoader::getLoader(kGameNumberHomePage);
    ASSERT_NE(home, nullptr);
    runScene(home->getCreateSceneSelector()(nullptr));
    P301* page = running<P301>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(until([&] { return page->isIntroDone() && page->getStart()->isEnabled(); }, 20));
    const eng::Rect start = page->getStart()->getContentRectInWorld();
    tap(1, Vec2(start.getMidX(), start.getMidY()));
    ASSERT_TRUE(until([] { return Loading::isChanging(); }, 1));
    EXPECT_EQ(progress()->getJumpType(), kJumpTypeStart);

    // The town map: a new day, Zelly stepping out of her house.
    ASSERT_TRUE(waitForScene(kGameNumberMap));
    P000* map = P000::running();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isNewDay());
    const std::vector<GameEvent*> firstDay = progress()->getGameEventList();
    ASSERT_FALSE(firstDay.empty());
    run(0.9f);
    picture("play-1-wake-up.png");
    settle();
    EXPECT_EQ(zelly()->getPosition(), tiles()->getZellyHomePoint(3));

    // Led to the nearest event's townsperson, who calls with its bubble.
    GameEvent* event = nullptr;
    for (GameEvent* e : firstDay)
        if (!event || e->getModel()->characterNode()->getPosition().distanceSquared(zelly()->getPosition()) <
                          event->getModel()->characterNode()->getPosition().distanceSquared(zelly()->getPosition()))
            event = e;
    ModelSprite* townsperson = P000::asModel(event->getModel());
    ASSERT_NE(townsperson, nullptr);
    const GameNumber game = event->getGameNumber();
    ASSERT_TRUE(walkZellyTo(map, besideOf(townsperson->getPosition())));
    run(1.5f);
    EXPECT_TRUE(townsperson->getThoughtBubble()->isShown());
    picture("play-2-event.png");

    // A tap on the townsperson opens its prepare dialog; play.
    tap(1, boxPoint(townsperson->getModelSkeleton()));
    frame();
    ASSERT_TRUE(preparing(game));
    P002* prepare = running<P002>();
    run(0.6f);
    tapCentre(prepare->getSubNode("playbutton"));
    frame();
    EXPECT_EQ(progress()->getJumpType(), kJumpTypePlay);
    ASSERT_TRUE(waitForScene(game));
    EXPECT_EQ(TestMiniGame::s_made, 1);

    // The game plays, finishes with two stars; OK goes back to the map.
    P003* finish = nullptr;
    ASSERT_TRUE(until([&] { return (finish = running<P003>()) != nullptr; }, 10));
    auto* ok = finish->getSubBase("ok");
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(until([&] { return ok->isEnabled(); }, 10));
    tapCentre(finish->getSubNode("ok"));
    ASSERT_TRUE(until([] { return Loading::isChanging(); }, 1));
    EXPECT_EQ(progress()->getJumpType(), kJumpTypeBack);
    EXPECT_EQ(progress()->getGameEventCompleteHeartCount(), 2);

    // Back on the map: the hearts fly in from above the freed townsperson.
    ASSERT_TRUE(waitForScene(kGameNumberMap));
    map = P000::running();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->isNewDay());
    MapHeart* heart = map->getMapHeart();
    EXPECT_EQ(progress()->getHeartCount(), 12);
    EXPECT_EQ(heart->getNumberLabel()->getString(), "10");
    run(2.6f);
    picture("play-3-hearts.png");
    run(1.3f);
    EXPECT_EQ(heart->getNumberLabel()->getString(), "12");
    EXPECT_EQ(progress()->getGameEventList().size(), firstDay.size() - 1);
    EXPECT_EQ(progress()->getGameCompleteCount(), 1);

    // Home: one game done today is enough for the sleep bubble. The house's
    // bubbles show as she comes within reach of her door, so back from a game
    // beside it she first steps away.
    if (map->isNearHome()) {
        ASSERT_TRUE(walkZellyTo(map, awayFromHome()));
    }
    EXPECT_FALSE(map->isNearHome());
    ASSERT_TRUE(walkZellyTo(map, tiles()->getZellyHomePoint(1) + Vec2(64, 0)));
    run(1);
    EXPECT_TRUE(map->getClothBubble()->isShown());
    ASSERT_TRUE(map->getSleepBubble()->isShown());
    picture("play-4-home.png");
    tapBubble(map->getSleepBubble());
    ASSERT_NE(question(), nullptr);
    run(0.5f);
    answer(true);
    EXPECT_EQ(progress()->getIsSleep(), 2);
    ASSERT_TRUE(until([] { return Loading::isChanging(); }, 5));
    EXPECT_EQ(progress()->getJumpType(), kJumpTypeNewDay);

    // The next morning: a new day drawn, Zelly waking up.
    map = waitForTheNewDay();
    ASSERT_NE(map, nullptr);
    EXPECT_NE(progress()->getGameEventList(), firstDay);
    run(1.2f);
    picture("play-5-new-day.png");
    settle();
    EXPECT_EQ(zelly()->getPosition(), tiles()->getZellyHomePoint(3));
    EXPECT_EQ(map->getMapHeart()->getNumberLabel()->getString(), "12");
}

// The nearest event on the screen; one far down the map, off the screen
// when the day starts (led there along the road as the map scrolls); one
// within reach of Zelly's door (she steps away before coming home).
INSTANTIATE_TEST_SUITE_P(Days, ScriptedPlayTest,
                         ::testing::Values(PlayDay{"EventOnScreen", 0}, PlayDay{"EventOffScreen", 4985},
                                           PlayDay{"EventBesideHome", 27916}),
                         [](const ::testing::TestParamInfo<PlayDay>& day) { return std::string(day.param.name); });

} // namespace
