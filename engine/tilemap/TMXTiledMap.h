#pragma once
// The tile-map node read from a TMX file (see TMXMapInfo.h for what is read).
//
//   TMXTiledMap* map = TMXTiledMap::create("game/p000_map/tiledMap/map_64.tmx");
//   TMXLayer* meta = map->getLayer("Meta");
//   uint32_t gid = meta->getTileGIDAt(Vec2(12, 3));      // column 12, row 3 (row 0 at the top)
//   const ValueMap* props = map->getPropertiesForGID(gid);
//   const ValueMap& home = map->getObjectGroup("GameEventPoint")->getObject("zellyMain");
//
// Space: the map node's content size is columns x tile width by rows x tile
// height, origin at its bottom left, y up (the engine's space); anchor (0, 0).
// Row 0 is the top row. Objects' positions are in this space (TMXMapInfo.h).
//
// Children: one TMXLayer per tile layer, in file order, with local z-orders
// 0, 1, 2, ... A layer hidden in the file is made but not visible. Object
// groups are not nodes.
//
// Drawing: each visible layer draws its tiles through the renderer's quad
// path, one quad command per tileset it uses, so each layer and tileset is one
// batch. Only tiles that can be seen are drawn: the view is the clip space of
// the renderer's projection (or of the transform when the projection is
// passed as the root transform). Quads are rebuilt only when the seen part,
// the tiles, or the layer's displayed colour or opacity change.
//
// Tileset pictures: the picture path relative to the file that names it (the
// map or its .tsx); a texture already in the texture cache under that path is
// used as it is, else the file is loaded, else the name is looked up through
// the search paths. A picture that cannot be found leaves its tiles undrawn
// (a log line); the map loads all the same. Tileset textures are drawn with
// nearest filtering, so tiles do not bleed into their neighbours.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/VertexTypes.h"
#include "engine/scene/Node.h"
#include "engine/tilemap/TMXMapInfo.h"

namespace eng {

class Texture2D;

// An object group: named objects (ValueMaps, see TMXMapInfo.h) and properties.
class TMXObjectGroup : public Ref {
public:
    static TMXObjectGroup* create(TMXObjectGroupInfo info);

    const std::string& getGroupName() const { return _info.name; }
    // The first object of that name; an empty map when there is none.
    const ValueMap& getObject(const std::string& name) const;
    const ValueVector& getObjects() const { return _info.objects; }
    Value getProperty(const std::string& name) const;
    const ValueMap& getProperties() const { return _info.properties; }
    // The group's offset in the engine's space (x right, y up).
    Vec2 getPositionOffset() const { return Vec2(_info.offset.x, -_info.offset.y); }
    bool isVisible() const { return _info.visible; }

private:
    TMXObjectGroup() = default;
    TMXObjectGroupInfo _info;
};

// The tilesets of one map with their textures, shared by its layers.
struct TMXTilesetTable {
    std::vector<TMXTilesetInfo> tilesets;
    std::vector<RefPtr<Texture2D>> textures;  // null where the picture is missing
    Size largestTile;                         // the largest tile of any tileset, pixels
    ~TMXTilesetTable();
};

class TMXLayer : public Node {
public:
    static TMXLayer* create(TMXLayerInfo info, const Size& mapTileSize,
                            std::shared_ptr<const TMXTilesetTable> tilesets);
    ~TMXLayer() override;

    const std::string& getLayerName() const { return _name; }
    // Columns and rows.
    const Size& getLayerSize() const { return _layerSize; }
    const Size& getMapTileSize() const { return _mapTileSize; }

    // The global id at (column, row), flip flags removed (given through
    // `flags` when asked); 0 for an empty cell or a coordinate outside the layer.
    uint32_t getTileGIDAt(const Vec2& tileCoord, uint32_t* flags = nullptr) const;
    // Puts a tile (gid 0 empties the cell); flags are the flip bits to keep
    // with it. False for a coordinate outside the layer.
    bool setTileGID(uint32_t gid, const Vec2& tileCoord, uint32_t flags = 0);
    void removeTileAt(const Vec2& tileCoord) { setTileGID(0, tileCoord); }
    // The bottom-left corner of a cell in the layer's space.
    Vec2 getPositionAt(const Vec2& tileCoord) const;

    Value getProperty(const std::string& name) const;
    const ValueMap& getProperties() const { return _properties; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Tiles in the quads of the last draw (for tests and benchmarks).
    size_t getDrawnTileCount() const { return _drawnTiles; }

    // At most this many tiles of a layer are drawn in one frame.
    static constexpr size_t kMaxDrawnTiles = size_t(1) << 18;

protected:
    void updateColor() override { _quadsDirty = true; }

private:
    TMXLayer() = default;
    bool cell(const Vec2& tileCoord, size_t* index) const;
    void rebuildQuads(int col0, int col1, int row0, int row1);
    void appendTile(size_t cellIndex, int col, int row, const Color4B& colour);

    std::string _name;
    Size _layerSize;
    Size _mapTileSize;
    int _columns = 0, _rows = 0;
    std::vector<uint32_t> _tiles;
    ValueMap _properties;
    std::shared_ptr<const TMXTilesetTable> _tilesets;

    // Quads of the seen tiles, one list and one command per tileset.
    std::vector<std::vector<V3F_C4B_T2F_Quad>> _quads;
    std::vector<QuadCommand> _commands;
    bool _quadsDirty = true;
    int _builtRange[4] = {0, -1, 0, -1};  // col0, col1, row0, row1 of the built quads
    size_t _drawnTiles = 0;
    bool _cappedLogged = false;
};

class TMXTiledMap : public Node {
public:
    // Autoreleased, or null when the file cannot be read or is refused.
    static TMXTiledMap* create(const std::string& tmxFile);
    // From TMX text; `resourcePath` as for TMXMapInfo::parseXML.
    static TMXTiledMap* createWithXML(const std::string& xml, const std::string& resourcePath);
    TMXTiledMap() = default;
    bool initWithMapInfo(const TMXMapInfo& info);

    // The first layer or object group of that name, or null.
    TMXLayer* getLayer(const std::string& name) const;
    TMXObjectGroup* getObjectGroup(const std::string& name) const;
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    std::vector<TMXLayer*> getLayers() const;

    Value getProperty(const std::string& name) const;
    const ValueMap& getProperties() const { return _properties; }
    // The properties of a tile by global id (flip flags ignored), or null.
    const ValueMap* getPropertiesForGID(uint32_t gid) const;

    // Columns and rows; tile size in pixels.
    const Size& getMapSize() const { return _mapSize; }
    const Size& getTileSize() const { return _tileSize; }
    TMXOrientation getMapOrientation() const { return TMXOrientation::Orthogonal; }
    const std::string& getFileName() const { return _fileName; }
    std::shared_ptr<const TMXTilesetTable> getTilesets() const { return _tilesets; }

private:
    // Makes the map from `info`, taking its contents.
    bool build(TMXMapInfo& info);
    Size _mapSize;
    Size _tileSize;
    ValueMap _properties;
    std::unordered_map<uint32_t, ValueMap> _tileProperties;
    Vector<TMXObjectGroup*> _objectGroups;
    std::shared_ptr<const TMXTilesetTable> _tilesets;
    std::string _fileName;
};

} // namespace eng
