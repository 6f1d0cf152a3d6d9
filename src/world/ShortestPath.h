#pragma once
// The A* search of the map characters over the town's walkable tiles.
//
//   PathSearchResult r = findShortestPath(*TiledMapHelper::getInstance(), zelly->getPosition(),
//                                         marker->getPosition(), PathWalker::Zelly);
//   if (r.result == 1) walk(r.tiles);   // the tiles after the start, to the end
//
// The rules (the walking character's findPath keeps them):
// - From the tile of `fromPosition` to the tile of `targetPosition`. Result 0
//   when both are one tile (checked first, even off the map), 2 when the
//   target's tile lies off the map.
// - A target on a tile that cannot be walked is moved to the first walkable
//   tile of the rectangle between target and start, scanned column by column
//   from the target's column toward the start's, each column row by row from
//   the target's row toward the start's (findNearFreeCoord); the kept target
//   is then that tile's centre (and the result 0 when it is the start's tile).
//   None found: 2.
// - Costs: 10 a straight step, 14 a diagonal one (neighbours as
//   TiledMapHelper::getWalkableTileCoord gives them). Estimate: the tile
//   distance without diagonals times 10; the start step's own estimate is 0.
// - The open steps are kept by F = G + H; of equal F the one inserted last
//   comes first. A step reached again more cheaply takes the lower G and is
//   inserted again, but keeps the parent that first reached it, so a path may
//   cost more than the cheapest one.
// - Iterations: each takes the first open step. A townsperson gives up after
//   the 20th (a goal taken in the 20th is found). Zelly gives up from the 50th
//   on while the steps taken whose estimate exceeds the start's outnumber
//   those whose estimate does not.
//
// findShortestPath finds its steps by tile in a table of the map's tiles (on
// maps of up to 16,384 tiles, the town's size and more) or a hash index
// (larger maps), and keeps the open steps ordered by (F, insertion order) in
// one stack per F (a binary heap for F past any town's).
// findShortestPathPlainLists is the same search over plain lists of
// ShortestPathStep, scanned and kept sorted by insertion: the reference the
// fast one is measured and tested against. Both give the same answers.
//
// Main thread only (the map is read, never changed).
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Math.h"

class TiledMapHelper;

inline constexpr int kPathStraightCost = 10;
inline constexpr int kPathDiagonalCost = 14;
inline constexpr int kPathHeuristicFactor = 10;
inline constexpr int kTownspersonSearchLimit = 19;  // gives up when the iteration count passes it
inline constexpr int kZellySearchThreshold = 49;     // may give up when the iteration count passes it

// One step of the search: a tile, its cost from the start (G), its estimate
// to the end (H) and the step it was first reached from (not owned; null for
// the start).
class ShortestPathStep : public eng::Ref {
public:
    // Autoreleased; G and H 0, no parent.
    static ShortestPathStep* createWithPosition(const eng::Vec2& tile);

    virtual const eng::Vec2& getPosition() const { return _position; }
    virtual void setPosition(const eng::Vec2& tile) { _position = tile; }
    virtual int getGScore() const { return _gScore; }
    virtual void setGScore(int g) { _gScore = g; }
    virtual int getHScore() const { return _hScore; }
    virtual void setHScore(int h) { _hScore = h; }
    virtual ShortestPathStep* getParent() const { return _parent; }
    virtual void setParent(ShortestPathStep* parent) { _parent = parent; }

    int getFScore() const { return getGScore() + getHScore(); }
    // Both coordinates of the positions equal.
    bool isEqual(const ShortestPathStep* other) const { return other && getPosition() == other->getPosition(); }
    // "pos=[x;y]  g=G  h=H  f=F", for diagnostics.
    std::string getDescription() const;

private:
    ShortestPathStep() = default;
    eng::Vec2 _position;
    int _gScore = 0;
    int _hScore = 0;
    ShortestPathStep* _parent = nullptr;
};

// Lists of steps; each list holds one reference to each of its steps. The
// operations below move pointers, never references.
using ShortestPathSteps = std::vector<ShortestPathStep*>;

// The step goes in front of the first step whose F is greater than or equal
// to its own (at the end when there is none).
void insertInOpenSteps(ShortestPathSteps& open, ShortestPathStep* step);
// The index of the first step on that tile, -1 when none (a linear scan).
int getStepIndex(const ShortestPathSteps& list, const eng::Vec2& tile);
int getStepIndex(const ShortestPathSteps& list, const ShortestPathStep* step);

// (|dx| + |dy|) x 10 between two tiles, truncated (clamped to the int range).
int computeHScore(const eng::Vec2& from, const eng::Vec2& to);
// 10 when the tiles share their column or their row, else 14.
int computeGScore(const eng::Vec2& from, const eng::Vec2& to);
// The first walkable tile of the rectangle between the two tiles, scanned
// from the end toward the start (see above); (-1, -1) when there is none.
// Tiles of the rectangle off the map are never walkable and not visited.
eng::Vec2 findNearFreeCoord(const TiledMapHelper& map, const eng::Vec2& startTile, const eng::Vec2& endTile);

enum class PathWalker { Townsperson, Zelly };

struct PathSearchResult {
    int result = 2;                // 0 on the target tile, 1 path found, 2 none
    std::vector<eng::Vec2> tiles;  // after the start, to the end (only with result 1)
    eng::Vec2 targetPosition;      // the kept target (the near tile's centre when redirected)
};

PathSearchResult findShortestPath(const TiledMapHelper& map, const eng::Vec2& fromPosition,
                                  const eng::Vec2& targetPosition, PathWalker walker);
PathSearchResult findShortestPathPlainLists(const TiledMapHelper& map, const eng::Vec2& fromPosition,
                                            const eng::Vec2& targetPosition, PathWalker walker);
