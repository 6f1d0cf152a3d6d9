// Scene events on the real map: a delivery picked up from its sender and
// handed over to its receiver for a heart, with taps on the two townspeople;
// the ship horn, the new ship every minute, and the train that needs Zelly
// to pass an open layer before its trigger.
#include <gtest/gtest.h>

#include "SitesFixture.h"
#include "core/GameManager.h"
#include "nodes/YKSprite.h"

namespace {

using eng::Vec2;

// Drives scene events through their states by moving Zelly, tapping and stepping the clock, then
// checks the stored progress, the map and its nodes together. Events are kept in progress() rather
// than in the map, so a case that needs one from the start enters the map, clears the list, adds
// its event and enters again to get a map built with it. The map pointer must then be taken anew,
// while the townspeople fetched before the second entry stay in use after it. Zelly's position
// takes effect on a frame, so a frame or a run follows a move before its result is checked.
class SceneEventsTest : public SitesFixture {
protected:
    // The map entered again with one delivery of `kind` between two
    // patrolling townspeople standing apart.
    P000* enterWithDelivery(int kind, ModelSprite** sender, ModelSprite** receiver) {
        enterMap();
        clearSceneEvents();
        std::vector<MapCharacter*>& patrol = progress()->getPatrolNpcList();
        // A helper that returns a value can't use ASSERT, so the size is checked again and null
        // returned before the list is indexed; callers assert on the map.
        EXPECT_GE(patrol.size(), 2u);
        if (patrol.size() < 2) return nullptr;
        *sender = P000::asModel(patrol[0]);
        *receiver = P000::asModel(patrol[1]);
        addSceneEvent(kind, 0, patrol[0], patrol[1]);
        P000* map = enterAgain();
        // Held after the second entry and before they are placed, since the tests put Zelly at
        // fixed distances from these two.
        holdPatrols();
        (*sender)->setPosition(tile(8, 14));
        (*receiver)->setPosition(tile(18, 14));
        putZellyAside();
        return map;
    }
    // Null once the bag is handed over and the list is empty, so use the result only before that.
    static SceneEvent* delivery() { return progress()->getSceneEventList().empty() ? nullptr : progress()->getSceneEventList()[0]; }
};

TEST_F(SceneEventsTest, ADeliveryIsPickedUpAndHandedOverForAHeart) {
    ModelSprite* sender = nullptr;
    ModelSprite* receiver = nullptr;
    P000* map = enterWithDelivery(2, &sender, &receiver);
    ASSERT_NE(map, nullptr);
    YKSprite* tip = map->getEventTips();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getParent(), map->getMapContainer());
    EXPECT_EQ(tip->getPosition(), Vec2(60, 0));
    EXPECT_EQ(std::string(tip->getSpriteFileName()), "game/p000_map/icon/evnet02.png");
    EXPECT_TRUE(sender->getTips()->isVisible());
    EXPECT_FALSE(receiver->getTips()->isVisible());
    // The stored 5 is the base for the 6 expected at the end, 5 + 1 for the handover. The -1 keeps
    // an earlier count from standing in for it.
    progress()->setHeartCount(-1);
    storeInt(GameManager::kHeartCountKey, 5);

    // Zelly beside the sender: it waits for her; a tap throws her the bag.
    putZelly(sender->getPosition() + Vec2(-80, 0));
    frame();
    EXPECT_TRUE(sender->isInWaitMode());
    tapBox(sender->getModelSkeleton());
    EXPECT_TRUE(map->isThrowingBag());
    // The two runs bracket the throw: the bag still shows at 2.1 s and has landed by 2.6 s.
    run(2.1f);
    EXPECT_TRUE(map->getEventThrow()->isVisible());
    run(0.5f);
    EXPECT_FALSE(map->isThrowingBag());
    EXPECT_TRUE(delivery()->getState());
    EXPECT_FALSE(sender->getTips()->isVisible());
    EXPECT_TRUE(receiver->getTips()->isVisible());
    EXPECT_EQ(std::string(receiver->getTips()->getSpriteFileName()), "game/p000_map/tips_02.png");
    // The tip's user tag carries the kind of its delivery, 2 here and 1 in the next test.
    EXPECT_EQ(tip->getUserTag(), 2);
    // Picking up doesn't count yet; the count goes to 1 at the handover.
    EXPECT_EQ(sceneCount(2), 0);

    // Beside the receiver: the tip turns green; a tap hands the bag over.
    putZelly(receiver->getPosition() + Vec2(80, 0));
    run(1.2f);
    EXPECT_EQ(tip->getTag(), 1);
    EXPECT_EQ(std::string(tip->getSpriteFileName()), "game/p000_map/icon/evnet02_green.png");
    EXPECT_TRUE(receiver->isInWaitMode());
    pause();
    tapBox(receiver->getModelSkeleton());
    run(2.7f);
    EXPECT_FALSE(map->isThrowingBag());
    EXPECT_TRUE(progress()->getSceneEventList().empty());
    EXPECT_EQ(sceneCount(2), 1);
    EXPECT_EQ(progress()->getHeartCount(), 6);
    EXPECT_FALSE(receiver->getTips()->isVisible());
    EXPECT_EQ(tip->getTag(), 0);
    EXPECT_EQ(zelly()->getCurrentAnimation(), "aniHappy");
}

TEST_F(SceneEventsTest, AThrowIsIgnoredWhileABagIsInTheAir) {
    ModelSprite* sender = nullptr;
    ModelSprite* receiver = nullptr;
    P000* map = enterWithDelivery(1, &sender, &receiver);
    ASSERT_NE(map, nullptr);
    putZelly(sender->getPosition() + Vec2(-80, 0));
    // Thrown directly, without taps and with no frame between, so the second call meets the first
    // bag still in the air.
    map->throwBag(delivery());
    map->throwBag(delivery());
    run(3);
    EXPECT_TRUE(delivery()->getState());
    EXPECT_FALSE(map->isThrowingBag());
    // A scene entered while Zelly carries it: the receiver is marked, the tip
    // faces front and finds its delivery.
    map = enterAgain();
    EXPECT_TRUE(receiver->getTips()->isVisible());
    EXPECT_EQ(map->getEventTips()->getRotation(), 0);
    EXPECT_EQ(map->getEventTips()->getUserTag(), 1);
}

TEST_F(SceneEventsTest, TheShipHornSoundsOncePerApproach) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    clearSceneEvents();
    holdPatrols();
    addSceneEvent(Phy::kShipEvent, 1);
    map = enterAgain();
    holdPatrols();
    eng::Node* ship = map->getSceneJson()->getSubNode("ship1");
    ASSERT_TRUE(ship->isVisible());
    const Vec2 near = ship->getPosition() + Vec2(0, -300);
    int horns = 0;
    for (int approach = 0; approach < 2; ++approach) {
        putZellyAside();
        frame();
        // This frame away from the ship clears the horn's flag; without it the second approach
        // would stay silent.
        EXPECT_FALSE(map->isShipHornOn(1));
        putZelly(near);
        for (int f = 0; f < 10; ++f) {
            // Forgetting the sounds before each frame counts horns per frame: one that repeated
            // while she stays near would push the total above 2.
            forgetSounds();
            frame();
            if (played("P000:sfx_02")) ++horns;
        }
        EXPECT_TRUE(map->isShipHornOn(1));
    }
    EXPECT_EQ(horns, 2);
}

TEST_F(SceneEventsTest, ANewShipComesEveryMinuteWhileAPlaceIsFree) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    clearSceneEvents();
    holdPatrols();
    putZellyAside();
    YKLayerJson1x* layout = map->getSceneJson();
    run(59.5f, 0.5f);
    EXPECT_FALSE(progress()->isHaveSceneEvent(Phy::kShipEvent, 1) || progress()->isHaveSceneEvent(Phy::kShipEvent, 2));
    run(0.5f, 0.5f);
    // Either place may be drawn first. If it isn't 1, 2 is assumed and the next line proves it.
    const int first = progress()->isHaveSceneEvent(Phy::kShipEvent, 1) ? 1 : 2;
    ASSERT_TRUE(progress()->isHaveSceneEvent(Phy::kShipEvent, first));
    EXPECT_TRUE(layout->getSubNode(first == 1 ? "ship1" : "ship2")->isVisible());
    run(60, 0.5f);
    // 3 - first names the other place: 1 gives 2, and 2 gives 1.
    EXPECT_TRUE(progress()->isHaveSceneEvent(Phy::kShipEvent, 3 - first));
    // Both places taken: the timer stands still.
    run(90, 0.5f);
    // 90 s is longer than the minute between ships, so a timer still running would show here or
    // add a third event.
    EXPECT_EQ(map->getShipTimer(), 0);
    EXPECT_EQ(progress()->getSceneEventList().size(), 2u);
}

TEST_F(SceneEventsTest, TheTrainNeedsAnOpenLayerFirstThenItsTrigger) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    clearSceneEvents();
    holdPatrols();
    YKLayerJson1x* layout = map->getSceneJson();
    // Takes a layer's position as its lower left corner: one at (100, 40) sized 60 by 20 gives
    // (130, 50). The name must exist in the layout, as the node is used unchecked.
    auto middleOf = [layout](const char* name) {
        eng::Node* layer = layout->getSubNode(name);
        return layer->getPosition() + Vec2(layer->getContentSize().width / 2, layer->getContentSize().height / 2);
    };
    putZelly(middleOf("trainTriggerLayer"));
    frame();
    EXPECT_FALSE(map->isTrainArmed());
    EXPECT_FALSE(progress()->isHaveSceneEvent(Phy::kTrainEvent, 0));
    putZelly(middleOf("trainOpenLayer_2"));
    // She has to be seen on the open layer for a frame; moved straight on to the trigger, she
    // would leave the train unarmed.
    frame();
    EXPECT_TRUE(map->isTrainArmed());
    forgetSounds();
    putZelly(middleOf("trainTriggerLayer"));
    frame();
    EXPECT_TRUE(progress()->isHaveSceneEvent(Phy::kTrainEvent, 0));
    EXPECT_TRUE(map->getPhy(1)->isRunActive());
    // The trigger uses up the arming, so another train needs an open layer again.
    EXPECT_FALSE(map->isTrainArmed());
    EXPECT_TRUE(layout->getSubNode("trainLayer")->isVisible());
    EXPECT_TRUE(played("Zelly:train"));
    EXPECT_TRUE(played("P000:sfx_03"));
    putZellyAside();
    // Long enough for the train to pass, after which it is counted once and its layer hidden.
    run(8);
    EXPECT_EQ(sceneCount(4), 1);
    EXPECT_FALSE(layout->getSubNode("trainLayer")->isVisible());
}

} // namespace
