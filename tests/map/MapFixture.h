#pragma once
// The town map's tests: the pack's assets on the search path, a fresh
// key-value store, English, every layer of the map registered; the real town
// map scene entered on the virtual clock, with helpers to touch its
// characters and read its state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/Common.h"
#include "core/GameManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/skeleton/Skeleton.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSkeletonAnimation.h"
#include "engine/platform/UserDefault.h"
#include "map/P000.h"
#include "platform/YKPlatform.h"
#include "support/ConfigFixture.h"
#include "world/ModelSprite.h"
#include "world/TiledMapHelper.h"

class MapFixture : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        eng::AudioEngine::lazyInit();
        YKPlatform::start("", 0);  // the bridge's services need their start
    }

    // A new town map made as the scene registry makes it, run and entered
    // (its entry transition done); the random generator seeded first.
    P000* enterMap(JumpType jump = kJumpTypeStart, unsigned seed = 1) {
        GameManager::getInstance()->setJumpType(jump);
        std::srand(seed);
        eng::Scene* made = P000::createScene(nullptr);
        EXPECT_NE(made, nullptr);
        if (!made) return nullptr;
        runScene(made);
        return P000::running();
    }
    static GameManager* progress() { return GameManager::getInstance(); }
    static TiledMapHelper* tiles() { return TiledMapHelper::getInstance(); }
    static ModelSprite* zelly() { return P000::zelly(); }
    // Runs frames of dt until `seconds` have passed.
    void run(float seconds, float dt = kFrame) {
        for (float t = 0; t < seconds - dt / 2; t += dt) frame(dt);
    }
    // A world point inside the skeleton's bounding box (the middle of its polygon).
    static eng::Vec2 boxPoint(YKSkeletonAnimation* skeleton, const char* slot = "box") {
        eng::Vec2 sum(0, 0);
        if (!skeleton || !skeleton->getSkeleton()) return sum;
        skeleton->updateWorldTransform();
        eng::skel::SkeletonBounds bounds;
        bounds.update(*skeleton->getSkeleton());
        const eng::skel::SkeletonBounds::Polygon* box = bounds.polygonForSlot(slot);
        if (!box || box->vertices.size() < 2) return sum;
        const size_t n = box->vertices.size() / 2;
        for (size_t i = 0; i < n; ++i) sum += eng::Vec2(box->vertices[2 * i], box->vertices[2 * i + 1]);
        return skeleton->convertToWorldSpace(sum / static_cast<float>(n));
    }
    static eng::Vec2 zellyPoint() { return boxPoint(zelly()->getModelSkeleton()); }
    // The world point of a layout point.
    static eng::Vec2 worldOf(P000* map, const eng::Vec2& layoutPoint) {
        return map->getSceneJson()->convertToWorldSpace(layoutPoint);
    }
    // Touches Zelly and drags the finger to the layout point in `steps` moves,
    // one frame apart; the finger stays down.
    void dragZellyTo(P000* map, const eng::Vec2& layoutPoint, int steps = 4, int id = 1) {
        const eng::Vec2 from = zellyPoint();
        down(id, from);
        frame();
        const eng::Vec2 to = worldOf(map, layoutPoint);
        for (int i = 1; i <= steps; ++i) {
            move(id, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            frame();
        }
    }
    // The key's last sound is playing.
    static bool soundPlaying(const char* key) {
        const ConParam* record = Common::sound().findConParam(key);
        return record && eng::AudioEngine::getState(record->audioId) == eng::AudioEngine::AudioState::PLAYING;
    }
    // The centre of a tile as a layout point.
    static eng::Vec2 centreOf(int column, int row) { return tiles()->positionForTileCoord(eng::Vec2(column, row)); }
    static eng::Vec2 tileOf(const eng::Vec2& point) { return tiles()->tileCoordForPosition(point); }
    static bool walking(eng::Node* character) { return character->getActionByTag(kModelWalkActionTag) != nullptr; }
    // Leads Zelly to a layout point by a drag (the finger kept where the point
    // shows while the map scrolls) and lifts the finger on arrival; false
    // when she is not there within `seconds`.
    bool walkZellyTo(P000* map, const eng::Vec2& point, float seconds = 30) {
        down(7, zellyPoint());
        frame();
        bool there = false;
        for (float t = 0; t < seconds && !there; t += kFrame) {
            move(7, worldOf(map, point));
            frame();
            there = tileOf(zelly()->getPosition()) == tileOf(point) && !walking(zelly());
        }
        up(7, worldOf(map, point));
        frame();
        return there;
    }
    // Lets the entry's scripted moves (the wake-up) pass.
    void settle() { run(4); }
    static void storeInt(const char* key, int value) {
        eng::UserDefault::getInstance()->setIntegerForKey(key, value);
        eng::UserDefault::getInstance()->flush();
    }
};

// The town map entered as the first entry of a run, its entry played out.
class EnteredMapFixture : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        map = enterMap();
        ASSERT_NE(map, nullptr);
        settle();
        z = zelly();
        ASSERT_NE(z, nullptr);
    }
    P000* map = nullptr;
    ModelSprite* z = nullptr;
};
