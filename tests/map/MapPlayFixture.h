#pragma once
// The town map as the player plays it: the map fixture with taps aimed at a
// skeleton's hit box, the sounds played, and the wake-up walk let finish.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "MapFixture.h"
#include "core/Common.h"
#include "core/FakeJavaSide.h"
#include "core/Loading.h"
#include "core/P002.h"
#include "core/P006.h"
#include "engine/scene/Director.h"
#include "layout/YKLayerJson1x.h"
#include "world/ThoughtBubble.h"
#include "engine/base/Log.h"
#include "platform/YKPlatform.h"
#include "engine/skeleton/Skeleton.h"
#include "nodes/YKSkeletonAnimation.h"
#include "platform/QMAudioControllerT.h"

class MapPlayFixture : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        java.install();
        YKPlatform::start("", 0);
    }

    // The wake-up walk and its touch mask are over after this long.
    static constexpr float kWakeUpSeconds = 2.5f;

    // A map entered and its wake-up walk done.
    P000* enterSettled(unsigned seed = 1) {
        P000* map = enterMap(kJumpTypeStart, seed);
        if (map) run(kWakeUpSeconds);
        forgetSounds();
        return map;
    }

    // A world point just outside the hit box (left of its bounds).
    static eng::Vec2 besideBox(YKSkeletonAnimation* skeleton) {
        if (!skeleton || !skeleton->getSkeleton()) return eng::Vec2(-1, -1);
        skeleton->updateWorldTransform();
        eng::skel::SkeletonBounds bounds;
        bounds.update(*skeleton->getSkeleton());
        return skeleton->convertToWorldSpace(eng::Vec2(bounds.minX - 5, (bounds.minY + bounds.maxY) / 2));
    }
    // A tap in the middle of the box, then 200 ms on the clock so that the
    // next tap of any key counts.
    void tapBox(YKSkeletonAnimation* skeleton, int id = 1) {
        tap(id, boxPoint(skeleton));
        frame(0);
        advanceMs(200);
    }

    // Whether a sound key was played since the last forgetSounds() (the
    // controller's record of it; a preloaded key has one too until then).
    static bool played(const std::string& key) { return Common::sound().findConParam(key) != nullptr; }
    static void forgetSounds() { Common::sound().forgetAll(); }

    // Zelly stands still at a map point.
    static void putZelly(const eng::Vec2& position) {
        ModelSprite* z = zelly();
        ASSERT_NE(z, nullptr);
        z->stopAllActions();
        z->setPosition(position);
    }

    // The world point of a layout point of the running map.
    static eng::Vec2 worldOf(const eng::Vec2& layoutPoint) { return MapFixture::worldOf(P000::running(), layoutPoint); }
    // A tap inside a thought bubble's click area, then past the bubbles' debounce.
    void tapBubble(ThoughtBubble* bubble, int id = 1) {
        ASSERT_NE(bubble, nullptr);
        tap(id, boxPoint(bubble->getBubble(), ThoughtBubble::kClickBoxSlot));
        frame(0);
        advanceMs(ThoughtBubble::kDebounceMs + 100);
    }
    // Zelly dragged by her hit box to a layout point (finger id 5, kept down).
    void dragZellyTo(const eng::Vec2& layoutPoint, int steps = 4) {
        MapFixture::dragZellyTo(P000::running(), layoutPoint, steps, 5);
    }
    // The question box on the running scene, or null.
    static P006* question() {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        return running ? findIn<P006>(running) : nullptr;
    }
    // Answers the question box by tapping its button.
    void answer(bool yes) {
        P006* q = question();
        ASSERT_NE(q, nullptr);
        auto* button = dynamic_cast<YKBase*>(q->getSubNode(yes ? "yes" : "no"));
        ASSERT_NE(button, nullptr);
        const eng::Rect r = button->getContentRectInWorld();
        tap(9, eng::Vec2(r.getMidX(), r.getMidY()));
        frame();
    }
    template <typename T>
    static T* findIn(eng::Node* node) {
        if (auto* found = dynamic_cast<T*>(node)) return found;
        for (eng::Node* child : node->getChildren())
            if (T* found = findIn<T>(child)) return found;
        return nullptr;
    }
    // Frames (with the preloader's workers given real time) until the scene of
    // the number runs and no change is under way; false after 30 s.
    bool waitForScene(GameNumber number) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveUp) {
            eng::Scene* running = eng::Director::getInstance()->getRunningScene();
            PBase* base = running ? findIn<PBase>(running) : nullptr;
            if (base && base->getGameNumber() == number && !Loading::isChanging()) return true;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The map of a new day once the change to it is over: drawn, with events,
    // Zelly awake; null (with the failures) otherwise.
    P000* waitForTheNewDay() {
        if (!waitForScene(kGameNumberMap)) {
            ADD_FAILURE() << "no town map";
            return nullptr;
        }
        P000* map = P000::running();
        EXPECT_TRUE(map->isNewDay());
        EXPECT_EQ(progress()->getIsSleep(), 0);
        EXPECT_FALSE(progress()->getGameEventList().empty());
        return map;
    }
    // The prepare dialogs open on the running scene, and whether one is open for game n.
    static int prepareDialogs() {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        return running ? countIn<P002>(running) : 0;
    }
    static bool preparing(GameNumber n) {
        return prepareDialogs() == 1 && GameManager::getInstance()->getCurrentGameNumber() == n;
    }
    template <typename T>
    static int countIn(eng::Node* node) {
        int n = dynamic_cast<T*>(node) != nullptr;
        for (eng::Node* child : node->getChildren()) n += countIn<T>(child);
        return n;
    }

    FakeJavaSide java;
    eng::LogCapture log;
};
