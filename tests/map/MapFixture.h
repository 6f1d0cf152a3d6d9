#pragma once
// The town map's tests: the pack's assets on the search path, a fresh
// key-value store, English, every layer of the map registered; the real town
// map scene entered on the virtual clock, with helpers to touch its
// characters and read its state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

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
    // Leads Zelly to a layout point as a player does: a finger on her, then
    // moved along a walkable road to the point a few tiles ahead of her (kept
    // where that tile shows while the map scrolls), so that far points and
    // points behind houses are reached too; the finger lifts on arrival. False
    // when no road leads there or she is not there within `seconds`.
    bool walkZellyTo(P000* map, const eng::Vec2& point, float seconds = 30) {
        const std::vector<eng::Vec2> road = roadTo(tileOf(zelly()->getPosition()), tileOf(point));
        if (road.empty()) return false;
        constexpr size_t kAhead = 3;
        size_t reached = 0;  // the furthest tile of the road Zelly has stood on
        const auto fingerAt = [&] {
            const size_t next = std::min(reached + kAhead, road.size() - 1);
            return worldOf(map, next + 1 == road.size() ? point : tiles()->positionForTileCoord(road[next]));
        };
        down(7, zellyPoint());
        frame();
        bool there = false;
        for (float t = 0; t < seconds && !there; t += kFrame) {
            const eng::Vec2 at = tileOf(zelly()->getPosition());
            for (size_t i = reached; i < road.size() && i <= reached + kAhead; ++i)
                if (road[i] == at) reached = i;
            move(7, fingerAt());
            frame();
            there = tileOf(zelly()->getPosition()) == tileOf(point) && !walking(zelly());
        }
        up(7, fingerAt());
        frame();
        return there;
    }
    // A breadth-first search from a tile over the neighbours the path search
    // steps to: for every cell of the map, the cell it was first reached from
    // (the start its own), -1 where no road leads; empty off the map.
    static std::vector<int> roadsFrom(const eng::Vec2& from) {
        const TiledMapHelper* map = tiles();
        const int columns = static_cast<int>(map->getMapSize().width), rows = static_cast<int>(map->getMapSize().height);
        const int column = static_cast<int>(from.x), row = static_cast<int>(from.y);
        if (column < 0 || row < 0 || column >= columns || row >= rows) return {};
        std::vector<int> cameFrom(static_cast<size_t>(columns * rows), -1);
        std::deque<TiledMapHelper::Cell> open{{column, row}};
        cameFrom[static_cast<size_t>(row * columns + column)] = row * columns + column;
        while (!open.empty()) {
            const TiledMapHelper::Cell cell = open.front();
            open.pop_front();
            TiledMapHelper::Cell next[8];
            const int n = map->walkableNeighbours(cell.column, cell.row, next);
            for (int i = 0; i < n; ++i) {
                int& came = cameFrom[static_cast<size_t>(next[i].row * columns + next[i].column)];
                if (came >= 0) continue;
                came = cell.row * columns + cell.column;
                open.push_back(next[i]);
            }
        }
        return cameFrom;
    }
    // The tiles of a shortest walkable road to a tile, both ends included,
    // from the search above; empty when none leads there.
    static std::vector<eng::Vec2> roadTo(const std::vector<int>& cameFrom, const eng::Vec2& to) {
        const TiledMapHelper* map = tiles();
        const int columns = static_cast<int>(map->getMapSize().width);
        const int column = static_cast<int>(to.x), row = static_cast<int>(to.y);
        if (cameFrom.empty() || !map->isFreeCell(column, row)) return {};
        int at = row * columns + column;
        if (cameFrom[static_cast<size_t>(at)] < 0) return {};
        std::vector<eng::Vec2> road;
        for (;; at = cameFrom[static_cast<size_t>(at)]) {
            road.insert(road.begin(), eng::Vec2(static_cast<float>(at % columns), static_cast<float>(at / columns)));
            if (cameFrom[static_cast<size_t>(at)] == at) break;
        }
        return road;
    }
    static std::vector<eng::Vec2> roadTo(const eng::Vec2& from, const eng::Vec2& to) { return roadTo(roadsFrom(from), to); }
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
