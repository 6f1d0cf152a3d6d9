// The whole town from a fresh store over ten days on the virtual clock: each
// day's events played by the small mini-game (through the prepare dialog,
// the loading screens and the finish dialog) or left, deliveries picked up
// and handed over, ships and the train run, the bird flown (its egg hatched),
// buildings bought and removed.
// After every day the stored progress keeps its rules; the same seed gives
// the same stored progress again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SitesFixture.h"
#include "config/BuildTemplate.h"
#include "core/GameScenes.h"
#include "core/Loading.h"
#include "core/P002.h"
#include "core/P003.h"
#include "core/P006.h"
#include "core/PLoader.h"
#include "engine/base/ProcessReset.h"
#include "engine/render/TextureCache.h"
#include "layout/YKLayerJsonPreload.h"
#include "map/P005.h"
#include "map/P007.h"
#include "platform/QMModalDialog.h"

namespace {

using coretest::MiniGamePlan;
using coretest::TestMiniGame;
using eng::Vec2;
using Stored = std::map<std::string, std::string>;

constexpr int kDays = 10;

// What a day did, for the rules checked after it.
struct DayLog {
    int played = 0, left = 0, delivered = 0, shipsRun = 0, trainsRun = 0, bought = 0, removed = 0, hatched = 0;
};

class TownTourTest : public SitesFixture {
protected:
    void SetUp() override {
        SitesFixture::SetUp();
        coretest::registerMiniGames();
        TestMiniGame::s_plan = MiniGamePlan{};
        TestMiniGame::s_plan.playSeconds = 2;
        TestMiniGame::s_plan.pauseSeconds = 0.5;
    }

    // The first node of kind T under the node (itself included) that is shown.
    template <typename T>
    static T* find(eng::Node* node) {
        if (!node || !node->isVisible()) return nullptr;
        if (auto* hit = dynamic_cast<T*>(node)) return hit;
        for (eng::Node* child : node->getChildren())
            if (T* hit = find<T>(child)) return hit;
        return nullptr;
    }
    template <typename T>
    static T* findShown() {
        return find<T>(eng::Director::getInstance()->getRunningScene());
    }
    void tapNode(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Size size = node->getContentSize();
        tap(1, node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
        frame();
    }
    // Frames until the scene change has ended; before each frame the
    // background work (layout and skeleton parsing, picture decoding) is
    // finished, as the host's runs on the virtual clock do, so the change
    // takes the same frames however fast this machine is.
    void untilChanged(float limit = 30) {
        for (float t = 0; t < limit && Loading::isChanging(); t += kFrame) {
            YKLayerJsonPreload::getInstance()->waitForParsingIdle(30.0);
            eng::TextureCache::getInstance()->waitForLoaderIdle();
            frame();
        }
        ASSERT_FALSE(Loading::isChanging());
    }
    template <typename T>
    T* waitFor(float limit) {
        T* found = nullptr;
        for (float t = 0; t < limit && !(found = findShown<T>()); t += kFrame) frame();
        return found;
    }

    // The prepare dialog of today's event of game n, opened as a tap on its
    // townsperson opens it.
    P002* prepare(P000* map, GameNumber n) {
        map->prepareGame(n);
        P002* dialog = waitFor<P002>(1);
        EXPECT_NE(dialog, nullptr) << n;
        run(0.6f);
        return dialog;
    }
    // Play: into the mini-game, which plays and finishes by time; OK on its
    // finish dialog leads back to the town map.
    void play(P000* map, GameNumber n) {
        P002* dialog = prepare(map, n);
        if (!dialog) return;
        tapNode(dialog->getSubNode("playbutton"));
        untilChanged();
        auto* game = findShown<TestMiniGame>();
        ASSERT_NE(game, nullptr) << n;
        EXPECT_EQ(game->getGameNumber(), n);
        P003* finish = waitFor<P003>(20);
        ASSERT_NE(finish, nullptr) << n;
        run(P003::kHeartLayerAfter + P003::buttonsAfterHeartLayer(finish->getHearts()) + P003::kButtonsEnabledAfter +
            0.2f);
        tapNode(finish->getSubNode("ok"));
        untilChanged();
        ASSERT_NE(P000::running(), nullptr);
        settle();
    }
    // Leave: the prepare dialog's leave button and yes to its question.
    void leave(P000* map, GameNumber n) {
        P002* dialog = prepare(map, n);
        if (!dialog) return;
        tapNode(dialog->getSubNode("leavebutton"));
        P006* question = waitFor<P006>(1);
        ASSERT_NE(question, nullptr) << n;
        run(1);
        tapNode(question->getSubNode("yes"));
        run(1.5f);
        EXPECT_EQ(findShown<P002>(), nullptr) << n;
        EXPECT_EQ(progress()->getGameEvent(n), nullptr) << n;
    }
    // Each delivery picked up from its sender and handed to its receiver.
    int deliver() {
        int done = 0;
        for (int guard = 0; guard < 4; ++guard) {
            SceneEvent* delivery = nullptr;
            for (SceneEvent* e : progress()->getSceneEventList())
                if (e->getEventId() == 1 || e->getEventId() == 2) delivery = e;
            if (!delivery) break;
            ModelSprite* sender = P000::asModel(delivery->getSenderModel());
            ModelSprite* receiver = P000::asModel(delivery->getReceiverModel());
            if (!sender || !receiver) break;
            holdPatrols();
            sender->setPosition(tile(8, 14));
            receiver->setPosition(tile(18, 14));
            putZelly(sender->getPosition() + Vec2(-80, 0));
            run(0.3f);
            tapBox(sender->getModelSkeleton());
            run(2.7f);
            putZelly(receiver->getPosition() + Vec2(80, 0));
            run(1.2f);
            pause();
            tapBox(receiver->getModelSkeleton());
            run(2.7f);
            const std::vector<SceneEvent*>& events = progress()->getSceneEventList();
            if (std::find(events.begin(), events.end(), delivery) != events.end()) break;  // not handed over
            ++done;
        }
        return done;
    }
    // Waits for a ship (one comes every minute) and opens its bridge for it.
    int runShip(P000* map) {
        holdPatrols();
        putZellyAside();
        int place = 0;
        for (float t = 0; t < 65 && !place; t += 0.5f) {
            frame(0.5f);
            for (int p = 1; p <= 2 && !place; ++p)
                if (progress()->isHaveSceneEvent(Phy::kShipEvent, p) && !map->getPhy(p + 2)->isRunActive()) place = p;
        }
        if (!place) return 0;
        tapBox(map->getPhy(place + 2)->getCrossing());
        run(Phy::kRaiseDelay + Phy::kRunSeconds + 0.5f);
        settle();
        return progress()->isHaveSceneEvent(Phy::kShipEvent, place) ? 0 : 1;
    }
    // Zelly passes an open layer, then the trigger: the train comes.
    int runTrain(P000* map) {
        holdPatrols();
        YKLayerJson1x* layout = map->getSceneJson();
        auto middleOf = [layout](const char* name) {
            eng::Node* layer = layout->getSubNode(name);
            return layer ? layer->getPosition() + Vec2(layer->getContentSize().width / 2, layer->getContentSize().height / 2)
                         : Vec2(0, 0);
        };
        putZelly(middleOf("trainOpenLayer_2"));
        frame();
        putZelly(middleOf("trainTriggerLayer"));
        frame();
        const bool started = progress()->isHaveSceneEvent(Phy::kTrainEvent, 0);
        putZellyAside();
        run(Phy::kRunSeconds + 1);
        settle();
        return started && !progress()->isHaveSceneEvent(Phy::kTrainEvent, 0) ? 1 : 0;
    }
    // Buys the cheapest building the hearts pay for on the first empty plot
    // in the build shop: its card chosen under the mark and asked for, yes.
    int buy(P000* map) {
        BuildTemplate::InitData();
        for (Build* plot : map->getBuildList()) {
            if (plot->isBuild() || plot->getBuildId() != 0) continue;
            const int hearts = progress()->getHeartCount();
            for (int id = 1; id <= BuildTemplate::kRowCount; ++id) {
                const BuildTemplate* row = BuildTemplate::getRow(std::to_string(id));
                if (!row || row->price > hearts) continue;
                tapBox(plot->getConstruction());
                P005* shop = findShown<P005>();
                EXPECT_NE(shop, nullptr);
                if (!shop) return 0;
                run(1.6f);  // slid in
                YKLayer* card = shop->getCard(id);
                if (shop->getChosenCard() != card) {
                    tapNode(card);
                    run(1);
                }
                tapNode(card);
                P006* question = shop->getPopup();
                EXPECT_NE(question, nullptr);
                if (!question) return 0;
                run(0.6f);
                tapNode(question->getSubNode("yes"));
                run(4);
                EXPECT_TRUE(plot->isBuild()) << id;
                return 1;
            }
            return 0;
        }
        return 0;
    }
    // Removes the first building standing: a tap on it, a tap on the icon
    // and the delete dialog's yes.
    int remove(P000* map) {
        for (Build* plot : map->getBuildList()) {
            if (!plot->isBuild()) continue;
            pause();
            tapBox(plot->getBuild());
            run(1.1f);
            EXPECT_EQ(plot->getDeleteIconState(), Build::kIconShown);
            tapNode(plot->getDeleteIcon());
            P007* dialog = findShown<P007>();
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return 0;
            run(0.5f);
            tapNode(dialog->getSubNode("yes"));
            run(3);
            EXPECT_FALSE(plot->isBuild());
            return 1;
        }
        return 0;
    }

    // A tap on the node's box with the map scrolled over it.
    void tapOnMap(YKSkeletonAnimation* skeleton) {
        pause();
        if (eng::Node* layout = skeleton ? skeleton->getParent() : nullptr) {
            const eng::Size win = eng::Director::getInstance()->getWinSize();
            layout->setPosition(Vec2(win.width / 2, win.height / 2) - skeleton->getPosition());
        }
        frame();
        tap(1, MapFixture::boxPoint(skeleton));
        frame();
    }
    // Taps the node until the condition holds (a townsperson walking over it
    // may take a tap: the patrols are held and it is tapped again).
    template <typename Condition>
    bool tapUntil(YKSkeletonAnimation* skeleton, Condition done) {
        for (int tries = 0; tries < 5 && !done(); ++tries) {
            if (tries > 0) holdPatrols();
            tapOnMap(skeleton);
        }
        return done();
    }
    template <typename Condition>
    bool runUntil(Condition done, float seconds = 60) {
        for (float t = 0; t < seconds && !done(); t += kFrame) frame();
        return done();
    }
    // The bird flown on by `flights` taps, each flight landed; past the end
    // of its route it leaves its egg, which is tapped and hatches. The
    // colours hatched.
    int flyBird(P000* map, int flights) {
        int hatched = 0;
        for (int i = 0; i < flights; ++i) {
            YKSkeletonAnimation* bird = progress()->getMarlixBird();
            if (!bird || !bird->isVisible()) break;
            EXPECT_TRUE(tapUntil(bird, [&] { return map->isBirdFlightAsked(); }));
            if (!runUntil([&] { return !map->isBirdFlightAsked() && (bird->getTag() == 0 || bird->getAnimationName() == "aniIdle"); }))
                break;
            if (bird->getTag() != 0) continue;
            // Off the map: the egg waits, is tapped and hatches a new colour.
            run(P000::kEggWaitSeconds + 0.1f);
            if (map->getEggState() != P000::EggState::Waiting) break;
            EXPECT_TRUE(tapUntil(map->getEgg(), [&] { return map->getEggState() != P000::EggState::Waiting; }));
            if (!runUntil([&] { return map->getEggState() != P000::EggState::Tapped; })) break;
            run(3);
            ++hatched;
        }
        return hatched;
    }

    // Every stored value of the progress.
    static Stored stored() {
        static const char* const keys[] = {
            GameManager::kCurrentCdKey,        GameManager::kAchievementKey,    GameManager::kAchievementShowKey,
            GameManager::kGameEventCompleteKey, GameManager::kSceneEventCompleteKey, GameManager::kBuildKey,
            GameManager::kBirdColorKey,        GameManager::kBirdLastColorKey,  GameManager::kAllCompleteDayKey,
            GameManager::kThemeMusicKey,       GameManager::kHeartCountKey,     GameManager::kFirstDayKey,
            "is_phy_01_free",                  "is_phy_02_free",                "is_phy_03_free",
            "is_phy_04_free"};
        eng::UserDefault* store = eng::UserDefault::getInstance();
        Stored out;
        for (const char* key : keys) out[key] = store->getStringForKey(key, "(none)");
        return out;
    }
    static std::vector<int> parse(const std::string& text) {
        std::vector<int> out;
        size_t from = 0;
        while (from <= text.size() && !text.empty()) {
            const size_t comma = text.find(',', from);
            const std::string piece = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            out.push_back(Common::parseListValue(piece.c_str()));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        return out;
    }
    static int sum(const std::vector<int>& list) {
        int total = 0;
        for (int v : list) total += v;
        return total;
    }

    // The rules of the stored progress after a day, against the day before.
    void checkDay(int day, const DayLog& log, const Stored& before) {
        SCOPED_TRACE("day " + std::to_string(day));
        GameManager* gm = progress();
        EXPECT_GE(gm->getHeartCount(), 0);
        struct List {
            const char* key;
            std::vector<int> values;
            size_t length;
        };
        const List lists[] = {
            {GameManager::kCurrentCdKey, gm->getCurrentCdList(), static_cast<size_t>(kMiniGameCount)},
            {GameManager::kAchievementKey, gm->getAchievementList(), static_cast<size_t>(GameManager::kAchievementCount)},
            {GameManager::kGameEventCompleteKey, gm->getGameEventCompleteList(), static_cast<size_t>(kMiniGameCount)},
            {GameManager::kSceneEventCompleteKey, gm->getSceneEventCompleteList(),
             static_cast<size_t>(GameManager::kSceneEventKinds)},
            {GameManager::kBuildKey, gm->getBuildList(), static_cast<size_t>(GameManager::kBuildPlots)},
        };
        for (const List& list : lists) {
            EXPECT_EQ(list.values.size(), list.length) << list.key;
            for (int v : list.values) EXPECT_GE(v, 0) << list.key;
        }
        // Counts never go down; every play and every run is counted once.
        const auto previous = [&before](const char* key) { return parse(before.at(key)); };
        const std::vector<int> games = gm->getGameEventCompleteList(), gamesBefore = previous(GameManager::kGameEventCompleteKey);
        const std::vector<int> scenes = gm->getSceneEventCompleteList(), scenesBefore = previous(GameManager::kSceneEventCompleteKey);
        const std::vector<int> reached = gm->getAchievementList(), reachedBefore = previous(GameManager::kAchievementKey);
        for (size_t i = 0; i < games.size() && i < gamesBefore.size(); ++i) EXPECT_GE(games[i], gamesBefore[i]) << i;
        for (size_t i = 0; i < scenes.size() && i < scenesBefore.size(); ++i) EXPECT_GE(scenes[i], scenesBefore[i]) << i;
        for (size_t i = 0; i < reached.size() && i < reachedBefore.size(); ++i) EXPECT_GE(reached[i], reachedBefore[i]) << i;
        EXPECT_EQ(sum(games) - sum(gamesBefore), log.played);
        if (scenes.size() == 4 && scenesBefore.size() == 4) {
            EXPECT_EQ(scenes[0] + scenes[1] - scenesBefore[0] - scenesBefore[1], log.delivered);
            EXPECT_EQ(scenes[2] - scenesBefore[2], log.shipsRun);
            EXPECT_EQ(scenes[3] - scenesBefore[3], log.trainsRun);
        }
        int built = 0;
        for (int id : gm->getBuildList()) built += id != 0;
        int builtBefore = 0;
        for (int id : previous(GameManager::kBuildKey)) builtBefore += id != 0;
        EXPECT_EQ(built - builtBefore, log.bought - log.removed);
        // The bird's colours: each hatched one unlike the one before and
        // collected for good.
        const std::vector<int> colours = gm->getMarlixBirdColor(), coloursBefore = previous(GameManager::kBirdColorKey);
        EXPECT_EQ(colours.size(), static_cast<size_t>(GameManager::kBirdColors));
        for (size_t i = 0; i < colours.size() && i < coloursBefore.size(); ++i) EXPECT_GE(colours[i], coloursBefore[i]) << i;
        if (log.hatched > 0) {
            const int last = gm->getMarlixBirdLastColor();
            ASSERT_TRUE(last >= 0 && last < GameManager::kBirdColors) << last;
            EXPECT_EQ(colours[static_cast<size_t>(last)], 1);
            if (log.hatched == 1) {
                EXPECT_NE(std::to_string(last), before.at(GameManager::kBirdLastColorKey));
            }
        }
        // Every crossing is stored open at the end of the day's runs.
        for (int n = 1; n <= Phy::kCount; ++n) EXPECT_TRUE(Phy::isStoredOpen(n)) << n;
    }

    // The ten days from a fresh store; the stored progress after each.
    std::vector<Stored> tour(unsigned seed) {
        std::vector<Stored> days;
        Stored before = stored();
        P000* map = enterMap(kJumpTypeStart, seed);
        if (!map) return days;
        settle();
        for (int day = 1; day <= kDays; ++day) {
            if (day > 1) {
                progress()->setJumpType(kJumpTypeNewDay);
                EXPECT_TRUE(Loading::gotoNextScene(kGameNumberMap, nullptr));
                untilChanged();
                settle();
            }
            DayLog log;
            std::vector<GameNumber> events;
            for (GameEvent* e : progress()->getGameEventList()) events.push_back(e->getGameNumber());
            EXPECT_FALSE(events.empty()) << day;
            for (size_t k = 0; k < events.size(); ++k) {
                map = P000::running();
                if (!map) break;
                TestMiniGame::s_plan.stars = static_cast<int>((k + static_cast<size_t>(day)) % 4);  // 0: by time
                if ((k + static_cast<size_t>(day)) % 3 == 0) {
                    leave(map, events[k]);
                    ++log.left;
                } else {
                    play(map, events[k]);
                    ++log.played;
                }
            }
            map = P000::running();
            if (!map) {
                ADD_FAILURE() << "no town map on day " << day;
                return days;
            }
            log.delivered = deliver();
            if (day % 2 == 0) log.shipsRun = runShip(map);
            if (day % 3 == 1) log.trainsRun = runTrain(map);
            log.hatched = flyBird(map, day == 3 || day == 8 ? P000::kBirdRouteEnd : 2);
            if (day % 4 == 2) log.bought = buy(map);
            if (day % 4 == 3 || day == kDays) log.removed = remove(map);
            eng::UserDefault::getInstance()->flush();
            checkDay(day, log, before);
            before = stored();
            days.push_back(before);
        }
        return days;
    }
};

TEST_F(TownTourTest, TenDaysKeepTheRulesAndTheSameSeedGivesTheSameTown) {
    const std::vector<Stored> first = tour(20261227);
    ASSERT_EQ(first.size(), static_cast<size_t>(kDays));
    // Something happened in the town over the ten days.
    EXPECT_GT(sum(progress()->getGameEventCompleteList()), kDays);
    EXPECT_GT(sum(progress()->getSceneEventCompleteList()), 0);
    EXPECT_GE(progress()->getColorCount(), 2);

    // A fresh process over a fresh store, the same seed: the same town.
    TearDown();
    SetUp();
    const std::vector<Stored> again = tour(20261227);
    ASSERT_EQ(again.size(), first.size());
    for (size_t day = 0; day < first.size(); ++day) EXPECT_EQ(again[day], first[day]) << "day " << day + 1;
}

} // namespace
