/*
 * Turns parsed tile map data into a node tree and draws it. Building gathers the tilesets and
 * their textures into one table, then makes a layer node per tile layer; the layers share that
 * table, and its index also picks a layer's quad list and draw command. On a draw, a layer maps
 * the view back into its own space, turns it into a range of columns and rows, and rebuilds its
 * quads if that range changed or a tile or colour change marked them dirty. Cells store the global
 * id and the flip bits in one number, so readers mask out the part they need.
 */
#include "engine/tilemap/TMXTiledMap.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

constexpr const char* kTag = "TMX";

// A tile coordinate that names a whole column and row inside the bounds.
bool wholeCoord(const Vec2& c, int columns, int rows, int* col, int* row) {
    // NaN would pass the range test below, because every comparison with it is false, and casting
    // it to int is undefined.
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    // Tested before the cast, since -0.5 would truncate to 0 and name a real cell. A fraction
    // inside the range is dropped: 3.7 names column 3.
    if (c.x < 0 || c.y < 0 || c.x >= float(columns) || c.y >= float(rows)) return false;
    *col = static_cast<int>(c.x);
    *row = static_cast<int>(c.y);
    return true;
}

// The texture of a tileset's picture (see the top of TMXTiledMap.h).
Texture2D* textureFor(const TMXTilesetInfo& ts, const std::string& mapFile) {
    // A tileset that names no picture gets null without a log line; the warning below is for a
    // picture that was named but gave no texture.
    if (ts.imageSource.empty()) return nullptr;
    TextureCache* cache = TextureCache::getInstance();
    FileUtils* files = FileUtils::getInstance();
    Texture2D* t = nullptr;
    if (!ts.imagePath.empty()) {
        t = cache->getTextureForKey(ts.imagePath);
        if (!t && files->isFileExist(ts.imagePath)) t = cache->addImage(ts.imagePath);
    }
    if (!t && !files->fullPathForFilename(ts.imageSource).empty()) t = cache->addImage(ts.imageSource);
    if (!t) {
        logPrint(LOG_WARN, kTag, "%s: tileset '%s': picture %s not found; its tiles are not drawn", mapFile.c_str(),
                 ts.name.c_str(), ts.imageSource.c_str());
    }
    return t;
}

// Returns a copy, or a default Value when the name is absent.
Value propertyOf(const ValueMap& props, const std::string& name) {
    auto it = props.find(name);
    return it == props.end() ? Value() : it->second;
}

} // namespace

// --- TMXObjectGroup ----------------------------------------------------------------

TMXObjectGroup* TMXObjectGroup::create(TMXObjectGroupInfo info) {
    auto* g = new TMXObjectGroup();
    g->_info = std::move(info);
    g->autorelease();
    return g;
}

const ValueMap& TMXObjectGroup::getObject(const std::string& name) const {
    // The result is a reference, so a miss needs an empty map that outlives the call.
    static const ValueMap kNone;
    for (const Value& v : _info.objects) {
        const ValueMap& o = v.asValueMap();
        auto it = o.find("name");
        if (it != o.end() && it->second.asString() == name) return o;
    }
    return kNone;
}

Value TMXObjectGroup::getProperty(const std::string& name) const { return propertyOf(_info.properties, name); }

TMXTilesetTable::~TMXTilesetTable() = default;

// --- TMXLayer -------------------------------------------------------------------------

TMXLayer* TMXLayer::create(TMXLayerInfo info, const Size& mapTileSize,
                           std::shared_ptr<const TMXTilesetTable> tilesets) {
    auto* layer = new TMXLayer();
    layer->init();
    layer->_name = info.name;
    layer->_columns = info.columns;
    layer->_rows = info.rows;
    layer->_layerSize = Size(float(info.columns), float(info.rows));
    layer->_mapTileSize = mapTileSize;
    layer->_tiles = std::move(info.tiles);
    layer->_properties = std::move(info.properties);
    layer->_tilesets = std::move(tilesets);
    const size_t n = layer->_tilesets ? layer->_tilesets->tilesets.size() : 0;
    // Slot i of both lists belongs to tileset i. They are sized once here, so the commands whose
    // addresses draw() hands to the renderer do not move afterwards.
    layer->_quads.resize(n);
    layer->_commands.resize(n);
    layer->setContentSize(Size(info.columns * mapTileSize.width, info.rows * mapTileSize.height));
    // The file's offsets grow downward and node positions upward: an offset of (8, 16) places the
    // layer at (8, -16).
    layer->setPosition(info.offset.x, -info.offset.y);
    layer->setVisible(info.visible);
    layer->setOpacity(info.opacity);
    layer->autorelease();
    return layer;
}

TMXLayer::~TMXLayer() = default;

// Gives the row-major index: with 20 columns, (12, 3) is 3 * 20 + 12 = 72. On false, `index` is
// left as it was, so callers must test the result first.
bool TMXLayer::cell(const Vec2& tileCoord, size_t* index) const {
    int col = 0, row = 0;
    if (!wholeCoord(tileCoord, _columns, _rows, &col, &row)) return false;
    *index = size_t(row) * size_t(_columns) + size_t(col);
    return true;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoord, uint32_t* flags) const {
    size_t i = 0;
    // A coordinate outside the layer reads as raw 0, so the id and the flags both come out as 0.
    const uint32_t raw = cell(tileCoord, &i) ? _tiles[i] : 0;
    if (flags) *flags = raw & kTMXFlipFlags;
    return raw & kTMXFlippedMask;
}

bool TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoord, uint32_t flags) {
    size_t i = 0;
    if (!cell(tileCoord, &i)) return false;
    // Flip bits come from `flags` alone; those inside `gid` are masked off. An emptied cell is
    // stored as plain 0, whatever flags were passed.
    const uint32_t raw = gid == 0 ? 0 : ((gid & kTMXFlippedMask) | (flags & kTMXFlipFlags));
    // Writing the value a cell already holds keeps the built quads valid.
    if (_tiles[i] != raw) {
        _tiles[i] = raw;
        _quadsDirty = true;
    }
    return true;
}

Vec2 TMXLayer::getPositionAt(const Vec2& tileCoord) const {
    // Rows count down while y grows up: with 10 rows of 32 pixels, row 0 starts at y = 9 * 32 =
    // 288 and row 9 at 0. The coordinate is not checked against the bounds.
    return Vec2(tileCoord.x * _mapTileSize.width, (_rows - 1 - tileCoord.y) * _mapTileSize.height);
}

Value TMXLayer::getProperty(const std::string& name) const { return propertyOf(_properties, name); }

// Adds at most one quad. An empty cell, an id without a tileset, a missing texture or an id
// without a picture rectangle adds nothing and leaves the count alone, so the cap in
// rebuildQuads() counts quads, not cells.
void TMXLayer::appendTile(size_t cellIndex, int col, int row, const Color4B& colour) {
    const uint32_t raw = _tiles[cellIndex];
    const uint32_t gid = raw & kTMXFlippedMask;
    if (gid == 0) return;
    const TMXTilesetTable& table = *_tilesets;
    const size_t ts = tilesetIndexForGID(table.tilesets, gid);
    if (ts >= table.tilesets.size() || !table.textures[ts]) return;
    const TMXTilesetInfo& info = table.tilesets[ts];
    Rect r;
    if (!info.rectForGID(gid, &r)) return;
    Texture2D* tex = table.textures[ts].get();
    const float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    if (!(tw > 0) || !(th > 0)) return;
    const float u0 = r.origin.x / tw, v0 = r.origin.y / th;
    const float u1 = (r.origin.x + r.size.width) / tw, v1 = (r.origin.y + r.size.height) / th;
    // The quad has the tile's own size and sits on the cell's bottom-left corner, so a 32x64 tile
    // in a 32x32 cell also covers the cell above.
    const float x = col * _mapTileSize.width, y = (_rows - 1 - row) * _mapTileSize.height;
    V3F_C4B_T2F_Quad q;
    setQuad(q, Rect(x, y, r.size.width, r.size.height), u0, v0, u1, v1, colour);
    // Flips: the diagonal one first, then horizontal, then vertical.
    if (raw & kTMXTileDiagonalFlag) std::swap(q.tr.texCoords, q.bl.texCoords);
    // Only texture coordinates move; the corners stay put. The order matters: for corners A B over
    // C D, diagonal then horizontal gives C A over D B, a clockwise quarter turn, while the
    // reverse order would turn it the other way.
    if (raw & kTMXTileHorizontalFlag) {
        std::swap(q.tl.texCoords, q.tr.texCoords);
        std::swap(q.bl.texCoords, q.br.texCoords);
    }
    if (raw & kTMXTileVerticalFlag) {
        std::swap(q.tl.texCoords, q.bl.texCoords);
        std::swap(q.tr.texCoords, q.br.texCoords);
    }
    _quads[ts].push_back(q);
    ++_drawnTiles;
}

void TMXLayer::rebuildQuads(int col0, int col1, int row0, int row1) {
    for (auto& list : _quads) list.clear();
    _drawnTiles = 0;
    // The range and the clean flag are recorded before the early returns, so an empty or capped
    // result also counts as built and is not redone each frame.
    _builtRange[0] = col0;
    _builtRange[1] = col1;
    _builtRange[2] = row0;
    _builtRange[3] = row1;
    _quadsDirty = false;
    if (!_tilesets || col1 < col0 || row1 < row0) return;
    // Colour and opacity are baked into the vertices, which is why updateColor() marks the quads
    // dirty. A red of 200 at opacity 128 becomes 200 * 128 / 255 = 100.
    const uint8_t o = getDisplayedOpacity();
    const Color3B& c = getDisplayedColor();
    // Tileset textures are premultiplied: colour times opacity.
    const Color4B colour(uint8_t(c.r * o / 255), uint8_t(c.g * o / 255), uint8_t(c.b * o / 255), o);
    for (int row = row0; row <= row1; ++row) {
        for (int col = col0; col <= col1; ++col) {
            // Rows are filled from the top, so the cap cuts off the lower part of the view. The
            // warning appears once per layer.
            if (_drawnTiles >= kMaxDrawnTiles) {
                if (!_cappedLogged) {
                    _cappedLogged = true;
                    logPrint(LOG_WARN, kTag, "layer '%s': more than %zu tiles in view; the rest is not drawn",
                             _name.c_str(), kMaxDrawnTiles);
                }
                return;
            }
            appendTile(size_t(row) * size_t(_columns) + size_t(col), col, row, colour);
        }
    }
}

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !_tilesets || _columns <= 0 || _rows <= 0) return;
    // The view in the layer's space: the clip square through the inverse of
    // projection x transform.
    const Mat4 toClip = renderer->getProjection() * transform;
    const Mat4 fromClip = toClip.inverse();
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // All four corners are needed because a rotated layer sees the view as a tilted shape; its
    // bounding box may take in some cells outside the view.
    for (const Vec2& corner : {Vec2(-1, -1), Vec2(1, -1), Vec2(-1, 1), Vec2(1, 1)}) {
        const Vec2 p = fromClip.transformPoint(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // This range is empty and stays so when the box is not finite, for instance from a transform
    // that cannot be inverted, or when a cell has no size.
    int col0 = 0, col1 = -1, row0 = 0, row1 = -1;
    const float tw = _mapTileSize.width, th = _mapTileSize.height;
    if (std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY) && tw > 0 && th > 0) {
        // Tiles taller or wider than a cell reach out of it to the right and up.
        const float reachX = std::max(0.0f, _tilesets->largestTile.width - tw);
        const float reachY = std::max(0.0f, _tilesets->largestTile.height - th);
        // A cell counts when the view covers more than a sliver of it.
        constexpr double kSliver = 1e-4;
        // Clamping as double keeps a huge value from overflowing int. The spare step at each end
        // lets a view beside the layer give an empty range: wholly to the left, col1 is -1 while
        // col0 becomes 0.
        const auto clampCell = [](double v, int last) { return int(std::clamp(v, -1.0, double(last) + 1)); };
        // With 32-pixel cells and no reach, a view from x = 100 to 260 gives columns 3 to 8. If it
        // ended at 256, the sliver would make column 7 the last, leaving out the cell that is
        // merely touched.
        col0 = clampCell(std::floor((minX - reachX) / tw + kSliver), _columns - 1);
        col1 = clampCell(std::ceil(maxX / tw - kSliver) - 1, _columns - 1);
        // Rows count from the top: cell row r spans y from (rows - 1 - r) * th up.
        row0 = clampCell(_rows - std::ceil(maxY / th - kSliver), _rows - 1);
        // The lower edge gives the last row. With 10 rows of 32 pixels and y from 40 to 100, row0
        // is 10 - 4 = 6 and row1 is 9 - 1 = 8.
        row1 = clampCell(_rows - 1 - std::floor((minY - reachY) / th + kSliver), _rows - 1);
        col0 = std::max(col0, 0);
        row0 = std::max(row0, 0);
        col1 = std::min(col1, _columns - 1);
        row1 = std::min(row1, _rows - 1);
    }
    // Quads are in layer space and the transform travels with the command, so scrolling within the
    // same cells reuses them.
    if (_quadsDirty || col0 != _builtRange[0] || col1 != _builtRange[1] || row0 != _builtRange[2] ||
        row1 != _builtRange[3]) {
        rebuildQuads(col0, col1, row0, row1);
    }
    for (size_t i = 0; i < _quads.size(); ++i) {
        if (_quads[i].empty()) continue;
        Texture2D* tex = _tilesets->textures[i].get();
        // The quad storage and the command are both members, so the pointers passed on here
        // outlast this call.
        _commands[i].init(_globalZOrder, tex, _glProgramState, BlendFunc::ALPHA_PREMULTIPLIED, _quads[i].data(),
                          _quads[i].size(), transform, flags);
        renderer->addCommand(&_commands[i]);
    }
}

// --- TMXTiledMap ----------------------------------------------------------------------------

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    std::unique_ptr<TMXMapInfo> info = TMXMapInfo::parseFile(tmxFile);
    if (!info) return nullptr;
    return createInitialisedBy<TMXTiledMap>([&](TMXTiledMap* m) { return m->build(*info); });
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& xml, const std::string& resourcePath) {
    std::unique_ptr<TMXMapInfo> info = TMXMapInfo::parseXML(xml, resourcePath);
    if (!info) return nullptr;
    return createInitialisedBy<TMXTiledMap>([&](TMXTiledMap* m) { return m->build(*info); });
}

bool TMXTiledMap::initWithMapInfo(const TMXMapInfo& info) {
    // build() moves the contents out of its argument, so the caller's const info is copied first.
    TMXMapInfo copy = info;
    return build(copy);
}

bool TMXTiledMap::build(TMXMapInfo& info) {
    if (!Node::init()) return false;
    _mapSize = info.mapSize;
    _tileSize = info.tileSize;
    _properties = std::move(info.properties);
    _tileProperties = std::move(info.tileProperties);
    _fileName = info.filename;
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Size(_mapSize.width * _tileSize.width, _mapSize.height * _tileSize.height));
    // Cascading passes the map's colour and opacity on to its layers, so fading the map fades the
    // tiles.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);

    auto table = std::make_shared<TMXTilesetTable>();
    table->tilesets = std::move(info.tilesets);
    for (TMXTilesetInfo& ts : table->tilesets) {
        Texture2D* t = textureFor(ts, _fileName);
        if (t) {
            t->setAliasTexParameters();
            ts.completeFromImage(Size(float(t->getPixelsWide()), float(t->getPixelsHigh())));
        }
        // A null is stored too, which keeps textures[i] matched with tilesets[i].
        table->textures.emplace_back(t);
        // draw() uses this size to widen the seen range for tiles that stick out of their cells.
        table->largestTile.width = std::max(table->largestTile.width, ts.tileSize.width);
        table->largestTile.height = std::max(table->largestTile.height, ts.tileSize.height);
    }
    // The table must be complete before the loop below, since each layer sizes its lists from it.
    // From here on it is shared as const.
    _tilesets = table;

    int z = 0;
    for (TMXLayerInfo& l : info.layers) {
        // Copied first because `l` is moved from in the same call that uses the name, and the
        // order in which arguments are evaluated is not fixed.
        const std::string name = l.name;
        addChild(TMXLayer::create(std::move(l), _tileSize, _tilesets), z++, name);
    }
    for (TMXObjectGroupInfo& g : info.objectGroups) _objectGroups.pushBack(TMXObjectGroup::create(std::move(g)));
    return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    for (Node* child : _children) {
        // Other nodes may be added to the map as children, so each child's type is checked.
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (layer && layer->getLayerName() == name) return layer;
    }
    return nullptr;
}

std::vector<TMXLayer*> TMXTiledMap::getLayers() const {
    std::vector<TMXLayer*> layers;
    for (Node* child : _children) {
        if (auto* layer = dynamic_cast<TMXLayer*>(child)) layers.push_back(layer);
    }
    return layers;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const {
    for (TMXObjectGroup* g : _objectGroups) {
        if (g->getGroupName() == name) return g;
    }
    return nullptr;
}

Value TMXTiledMap::getProperty(const std::string& name) const { return propertyOf(_properties, name); }

const ValueMap* TMXTiledMap::getPropertiesForGID(uint32_t gid) const {
    // Ids straight from a cell can be passed with their flip bits. The pointer refers to the map's
    // own table and must not outlive the map.
    auto it = _tileProperties.find(gid & kTMXFlippedMask);
    return it == _tileProperties.end() ? nullptr : &it->second;
}

} // namespace eng
