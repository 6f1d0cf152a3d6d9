// The town's ground read from TMX text by the tile map model: the map node is
// made by the engine's reader, then the model takes its Meta layer, FREE
// values, crossing areas, event, home and patrol points, and answers the
// questions of the game: tiles and positions at the edges, neighbours,
// crossings opened and closed, patrol draws, and path searches (the fast one
// and, on small maps, the plain-list one, which must agree). The input's
// length chooses the stored crossing flags and building list.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/GameManager.h"
#include "engine/base/Ref.h"
#include "engine/platform/UserDefault.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "world/ShortestPath.h"
#include "world/TiledMapHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    static const bool once = [] {
        fuzz::useNullBackend();
        eng::UserDefault::setStorePath(fuzz::scratch());
        eng::UserDefault::getInstance()->setWriteThrough(false);
        return true;
    }();
    (void)once;
    eng::UserDefault* store = eng::UserDefault::getInstance();
    for (int area = 1; area <= 4; ++area)
        store->setBoolForKey(("is_phy_0" + std::to_string(area) + "_free").c_str(), (size >> area) % 2 == 0);
    store->setStringForKey(GameManager::kBuildKey, size % 3 == 0 ? "" : size % 3 == 1 ? "0,1,0,2,0,3,0,4,5" : "7");

    TiledMapHelper::destroy();
    TiledMapHelper* map = TiledMapHelper::getInstance();
    eng::TMXTiledMap* node = eng::TMXTiledMap::createWithXML(std::string(fuzz::text(data, size)), fuzz::scratch() + "map.tmx");
    if (map->initTmxMap(node)) {
        const eng::Size s = map->getMapSize();
        const int columns = map->getColumns(), rows = map->getRows();
        const std::vector<eng::Vec2> positions = {
            {0, 0}, {-0.5f, s.height}, {s.width, s.height}, {s.width - 0.5f, 0.5f}, {s.width / 2, s.height / 2},
            {-1, -1}, {1e30f, -1e30f}, {s.width + 64, s.height / 3}};
        // Tiles of two or more whole points on a map whose points a float
        // holds exactly always find their own centre.
        const eng::Size t = map->getTmxMap()->getTileSize();
        const bool whole = t.width >= 2 && t.height >= 2 && t.width == float(int(t.width)) &&
                           t.height == float(int(t.height)) && s.width < 16777216 && s.height < 16777216;
        for (const eng::Vec2& p : positions) {
            const eng::Vec2 tile = map->tileCoordForPosition(p);
            if (whole && map->isValidTileCoord(tile) && map->tileCoordForPosition(map->positionForTileCoord(tile)) != tile)
                abort();
            for (const eng::Vec2& n : map->getWalkableTileCoord(tile))
                if (!map->isFreeAtTileCoord(n)) abort();
            (void)map->isPropertyAtTileCoord("", tile);
            (void)map->isWallAtTileCoord(tile);
            (void)map->isBridgeAtTileCoord(tile);
            (void)map->getTiledNearPatrolPoint(p);
        }
        for (const char* area : {"01", "02", "03", "04", "05"}) {
            map->changeAlterableMap(area, false);
            (void)map->positionInAlterableMap(positions[4], area);
            map->changeAlterableMap(area, true);
        }
        (void)map->getRandomFreePositon();
        for (const std::string& type : TiledMapHelper::eventPointTypes()) (void)map->getGameEventPointList(type);
        map->resetBuidingList();
        for (int n = -1; n <= 4; ++n) (void)map->getZellyHomePoint(n);
        const eng::Vec2 patrol = map->getRandomPatrolPoint();
        (void)map->drawNextPatrolPoint(patrol, map->getNearPatrolPoint(patrol));
        // Searches are bounded by the map: big maps get the fast one only.
        const size_t tiles = size_t(columns) * size_t(rows);
        if (tiles <= 65536) {
            for (size_t i = 0; i + 1 < positions.size(); ++i)
                for (PathWalker walker : {PathWalker::Townsperson, PathWalker::Zelly}) {
                    const PathSearchResult fast = findShortestPath(*map, positions[i], positions[i + 1], walker);
                    if (fast.result == 1 && fast.tiles.empty()) abort();
                    if (tiles > 1024) continue;
                    const PathSearchResult plain = findShortestPathPlainLists(*map, positions[i], positions[i + 1], walker);
                    if (plain.result != fast.result || plain.tiles != fast.tiles) abort();
                }
        }
    }
    TiledMapHelper::destroy();
    eng::AutoreleasePool::current()->clear();
    return 0;
}
