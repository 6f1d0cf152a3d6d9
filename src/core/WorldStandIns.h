#pragma once
// STAND-INS for the characters-and-world layer, answering through the world
// seam until that layer installs its own services: characters that are plain
// reference-counted nodes with a model number, and a tile map that only
// remembers which file it was asked to load and has no points. Listed in
// ARCHITECTURE.md; they stay as the core's defaults for tests of the core alone.
#include <string>

#include "core/WorldSeam.h"
#include "engine/scene/Node.h"

class StandInCharacter : public eng::Node, public MapCharacter, public DressedCharacter {
public:
    static StandInCharacter* create(int modelNo);

    eng::Node* characterNode() override { return this; }
    int getModelNo() const override { return _modelNo; }
    void setCurrentPatrolPoint(const eng::Vec2& tile) override { _patrolPoint = tile; }
    eng::Vec2 getCurrentPatrolPoint() const override { return _patrolPoint; }
    void playSkeletonAniWalk() override {}
    void playSkeletonAniRun() override {}
    void playSkeletonAniUnhappy() override {}
    void playSkeletonSound(const std::string&) override {}
    void loadClothes(int item) override { _clothes = item; }
    YKSkeletonAnimation* getModelSkeleton() const override { return nullptr; }
    void changeSuit(int suit) override { _clothes = suit + 3; }
    void playIdleAni() override {}
    void playYeahAni() override {}
    void playSuitAni(int) override {}
    void setInWardrobe(bool inWardrobe) override { _inWardrobe = inWardrobe; }

    int getClothes() const { return _clothes; }
    bool isInWardrobe() const { return _inWardrobe; }

private:
    int _modelNo = 0;
    int _clothes = -1;
    bool _inWardrobe = false;
    eng::Vec2 _patrolPoint{0, 0};
};

class StandInTileMap : public TownTileMap {
public:
    // Records the path; always true.
    bool initTmxData(const std::string& file) override;
    void resetBuidingList() override { ++_buildingResets; }
    std::vector<GameEventPoint> getGameEventPointList(const std::string&) const override { return {}; }
    eng::Vec2 getTiledNearPatrolPoint(const eng::Vec2&) const override { return {0, 0}; }

    const std::string& getLoadedPath() const { return _path; }
    int getLoadCount() const { return _loadCount; }
    int getBuildingResets() const { return _buildingResets; }

private:
    std::string _path;
    int _loadCount = 0;
    int _buildingResets = 0;
};

// The stand-in tile map (the one the core's stand-in services answer with).
StandInTileMap& standInTileMap();

// The stand-in services: stand-in characters over a tile map, the stand-in
// one unless another is given (not owned). Benches and tests that need only
// a tile map of their own install one of these.
class StandInServices : public WorldServices {
public:
    explicit StandInServices(TownTileMap* map = nullptr) : _map(map) {}
    MapCharacter* createModel(int modelNo) override { return StandInCharacter::create(modelNo); }
    MapCharacter* createModelSprite(int modelNo) override { return StandInCharacter::create(modelNo); }
    DressedCharacter* createZelly() override { return StandInCharacter::create(0); }
    TownTileMap& tileMap() override { return _map ? *_map : standInTileMap(); }

private:
    TownTileMap* _map;
};
// Back to the state before the program started: stand-ins answer, the stand-in
// tile map forgets what it loaded.
void resetWorldSeam();
