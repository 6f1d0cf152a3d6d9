/*
 * Turns TMX text into a TMXMapInfo and tells which tileset, and which rectangle of its picture, a
 * global tile id stands for. parseFile finds and loads the bytes, parseXML parses them, and a
 * Reader walks the children of <map> once to fill the map. The map's own attributes come first,
 * because tilesets and layers take missing sizes from them and object groups need the map height
 * to turn y around. A tileset or layer is built in a local value and added to the map after its
 * checks pass, so a refused one leaves nothing behind. The tilesets are sorted once the walk is
 * over; lookups by id are binary searches that depend on that order, so the check of layer tiles
 * runs last.
 */
#include "engine/tilemap/TMXMapInfo.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/data/Codec.h"
#include "engine/platform/FileUtils.h"

namespace eng {

namespace {

using tinyxml2::XMLElement;

constexpr const char* kTag = "TMX";

// --- attributes -------------------------------------------------------------------

const char* attr(const XMLElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? v : "";
}

// A whole number that fits an int; `fallback` when absent or not one.
int intAttr(const XMLElement* e, const char* name, int fallback) {
    const char* v = e->Attribute(name);
    if (!v || !*v) return fallback;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(v, &end, 10);
    if (errno != 0 || end == v || n < INT32_MIN || n > INT32_MAX) return fallback;
    return static_cast<int>(n);
}

// A finite float; `fallback` when absent or not one.
float floatAttr(const XMLElement* e, const char* name, float fallback) {
    const char* v = e->Attribute(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    // The limit lies a little under the largest float (about 3.4e38), so the cast below stays
    // finite: "1e39" is a valid double but gives the fallback.
    if (end == v || !std::isfinite(d) || std::fabs(d) > 3.0e38) return fallback;
    return static_cast<float>(d);
}

// A global tile id (flags included): 0 to 2^32 - 1; false when it is not one.
bool parseGid(const char* begin, const char* end, uint32_t* out) {
    // Empty text is refused here, since the loop would pass over it and report id 0. Signs and
    // blanks are refused as non-digits.
    if (begin == end) return false;
    uint64_t v = 0;
    for (const char* p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + uint64_t(*p - '0');
        // Checking after each digit keeps v within 32 bits before the next step, so v * 10 + 9
        // cannot overflow 64 bits however long the text is. "4294967295" passes; "4294967296"
        // fails at its last digit.
        if (v > UINT32_MAX) return false;
    }
    *out = static_cast<uint32_t>(v);
    return true;
}

// Collects the <property> children of the owner's first <properties> element; without one the map
// is empty. The declared type of a property is not looked at, each value is taken from its text. A
// name that occurs twice keeps its last value.
ValueMap readProperties(const XMLElement* owner) {
    ValueMap props;
    const XMLElement* list = owner->FirstChildElement("properties");
    if (!list) return props;
    for (const XMLElement* p = list->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
        const char* name = p->Attribute("name");
        if (!name) continue;
        const char* value = p->Attribute("value");
        if (!value) value = p->GetText();  // multi-line values are the element's text
        props[name] = Value(value ? value : "");
    }
    return props;
}

// --- the reader ---------------------------------------------------------------------------

class Reader {
public:
    Reader(TMXMapInfo& map, std::string resourcePath) : _map(map), _resourcePath(std::move(resourcePath)) {}
    bool read(const XMLElement* root);

private:
    bool readMapAttributes(const XMLElement* root);
    void readTileset(const XMLElement* e);
    bool readTilesetBody(const XMLElement* e, const std::string& relativeTo, TMXTilesetInfo& ts,
                         std::vector<std::pair<uint32_t, ValueMap>>& props);
    void readLayer(const XMLElement* e);
    bool readLayerData(const XMLElement* data, const std::string& layerName, size_t expected,
                       std::vector<uint32_t>& tiles);
    void readObjectGroup(const XMLElement* e);
    void checkTilesPastTilesets(const TMXLayerInfo& layer) const;

    TMXMapInfo& _map;
    std::string _resourcePath;  // a file (its folder is meant) or a folder ending with '/'
    // Tiles of the layers kept so far. readLayer compares it with kMaxTilesPerMap before it reads
    // a layer and raises it after the layer's data was accepted, so refused layers use up nothing.
    size_t _tilesInMap = 0;
};

bool Reader::readMapAttributes(const XMLElement* root) {
    const char* orientation = root->Attribute("orientation");
    // A map without the attribute is taken as orthogonal.
    if (orientation && std::strcmp(orientation, "orthogonal") != 0) {
        logPrint(LOG_WARN, kTag, "%s: orientation '%s' is not supported (orthogonal maps only)",
                 _map.filename.c_str(), orientation);
        return false;
    }
    // The fallback of 0 makes a missing size fail the same test as a zero or negative one.
    const int cols = intAttr(root, "width", 0), rows = intAttr(root, "height", 0);
    const float tw = floatAttr(root, "tilewidth", 0), th = floatAttr(root, "tileheight", 0);
    if (cols <= 0 || rows <= 0 || !(tw > 0) || !(th > 0)) {
        logPrint(LOG_WARN, kTag, "%s: map size %d x %d or tile size %g x %g is not positive", _map.filename.c_str(),
                 cols, rows, double(tw), double(th));
        return false;
    }
    if (intAttr(root, "infinite", 0) != 0) {
        logPrint(LOG_WARN, kTag, "%s: infinite maps are not supported", _map.filename.c_str());
        return false;
    }
    _map.mapSize = Size(float(cols), float(rows));
    _map.tileSize = Size(tw, th);
    _map.properties = readProperties(root);
    return true;
}

bool Reader::read(const XMLElement* root) {
    if (!readMapAttributes(root)) return false;
    for (const XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Name();
        if (std::strcmp(name, "tileset") == 0) readTileset(e);
        else if (std::strcmp(name, "layer") == 0) readLayer(e);
        else if (std::strcmp(name, "objectgroup") == 0) readObjectGroup(e);
    }
    // Files may list tilesets in any order, but tilesetIndexForGID needs them by rising first id.
    // The sort is stable, so tilesets that share a first id keep their file order and a lookup
    // finds the last of them.
    std::stable_sort(_map.tilesets.begin(), _map.tilesets.end(),
                     [](const TMXTilesetInfo& a, const TMXTilesetInfo& b) { return a.firstGid < b.firstGid; });
    for (const TMXLayerInfo& layer : _map.layers) checkTilesPastTilesets(layer);
    return true;
}

// Reads one tileset, inline or from the file its "source" names. The first id is taken from the
// map's element in both cases; the rest comes from the body. Each early return leaves the map
// unchanged.
void Reader::readTileset(const XMLElement* e) {
    TMXTilesetInfo ts;
    const int first = intAttr(e, "firstgid", 0);
    // Id 0 means an empty cell in layer data, so a tileset's range has to start at 1 or later.
    if (first <= 0) {
        logPrint(LOG_WARN, kTag, "%s: a tileset without a positive firstgid is left out", _map.filename.c_str());
        return;
    }
    ts.firstGid = static_cast<uint32_t>(first);
    std::vector<std::pair<uint32_t, ValueMap>> props;
    const char* source = e->Attribute("source");
    if (source && *source) {
        FileUtils* files = FileUtils::getInstance();
        const std::string path = files->fullPathFromRelativeFile(source, _resourcePath);
        const Data data = files->isFileExist(path) ? files->getDataFromFile(path) : Data();
        if (data.isNull()) {
            logPrint(LOG_WARN, kTag, "%s: tileset file %s not found; its tiles are left out", _map.filename.c_str(),
                     source);
            return;
        }
        tinyxml2::XMLDocument doc;
        if (doc.Parse(reinterpret_cast<const char*>(data.getBytes()), data.getSize()) != tinyxml2::XML_SUCCESS ||
            !doc.FirstChildElement("tileset")) {
            logPrint(LOG_WARN, kTag, "%s: tileset file %s is not a tileset; its tiles are left out",
                     _map.filename.c_str(), source);
            return;
        }
        // The tileset file's own path is handed on, so its picture is looked for next to that file
        // and not next to the map.
        if (!readTilesetBody(doc.FirstChildElement("tileset"), path, ts, props)) return;
    } else if (!readTilesetBody(e, _resourcePath, ts, props)) {
        return;
    }
    // Tile properties wait in a local list until the body is accepted. When two tilesets give
    // properties to the same global id, the one read later replaces the earlier.
    for (auto& [gid, p] : props) _map.tileProperties[gid] = std::move(p);
    _map.tilesets.push_back(std::move(ts));
}

// Fills ts from a <tileset> element of either kind. ts.firstGid must be set before the call,
// because the global ids in props are computed from it. `relativeTo` is the file or folder that
// the picture's path starts from.
bool Reader::readTilesetBody(const XMLElement* e, const std::string& relativeTo, TMXTilesetInfo& ts,
                             std::vector<std::pair<uint32_t, ValueMap>>& props) {
    ts.name = attr(e, "name");
    // A tileset that gives no tile size uses the map's.
    const float tw = floatAttr(e, "tilewidth", _map.tileSize.width);
    const float th = floatAttr(e, "tileheight", _map.tileSize.height);
    if (!(tw > 0) || !(th > 0)) {
        logPrint(LOG_WARN, kTag, "%s: tileset '%s' has no positive tile size; left out", _map.filename.c_str(),
                 ts.name.c_str());
        return false;
    }
    ts.tileSize = Size(tw, th);
    ts.spacing = std::max(0, intAttr(e, "spacing", 0));
    ts.margin = std::max(0, intAttr(e, "margin", 0));
    ts.tileCount = std::max(0, intAttr(e, "tilecount", 0));
    ts.columns = std::max(0, intAttr(e, "columns", 0));
    if (const XMLElement* image = e->FirstChildElement("image")) {
        ts.imageSource = attr(image, "source");
        if (!ts.imageSource.empty()) {
            ts.imagePath = FileUtils::getInstance()->fullPathFromRelativeFile(ts.imageSource, relativeTo);
        }
        ts.imageSize = Size(std::max(0.0f, floatAttr(image, "width", 0)), std::max(0.0f, floatAttr(image, "height", 0)));
        // This comes before the tile loop so that a tile count worked out from the picture's size
        // can already limit the ids below.
        if (ts.imageSize.width > 0 && ts.imageSize.height > 0) ts.completeFromImage(ts.imageSize);
    }
    for (const XMLElement* t = e->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
        const int id = intAttr(t, "id", -1);
        // While the count is unknown (0), each id that is not negative is accepted. With a count
        // of 100 the valid ids are 0 to 99.
        if (id < 0 || (ts.tileCount > 0 && id >= ts.tileCount)) continue;
        ValueMap p = readProperties(t);
        if (p.empty()) continue;
        const uint64_t gid = uint64_t(ts.firstGid) + uint64_t(id);
        // Ids above the mask (536870911) would reach into the flip flag bits, and a lookup that
        // masks those bits could not find them. For scale, first id 101 and local id 4 give global
        // id 105.
        if (gid > kTMXFlippedMask) continue;
        props.emplace_back(static_cast<uint32_t>(gid), std::move(p));
    }
    return true;
}

// Reads one tile layer. Its size is checked against the limits before any tile data is read,
// because readLayerData reserves and inflates by that size.
void Reader::readLayer(const XMLElement* e) {
    TMXLayerInfo layer;
    layer.name = attr(e, "name");
    layer.columns = intAttr(e, "width", int(_map.mapSize.width));
    layer.rows = intAttr(e, "height", int(_map.mapSize.height));
    const char* file = _map.filename.c_str();
    if (layer.columns <= 0 || layer.rows <= 0) {
        logPrint(LOG_WARN, kTag, "%s: layer '%s' has no positive size; left out", file, layer.name.c_str());
        return;
    }
    // The product is taken in 64 bits: 100000 x 100000 is 10000000000, which would wrap in 32 bits
    // and could slip under the limit.
    const uint64_t expected = uint64_t(layer.columns) * uint64_t(layer.rows);
    if (expected > kMaxTilesPerLayer || _tilesInMap + expected > kMaxTilesPerMap) {
        logPrint(LOG_WARN, kTag, "%s: layer '%s' of %d x %d tiles is too large; left out", file, layer.name.c_str(),
                 layer.columns, layer.rows);
        return;
    }
    layer.visible = intAttr(e, "visible", 1) != 0;
    const float opacity = std::clamp(floatAttr(e, "opacity", 1.0f), 0.0f, 1.0f);
    // Rounds to the nearest step: 0.5 gives 127.5 and is stored as 128. The clamp above keeps the
    // result within 0 to 255.
    layer.opacity = static_cast<uint8_t>(std::lround(opacity * 255));
    layer.offset = Vec2(floatAttr(e, "offsetx", 0), floatAttr(e, "offsety", 0));
    layer.properties = readProperties(e);
    const XMLElement* data = e->FirstChildElement("data");
    if (!data) {
        logPrint(LOG_WARN, kTag, "%s: layer '%s' has no data; left out", file, layer.name.c_str());
        return;
    }
    if (!readLayerData(data, layer.name, static_cast<size_t>(expected), layer.tiles)) return;
    _tilesInMap += layer.tiles.size();
    _map.layers.push_back(std::move(layer));
}

// Decodes <data> into `tiles` and returns true only if exactly `expected` ids came out. On false
// `tiles` may be partly filled, so the caller has to throw it away. The XML and CSV branches share
// the count check at the end; the base64 branch checks the byte count itself and returns early.
bool Reader::readLayerData(const XMLElement* data, const std::string& layerName, size_t expected,
                           std::vector<uint32_t>& tiles) {
    const char* file = _map.filename.c_str();
    const char* layer = layerName.c_str();
    if (data->FirstChildElement("chunk")) {
        logPrint(LOG_WARN, kTag, "%s: layer '%s' is in chunks (an infinite map); left out", file, layer);
        return false;
    }
    const std::string encoding = attr(data, "encoding");
    const std::string compression = attr(data, "compression");
    if (encoding.empty()) {
        if (!compression.empty()) {
            logPrint(LOG_WARN, kTag, "%s: layer '%s': compression without an encoding; left out", file, layer);
            return false;
        }
        for (const XMLElement* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
            if (tiles.size() == expected) {
                tiles.push_back(0);  // one too many is enough to tell
                break;
            }
            const char* g = t->Attribute("gid");
            uint32_t gid = 0;
            // A <tile> without a gid is an empty cell and stays 0; a gid that is present but
            // malformed refuses the whole layer.
            if (g && !parseGid(g, g + std::strlen(g), &gid)) {
                logPrint(LOG_WARN, kTag, "%s: layer '%s': tile id '%s' is not a number; left out", file, layer, g);
                return false;
            }
            tiles.push_back(gid);
        }
    } else if (encoding == "csv") {
        if (!compression.empty()) {
            logPrint(LOG_WARN, kTag, "%s: layer '%s': CSV data cannot be compressed; left out", file, layer);
            return false;
        }
        const char* text = data->GetText();
        const char* p = text ? text : "";
        // readLayer has already held `expected` to kMaxTilesPerLayer, so this reserves at most 16
        // MiB.
        tiles.reserve(expected);
        const auto isSeparator = [](char c) { return c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
        // Up to one id more than expected is read, which is enough for the count check below to
        // see that there are too many. Runs of separators count as one, so line ends and a
        // trailing comma add no tiles.
        while (tiles.size() <= expected) {
            while (isSeparator(*p)) ++p;
            if (!*p) break;
            const char* start = p;
            uint64_t v = 0;
            while (*p >= '0' && *p <= '9' && v <= UINT32_MAX) v = v * 10 + uint64_t(*p++ - '0');
            // Catches text with no leading digit ("-1"), digits followed by something else ("5a")
            // and numbers past 32 bits. The digit loop stops as soon as v is too large, so v
            // itself cannot overflow.
            if (p == start || v > UINT32_MAX || (*p && !isSeparator(*p))) {
                while (*p && !isSeparator(*p)) ++p;
                logPrint(LOG_WARN, kTag, "%s: layer '%s': '%.*s' is not a tile id; left out", file, layer,
                         int(std::min<ptrdiff_t>(p - start, 32)), start);
                return false;
            }
            tiles.push_back(static_cast<uint32_t>(v));
        }
    } else if (encoding == "base64") {
        const char* text = data->GetText();
        std::string bytes = base64Decode(text ? text : "");
        std::vector<uint8_t> inflated;
        // `raw` points into `bytes`, or into `inflated` after decompression. Both buffers have to
        // stay alive and unchanged until the ids are copied out.
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(bytes.data());
        size_t rawSize = bytes.size();
        if (compression == "zlib" || compression == "gzip") {
            // One byte more than the layer needs is enough to tell a wrong length.
            if (!inflateBytes(bytes.data(), bytes.size(), inflated, expected * 4 + 1)) {
                logPrint(LOG_WARN, kTag, "%s: layer '%s': the %s stream is broken or too long; left out", file, layer,
                         compression.c_str());
                return false;
            }
            // The stream has already been inflated at this point, so a wrong label between gzip
            // and zlib costs a log line and not the layer.
            if ((compression == "gzip") != isGzip(bytes.data(), bytes.size())) {
                logPrint(LOG_WARN, kTag, "%s: layer '%s': the data is not %s but is read as it is", file, layer,
                         compression.c_str());
            }
            raw = inflated.data();
            rawSize = inflated.size();
        } else if (!compression.empty()) {
            logPrint(LOG_WARN, kTag, "%s: layer '%s': compression '%s' is not supported; left out", file, layer,
                     compression.c_str());
            return false;
        }
        // Both tests are needed: a 2 x 2 layer takes 16 bytes, and with 17 the division alone
        // would still give 4 tiles.
        if (rawSize % 4 != 0 || rawSize / 4 != expected) {
            logPrint(LOG_WARN, kTag, "%s: layer '%s': %zu bytes of tile data, %zu expected; left out", file, layer,
                     rawSize, expected * 4);
            return false;
        }
        tiles.resize(expected);
        for (size_t i = 0; i < expected; ++i) {
            const uint8_t* b = raw + i * 4;
            // Ids are stored low byte first. Putting them together byte by byte works on any host
            // byte order and needs no alignment. The bytes 05 00 00 80 give 0x80000005, tile 5
            // with the horizontal flip flag.
            tiles[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        }
        return true;
    } else {
        logPrint(LOG_WARN, kTag, "%s: layer '%s': encoding '%s' is not supported; left out", file, layer,
                 encoding.c_str());
        return false;
    }
    // A layer with too few or too many tiles is refused whole and not padded or cut, since code
    // that indexes `tiles` by row and column counts on columns x rows entries.
    if (tiles.size() != expected) {
        logPrint(LOG_WARN, kTag, "%s: layer '%s': %s%zu tiles, %zu expected; left out", file, layer,
                 tiles.size() > expected ? "more than " : "", tiles.size() > expected ? expected : tiles.size(),
                 expected);
        return false;
    }
    return true;
}

// Reads the objects of one group into ValueMaps and turns their y from top-down to bottom-up. The
// group's own offset is kept as written.
void Reader::readObjectGroup(const XMLElement* e) {
    TMXObjectGroupInfo group;
    group.name = attr(e, "name");
    group.properties = readProperties(e);
    group.offset = Vec2(floatAttr(e, "offsetx", 0), floatAttr(e, "offsety", 0));
    group.visible = intAttr(e, "visible", 1) != 0;
    const float mapHeight = _map.mapSize.height * _map.tileSize.height;
    for (const XMLElement* o = e->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
        // The object starts out as its custom properties, and the attributes are laid over them
        // below; the order decides which wins.
        ValueMap object = readProperties(o);
        const float width = floatAttr(o, "width", 0), height = floatAttr(o, "height", 0);
        const char* gidText = o->Attribute("gid");
        uint32_t gid = 0;
        // A gid that cannot be parsed makes this a plain object: it gets no "gid" entry from the
        // attribute, and its y is converted as a rectangle's.
        const bool tileObject = gidText && parseGid(gidText, gidText + std::strlen(gidText), &gid);
        // Position and size always come from the attributes; the other
        // attributes win over properties of the same name when they are given.
        const auto given = [&](const char* key, Value v) {
            // Writes when the attribute is present, or when no property has the name and a default
            // is needed. A property is therefore kept only if the attribute is absent.
            if (o->Attribute(key) || !object.count(key)) object[key] = std::move(v);
        };
        given("id", Value(intAttr(o, "id", 0)));
        given("name", Value(attr(o, "name")));
        // "type" is looked for first and "class" stands in for it, so this key cannot go through
        // given(), which tests a single attribute name.
        const char* type = o->Attribute("type") ? o->Attribute("type") : o->Attribute("class");
        if (type || !object.count("type")) object["type"] = Value(type ? type : "");
        given("rotation", Value(floatAttr(o, "rotation", 0)));
        given("visible", Value(intAttr(o, "visible", 1) != 0));
        object["x"] = Value(floatAttr(o, "x", 0));
        // With 10 rows of 32 pixels the map is 320 high. A rectangle written at y 64 with height
        // 32 gets 320 - 64 - 32 = 224; a tile object at y 64 is placed by its bottom edge already
        // and gets 256.
        object["y"] = Value(mapHeight - floatAttr(o, "y", 0) - (tileObject ? 0 : height));
        object["width"] = Value(width);
        object["height"] = Value(height);
        // The flip flags are removed here, so the value is at most 536870911 and fits an int.
        if (tileObject) object["gid"] = Value(static_cast<int>(gid & kTMXFlippedMask));
        group.objects.emplace_back(std::move(object));
    }
    _map.objectGroups.push_back(std::move(group));
}

// Only reports: the tiles stay in the layer as they are. One line is logged per layer, with the
// number of such tiles and the first id met. It needs the tilesets sorted.
void Reader::checkTilesPastTilesets(const TMXLayerInfo& layer) const {
    size_t past = 0;
    uint32_t example = 0;
    // The ids of one tileset's range need no search (most maps have one or two).
    uint32_t low = 1, high = 0;
    for (uint32_t t : layer.tiles) {
        const uint32_t gid = t & kTMXFlippedMask;
        // Empty cells are skipped, and so are ids within the range remembered from the last
        // search. The range starts out empty (low above high), so the first tile is searched for.
        if (gid == 0 || (gid >= low && gid <= high)) continue;
        const TMXTilesetInfo* ts = _map.tilesetForGID(gid);
        if (ts && gid <= ts->lastGid()) {
            const size_t i = static_cast<size_t>(ts - _map.tilesets.data());
            low = ts->firstGid;
            // The range must also end before the next tileset begins, because a lookup gives those
            // ids to the later one. With first ids 1 and 101 and a count of 200 in the first
            // tileset, the range is 1 to 100. The next first id is above this one even where ids
            // repeat, since the lookup returns the last of equals.
            high = std::min(ts->lastGid(), i + 1 < _map.tilesets.size() ? _map.tilesets[i + 1].firstGid - 1 : UINT32_MAX);
            continue;
        }
        if (past++ == 0) example = gid;
    }
    if (past > 0) {
        logPrint(LOG_WARN, kTag, "%s: layer '%s': %zu tiles (such as id %u) lie past the tilesets and are not drawn",
                 _map.filename.c_str(), layer.name.c_str(), past, example);
    }
}

} // namespace

// --- TMXTilesetInfo ----------------------------------------------------------------------

void TMXTilesetInfo::completeFromImage(const Size& pixels) {
    const double stepX = double(tileSize.width) + spacing, stepY = double(tileSize.height) + spacing;
    if (!(stepX > 0) || !(stepY > 0)) return;
    // n tiles in a row take n * tile + (n - 1) * spacing between two margins; adding one spacing
    // turns that into n whole steps. A picture 67 wide with tiles of 32, spacing 1 and margin 1
    // has 67 - 2 + 1 = 66 usable pixels, two steps of 33.
    const double usableX = double(pixels.width) - 2.0 * margin + spacing;
    const double usableY = double(pixels.height) - 2.0 * margin + spacing;
    // The cap is applied before the cast because converting a double that does not fit an int is
    // undefined. The cast drops a partly visible last column.
    const int cols = usableX > 0 ? static_cast<int>(std::min(usableX / stepX, 1e6)) : 0;
    const int rows = usableY > 0 ? static_cast<int>(std::min(usableY / stepY, 1e6)) : 0;
    if (columns <= 0) columns = cols;
    if (tileCount <= 0) {
        // Uses the file's column count where there is one, and the rows that fit the picture. The
        // product is taken in 64 bits and then capped to an int.
        const int64_t count = int64_t(columns) * rows;
        tileCount = static_cast<int>(std::min<int64_t>(count, INT32_MAX));
    }
}

uint32_t TMXTilesetInfo::lastGid() const {
    // An open-ended range keeps the tiles of such a tileset from being reported or refused before
    // its picture's size is known.
    if (tileCount <= 0) return UINT32_MAX;
    // First id 101 with 50 tiles ends at 150.
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(firstGid) + uint64_t(tileCount) - 1, UINT32_MAX));
}

bool TMXTilesetInfo::rectForGID(uint32_t gid, Rect* rect) const {
    gid &= kTMXFlippedMask;
    // These tests also guard the arithmetic below: the unsigned subtraction would wrap for an id
    // before the first, and zero columns would divide by zero. On false *rect is not written.
    if (gid < firstGid || gid > lastGid() || columns <= 0) return false;
    const uint32_t id = gid - firstGid;
    // With first id 1 and 10 columns, id 24 is local id 23, so column 3 and row 2. For 32-pixel
    // tiles with margin 1 and spacing 1 the corner is x = 1 + 3 * 33 = 100, y = 1 + 2 * 33 = 67.
    const uint32_t col = id % uint32_t(columns), row = id / uint32_t(columns);
    const double x = margin + double(col) * (double(tileSize.width) + spacing);
    const double y = margin + double(row) * (double(tileSize.height) + spacing);
    *rect = Rect(float(x), float(y), tileSize.width, tileSize.height);
    return true;
}

// --- TMXMapInfo --------------------------------------------------------------------------------

size_t tilesetIndexForGID(const std::vector<TMXTilesetInfo>& tilesets, uint32_t gid) {
    gid &= kTMXFlippedMask;
    if (gid == 0) return tilesets.size();
    // Finds the first tileset that starts past gid; the one before it is the answer. With first
    // ids 1 and 101, id 100 gives index 0 and id 101 gives index 1. The end of the tileset is not
    // checked, so an id past its last tile still gets its index; callers that care compare with
    // lastGid().
    auto it = std::upper_bound(tilesets.begin(), tilesets.end(), gid,
                               [](uint32_t g, const TMXTilesetInfo& ts) { return g < ts.firstGid; });
    if (it == tilesets.begin()) return tilesets.size();
    return static_cast<size_t>(it - tilesets.begin()) - 1;
}

// The pointer leads into `tilesets` and is no longer valid once that vector is changed or the map
// is destroyed.
const TMXTilesetInfo* TMXMapInfo::tilesetForGID(uint32_t gid) const {
    const size_t i = tilesetIndexForGID(tilesets, gid);
    return i < tilesets.size() ? &tilesets[i] : nullptr;
}

std::unique_ptr<TMXMapInfo> TMXMapInfo::parseFile(const std::string& file) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(file);
    if (full.empty()) {
        logPrint(LOG_WARN, kTag, "%s: file not found", file.c_str());
        return nullptr;
    }
    const Data data = files->getDataFromFile(full);
    if (data.isNull()) {
        logPrint(LOG_WARN, kTag, "%s: cannot be read", file.c_str());
        return nullptr;
    }
    // The full path goes in as the resource path, so tilesets and pictures named by the map are
    // found relative to the file that was actually opened.
    auto map = parseXML(std::string_view(reinterpret_cast<const char*>(data.getBytes()), data.getSize()), full);
    if (map) map->filename = full;
    return map;
}

std::unique_ptr<TMXMapInfo> TMXMapInfo::parseXML(std::string_view xml, const std::string& resourcePath) {
    auto map = std::make_unique<TMXMapInfo>();
    // Set before anything is read, because the Reader names the file in its log lines.
    map->filename = resourcePath;
    tinyxml2::XMLDocument doc;
    // The length is passed along, so the text does not have to end with a null character.
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        logPrint(LOG_WARN, kTag, "%s: not XML (%s)", resourcePath.c_str(), doc.ErrorStr());
        return nullptr;
    }
    const XMLElement* root = doc.FirstChildElement("map");
    if (!root) {
        logPrint(LOG_WARN, kTag, "%s: no <map> element", resourcePath.c_str());
        return nullptr;
    }
    Reader reader(*map, resourcePath);
    // A refused map is freed here with whatever was filled in so far; callers get either a
    // complete read or null.
    if (!reader.read(root)) return nullptr;
    return map;
}

} // namespace eng
