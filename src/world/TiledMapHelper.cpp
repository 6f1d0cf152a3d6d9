/*
 * Loads a tile map and answers questions about its ground: which tiles can be walked on, where
 * event and patrol points lie, and how tiles and positions convert. initTmxMap reads the Meta
 * layer into _cells, one small code per tile, then builds the free lists, the event points and the
 * patrol graph, and the queries work mainly from these copies. Later changes of the ground go
 * through changeTileCoordProperty, which writes layer and cell together. A load first drops what
 * the one before it held, and a failed load leaves the helper empty.
 */
#include "world/TiledMapHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <unordered_map>

#include "core/Common.h"
#include "core/GameManager.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "nodes/YKUtils.h"
#include "world/TileMath.h"

namespace {
const char* const kTag = "YKUtils";
// The index is the area's offset from kCodeArea1, and index + 1 is the number in its saved key:
// "02" has index 1 and the key "is_phy_02_free".
const char* const kAreaValues[] = {"01", "02", "03", "04"};

void logLine(const char* what, const std::string& detail) {
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", what, detail.c_str());
}

// Squared tile distance as the patrol rules measure it, truncated.
int squaredTileDistance(const eng::Vec2& a, const eng::Vec2& b) {
    // For (2, 3) and (5, 7) this gives 9 + 16 = 25, so the limits it is compared with are squared
    // distances too.
    const double dx = std::fabs(static_cast<double>(a.x) - b.x), dy = std::fabs(static_cast<double>(a.y) - b.y);
    return truncClamped(dx * dx + dy * dy);
}

// "<type>_%02d" of an event point.
std::string eventPointName(const std::string& type, int n) {
    char name[96];
    // Type "tree" and number 3 give "tree_03". A type too long for the buffer is cut short, not
    // written past its end.
    std::snprintf(name, sizeof name, "%s_%02d", type.c_str(), n);
    return name;
}

// "p%02d" of a patrol point.
std::string patrolPointName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d", n);
    return name;
}

// The walkable neighbours of (x, y) in their fixed order, for whole cells and
// for tiles of floats alike: up, left, down, right, then each diagonal when
// one of its two sides was taken.
template <class T, class IsFree, class Add>
void neighboursInOrder(T x, T y, IsFree isFree, Add add) {
    // The sides are tested first because the diagonals depend on them. One open side is enough: at
    // (5, 5) with up free and left blocked, (4, 4) is still added if it is free itself, so a path
    // may cut that corner.
    const bool up = isFree(x, y - 1), left = isFree(x - 1, y), down = isFree(x, y + 1), right = isFree(x + 1, y);
    if (up) add(x, y - 1);
    if (left) add(x - 1, y);
    if (down) add(x, y + 1);
    if (right) add(x + 1, y);
    if ((up || left) && isFree(x - 1, y - 1)) add(x - 1, y - 1);
    if ((down || left) && isFree(x - 1, y + 1)) add(x - 1, y + 1);
    if ((up || right) && isFree(x + 1, y - 1)) add(x + 1, y - 1);
    if ((down || right) && isFree(x + 1, y + 1)) add(x + 1, y + 1);
}
} // namespace

TiledMapHelper* TiledMapHelper::s_instance = nullptr;

const std::vector<std::string>& TiledMapHelper::eventPointTypes() {
    static const std::vector<std::string> types = {"tree", "build", "farm", "car", "wharf", "null"};
    return types;
}

// --- life ------------------------------------------------------------------------------

TiledMapHelper* TiledMapHelper::getInstance() {
    // Made on first use. A call after destroy makes a new helper with no map loaded, so a pointer
    // must not be kept across destroy.
    if (!s_instance) s_instance = new TiledMapHelper();
    return s_instance;
}

void TiledMapHelper::destroy() {
    if (s_instance) s_instance->release();
    s_instance = nullptr;
}

TiledMapHelper::~TiledMapHelper() { clear(); }

bool TiledMapHelper::init() {
    YKUtils::randomize();
    return true;
}

// Can be called at any time, also twice in a row, as the pointers are nulled after their release.
// The zeroed sizes matter as much as the emptied vectors: with them isValidTileCoord refuses every
// tile, so nothing indexes the empty _cells.
void TiledMapHelper::clear() {
    for (eng::Ref* r : {static_cast<eng::Ref*>(_map), static_cast<eng::Ref*>(_meta),
                        static_cast<eng::Ref*>(_eventGroup), static_cast<eng::Ref*>(_patrolGroup)})
        if (r) r->release();
    _map = nullptr;
    _meta = nullptr;
    _eventGroup = nullptr;
    _patrolGroup = nullptr;
    _eventPoints.clear();
    _patrolGraph.clear();
    _freeLists.clear();
    _cells.clear();
    _columns = _rows = 0;
    _tileWidth = _tileHeight = 0;
}

// --- loading ---------------------------------------------------------------------------

bool TiledMapHelper::initTmxData(const std::string& file) {
    eng::TMXTiledMap* map = eng::TMXTiledMap::create(file);
    if (!map) {
        // An unreadable file also drops the map loaded before, so that no query goes on answering
        // for the old one.
        clear();
        logLine("initTmxData", "cannot read the tile map " + file);
        return false;
    }
    return initTmxMap(map);
}

bool TiledMapHelper::initTmxMap(eng::TMXTiledMap* map) {
    // Comes before the checks, so that each early return below leaves an empty helper and not a
    // half-replaced one.
    clear();
    if (!map) {
        logLine("initTmxData", "no tile map");
        return false;
    }
    const std::string name = map->getFileName().empty() ? "the tile map" : map->getFileName();
    eng::TMXLayer* meta = map->getLayer(kMetaLayer);
    if (!meta) {
        logLine("initTmxData", name + " has no layer Meta; nothing loaded");
        return false;
    }
    const eng::Size size = map->getMapSize(), tile = map->getTileSize();
    // Written as a negated "all is well" so that a NaN size, which fails every comparison, is
    // refused as well. The tile count is multiplied as double, so a huge map cannot overflow
    // before it meets the limit.
    if (!(size.width >= 1 && size.height >= 1 && tile.width > 0 && tile.height > 0 && std::isfinite(tile.width) &&
          std::isfinite(tile.height)) ||
        static_cast<double>(size.width) * size.height > static_cast<double>(eng::kMaxTilesPerLayer)) {
        logLine("initTmxData", name + " has a map or tile size the town cannot hold; nothing loaded");
        return false;
    }
    _map = map;
    // The references taken here and below belong to this helper and are given back in clear; a
    // newly held object has to be added there too.
    _map->retain();
    _meta = meta;
    _meta->retain();
    _columns = static_cast<int>(size.width);
    _rows = static_cast<int>(size.height);
    _tileWidth = tile.width;
    _tileHeight = tile.height;
    // The ground is never drawn; Meta is shown within the hidden node, Bg is not.
    _map->setVisible(false);
    _meta->setVisible(true);
    if (eng::TMXLayer* bg = map->getLayer(kBgLayer)) bg->setVisible(false);
    _eventGroup = map->getObjectGroup(kEventGroup);
    _patrolGroup = map->getObjectGroup(kPatrolGroup);
    if (_eventGroup) _eventGroup->retain();
    else logLine("initTmxData", name + " has no object group GameEventPoint; no event or home points");
    if (_patrolGroup) _patrolGroup->retain();
    else logLine("initTmxData", name + " has no object group PatrolPoint; no patrol points");

    // Row by row: the cell of column c and row r is at r * _columns + c, so on a map of 40 columns
    // (3, 2) is at 83.
    _cells.assign(static_cast<size_t>(_columns) * static_cast<size_t>(_rows), kCodeNoTile);
    // Many tiles share a gid, so each gid's property is looked up and compared once and its code
    // reused.
    std::unordered_map<uint32_t, uint8_t> codes;
    for (int r = 0; r < _rows; ++r) {
        for (int c = 0; c < _columns; ++c) {
            const uint32_t gid = _meta->getTileGIDAt(eng::Vec2(static_cast<float>(c), static_cast<float>(r)));
            auto it = codes.find(gid);
            if (it == codes.end()) it = codes.emplace(gid, codeOfGid(gid)).first;
            _cells[static_cast<size_t>(r) * static_cast<size_t>(_columns) + static_cast<size_t>(c)] = it->second;
        }
    }
    // These need the cells, sizes and groups set above. setFreeList may also rewrite tiles of open
    // areas, in the layer as well as in _cells.
    setFreeList();
    setEventPointMap();
    setPatrolPointMap();
    return true;
}

eng::TMXTiledMap* TiledMapHelper::getTmxMap() const { return _map; }

// Gives the code for a property value, or -1 for text without a fixed meaning. The area codes must
// follow one another in the order of kAreaValues: "03" gives kCodeArea1 + 2.
int TiledMapHelper::codeOfValue(const std::string& value) {
    if (value == kFree) return kCodeFree;
    if (value == kWall) return kCodeWall;
    for (int i = 0; i < kAreaCount; ++i)
        if (value == kAreaValues[i]) return kCodeArea1 + i;
    return -1;
}

// A gid of 0 is an empty tile. A gid without properties counts as no tile too, while one whose
// value has no fixed meaning becomes kCodeOther, which tells isPropertyAtTileCoord to compare the
// text itself.
uint8_t TiledMapHelper::codeOfGid(uint32_t gid) const {
    if (gid == 0 || !_map) return kCodeNoTile;
    const eng::ValueMap* props = _map->getPropertiesForGID(gid);
    if (!props) return kCodeNoTile;
    auto it = props->find(kFreeProperty);
    const int code = codeOfValue(it == props->end() ? std::string() : it->second.asString());
    return code < 0 ? static_cast<uint8_t>(kCodeOther) : static_cast<uint8_t>(code);
}

// --- coordinates -------------------------------------------------------------------------

eng::Size TiledMapHelper::getMapSize() const {
    return eng::Size(static_cast<float>(_columns) * _tileWidth, static_cast<float>(_rows) * _tileHeight);
}

// Positions count up from the bottom edge and rows down from the top, hence the subtraction. With
// 20 rows and tiles of 32 by 32, (70, 100) gives column 70 / 32 = 2 and row (640 - 100) / 32 = 16.
// A point past the right or bottom edge gives a tile outside the map, which isValidTileCoord
// refuses.
eng::Vec2 TiledMapHelper::tileCoordForPosition(const eng::Vec2& position) const {
    if (!_map || std::isnan(position.x) || std::isnan(position.y)) return eng::Vec2(-1, -1);
    const int a = truncClamped(position.x);
    const int b = truncClamped(static_cast<double>(_rows) * _tileHeight - position.y);
    // Tested before the division, since -20 / 32 would truncate to 0 and put a point left of the
    // map into column 0.
    if (a < 0 || b < 0) return eng::Vec2(-1, -1);
    return eng::Vec2(static_cast<float>(truncClamped(a / static_cast<double>(_tileWidth))),
                     static_cast<float>(truncClamped(b / static_cast<double>(_tileHeight))));
}

// Gives the centre of the tile. With 20 rows and tiles of 32 by 32, (2, 16) gives x = 64 + 16 = 80
// and y = 640 - 512 - 16 = 112, which tileCoordForPosition turns back into (2, 16). The tile is
// not checked against the map.
eng::Vec2 TiledMapHelper::positionForTileCoord(const eng::Vec2& tile) const {
    const double tw = _tileWidth, th = _tileHeight;
    return eng::Vec2(static_cast<float>(truncClamped(tile.x * tw + tw * 0.5)),
                     static_cast<float>(truncClamped(_rows * th - tile.y * th - th * 0.5)));
}

// NaN fails these comparisons and is refused. A fraction such as 2.7 passes, and the cell lookups
// cut it to 2.
bool TiledMapHelper::isValidTileCoord(const eng::Vec2& tile) const {
    return tile.x >= 0 && tile.x < static_cast<float>(_columns) && tile.y >= 0 && tile.y < static_cast<float>(_rows);
}

// -1 means outside the map, which is not the same as kCodeNoTile, a cell inside it without a
// usable tile.
int TiledMapHelper::cellCode(const eng::Vec2& tile) const {
    if (!isValidTileCoord(tile)) return -1;
    return _cells[static_cast<size_t>(tile.y) * static_cast<size_t>(_columns) + static_cast<size_t>(tile.x)];
}

// --- ground ------------------------------------------------------------------------------

bool TiledMapHelper::isPropertyAtTileCoord(const std::string& value, const eng::Vec2& tile) const {
    const int code = cellCode(tile);
    if (code < 0 || code == kCodeNoTile) return false;
    const int wanted = codeOfValue(value);
    // Values with a fixed code are settled from _cells alone; only kCodeOther needs the slower
    // look at the tile's properties.
    if (wanted >= 0) return code == wanted;
    if (code != kCodeOther) return false;
    // A value of no fixed meaning: compare the tile's own text.
    const eng::ValueMap* props = _map->getPropertiesForGID(_meta->getTileGIDAt(tile));
    if (!props) return false;
    auto it = props->find(kFreeProperty);
    return (it == props->end() ? std::string() : it->second.asString()) == value;
}

bool TiledMapHelper::isFreeAtTileCoord(const eng::Vec2& tile) const { return cellCode(tile) == kCodeFree; }
bool TiledMapHelper::isWallAtTileCoord(const eng::Vec2& tile) const { return cellCode(tile) == kCodeWall; }
// Only area "01" counts as the bridge, and only while its cell still holds the area's code. Once
// the tile is rewritten with another code, this turns false.
bool TiledMapHelper::isBridgeAtTileCoord(const eng::Vec2& tile) const { return cellCode(tile) == kCodeArea1; }

// Neighbours keep the fraction of the given tile: (2.5, 3) yields (2.5, 2) for up, though the test
// reads cell (2, 2).
std::vector<eng::Vec2> TiledMapHelper::getWalkableTileCoord(const eng::Vec2& tile) const {
    std::vector<eng::Vec2> out;
    if (!std::isfinite(tile.x) || !std::isfinite(tile.y)) return out;
    neighboursInOrder(
        tile.x, tile.y, [this](float x, float y) { return isFreeAtTileCoord(eng::Vec2(x, y)); },
        [&out](float x, float y) { out.emplace_back(x, y); });
    return out;
}

// The same rule and order as getWalkableTileCoord, but on whole cells and without allocating. The
// caller provides room for eight cells, and only the first n returned are written.
int TiledMapHelper::walkableNeighbours(int column, int row, Cell out[8]) const {
    int n = 0;
    // Wide enough that a cell at the edge of the int range has neighbours too.
    neighboursInOrder(
        static_cast<long long>(column), static_cast<long long>(row),
        [this](long long x, long long y) {
            // The bounds are tested before the index is formed. The start cell itself may lie off
            // the map: from (-1, 0) the right neighbour (0, 0) is still found.
            return x >= 0 && y >= 0 && x < _columns && y < _rows &&
                   _cells[static_cast<size_t>(y) * static_cast<size_t>(_columns) + static_cast<size_t>(x)] ==
                       kCodeFree;
        },
        [out, &n](long long x, long long y) { out[n++] = Cell{static_cast<int>(x), static_cast<int>(y)}; });
    return n;
}

void TiledMapHelper::changeTileCoordProperty(const eng::Vec2& tile, const std::string& value) {
    uint32_t gid = 0;
    if (value == kFree) gid = 1;
    else if (value.size() >= 2 && value[1] >= '0' && value[1] <= '9') gid = static_cast<uint32_t>(value[1] - '0') + 2;
    if (gid == 0 || !_meta || !isValidTileCoord(tile)) {
        logLine("changeTileCoordProperty", "no tile rewritten with '" + value + "'");
        return;
    }
    _meta->setTileGID(gid, tile);
    // The code is read back from the new gid's properties and not taken from the value, so that
    // the cell says what the layer now holds.
    _cells[static_cast<size_t>(tile.y) * static_cast<size_t>(_columns) + static_cast<size_t>(tile.x)] = codeOfGid(gid);
}

// Opens or closes a crossing area by rewriting its tiles. The area's list from the load is left
// alone, so its tiles can still be found and closed after their own value was replaced by the free
// one.
void TiledMapHelper::changeAlterableMap(const std::string& area, bool open) {
    if (codeOfValue(area) < kCodeArea1) {
        logLine("changeAlterableMap", "no crossing area '" + area + "'");
        return;
    }
    auto it = _freeLists.find(area);
    if (it == _freeLists.end()) return;
    for (const eng::Vec2& tile : it->second) changeTileCoordProperty(tile, open ? kFree : area);
}

// Goes by the list made at load, so the answer is the same whether the area is open or closed at
// the moment.
bool TiledMapHelper::positionInAlterableMap(const eng::Vec2& position, const std::string& area) const {
    auto it = _freeLists.find(area);
    if (it == _freeLists.end()) return false;
    const eng::Vec2 tile = tileCoordForPosition(position);
    // Exact comparison works here because both sides hold whole tile numbers.
    return std::find(it->second.begin(), it->second.end(), tile) != it->second.end();
}

// --- free tiles ------------------------------------------------------------------------------

void TiledMapHelper::setFreeList() {
    _freeLists.clear();
    std::vector<eng::Vec2>& free = _freeLists[kFree];
    // Gives each area a list even if the map has no tile of it. The reference taken above must
    // survive these insertions, as it does in std::map and std::unordered_map.
    for (const char* area : kAreaValues) _freeLists[area];
    bool open[kAreaCount];
    for (int i = 0; i < kAreaCount; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "is_phy_%02d_free", i + 1);
        // An area with no saved state counts as open.
        open[i] = eng::UserDefault::getInstance()->getBoolForKey(key, true);
    }
    for (int c = 0; c < _columns; ++c) {
        for (int r = 0; r < _rows; ++r) {
            const eng::Vec2 tile(static_cast<float>(c), static_cast<float>(r));
            // Read before the tile may be rewritten below, as it is this code that tells which
            // area the tile belongs to.
            const int code = _cells[static_cast<size_t>(r) * static_cast<size_t>(_columns) + static_cast<size_t>(c)];
            if (code == kCodeFree) {
                free.push_back(tile);
            } else if (code >= kCodeArea1 && code <= kCodeArea4) {
                const int area = code - kCodeArea1;
                _freeLists[kAreaValues[area]].push_back(tile);
                // A tile of an open area is put in two lists: its area's, so that it can be closed
                // later, and the free one, so that random draws can pick it.
                if (open[area]) {
                    changeTileCoordProperty(tile, kFree);
                    free.push_back(tile);
                }
            }
        }
    }
}

std::vector<eng::Vec2> TiledMapHelper::getFreeList() const { return getFreeList(kFree); }

std::vector<eng::Vec2> TiledMapHelper::getFreeList(const std::string& key) const {
    auto it = _freeLists.find(key);
    return it == _freeLists.end() ? std::vector<eng::Vec2>() : it->second;
}

// (0, 0) is also the answer when there is no free tile, so a caller cannot tell that case from the
// corner tile.
eng::Vec2 TiledMapHelper::getRandomFreeTiled() const {
    auto it = _freeLists.find(kFree);
    if (it == _freeLists.end() || it->second.empty()) return eng::Vec2(0, 0);
    return it->second[static_cast<size_t>(YKUtils::randomInt(static_cast<int>(it->second.size())))];
}

eng::Vec2 TiledMapHelper::getRandomFreePositon() const { return positionForTileCoord(getRandomFreeTiled()); }

// --- event and home points ---------------------------------------------------------------------

void TiledMapHelper::setEventPointMap() {
    _eventPoints.clear();
    for (const std::string& type : eventPointTypes()) loadEventPoints(type);
}

// Reads the points numbered from 1 up and replaces the type's old list. For "build" only plots
// with a building are kept, unless the building list is empty, in which case all are.
void TiledMapHelper::loadEventPoints(const std::string& type) {
    const bool build = type == "build";
    // One building id per plot, plot n at index n - 1; 0 for an empty plot.
    const std::vector<int> buildings = build ? Common::getListByKey(GameManager::kBuildKey) : std::vector<int>();
    std::vector<GameEventPoint>& points = _eventPoints[type];
    points.clear();
    for (int n = 1; n <= kMaxEventPoints; ++n) {
        const eng::Vec2 position = getObjectPoint(eventPointName(type, n));
        // (0, 0) is how getObjectPoint reports a missing object, so the numbers must run without a
        // gap: if "tree_03" is absent, "tree_04" is not looked for.
        if (position == eng::Vec2(0, 0)) break;
        // With buildings 5, 0, 7 and four points, plots 1 and 3 stay: plot 2 is empty and plot 4
        // is past the list. The loop goes on, since a later plot may be built on, and the stored n
        // keeps the plot's own number.
        if (build && !buildings.empty() &&
            (static_cast<size_t>(n) > buildings.size() || buildings[static_cast<size_t>(n) - 1] == 0))
            continue;
        points.push_back(GameEventPoint{n, position});
    }
}

std::vector<GameEventPoint> TiledMapHelper::getGameEventPointList(const std::string& type) const {
    auto it = _eventPoints.find(type);
    return it == _eventPoints.end() ? std::vector<GameEventPoint>() : it->second;
}

// The plots are filtered when they are read, so this has to be called after the building list
// changes. The other types do not depend on that list and stay as they are.
void TiledMapHelper::resetBuidingList() {
    _eventPoints.erase("build");
    loadEventPoints("build");
}

namespace {
// The object's "x" and "y"; false when the group has no such object.
bool objectPosition(const eng::TMXObjectGroup* group, const std::string& name, double* x, double* y) {
    if (!group) return false;
    const eng::ValueMap& object = group->getObject(name);
    if (object.empty()) return false;
    // An object that exists but lacks a coordinate reads 0 for it and still counts as found.
    auto ix = object.find("x"), iy = object.find("y");
    *x = ix == object.end() ? 0.0 : ix->second.asFloat();
    *y = iy == object.end() ? 0.0 : iy->second.asFloat();
    return true;
}
} // namespace

eng::Vec2 TiledMapHelper::getObjectPoint(const std::string& name) const {
    double x = 0, y = 0;
    if (!objectPosition(_eventGroup, name, &x, &y)) return eng::Vec2(0, 0);
    return eng::Vec2(static_cast<float>(truncClamped(x)), static_cast<float>(truncClamped(y)));
}

// An n outside 0 to 3 gives (0, 0), the same answer as a home point the map lacks.
eng::Vec2 TiledMapHelper::getZellyHomePoint(int n) const {
    static const char* const kHome[] = {"zellyMain", "zellyMain_01", "zellyMain_02", "zellyMain_03"};
    if (n < 0 || n > 3) return eng::Vec2(0, 0);
    return getObjectPoint(kHome[n]);
}

// --- patrol graph -----------------------------------------------------------------------------

eng::Vec2 TiledMapHelper::getPatrolPoint(const std::string& name) const {
    double x = 0, y = 0;
    // A missing point gives (-100, -100), which differs from the (-1, -1) that
    // tileCoordForPosition returns for a point off the map.
    if (!objectPosition(_patrolGroup, name, &x, &y)) return eng::Vec2(-100, -100);
    return tileCoordForPosition(
        eng::Vec2(static_cast<float>(truncClamped(x)), static_cast<float>(truncClamped(y))));
}

// Collects the points that exist first, then links each to those within the limit, so that a link
// can lead to a higher number as well as a lower one.
void TiledMapHelper::setPatrolPointMap() {
    _patrolGraph.clear();
    std::vector<std::pair<int, eng::Vec2>> present;
    for (int i = 1; i <= kMaxPatrolPoints; ++i) {
        const std::string name = patrolPointName(i);
        double x = 0, y = 0;
        // Numbers may have gaps here, unlike the event points. The object is looked up first so
        // that the (-100, -100) of a missing one never gets into the graph.
        if (objectPosition(_patrolGroup, name, &x, &y)) present.emplace_back(i, getPatrolPoint(name));
    }
    for (const auto& [i, p] : present) {
        if (_patrolGraph.count(p)) continue;  // the first point of a tile wins
        std::vector<eng::Vec2> neighbours;
        for (const auto& [j, q] : present)
            if (j != i && squaredTileDistance(p, q) <= kPatrolNeighbourDistance) neighbours.push_back(q);
        _patrolGraph.emplace(p, std::move(neighbours));
    }
}

eng::Vec2 TiledMapHelper::getRandomPatrolPoint() const {
    if (_patrolGraph.empty()) return eng::Vec2(0, 0);
    auto it = _patrolGraph.begin();
    std::advance(it, YKUtils::randomInt(static_cast<int>(_patrolGraph.size())));
    return it->first;
}

// The tile must be a patrol point itself; lying close to one is not enough.
bool TiledMapHelper::hasNearPatrolPoint(const eng::Vec2& tile) const {
    auto it = _patrolGraph.find(tile);
    return it != _patrolGraph.end() && !it->second.empty();
}

// Draws by shuffling the stored neighbour list and taking its front, which is why this method is
// not const. Only the order within the list changes, not the graph.
eng::Vec2 TiledMapHelper::getNearPatrolPoint(const eng::Vec2& tile) {
    auto it = _patrolGraph.find(tile);
    if (it == _patrolGraph.end() || it->second.empty()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d %d", "getNearPatrolPoint",
                      "not a patrol point with neighbours; stays at", truncClamped(tile.x), truncClamped(tile.y));
        return tile;
    }
    std::vector<eng::Vec2>& list = it->second;
    for (size_t i = 1; i < list.size(); ++i)
        std::swap(list[i], list[static_cast<size_t>(YKUtils::randomInt(static_cast<int>(i) + 1))]);
    return list.front();
}

// Picks the next stop of a walk without turning straight back to last, unless last is the only
// tile to go to. A tile that is no patrol point, or has no neighbours, is returned as it is.
eng::Vec2 TiledMapHelper::drawNextPatrolPoint(const eng::Vec2& current, const eng::Vec2& last) {
    auto it = _patrolGraph.find(current);
    if (it == _patrolGraph.end() || it->second.empty()) return current;
    const std::vector<eng::Vec2>& list = it->second;
    auto other = [&last](const eng::Vec2& t) { return t != last; };
    if (std::none_of(list.begin(), list.end(), other)) return list.front();
    // Chance could return last over and over, so the redraws are bounded; after them the first
    // other neighbour is taken.
    for (int k = 0; k < kMaxPatrolRedraws; ++k) {
        const eng::Vec2 draw = getNearPatrolPoint(current);
        if (draw != last) return draw;
    }
    // The draws shuffled this same list but removed nothing, so the neighbour other than last
    // found above is still there and the search cannot reach the end.
    return *std::find_if(list.begin(), list.end(), other);
}

// Looks through all patrol points for the closest one. The squared distance must be below
// kNearPatrolDistance, not equal to it, and among equally near points the first in the graph's
// order stays. When none is near enough, result is left untouched.
bool TiledMapHelper::findNearestPatrol(const eng::Vec2& tile, eng::Vec2* result) const {
    int best = kNearPatrolDistance;
    bool found = false;
    for (const auto& entry : _patrolGraph) {
        const int d = squaredTileDistance(entry.first, tile);
        if (d < best) {
            best = d;
            *result = entry.first;
            found = true;
        }
    }
    return found;
}

// With no patrol point near enough this returns (0, 0); findTiledNearPatrolPoint is the one that
// tells the two cases apart.
eng::Vec2 TiledMapHelper::getTiledNearPatrolPoint(const eng::Vec2& mapPosition) const {
    eng::Vec2 tile(0, 0);
    findNearestPatrol(tileCoordForPosition(mapPosition), &tile);
    return tile;
}

bool TiledMapHelper::findTiledNearPatrolPoint(const eng::Vec2& mapPosition, eng::Vec2* tile) const {
    eng::Vec2 found;
    if (!findNearestPatrol(tileCoordForPosition(mapPosition), &found)) return false;
    // The caller may pass null to ask only whether a point is near. On failure its tile keeps the
    // value it had.
    if (tile) *tile = found;
    return true;
}
