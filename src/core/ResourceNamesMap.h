#pragma once
// The town tile map's names (see ResourceNames.h for the shape).
// Included by ResourceNames.h after the types; not on its own.

namespace res {

namespace townmap {

inline constexpr std::string_view kFile = "game/p000_map/tiledMap/map_64.tmx";
inline constexpr std::string_view kLayers[] = {"Meta", "Bg"};
// Zelly's home points 0 to 3 (the door, in front of it, inside it, where she
// wakes up).
inline constexpr std::string_view kHomePoints[] = {"zellyMain", "zellyMain_01", "zellyMain_02", "zellyMain_03"};
// Patrol points are "p%02d" with 1 to 40 (gaps allowed); neighbours are at a
// squared tile distance of at most kPatrolNeighbourDistance.
inline constexpr int kMaxPatrolPoints = 40;
inline constexpr int kPatrolNeighbourDistance = 39;

// Event points are "<type>_%02d" numbered from 1 up to the first missing one.
// A day draws up to five events, no two on one point: each type needs as many
// points as a day can draw of it (building points: one per plot).
struct EventPointType {
    std::string_view type;
    int least;
};
inline constexpr EventPointType kEventPointTypes[] = {
    {"tree", 1}, {"build", 9}, {"farm", 1}, {"car", 4}, {"wharf", 1}, {"null", 5}};

// The FREE values of the Meta layer's tiles and the global ids the game
// writes when it opens and closes crossing areas.
inline constexpr std::string_view kFreeWalkable = "00";
inline constexpr std::string_view kFreeWall = "10";
inline constexpr std::string_view kCrossingAreas[] = {"01", "02", "03", "04"};
inline constexpr int kWalkableGid = 1;
inline constexpr int kFirstAreaGid = 3;  // "01" -> 3 ... "04" -> 6

inline constexpr ObjectGroupName kGroups[] = {{"GameEventPoint", kHomePoints}, {"PatrolPoint", {}}};

}  // namespace townmap

// Every tile map of the pack.
inline constexpr TileMapName kTileMapList[] = {{townmap::kFile, townmap::kLayers, townmap::kGroups}};
inline constexpr std::span<const TileMapName> kTileMaps{kTileMapList};

} // namespace res
