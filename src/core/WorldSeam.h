#pragma once
// What the game core needs of the characters-and-world layer that stands above
// it: the map characters (townspeople and Zelly's walking figure), the dressed
// Zelly of the loading screen, finish dialog and home page, and the town tile
// map that the daily draw reads. The world layer implements these interfaces
// and installs its services from its register function; until it has, the
// core's own stand-ins answer (plain nodes, an empty map), so the core and its
// tests run alone.
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace eng {
class Node;
}
class YKSkeletonAnimation;

// A map character as the game progress holds it: a townsperson or Zelly's
// walking figure. The node is reference-counted; whoever keeps a character
// retains and releases its node.
class MapCharacter {
public:
    virtual ~MapCharacter() = default;
    virtual eng::Node* characterNode() = 0;
    virtual int getModelNo() const = 0;
    // The patrol tile the character walks to next (tile coordinates).
    virtual void setCurrentPatrolPoint(const eng::Vec2& tile) = 0;
    virtual eng::Vec2 getCurrentPatrolPoint() const = 0;
    virtual void playSkeletonAniWalk() = 0;
    virtual void playSkeletonAniRun() = 0;
    virtual void playSkeletonAniUnhappy() = 0;
    virtual void playSkeletonSound(const std::string& name) = 0;
    // Dresses Zelly's figure: -1 the stored choice, otherwise that item.
    virtual void loadClothes(int item) = 0;
    // The character's skeleton (the layout's "stand"); null when it has none.
    virtual YKSkeletonAnimation* getModelSkeleton() const = 0;
};

// The dressed Zelly shown by the core's scenes.
class DressedCharacter {
public:
    virtual ~DressedCharacter() = default;
    virtual eng::Node* characterNode() = 0;
    virtual void loadClothes(int item) = 0;
    virtual void changeSuit(int suit) = 0;
    virtual void playIdleAni() = 0;
    virtual void playYeahAni() = 0;
    virtual void playSuitAni(int suit) = 0;
    virtual void setInWardrobe(bool inWardrobe) = 0;
};

// One event point of the tile map: its number and its map position.
struct GameEventPoint {
    int number = 0;
    eng::Vec2 position{0, 0};
};

// The town tile map as the game progress reads it.
class TownTileMap {
public:
    virtual ~TownTileMap() = default;
    virtual bool initTmxData(const std::string& file) = 0;
    // Rebuilds the "build" event points from the stored building list.
    virtual void resetBuidingList() = 0;
    // A copy of the event points of a type; empty for a type not loaded.
    virtual std::vector<GameEventPoint> getGameEventPointList(const std::string& type) const = 0;
    // The patrol tile nearest to a map position.
    virtual eng::Vec2 getTiledNearPatrolPoint(const eng::Vec2& mapPosition) const = 0;
};

class WorldServices {
public:
    virtual ~WorldServices() = default;
    // Autoreleased characters; null when the character cannot be made.
    virtual MapCharacter* createModel(int modelNo) = 0;        // a standing figure
    virtual MapCharacter* createModelSprite(int modelNo) = 0;  // a walking map character
    virtual DressedCharacter* createZelly() = 0;
    // The one tile map of the process.
    virtual TownTileMap& tileMap() = 0;
};

// The installed services, or the core's stand-ins when none are installed.
WorldServices& worldServices();
// Installs the world layer's services (not owned; null goes back to the
// stand-ins). The world layer's register function calls it.
void setWorldServices(WorldServices* services);
