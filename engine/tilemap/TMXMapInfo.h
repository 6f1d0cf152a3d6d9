#pragma once
// What a TMX tile map file holds, read with TinyXML-2: the description that
// TMXTiledMap turns into nodes. Pure data and file reading (no GL): safe on
// any thread.
//
// Supported: orthogonal maps; tile layers whose data is XML (<tile gid>),
// CSV, or base64 (uncompressed, zlib or gzip); tilesets inline or in an
// external .tsx file; map, layer, tile and object-group properties; object
// groups with their objects. Not read: image layers, group layers, infinite
// maps (chunks), tile animations, polygon and polyline points, tile offsets.
//
// Coordinates as the file has them: pixels, origin at the top left, y down;
// tile (column, row) with row 0 the top row. Objects are the exception: their
// "x" and "y" are converted to the engine's bottom-left space (see
// TMXObjectGroupInfo).
//
// Bad input never stops the rest of the file: the map itself is refused
// (null, a log line) only when it is not XML, has no <map>, is not
// orthogonal, or has a size or tile size that is not a positive number. A
// layer whose data is broken (a wrong number of tiles, bad base64, a bad or
// truncated zlib/gzip stream, a number that is not a tile id, an unknown
// encoding) is left out with a log line; a tileset whose .tsx file is missing
// or broken is left out with a log line. No allocation is sized by the file's
// numbers alone: a layer holds at most kMaxTilesPerLayer tiles and a map
// kMaxTilesPerMap, and tile data is read and counted before it is kept.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"
#include "engine/math/Math.h"

namespace eng {

// The flip flags in the high bits of a global tile id.
constexpr uint32_t kTMXTileHorizontalFlag = 0x80000000u;
constexpr uint32_t kTMXTileVerticalFlag = 0x40000000u;
constexpr uint32_t kTMXTileDiagonalFlag = 0x20000000u;
constexpr uint32_t kTMXFlipFlags = kTMXTileHorizontalFlag | kTMXTileVerticalFlag | kTMXTileDiagonalFlag;
constexpr uint32_t kTMXFlippedMask = ~kTMXFlipFlags;

constexpr size_t kMaxTilesPerLayer = size_t(1) << 22;  // 2048 x 2048
constexpr size_t kMaxTilesPerMap = size_t(1) << 24;

enum class TMXOrientation { Orthogonal };

struct TMXTilesetInfo {
    std::string name;
    uint32_t firstGid = 1;
    Size tileSize;              // pixels
    int spacing = 0;
    int margin = 0;
    int tileCount = 0;          // 0: not given (found from the picture when it loads)
    int columns = 0;            // 0: not given (found from the picture's width)
    std::string imageSource;    // as written in the file
    std::string imagePath;      // the same, relative to the file that named it
    Size imageSize;             // as written; (0, 0) when not given

    // Fills tileCount and columns that the file left open from a picture's size.
    void completeFromImage(const Size& pixels);
    // The last global id of the tileset: UINT32_MAX while tileCount is unknown.
    uint32_t lastGid() const;
    // The picture's rectangle of a global id (flags ignored), pixels with the
    // origin at the picture's top left; false when the tileset cannot place it.
    bool rectForGID(uint32_t gid, Rect* rect) const;
};

// The index of the tileset (sorted by first global id) that a global id
// (flags ignored) falls in: the last one whose first id is not past it;
// tilesets.size() when none.
size_t tilesetIndexForGID(const std::vector<TMXTilesetInfo>& tilesets, uint32_t gid);

struct TMXLayerInfo {
    std::string name;
    int columns = 0;
    int rows = 0;
    std::vector<uint32_t> tiles;  // columns x rows, row by row from the top; flip flags kept
    bool visible = true;
    uint8_t opacity = 255;
    Vec2 offset;                  // pixels, as written (y down)
    ValueMap properties;
};

// An object is a ValueMap: its properties and its attributes "id" (int),
// "name" and "type" (strings; "type" also from "class"), "x", "y", "width",
// "height", "rotation" (floats), "gid" (int, for tile objects) and "visible"
// (bool). An attribute that is given wins over a property of the same name;
// one that is not given leaves such a property (else its default). "x", "y",
// "width" and "height" always come from the attributes.
// "x" is as written. "y" is moved into the map's bottom-left space:
//     y = map height in pixels (rows x tile height) - y as written - height
// so (x, y) is the bottom-left corner of the object's rectangle, y up. A tile
// object (one with a "gid") is written by its bottom-left corner already:
// its y is map height - y as written. A point object has height 0.
struct TMXObjectGroupInfo {
    std::string name;
    ValueMap properties;
    ValueVector objects;
    Vec2 offset;  // pixels, as written (y down)
    bool visible = true;
};

class TMXMapInfo {
public:
    // Reads a file through the engine's file lookup; null (and a log line) when
    // it cannot be read or is refused (see above).
    static std::unique_ptr<TMXMapInfo> parseFile(const std::string& file);
    // Reads TMX text; external tilesets and pictures are looked for relative
    // to `resourcePath` (a folder, or a file whose folder is meant).
    static std::unique_ptr<TMXMapInfo> parseXML(std::string_view xml, const std::string& resourcePath);

    TMXOrientation orientation = TMXOrientation::Orthogonal;
    Size mapSize;   // columns, rows
    Size tileSize;  // pixels
    ValueMap properties;
    std::vector<TMXTilesetInfo> tilesets;  // sorted by first global id
    std::vector<TMXLayerInfo> layers;      // in file order
    std::vector<TMXObjectGroupInfo> objectGroups;
    std::unordered_map<uint32_t, ValueMap> tileProperties;  // by global id
    std::string filename;                  // the full path when read from a file

    // The tileset that a global id (flags ignored) falls in, or null.
    const TMXTilesetInfo* tilesetForGID(uint32_t gid) const;
};

} // namespace eng
