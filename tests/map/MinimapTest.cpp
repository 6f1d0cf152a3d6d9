// The minimap as the player meets it on the map scene, over a day drawn on
// the pack's town map: the marks of Zelly, the deliveries and the day's events
// at their map points shrunk into the town picture, the slide in and out on
// the virtual clock, taps on the town picture told apart by alpha, the skip
// button, BACK and the popup-open flag. Writes minimap.png (<build>/test-pictures).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapDialogsFixture.h"
#include "core/SpriteAnimation.h"
#include "core/WorldSeam.h"
#include "map/MapDialog.h"
#include "map/P004.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"

namespace {

using eng::Vec2;

class MinimapTest : public MapDialogsFixture {
protected:
    void SetUp() override {
        MapDialogsFixture::SetUp();
        drawDay(7);
    }
    void TearDown() override {
        for (eng::Node* n : townspeople) n->release();
        MapDialogsFixture::TearDown();
    }

    // The minimap opened as the heart bar's button opens it; not yet slid in.
    P004* open() {
        P004* minimap = P004::create(map);
        EXPECT_NE(minimap, nullptr);
        if (!minimap) return nullptr;
        minimap->setHideCallBack([this](bool skip) { hidden.push_back(skip); });
        minimap->show();
        return minimap;
    }
    P004* openAndSlideIn() {
        P004* minimap = open();
        runFor(P004::kSlideInSeconds + 0.05);
        return minimap;
    }
    bool onScene() const { return dialogOnScene(mapdialog::kDialogZOrder); }
    // Every event of the day played or left.
    void finishAllEvents() {
        std::vector<GameEvent*>& events = progress->getGameEventList();
        while (!events.empty()) progress->gameEventComplete(events.front()->getGameNumber());
    }
    // A walking townsperson standing at a map point.
    MapCharacter* townspersonAt(int modelNo, Vec2 at) {
        MapCharacter* character = worldServices().createModelSprite(modelNo);
        EXPECT_NE(character, nullptr);
        if (!character) return nullptr;
        character->characterNode()->retain();
        townspeople.push_back(character->characterNode());
        character->characterNode()->setPosition(at);
        return character;
    }
    // A delivery of the kind from a townsperson at `from` to one at `to`.
    SceneEvent* deliver(int kind, Vec2 from, Vec2 to, bool carried) {
        MapCharacter* sender = townspersonAt(kind, from);
        MapCharacter* receiver = townspersonAt(kind + 2, to);
        if (!sender || !receiver) return nullptr;
        SceneEvent* e = SceneEvent::create();
        e->retain();  // the progress's reference, given back with the day
        e->setEventId(kind);
        e->setSenderModel(sender);
        e->setReceiverModel(receiver);
        e->setState(carried);
        progress->getSceneEventList().push_back(e);
        return e;
    }
    static eng::Node* zellyNode() { return GameManager::getInstance()->getModelZelly()->characterNode(); }
    // A point of the town picture on the screen.
    static Vec2 onTown(P004* minimap, Vec2 local) { return worldOf(minimap->getSubNode("mini_bg"), local); }

    std::vector<bool> hidden;
    std::vector<eng::Node*> townspeople;
};

TEST_F(MinimapTest, TheMarksStandAtTheirMapPointsShrunkIntoTheTownPicture) {
    zellyNode()->setPosition(Vec2(1200, 800));
    deliver(1, Vec2(400, 300), Vec2(2000, 1500), false);  // the mail still with its sender
    deliver(2, Vec2(600, 900), Vec2(3000, 1000), true);   // the bag on its way
    P004* minimap = open();
    ASSERT_NE(minimap, nullptr);

    EXPECT_EQ(minimap->getSubNode("zelly")->getPosition(), Vec2(1200, 800) * P004::kMapScale);
    EXPECT_EQ(minimap->getSubNode("mail")->getPosition(), Vec2(400, 300) * P004::kMapScale);
    EXPECT_EQ(minimap->getSubNode("bag")->getPosition(), Vec2(3000, 1000) * P004::kMapScale);

    const std::vector<GameEvent*>& events = progress->getGameEventList();
    ASSERT_GE(events.size(), 4u);
    ASSERT_EQ(minimap->getEventMarks().size(), events.size());
    eng::Node* town = minimap->getSubNode("mini_bg");
    for (size_t i = 0; i < events.size(); ++i) {
        YKSprite* mark = minimap->getEventMarks()[i];
        EXPECT_EQ(mark->getParent(), town);
        EXPECT_EQ(mark->getPosition(), events[i]->getEventPoint() * P004::kMapScale) << i;
        EXPECT_EQ(std::string(mark->getSpriteFileName()), "game/p004_minimap/event.png");
    }
    EXPECT_NEAR(P004::kMapScale, 0.2295f, 1e-6f);
}

TEST_F(MinimapTest, WithoutADeliveryItsMarkStaysWhereTheLayoutPutsIt) {
    YKLayerJson1x* layout = YKLayerJson1x::create(P004::kLayout);
    ASSERT_NE(layout, nullptr);
    P004* minimap = open();
    ASSERT_NE(minimap, nullptr);
    EXPECT_EQ(minimap->getSubNode("mail")->getPosition(), layout->getSubNode("mail")->getPosition());
    EXPECT_EQ(minimap->getSubNode("bag")->getPosition(), layout->getSubNode("bag")->getPosition());
}

// Zelly's and the deliveries' marks follow them every 0.5 s from 1 s after
// the minimap is open; the events' marks stay.
TEST_F(MinimapTest, TheMarksFollowZellyAndTheDeliveriesWhileItIsOpen) {
    zellyNode()->setPosition(Vec2(1000, 1000));
    SceneEvent* mail = deliver(1, Vec2(400, 300), Vec2(2000, 1500), false);
    P004* minimap = openAndSlideIn();
    ASSERT_NE(minimap, nullptr);
    ASSERT_NE(mail, nullptr);
    zellyNode()->setPosition(Vec2(1500, 600));
    mail->setState(true);  // picked up: the mark goes to the receiver
    runFor(0.9);
    EXPECT_EQ(minimap->getSubNode("zelly")->getPosition(), Vec2(1000, 1000) * P004::kMapScale);  // not yet
    runFor(0.2);
    EXPECT_EQ(minimap->getSubNode("zelly")->getPosition(), Vec2(1500, 600) * P004::kMapScale);
    EXPECT_EQ(minimap->getSubNode("mail")->getPosition(), Vec2(2000, 1500) * P004::kMapScale);
    zellyNode()->setPosition(Vec2(100, 100));
    runFor(0.5);
    EXPECT_EQ(minimap->getSubNode("zelly")->getPosition(), Vec2(100, 100) * P004::kMapScale);
}

// It slides in from the right over 0.9 s; until then taps and BACK do nothing.
TEST_F(MinimapTest, ItSlidesInAndTakesNoTapsOnTheWay) {
    ASSERT_FALSE(havePop());
    P004* minimap = open();
    ASSERT_NE(minimap, nullptr);
    EXPECT_TRUE(havePop());
    EXPECT_TRUE(played("Common:popup"));
    EXPECT_TRUE(minimap->getDialog()->isVisible());
    const Vec2 rest = minimap->getSavedPosition();
    EXPECT_EQ(rest, Vec2(kDesignWidth / 2, kDesignHeight / 2));
    frame();
    EXPECT_GT(minimap->getPositionX(), rest.x + kDesignWidth * 0.9f);  // far off to the right

    runFor(0.4);
    pressBack();
    tapNode(minimap->getSubNode("bg"));
    EXPECT_FALSE(minimap->isUpdating());
    EXPECT_TRUE(hidden.empty());
    EXPECT_TRUE(havePop());

    runFor(P004::kSlideInSeconds - 0.4);
    EXPECT_TRUE(minimap->isUpdating());
    EXPECT_EQ(minimap->getPosition(), rest);
}

// Every way out slides it off to the left in 0.5 s, then reports whether the
// player asked to skip to a new day, and the dialog leaves the scene. The
// popup flag is clear from the moment it starts to go.
TEST_F(MinimapTest, EveryWayOutSlidesItOutAndReportsSkipOrNot) {
    MAPTEST_REQUIRE_GL();  // the town picture's transparent corner
    struct Case {
        const char* way;
        bool skip;
    };
    for (const Case& c : {Case{"background", false}, Case{"BACK", false}, Case{"town corner", false},
                          Case{"skip", true}}) {
        SCOPED_TRACE(c.way);
        hidden.clear();
        forgetSounds();
        P004* minimap = openAndSlideIn();
        ASSERT_NE(minimap, nullptr);
        ASSERT_TRUE(havePop());
        const std::string way = c.way;
        if (way == "background")
            tapAt(Vec2(30, kDesignHeight - 30));
        else if (way == "BACK")
            pressBack();
        else if (way == "town corner")
            tapAt(onTown(minimap, Vec2(3, 3)));
        else
            tapNode(minimap->getSubNode("skip"));
        EXPECT_FALSE(minimap->isUpdating());
        EXPECT_FALSE(havePop());
        EXPECT_TRUE(played("Common:button"));
        EXPECT_TRUE(played("Common:close"));
        EXPECT_FALSE(minimap->getTownPicture().isHeld());
        runFor(P004::kSlideOutSeconds - 0.05);
        EXPECT_TRUE(hidden.empty());
        runFor(0.1);
        EXPECT_EQ(hidden, std::vector<bool>{c.skip});
        runFor(QMModalDialog::REMOVE_AFTER + 0.1);
        EXPECT_FALSE(onScene());
    }
}

// A tap on the drawn town does nothing; a second way out while it slides
// out reports only once.
TEST_F(MinimapTest, TapsOnTheDrawnTownDoNothing) {
    MAPTEST_REQUIRE_GL();
    P004* minimap = openAndSlideIn();
    ASSERT_NE(minimap, nullptr);
    eng::Node* town = minimap->getSubNode("mini_bg");
    const eng::Size size = town->getContentSize();
    for (const Vec2& p : {Vec2(size.width / 3, size.height / 3), Vec2(60, size.height / 2),
                          Vec2(size.width - 60, size.height - 60), Vec2(size.width / 2, 40)}) {
        tapAt(onTown(minimap, p));
        EXPECT_TRUE(minimap->isUpdating()) << p.x << "," << p.y;
    }
    EXPECT_TRUE(havePop());
    tapAt(onTown(minimap, Vec2(2, 2)));  // the lower left corner is clear
    EXPECT_FALSE(minimap->isUpdating());
    pressBack();
    tapAt(Vec2(30, 30));
    runFor(P004::kSlideOutSeconds + 0.1);
    EXPECT_EQ(hidden, std::vector<bool>{false});
}

// The skip button: gone on the first day while events are left, there
// otherwise; it nudges the player only when no event is left today.
TEST_F(MinimapTest, TheSkipButtonComesWhenTheDayAllowsIt) {
    struct Case {
        bool firstDay, eventsLeft;
        bool skipShown, nudged;
    };
    const int pulse = SpriteAnimation::tipTag(QMAniTypeTipPulse);
    for (const Case& c : {Case{true, true, false, false}, Case{true, false, true, true}, Case{false, true, true, false},
                          Case{false, false, true, true}}) {
        SCOPED_TRACE(testing::Message() << "first day " << c.firstDay << ", events left " << c.eventsLeft);
        drawDay(11, c.firstDay);
        ASSERT_EQ(progress->getIsFirstDay(), c.firstDay ? 1 : 0);
        if (!c.eventsLeft) finishAllEvents();
        P004* minimap = openAndSlideIn();
        ASSERT_NE(minimap, nullptr);
        YKSprite* skip = minimap->getSubSprite("skip");
        ASSERT_EQ(skip != nullptr, c.skipShown);
        if (skip) {
            EXPECT_EQ(skip->getActionByTag(pulse), nullptr);  // not before 0.5 s
            runFor(0.55);
            EXPECT_EQ(skip->getActionByTag(pulse) != nullptr, c.nudged);
        }
        pressBack();
        runFor(P004::kSlideOutSeconds + QMModalDialog::REMOVE_AFTER + 0.2);
        ASSERT_FALSE(onScene());
        ASSERT_FALSE(havePop());
    }
}

TEST_F(MinimapTest, TheLegendFadesInOnceItHasSlidIn) {
    P004* minimap = open();
    ASSERT_NE(minimap, nullptr);
    eng::Node* legend = minimap->getSubNode("legendZelly");
    ASSERT_NE(legend, nullptr);
    runFor(0.5);
    EXPECT_EQ(legend->getDisplayedOpacity(), 0);
    runFor(0.4 + 0.55);
    EXPECT_EQ(legend->getDisplayedOpacity(), 255);
}

TEST_F(MinimapTest, WithoutItsLayoutOrASceneThereIsNoMinimap) {
    EXPECT_EQ(P004::create(nullptr), nullptr);
    testsupport::TempFolder empty("no-assets");
    eng::FileUtils::getInstance()->setSearchPaths({empty.dir()});
    EXPECT_EQ(P004::create(map), nullptr);
    EXPECT_FALSE(havePop());
    EXPECT_FALSE(onScene());
}

TEST_F(MinimapTest, APictureOfTheOpenMinimap) {
    MAPTEST_REQUIRE_GL();
    zellyNode()->setPosition(Vec2(1800, 1100));
    deliver(1, Vec2(700, 500), Vec2(2600, 1500), false);
    deliver(2, Vec2(3200, 700), Vec2(900, 1700), true);
    ASSERT_NE(openAndSlideIn(), nullptr);
    runFor(0.6);
    const std::string path = savePicture("minimap.png");
    EXPECT_FALSE(path.empty());
}

} // namespace
