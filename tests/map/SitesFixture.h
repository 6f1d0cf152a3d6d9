#pragma once
// The map objects' tests on the real town map: taps on a skeleton's "box",
// Zelly put on a tile, the crossing and plot nodes, the stored flags and
// counters, and the sounds asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MapFixture.h"
#include "core/Common.h"
#include "core/GameEvent.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/Skeleton.h"
#include "layout/YKLayerJson1x.h"
#include "map/Build.h"
#include "map/Phy.h"
#include "nodes/YKSkeletonAnimation.h"
#include "platform/YKPlatform.h"

class SitesFixture : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        // The bridge started, as the app's launch starts it (the scene's
        // adverts need it).
        YKPlatform::start("", 0);
    }

    // A point of the skeleton's "box" that also lies in its touch rectangle
    // (the one nearest the box's middle), in world space.
    static eng::Vec2 boxPoint(YKSkeletonAnimation* skeleton) {
        EXPECT_NE(skeleton, nullptr);
        if (!skeleton || !skeleton->getSkeleton()) return eng::Vec2(-1000, -1000);
        skeleton->updateWorldTransform();
        eng::skel::SkeletonBounds bounds;
        bounds.update(*skeleton->getSkeleton());
        const eng::skel::SkeletonBounds::Polygon* box = bounds.polygonForSlot("box");
        EXPECT_NE(box, nullptr);
        if (!box || box->vertices.size() < 2) return eng::Vec2(-1000, -1000);
        const std::vector<float>& v = box->vertices;
        eng::Vec2 lo(v[0], v[1]), hi(v[0], v[1]), sum(0, 0);
        const size_t n = v.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const eng::Vec2 q(v[2 * i], v[2 * i + 1]);
            sum += q;
            lo = eng::Vec2(std::min(lo.x, q.x), std::min(lo.y, q.y));
            hi = eng::Vec2(std::max(hi.x, q.x), std::max(hi.y, q.y));
        }
        const eng::Vec2 middle = sum / static_cast<float>(n);
        const eng::Rect touchRect = skeleton->getContentRectInNode();
        eng::Vec2 best = middle;
        float bestDistance = -1;
        for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 16; ++j) {
                const eng::Vec2 q(lo.x + (hi.x - lo.x) * i / 16, lo.y + (hi.y - lo.y) * j / 16);
                if (!eng::skel::pointInPolygon(v.data(), v.size(), q.x, q.y) || !touchRect.containsPoint(q)) continue;
                const float d = q.distanceSquared(middle);
                if (bestDistance < 0 || d < bestDistance) {
                    best = q;
                    bestDistance = d;
                }
            }
        EXPECT_GE(bestDistance, 0) << "no point of the box takes touches";
        return skeleton->convertToWorldSpace(best);
    }
    // Scrolls the map so that the skeleton's box lies in the middle of the
    // window (away from the heads-up buttons).
    static void lookAt(YKSkeletonAnimation* skeleton) {
        P000* map = P000::running();
        if (!map || !map->getSceneJson()) return;
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        const eng::Vec2 shift = eng::Vec2(win.width / 2, win.height / 2) - boxPoint(skeleton);
        map->getSceneJson()->setPosition(map->getSceneJson()->getPosition() + shift);
    }
    // A tap (down, a frame, up) on the skeleton's box, then a frame unless
    // asked not to.
    void tapBox(YKSkeletonAnimation* skeleton, bool frameAfter = true) {
        lookAt(skeleton);
        const eng::Vec2 p = boxPoint(skeleton);
        eng::TouchInput::began(7, p);
        frame();
        eng::TouchInput::ended(7, p);
        if (frameAfter) frame();
    }
    // Past every debounce of the map's taps.
    void pause() { run(0.2f); }

    static eng::Vec2 tile(int column, int row) { return tiles()->positionForTileCoord(eng::Vec2(column, row)); }
    static void putZelly(const eng::Vec2& position) {
        if (zelly()) zelly()->setPosition(position);
    }
    // Zelly far from every crossing, every ship and every trigger layer.
    static void putZellyAside() { putZelly(tile(14, 14)); }
    // The patrolling townspeople kept out of the crossing areas.
    static void holdPatrols() {
        for (MapCharacter* c : progress()->getPatrolNpcList()) {
            if (ModelSprite* m = P000::asModel(c)) {
                m->clearPath();
                m->setPosition(tile(14, 15));
            }
        }
    }

    static bool storedOpen(int number) { return Phy::isStoredOpen(number); }
    static int sceneCount(int kind) { return progress()->getSceneEventCompleteList()[kind - 1]; }
    static bool played(const std::string& key) { return Common::sound().findConParam(key) != nullptr; }
    static void forgetSounds() { Common::sound().releaseAll(); }

    // Every tile of a crossing area walkable now.
    static bool areaWalkable(int number) {
        const std::vector<eng::Vec2> area = tiles()->getFreeList(Phy::areaOf(number));
        if (area.empty()) return false;
        for (const eng::Vec2& t : area)
            if (!tiles()->isFreeAtTileCoord(t)) return false;
        return true;
    }
    static bool areaBlocked(int number) {
        const std::vector<eng::Vec2> area = tiles()->getFreeList(Phy::areaOf(number));
        for (const eng::Vec2& t : area)
            if (tiles()->isFreeAtTileCoord(t)) return false;
        return !area.empty();
    }

    // Adds a scene event to the day (held by the progress).
    static SceneEvent* addSceneEvent(int kind, int place = 0, MapCharacter* sender = nullptr,
                                     MapCharacter* receiver = nullptr) {
        SceneEvent* event = SceneEvent::create();
        event->setEventId(kind);
        event->setPlace(place);
        event->setSenderModel(sender);
        event->setReceiverModel(receiver);
        event->retain();
        progress()->getSceneEventList().push_back(event);
        return event;
    }
    // Takes every scene event out of the day.
    static void clearSceneEvents() {
        for (SceneEvent* e : progress()->getSceneEventList()) e->release();
        progress()->getSceneEventList().clear();
    }
    // The map left for another scene (as the loading scene takes its place)
    // and made again from what is stored, as a return from the home page
    // makes it (no new day).
    P000* enterAgain() {
        runScene(eng::Scene::create());
        frame();
        return enterMap(kJumpTypeHome);
    }
};
