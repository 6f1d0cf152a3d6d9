#pragma once
// The town's ground, read from the invisible tile map under the town map: which
// tiles can be walked, the four crossing areas and whether they are open, the
// event points by type, Zelly's home points and the graph of patrol points the
// townspeople stroll along.
//
//   TiledMapHelper* map = TiledMapHelper::getInstance();
//   map->initTmxData("game/p000_map/tiledMap/map_64.tmx");
//   Vec2 tile = map->tileCoordForPosition(zelly->getPosition());
//   std::vector<Vec2> next = map->getWalkableTileCoord(tile);
//
// Spaces. A map position is a point of the tile map node's space (origin
// bottom left, y up); the town map lays the node at (0, 0) of its layout, so
// these are also the positions of the characters. A tile is (column, row),
// two floats holding whole numbers, column 0 at the left and row 0 at the TOP.
//
// Ground. Each tile of the layer "Meta" carries the tileset property "FREE":
// "00" walkable, "10" wall, "01" .. "04" crossing areas 1 to 4. A crossing
// tile is walkable only while its area is open, when it is rewritten to "00"
// (global id 1; the areas' own values are ids 3 to 6). A cell without a tile
// or whose tile has no properties is not walkable. The Meta layer is written
// only through this class (changeTileCoordProperty and changeAlterableMap): it
// keeps the FREE value of every cell beside the layer for the path search.
//
// Free lists. At load every tile goes to the list of its FREE value ("00",
// "01" .. "04"); an area whose stored flag "is_phy_0n_free" (default true) is
// set is opened then, and its tiles are also in the "00" list. The lists keep
// the state of the load: an area closed later stays in "00", one opened later
// is not added.
//
// Points. Event points are the objects "<type>_%02d" of "GameEventPoint",
// numbered from 1 up to the first missing number; "build" points are those of
// plots that hold a building: entry n - 1 of the stored list
// "gamemanager_build_list" is not 0 (an empty stored list loads them all; a
// plot past the end of a non-empty list holds nothing). The patrol graph links
// the patrol points "p01" .. "p40" of "PatrolPoint" lying at a squared tile
// distance of at most 39; of two points on one tile the lower-numbered is kept.
//
// Patrol answers that may find nothing:
//   - getTiledNearPatrolPoint answers (0, 0) when no patrol point lies at a
//     squared tile distance under 1000; findTiledNearPatrolPoint tells whether
//     there is one (a patrol point may itself lie on tile (0, 0)).
//   - getNearPatrolPoint of a tile that is not a patrol point with neighbours
//     answers that tile itself (logged); hasNearPatrolPoint asks first.
//   - drawNextPatrolPoint is the patrol's redraw "a neighbour other than the
//     last point", bounded: it never loops for ever, also at a dead end.
//
// Bad input: a file that cannot be read, or without the layer "Meta", or of
// more than eng::kMaxTilesPerLayer tiles, leaves the helper empty, logs and
// makes initTmxData false; a missing object group just has no points (logged).
// An empty helper answers every question as a map without tiles.
//
// One instance per process (getInstance; the process reset destroys it).
// Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/WorldSeam.h"
#include "engine/base/Ref.h"
#include "engine/math/Math.h"

namespace eng {
class TMXTiledMap;
class TMXLayer;
class TMXObjectGroup;
}

class TiledMapHelper : public eng::Ref, public TownTileMap {
public:
    static constexpr const char* kMetaLayer = "Meta";
    static constexpr const char* kBgLayer = "Bg";
    static constexpr const char* kEventGroup = "GameEventPoint";
    static constexpr const char* kPatrolGroup = "PatrolPoint";
    static constexpr const char* kFreeProperty = "FREE";
    static constexpr const char* kFree = "00";
    static constexpr const char* kWall = "10";
    static constexpr const char* kBridge = "01";
    static constexpr int kAreaCount = 4;
    static constexpr int kMaxEventPoints = 50;
    static constexpr int kMaxPatrolPoints = 40;
    static constexpr int kPatrolNeighbourDistance = 39;  // squared tiles, included
    static constexpr int kNearPatrolDistance = 1000;     // squared tiles, excluded
    // The point types in the order they are loaded.
    static const std::vector<std::string>& eventPointTypes();

    // The instance, made empty on first use (init is not called).
    static TiledMapHelper* getInstance();
    // Deletes the instance; the next getInstance makes a new empty one.
    static void destroy();

    ~TiledMapHelper() override;
    // Seeds the random generator; true.
    virtual bool init();

    // --- loading -------------------------------------------------------------
    // Loads the file (through the engine's tile-map reader) and builds the
    // free lists, the event points and the patrol graph; a loaded map is let
    // go first. False (and a log line) for bad input, see above.
    bool initTmxData(const std::string& file) override;
    // The same from a map node already made (retained).
    bool initTmxMap(eng::TMXTiledMap* map);
    // The map node, or null while nothing is loaded.
    eng::TMXTiledMap* getTmxMap() const;
    bool isLoaded() const { return _map != nullptr; }

    // --- coordinates -----------------------------------------------------------
    // columns x tile width, rows x tile height, in points.
    eng::Size getMapSize() const;
    int getColumns() const { return _columns; }
    int getRows() const { return _rows; }
    // (-1, -1) for a position one point or more left of the map or above it.
    eng::Vec2 tileCoordForPosition(const eng::Vec2& position) const;
    // The centre of the tile, truncated to whole points.
    eng::Vec2 positionForTileCoord(const eng::Vec2& tile) const;
    bool isValidTileCoord(const eng::Vec2& tile) const;

    // --- ground ------------------------------------------------------------------
    // The tile's "FREE" equals the value (a tile with properties but no "FREE"
    // reads ""); false for an invalid tile, an empty cell, a tile without
    // properties.
    bool isPropertyAtTileCoord(const std::string& value, const eng::Vec2& tile) const;
    bool isFreeAtTileCoord(const eng::Vec2& tile) const;
    bool isWallAtTileCoord(const eng::Vec2& tile) const;
    bool isBridgeAtTileCoord(const eng::Vec2& tile) const;
    // Walkable neighbours: up, left, down, right, then the diagonals up-left,
    // down-left, up-right, down-right, each only when one of its two sides was
    // taken.
    std::vector<eng::Vec2> getWalkableTileCoord(const eng::Vec2& tile) const;
    // Rewrites one Meta tile: "00" gets id 1, any other value the digit of its
    // second character plus 2 ("01" -> 3 .. "04" -> 6). A value without a
    // digit there, an invalid tile or no map: nothing (logged). The free lists
    // are left as they are.
    void changeTileCoordProperty(const eng::Vec2& tile, const std::string& value);
    // Opens ("00") or closes (the area's value) every tile of area "01" .. "04".
    void changeAlterableMap(const std::string& area, bool open);
    // The position's tile is one of the area's tiles.
    bool positionInAlterableMap(const eng::Vec2& position, const std::string& area) const;

    // --- free tiles ----------------------------------------------------------------
    std::vector<eng::Vec2> getFreeList() const;
    // The tiles of one free list ("00" .. "04"); empty for another key.
    std::vector<eng::Vec2> getFreeList(const std::string& key) const;
    // A random tile of the "00" list; (0, 0) when it is empty.
    eng::Vec2 getRandomFreeTiled() const;
    eng::Vec2 getRandomFreePositon() const;

    // --- event and home points -------------------------------------------------------
    std::vector<GameEventPoint> getGameEventPointList(const std::string& type) const override;
    // Builds the "build" points again from the stored building list.
    void resetBuidingList() override;
    // The position of an object of "GameEventPoint", truncated; (0, 0) when missing.
    eng::Vec2 getObjectPoint(const std::string& name) const;
    // Home point 0 .. 3 ("zellyMain", "zellyMain_01" .. "_03"); (0, 0) for other n.
    eng::Vec2 getZellyHomePoint(int n) const;

    // --- patrol graph ------------------------------------------------------------------
    // The tile of an object of "PatrolPoint"; (-100, -100) when missing.
    eng::Vec2 getPatrolPoint(const std::string& name) const;
    // A random patrol tile; (0, 0) when the graph is empty.
    eng::Vec2 getRandomPatrolPoint() const;
    // Shuffles the tile's neighbour list in place and answers its first
    // entry; the tile itself (logged) when it is not a patrol point with a
    // neighbour.
    eng::Vec2 getNearPatrolPoint(const eng::Vec2& tile);
    // The tile is a patrol point with at least one neighbour.
    bool hasNearPatrolPoint(const eng::Vec2& tile) const;
    // Draws getNearPatrolPoint(current) until the draw differs from `last`.
    // When no neighbour differs from `last` it answers without drawing again:
    // the only neighbour, or `current` itself when it has none; after
    // kMaxPatrolRedraws draws the first neighbour other than `last`.
    eng::Vec2 drawNextPatrolPoint(const eng::Vec2& current, const eng::Vec2& last);
    static constexpr int kMaxPatrolRedraws = 64;
    // The patrol tile nearest to a map position (squared tile distance under
    // 1000, the first in key order among equals); (0, 0) when there is none.
    eng::Vec2 getTiledNearPatrolPoint(const eng::Vec2& mapPosition) const override;
    // The same, telling whether there is one (`tile` is left alone when not).
    bool findTiledNearPatrolPoint(const eng::Vec2& mapPosition, eng::Vec2* tile) const;
    // The patrol tiles in key order (column, then row) with their neighbours.
    struct TileLess {
        bool operator()(const eng::Vec2& a, const eng::Vec2& b) const {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        }
    };
    using PatrolGraph = std::map<eng::Vec2, std::vector<eng::Vec2>, TileLess>;
    const PatrolGraph& getPatrolGraph() const { return _patrolGraph; }

    // --- for the path search: whole cells ----------------------------------------------
    // Valid and walkable ("00").
    bool isFreeCell(int column, int row) const {
        return column >= 0 && row >= 0 && column < _columns && row < _rows &&
               _cells[static_cast<size_t>(row) * static_cast<size_t>(_columns) + static_cast<size_t>(column)] ==
                   kCodeFree;
    }
    // The walkable neighbours of a cell in getWalkableTileCoord's order; the
    // cell itself may lie anywhere (also off the map). Returns their number.
    struct Cell {
        int column;
        int row;
    };
    int walkableNeighbours(int column, int row, Cell out[8]) const;

    // Back to the state at start (the process reset): destroy().
    static void resetForProcess() { destroy(); }

private:
    TiledMapHelper() = default;

    // What a cell carries, from its tile's "FREE".
    enum Code : uint8_t {
        kCodeNoTile = 0,   // no tile, or a tile without properties
        kCodeOther,        // properties, FREE another text (or missing)
        kCodeFree,         // "00"
        kCodeWall,         // "10"
        kCodeArea1,        // "01" .. "04": kCodeArea1 + n - 1
        kCodeArea4 = kCodeArea1 + 3,
    };
    static int codeOfValue(const std::string& value);  // -1 for no fixed code
    uint8_t codeOfGid(uint32_t gid) const;
    int cellCode(const eng::Vec2& tile) const;  // -1 for an invalid tile
    void clear();
    void setFreeList();
    void setEventPointMap();
    void loadEventPoints(const std::string& type);
    void setPatrolPointMap();
    bool findNearestPatrol(const eng::Vec2& tile, eng::Vec2* result) const;

    eng::TMXTiledMap* _map = nullptr;  // retained
    eng::TMXLayer* _meta = nullptr;    // retained
    eng::TMXObjectGroup* _eventGroup = nullptr;   // retained
    eng::TMXObjectGroup* _patrolGroup = nullptr;  // retained
    std::map<std::string, std::vector<GameEventPoint>> _eventPoints;
    PatrolGraph _patrolGraph;
    std::map<std::string, std::vector<eng::Vec2>> _freeLists;  // "00" .. "04"

    int _columns = 0, _rows = 0;
    float _tileWidth = 0, _tileHeight = 0;
    std::vector<uint8_t> _cells;  // the Code of every Meta cell, row by row from the top

    static TiledMapHelper* s_instance;
};
