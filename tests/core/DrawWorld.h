#pragma once
// A small world for the tests of the day's draw and of event completion: map
// characters that count how many of them are alive, and a town tile map with
// a few event points of each type whose "build" points follow the stored
// building list, as the real map's do. Installed through the world seam by
// DrawFixture, so the draw is exact and owes nothing to the real map file.
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "config/GameControlTemplate.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/WorldSeam.h"
#include "engine/scene/Node.h"

namespace drawtest {

// A townsperson or Zelly: a plain node with a model number.
class CountedCharacter : public eng::Node, public MapCharacter {
public:
    static CountedCharacter* create(int modelNo) {
        auto* c = new CountedCharacter(modelNo);
        c->autorelease();
        return c;
    }
    ~CountedCharacter() override { --s_live; }

    eng::Node* characterNode() override { return this; }
    int getModelNo() const override { return _modelNo; }
    void setCurrentPatrolPoint(const eng::Vec2& tile) override { _patrol = tile; }
    eng::Vec2 getCurrentPatrolPoint() const override { return _patrol; }
    void playSkeletonAniWalk() override {}
    void playSkeletonAniRun() override {}
    void playSkeletonAniUnhappy() override { ++unhappy; }
    void playSkeletonSound(const std::string&) override {}
    void loadClothes(int) override {}
    YKSkeletonAnimation* getModelSkeleton() const override { return nullptr; }

    // Characters made and not yet destroyed.
    static int live() { return s_live; }
    int unhappy = 0;  // unhappy turns played

private:
    explicit CountedCharacter(int modelNo) : _modelNo(modelNo) { ++s_live; }
    int _modelNo;
    eng::Vec2 _patrol{-1, -1};
    static inline int s_live = 0;
};

// Event points by type; "build" has one point per plot that holds a building
// (point n at (300 + 10 n, 400)), rebuilt by resetBuidingList.
class FakeTownMap : public TownTileMap {
public:
    FakeTownMap() { useDefaultPoints(); }

    void useDefaultPoints() {
        _points.clear();
        addPoints("tree", 3, 100);
        addPoints("farm", 2, 200);
        addPoints("car", 4, 500);
        addPoints("wharf", 2, 700);
        addPoints("null", 6, 900);
    }
    // n points numbered 1 .. n at (x0 + 20 k, 300 + k); 0 takes the type away.
    void setPoints(const std::string& type, int n, float x0) {
        _points.erase(type);
        addPoints(type, n, x0);
    }

    bool initTmxData(const std::string&) override { return true; }
    void resetBuidingList() override {
        ++resets;
        std::vector<GameEventPoint>& build = _points["build"];
        build.clear();
        const std::vector<int> plots = Common::getListByKey(GameManager::kBuildKey);
        for (size_t i = 0; i < plots.size() && i < 9; ++i)
            if (plots[i] > 0) build.push_back({static_cast<int>(i) + 1, {300.0f + 10.0f * float(i + 1), 400.0f}});
    }
    std::vector<GameEventPoint> getGameEventPointList(const std::string& type) const override {
        ++listCalls;
        auto it = _points.find(type);
        return it == _points.end() ? std::vector<GameEventPoint>{} : it->second;
    }
    // The tile under the position (64-point tiles).
    eng::Vec2 getTiledNearPatrolPoint(const eng::Vec2& p) const override {
        return {std::floor(p.x / 64.0f), std::floor(p.y / 64.0f)};
    }

    int resets = 0;
    mutable int listCalls = 0;

private:
    void addPoints(const std::string& type, int n, float x0) {
        std::vector<GameEventPoint>& list = _points[type];
        for (int k = 1; k <= n; ++k) list.push_back({k, {x0 + 20.0f * float(k), 300.0f + float(k)}});
    }
    std::map<std::string, std::vector<GameEventPoint>> _points;
};

// One of today's events by hand: game n (its added cooldown from the control
// table) carried by a new townsperson of kind `modelNo` standing at `at`,
// bound to `prop` (not owned). The progress holds the event and the event its
// townsperson.
inline GameEvent* addTodaysEvent(GameManager* gm, int n, int modelNo, eng::Node* prop = nullptr,
                                 eng::Vec2 at = {0, 0}) {
    GameControlTemplate::InitData();
    const GameControlTemplate* row = GameControlTemplate::getRow(std::to_string(n));
    GameEvent* e = GameEvent::create();
    e->setGameNumber(static_cast<GameNumber>(n));
    e->setAddCd(row ? row->addCd : 0);
    e->setSelectId(modelNo);
    CountedCharacter* model = CountedCharacter::create(modelNo);
    model->setPosition(at);
    model->retain();
    e->setModel(model);
    e->setBingNode(prop);
    e->retain();
    gm->getGameEventList().push_back(e);
    return e;
}

class TestWorld : public WorldServices {
public:
    MapCharacter* createModel(int modelNo) override { return createModelSprite(modelNo); }
    MapCharacter* createModelSprite(int modelNo) override {
        ++made;
        if (failing.count(modelNo)) return nullptr;
        return CountedCharacter::create(modelNo);
    }
    DressedCharacter* createZelly() override { return nullptr; }
    TownTileMap& tileMap() override { return map; }

    FakeTownMap map;
    std::set<int> failing;  // model numbers that cannot be made
    int made = 0;
};

// The core fixture with the test world installed and a known random state.
class DrawFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        setWorldServices(&world);
        gm = GameManager::getInstance();
        gm->initCommon();
    }
    void TearDown() override {
        GameManager::destroy();
        setWorldServices(nullptr);
        CoreFixture::TearDown();
    }

    static void storeList(const char* key, const std::vector<int>& list) { Common::saveListByKey(key, list); }
    static std::vector<int> cds() { return Common::getListByKey(GameManager::kCurrentCdKey); }
    static void setCds(const std::vector<int>& list) { storeList(GameManager::kCurrentCdKey, list); }
    static void laterDay() { eng::UserDefault::getInstance()->setBoolForKey(GameManager::kFirstDayKey, false); }

    // One number of each of today's events, in today's order.
    template <typename Field>
    std::vector<int> eachEvent(Field field) const {
        std::vector<int> out;
        for (GameEvent* e : gm->getGameEventList()) out.push_back(field(e));
        return out;
    }
    std::vector<int> games() const { return eachEvent([](GameEvent* e) { return int(e->getGameNumber()); }); }
    std::vector<int> selectIds() const { return eachEvent([](GameEvent* e) { return e->getSelectId(); }); }
    std::vector<int> places() const { return eachEvent([](GameEvent* e) { return e->getEventPlace(); }); }
    std::vector<int> patrolModels() const {
        std::vector<int> out;
        for (MapCharacter* m : gm->getPatrolNpcList()) out.push_back(m->getModelNo());
        return out;
    }
    // Drains the autorelease pool, as the end of a frame does.
    void drain() { frame(0); }

    TestWorld world;
    GameManager* gm = nullptr;
};

} // namespace drawtest
