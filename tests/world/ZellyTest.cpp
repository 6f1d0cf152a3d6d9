// The dressed Zelly as the wardrobe, the loading screen and the finish dialog
// meet her: what she wears from the stored choice, wearing and taking off,
// suits, the change reaction, her animations and the idle watcher, all on the
// virtual clock.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/WorldSeam.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ParticleSystem.h"
#include "nodes/YKUtils.h"
#include "world/Zelly.h"
#include "ZellyFixture.h"

namespace {

const char* const kClothesSlots[] = {"hat",  "hairl", "hairr", "toudinh", "arml",    "armrshort",
                                     "armrlong", "body", "legl", "legr",  "iteml01", "itemr01"};
using SlotPictures = std::map<std::string, std::string>;

std::string picture(const std::string& category, const std::string& file) {
    return "game/p001_cloth/" + category + "/image/" + file;
}

// What every clothes slot shows when she wears item `item` of every category.
SlotPictures wearing(int hat, int head, int cloth, int item) {
    SlotPictures all;
    for (const char* slot : kClothesSlots) all[slot] = "";
    const struct {
        const char* category;
        int number;
    } chosen[] = {{"hat", hat}, {"head", head}, {"cloth", cloth}, {"item", item}};
    for (const auto& c : chosen) {
        const std::string prefix = clothes::itemPrefix(c.category, c.number);
        for (const std::string& file : clothes::wardrobeCatalogue().at(c.category))
            if (file.rfind(prefix, 0) == 0) all[clothes::slotOfFile(file)] = picture(c.category, file);
    }
    return all;
}

class ZellyTest : public ZellyFixture {
protected:
    Zelly* makeZelly() {
        Zelly* zelly = Zelly::create();
        EXPECT_NE(zelly, nullptr);
        if (zelly) scene->addChild(zelly);
        return zelly;
    }
    static SlotPictures slots(Zelly* zelly) {
        SlotPictures all;
        for (const char* slot : kClothesSlots) all[slot] = shown(zelly->getSkeleton(), slot);
        return all;
    }
    static int bursts(Zelly* zelly) {
        int n = 0;
        for (eng::Node* child : zelly->getChildren()) n += dynamic_cast<eng::ParticleSystemQuad*>(child) != nullptr;
        return n;
    }
    static std::string track0(Zelly* zelly) { return zelly->getSkeleton()->getPlayingAnimationName(0); }
    // Moves the clock past the change burst's debounce.
    static void pastDebounce() { advanceMs(Zelly::kChangeParticleDebounceMs + 1); }
};

TEST_F(ZellyTest, WithNoStoredChoiceSheWearsTheDefaultGarmentOnly) {
    Zelly* zelly = makeZelly();
    ASSERT_NE(zelly->getSkeleton(), nullptr);
    EXPECT_EQ(slots(zelly), wearing(0, 0, 0, 0));
    EXPECT_EQ(shown(zelly->getSkeleton(), "arml"), picture("cloth", "cloth00_arml.png"));
    EXPECT_EQ(shown(zelly->getSkeleton(), "hat"), "");
    // The parts of the figure that are no clothes keep their own pictures.
    EXPECT_EQ(shown(zelly->getSkeleton(), "head_base"), "setup:head_base");
    EXPECT_EQ(zelly->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(zelly->isIgnoreAnchorPointForPosition());
    EXPECT_FALSE(zelly->isInWardrobe());
}

TEST_F(ZellyTest, SheIsDressedInTheStoredChoice) {
    Zelly::setItemSelect("hat", 2);
    Zelly::setItemSelect("head", 5);
    Zelly::setItemSelect("cloth", 8);
    Zelly::setItemSelect("item", 2);
    Zelly* zelly = makeZelly();
    EXPECT_EQ(slots(zelly), wearing(2, 5, 8, 2));
    EXPECT_EQ(stored("zelly_select_cloth"), "8");
}

// A suit for the loading screen or the tower puzzle is worn, not stored: the
// next dressing from the stored choice takes it off again.
TEST_F(ZellyTest, ChangeSuitDressesTheSuitAndStoresNothing) {
    Zelly::setItemSelect("hat", 1);
    Zelly* zelly = makeZelly();
    zelly->changeSuit(6);
    EXPECT_EQ(slots(zelly), wearing(9, 9, 9, 9));
    EXPECT_EQ(stored("zelly_select_hat"), "1");
    for (const char* key : {"zelly_select_head", "zelly_select_cloth", "zelly_select_item"})
        EXPECT_EQ(stored(key), "<absent>") << key;
    zelly->loadClothes(-1);
    EXPECT_EQ(slots(zelly), wearing(1, 0, 0, 0));

    zelly->changeSuit(7);  // item 10: no pictures at all
    EXPECT_EQ(slots(zelly), wearing(10, 10, 10, 10));
    EXPECT_EQ(shown(zelly->getSkeleton(), "body"), "");
}

// Redressing a category empties every slot any of its items uses, so sleeves,
// legs and hair never linger from the piece worn before.
TEST_F(ZellyTest, WearingReplacesEverySlotOfTheCategory) {
    const struct {
        const char* category;
        int first, second;
        const char* filled;
        std::vector<const char*> emptied;
    } cases[] = {
        {"cloth", 1, 2, "armrshort", {"armrlong"}},
        {"cloth", 2, 8, "armrlong", {"armrshort"}},
        {"cloth", 1, 3, "body", {"legl", "legr"}},
        {"cloth", 5, 0, "armrshort", {"legl", "legr", "armrlong"}},
        {"head", 1, 2, "toudinh", {"hairl", "hairr"}},
        {"head", 2, 3, "hairl", {"toudinh"}},
        {"item", 1, 2, "itemr01", {"iteml01"}},
    };
    Zelly* zelly = makeZelly();
    for (const auto& c : cases) {
        zelly->onWearMultiple(c.first, c.category);
        zelly->onWearMultiple(c.second, c.category);
        EXPECT_EQ(Zelly::getItemSelect(c.category), c.second) << c.category << c.second;
        EXPECT_NE(shown(zelly->getSkeleton(), c.filled), "") << c.category << c.second << c.filled;
        for (const char* slot : c.emptied)
            EXPECT_EQ(shown(zelly->getSkeleton(), slot), "") << c.category << c.second << slot;
    }
}

TEST_F(ZellyTest, WearingTheWornItemTakesItOffWithoutAReaction) {
    Zelly* zelly = makeZelly();
    zelly->onWearMultiple(4, "cloth");
    zelly->onWearMultiple(3, "hat");
    EXPECT_EQ(slots(zelly), wearing(3, 0, 4, 0));
    pastDebounce();
    const int before = bursts(zelly);

    zelly->onWearMultiple(4, "cloth");
    EXPECT_EQ(Zelly::getItemSelect("cloth"), 0);
    EXPECT_EQ(stored("zelly_select_cloth"), "0");
    zelly->onWearMultiple(3, "hat");
    EXPECT_EQ(Zelly::getItemSelect("hat"), 0);
    EXPECT_EQ(slots(zelly), wearing(0, 0, 0, 0));  // the default garment is back, the hat is gone
    EXPECT_EQ(bursts(zelly), before);
}

TEST_F(ZellyTest, TwoWearsWithinHalfASecondReactOnce) {
    Zelly* zelly = makeZelly();
    zelly->onWearMultiple(1, "hat");
    EXPECT_EQ(bursts(zelly), 1);
    EXPECT_TRUE(YKUtils::startWith(track0(zelly), "aniHappy")) << track0(zelly);
    advanceMs(Zelly::kChangeParticleDebounceMs - 1);
    zelly->onWearMultiple(1, "head");
    EXPECT_EQ(bursts(zelly), 1);
    advanceMs(2);
    zelly->onWearMultiple(1, "cloth");
    EXPECT_EQ(bursts(zelly), 2);
    for (eng::Node* child : zelly->getChildren())
        if (dynamic_cast<eng::ParticleSystemQuad*>(child)) {
            EXPECT_EQ(child->getLocalZOrder(), Zelly::kChangeParticleZOrder);
            EXPECT_EQ(child->getPosition(), zelly->getSkeleton()->getPosition() + eng::Vec2(0, 150));
        }
}

// The last of the four pieces of suit 4 (item 7) makes her announce the suit;
// four pieces of item 3 (no suit) only make her happy.
TEST_F(ZellyTest, TheFourPiecesOfASuitMakeHerAnnounceIt) {
    Zelly* zelly = makeZelly();
    for (const char* category : {"hat", "head", "cloth"}) zelly->onWearMultiple(7, category);
    EXPECT_EQ(played("Zelly:suit04"), nullptr);
    pastDebounce();
    zelly->onWearMultiple(7, "item");
    EXPECT_TRUE(playing("Zelly:suit04"));
    EXPECT_EQ(track0(zelly), "aniSuit04");
    const float length = zelly->getSkeleton()->getAnimation("aniSuit04")->duration;
    runFor(length + 0.05);
    EXPECT_EQ(track0(zelly), "aniIdle01");
}

TEST_F(ZellyTest, FourPiecesOfNoSuitTriggerNothing) {
    Zelly* zelly = makeZelly();
    for (const char* category : {"hat", "head", "cloth", "item"}) {
        pastDebounce();
        zelly->onWearMultiple(3, category);
    }
    EXPECT_TRUE(YKUtils::startWith(track0(zelly), "aniHappy")) << track0(zelly);
    for (int suit = 1; suit <= clothes::kSuitCount; ++suit)
        EXPECT_EQ(played(YKUtils::stringAddInt("Zelly:suit", suit, 2)), nullptr) << suit;
}

TEST_F(ZellyTest, CheerAndSuitAnimationsGoBackToIdle) {
    Zelly* zelly = makeZelly();
    zelly->playYeahAni();
    EXPECT_EQ(track0(zelly), "aniYeah");
    runFor(zelly->getSkeleton()->getAnimation("aniYeah")->duration + 0.05);
    EXPECT_EQ(track0(zelly), "aniIdle01");

    zelly->playSuitAni(2);
    EXPECT_TRUE(playing("Zelly:suit02"));
    EXPECT_EQ(track0(zelly), "aniSuit02");
    EXPECT_FALSE(zelly->getSkeleton()->isAnimationLoop(0));
    runFor(zelly->getSkeleton()->getAnimation("aniSuit02")->duration + 0.05);
    EXPECT_EQ(track0(zelly), "aniIdle01");

    zelly->playIdleAni();
    EXPECT_EQ(track0(zelly), "aniIdle01");
    EXPECT_TRUE(zelly->getSkeleton()->isAnimationLoop(0));
}

// The watcher starts 5 s after she is made; from then on, every time the
// animation on track 0 has ended, it plays the idle animation once more.
TEST_F(ZellyTest, TheIdleWatcherStartsAfterFiveSecondsAndKeepsHerIdling) {
    Zelly* zelly = makeZelly();
    zelly->playYeahAni();
    zelly->getSkeleton()->stopAllAnimation();  // track 0 empty: ended
    runFor(4.95);
    EXPECT_EQ(track0(zelly), "");
    EXPECT_EQ(GameManager::getInstance()->getLastClothVoiceTime(), 0);
    runFor(0.2);
    EXPECT_EQ(track0(zelly), "aniIdle01");
    EXPECT_FALSE(zelly->getSkeleton()->isAnimationLoop(0));

    // A cheer started by a caller runs to its end before the idle comes back.
    zelly->playSuitAni(1);
    runFor(zelly->getSkeleton()->getAnimation("aniSuit01")->duration - 0.2);
    EXPECT_EQ(track0(zelly), "aniSuit01");
}

// In the wardrobe she speaks at the first end of an animation once 12 s have
// passed since her last line (and 5 s since the last random outfit); then
// not again for 12 s.
TEST_F(ZellyTest, InTheWardrobeSheSpeaksNowAndThen) {
    Zelly* zelly = makeZelly();
    zelly->setInWardrobe(true);
    GameManager* progress = GameManager::getInstance();
    runFor(5.2);
    const int64_t first = progress->getLastClothVoiceTime();
    EXPECT_GT(first, 0);
    EXPECT_TRUE(playing("Zelly:cloth"));
    runFor(11.5);
    EXPECT_EQ(progress->getLastClothVoiceTime(), first);
    runFor(3);
    const int64_t second = progress->getLastClothVoiceTime();
    EXPECT_GT(second - first, Zelly::kWardrobeVoiceWait);
    EXPECT_LE(second - first, Zelly::kWardrobeVoiceWait + 2200);  // at most one idle length and a tick later
}

TEST_F(ZellyTest, OutsideTheWardrobeSheStaysSilentButTheStampMoves) {
    Zelly* zelly = makeZelly();
    GameManager* progress = GameManager::getInstance();
    runFor(5.2);
    const int64_t first = progress->getLastClothVoiceTime();
    EXPECT_GT(first, 0);
    EXPECT_EQ(played("Zelly:cloth"), nullptr);
    runFor(14.5);
    EXPECT_EQ(progress->getLastClothVoiceTime(), first);
    runFor(3);
    EXPECT_GT(progress->getLastClothVoiceTime() - first, Zelly::kOutsideVoiceWait);
    EXPECT_EQ(played("Zelly:cloth"), nullptr);
    (void)zelly;
}

// One tick of the watcher at an ended track, at the edges of its waits.
struct WatchCase {
    bool wardrobe;
    int64_t sinceDress, sinceVoice;
    bool voice, stampMoves;
};
void PrintTo(const WatchCase& c, std::ostream* os) {
    *os << (c.wardrobe ? "wardrobe" : "outside") << ", dress " << c.sinceDress << " ms ago, voice " << c.sinceVoice
        << " ms ago";
}

class IdleWatcherTest : public ZellyTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(IdleWatcherTest, TheWaitsAreStrict) {
    const WatchCase& c = GetParam();
    Zelly* zelly = makeZelly();
    zelly->setInWardrobe(c.wardrobe);
    zelly->getSkeleton()->stopAllAnimation();
    GameManager* progress = GameManager::getInstance();
    const int64_t now = YKUtils::millisecond();
    progress->setLastRandomDressTime(now - c.sinceDress);
    progress->setLastClothVoiceTime(now - c.sinceVoice);

    zelly->onPlayIdleAni(0);
    EXPECT_EQ(playing("Zelly:cloth"), c.voice);
    EXPECT_EQ(progress->getLastClothVoiceTime(), c.stampMoves ? now : now - c.sinceVoice);
    EXPECT_EQ(track0(zelly), "aniIdle01");
    EXPECT_EQ(progress->getLastRandomDressTime(), now - c.sinceDress);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, IdleWatcherTest,
                         ::testing::Values(WatchCase{true, 5001, 12001, true, true},
                                           WatchCase{true, 5000, 12001, false, false},
                                           WatchCase{true, 5001, 12000, false, false},
                                           WatchCase{false, 6001, 15001, false, true},
                                           WatchCase{false, 6000, 15001, false, false},
                                           WatchCase{false, 6001, 15000, false, false},
                                           WatchCase{false, 5001, 14000, false, false}));

TEST_F(ZellyTest, TheWatcherLeavesARunningAnimationAlone) {
    Zelly* zelly = makeZelly();
    zelly->setInWardrobe(true);
    zelly->playYeahAni();
    zelly->onPlayIdleAni(0);
    EXPECT_EQ(track0(zelly), "aniYeah");
    EXPECT_EQ(GameManager::getInstance()->getLastClothVoiceTime(), 0);
    EXPECT_EQ(played("Zelly:cloth"), nullptr);
}

// The core makes and dresses her through its world seam (the loading screen,
// the finish dialog and the home page).
TEST_F(ZellyTest, TheCoreMakesAndDressesHerThroughItsSeam) {
    DressedCharacter* character = worldServices().createZelly();
    ASSERT_NE(character, nullptr);
    auto* zelly = dynamic_cast<Zelly*>(character->characterNode());
    ASSERT_NE(zelly, nullptr);
    scene->addChild(zelly);
    character->changeSuit(1);
    EXPECT_EQ(slots(zelly), wearing(4, 4, 4, 4));
    character->setInWardrobe(true);
    EXPECT_TRUE(zelly->isInWardrobe());
    character->loadClothes(-1);
    EXPECT_EQ(slots(zelly), wearing(0, 0, 0, 0));
    character->playYeahAni();
    EXPECT_EQ(track0(zelly), "aniYeah");
}

TEST_F(ZellyTest, WithoutHerLayoutSheStandsEmpty) {
    testsupport::TempFolder empty("no-assets");
    eng::FileUtils::getInstance()->setSearchPaths({empty.dir()});
    Zelly* zelly = makeZelly();
    ASSERT_NE(zelly, nullptr);
    EXPECT_EQ(zelly->getSkeleton(), nullptr);
    zelly->loadClothes(-1);
    zelly->changeSuit(3);
    zelly->onWearMultiple(2, "hat");
    EXPECT_EQ(Zelly::getItemSelect("hat"), 2);  // the choice is still stored
    zelly->playIdleAni();
    zelly->playYeahAni();
    zelly->playSuitAni(4);
    zelly->onPlayIdleAni(0);
    runFor(6);
    EXPECT_EQ(GameManager::getInstance()->getLastClothVoiceTime(), 0);
}

TEST_F(ZellyTest, LookupsOfTheClothesTable) {
    Zelly* zelly = makeZelly();
    EXPECT_EQ(zelly->getFilesListFromVector("hat").size(), 9u);
    EXPECT_TRUE(zelly->getFilesListFromVector("shoe").empty());
    EXPECT_EQ(Zelly::getSlotName("cloth01_armrlong.png"), "armrlong");
    EXPECT_EQ(Zelly::getSlotName("plain.png"), "plain");
    const std::map<std::string, std::string> pictures = zelly->getSlotPathMultiple("head", 2);
    EXPECT_EQ(pictures, (std::map<std::string, std::string>{{"toudinh", picture("head", "head02_toudinh.png")}}));
    Zelly::setItemSelect("item", 2);
    EXPECT_EQ(zelly->getSlotPathMultiple("item", -1).count("itemr01"), 1u);
    EXPECT_TRUE(zelly->getSlotPathMultiple("shoe", 1).empty());
    EXPECT_EQ(clothes::selectKey("hat"), "zelly_select_hat");
}

} // namespace
