// Reading TMX files: encodings, tilesets, properties, objects, real maps and bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TileMapFixture.h"
#include "engine/base/Log.h"
#include "engine/tilemap/TMXMapInfo.h"

namespace eng {
namespace {

using namespace tmxtest;

// Twelve ids for the 4 x 3 map, row by row from the top left. They include the empty cell 0, the
// ends 1 and 16 of a 16-tile set, and 0x80000002, which is id 2 with the horizontal flip bit set.
// As raw bytes they take 12 * 4 = 48, the length that the base64 cases further down are measured
// against.
const std::vector<uint32_t> kTiles = {1, 2, 3, 0,  //
                                      4, 0, 16, 5,  //
                                      0x80000002u, 0, 0, 7};

// The parameter is the encoding alone. The tiles stay the same, so a failing case points at one
// decoder.
class TmxEncoding : public ::testing::TestWithParam<Encoding> {};

// dataElement writes kTiles in the encoding under test and the parser has to give back the
// identical vector, so one expected value serves for the whole list below. parseXML gets the
// document as text; the path is there to resolve relative names and need not exist.
TEST_P(TmxEncoding, LayerDataReadsTheSameTilesInEveryEncoding) {
    auto map = TMXMapInfo::parseXML(smallMap(layer("L", dataElement(GetParam(), kTiles))), "/nowhere/map.tmx");
    // ASSERT leaves the test at once. With EXPECT, a null map or an empty layer list would be read
    // by the lines that follow.
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->layers.size(), 1u);
    EXPECT_EQ(map->layers[0].columns, 4);
    EXPECT_EQ(map->layers[0].rows, 3);
    EXPECT_EQ(map->layers[0].tiles, kTiles);  // flip flags kept in the data
}

// A new Encoding value is not picked up by itself; it has to be added to this list to be tested.
INSTANTIATE_TEST_SUITE_P(Encodings, TmxEncoding,
                         ::testing::Values(Encoding::Xml, Encoding::Csv, Encoding::Base64, Encoding::Zlib, Encoding::Gzip));

TEST(TmxRead, MapTilesetAndLayerAttributes) {
    // "Meta" sets visibility, opacity and offset while "Bg" leaves them out, so one parse shows
    // both the values read and the default, which for visible is true.
    const std::string text = smallMap(layer("Meta", dataElement(Encoding::Csv, kTiles),
                                            " visible=\"0\" opacity=\"0.5\" offsetx=\"3\" offsety=\"-2\"") +
                                          "<layer name=\"Bg\" width=\"4\" height=\"3\">" +
                                          dataElement(Encoding::Xml, kTiles) + "</layer>",
                                      "<properties><property name=\"map\" value=\"town\"/></properties>");
    auto map = TMXMapInfo::parseXML(text, "/maps/town.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mapSize, Size(4, 3));
    EXPECT_EQ(map->tileSize, Size(16, 16));
    EXPECT_EQ(map->properties.at("map").asString(), "town");
    ASSERT_EQ(map->tilesets.size(), 1u);
    const TMXTilesetInfo& ts = map->tilesets[0];
    EXPECT_EQ(ts.imagePath, "/maps/tiles.png");  // relative to the map
    EXPECT_EQ(ts.columns, 4);
    EXPECT_EQ(ts.tileCount, 16);
    // lastGid is inclusive: first id 1 plus 16 tiles minus 1.
    EXPECT_EQ(ts.lastGid(), 16u);
    ASSERT_EQ(map->layers.size(), 2u);
    EXPECT_EQ(map->layers[0].name, "Meta");
    EXPECT_FALSE(map->layers[0].visible);
    // Opacity goes from 0..1 to a byte by rounding: 0.5 * 255 = 127.5 becomes 128, where cutting
    // off the fraction would give 127.
    EXPECT_EQ(map->layers[0].opacity, 128);
    EXPECT_EQ(map->layers[0].offset, Vec2(3, -2));
    EXPECT_TRUE(map->layers[1].visible);
    // Tile properties by global id: id 2 of a tileset starting at 1 is gid 3.
    ASSERT_EQ(map->tileProperties.count(3), 1u);
    // The value stays text: "00" keeps its leading zero, which a number would lose.
    EXPECT_EQ(map->tileProperties.at(3).at("FREE").asString(), "00");
    // 2 is the id inside the tileset. Finding it as a key would mean that firstgid had not been
    // added.
    EXPECT_EQ(map->tileProperties.count(2), 0u);
}

TEST(TmxRead, TilePicturesArePlacedWithMarginAndSpacing) {
    TMXTilesetInfo ts;
    // A first id other than 1 shows that rectForGID subtracts it: gid 10 is picture 0.
    ts.firstGid = 10;
    ts.tileSize = Size(32, 32);
    ts.margin = 2;
    ts.spacing = 2;
    // Rows are counted like columns: (400 - 4 + 2) / 34 = 11.7, cut to 11, which makes 18 * 11 =
    // 198 tiles. The margin comes off on both sides, and one spacing is added back because the
    // last tile of a row has none after it.
    ts.completeFromImage(Size(640, 400));  // (640 - 4 + 2) / 34 = 18 columns, 11 rows
    EXPECT_EQ(ts.columns, 18);
    EXPECT_EQ(ts.tileCount, 198);
    Rect r;
    ASSERT_TRUE(ts.rectForGID(10, &r));
    EXPECT_EQ(r, Rect(2, 2, 32, 32));
    // Local id 19 is 1 * 18 + 1, so row 1 and column 1 counted from 0, and both axes give 2 + 1 *
    // (32 + 2) = 36.
    ASSERT_TRUE(ts.rectForGID(10 + 19, &r));  // second row, second column
    EXPECT_EQ(r, Rect(36, 36, 32, 32));
    ASSERT_TRUE(ts.rectForGID((10 + 19) | kTMXTileHorizontalFlag, &r));  // flags do not move it
    // One below firstGid. Ids are unsigned, so 9 - 10 would wrap to a huge number; it has to count
    // as outside.
    EXPECT_FALSE(ts.rectForGID(9, &r));
    // The ids of this tileset run from 10 to 207, so 208 is the first one past it.
    EXPECT_FALSE(ts.rectForGID(10 + 198, &r));  // past the tileset
}

TEST(TmxRead, GidsFindTheirTilesetInAnyFileOrder) {
    // The text lists ids 50 to 59 ahead of ids 1 to 4. The parser hands the tilesets back ordered
    // by firstgid, and a lookup takes the one with the highest firstgid that is not above the id.
    const std::string text =
        "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
        "<tileset firstgid=\"50\" name=\"b\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"10\" columns=\"5\"/>"
        "<tileset firstgid=\"1\" name=\"a\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"4\" columns=\"2\"/>"
        "<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"csv\">55</data></layer></map>";
    LogCapture log;
    auto map = TMXMapInfo::parseXML(text, "");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->tilesets.size(), 2u);
    EXPECT_EQ(map->tilesets[0].name, "a");
    EXPECT_EQ(map->tilesetForGID(3)->name, "a");
    EXPECT_EQ(map->tilesetForGID(55)->name, "b");
    // Id 0 is an empty cell and belongs to no tileset, so a caller has to check for null before
    // using the result.
    EXPECT_EQ(map->tilesetForGID(0), nullptr);
    EXPECT_EQ(map->tilesetForGID(20)->name, "a");  // in a's range of ids, past its count
    // The map's one tile, 55, lies in b. If the tilesets had stayed in file order and the last one
    // were taken as the end, ids would stop at 4 and 55 would be reported.
    EXPECT_FALSE(log.contains("past the tilesets"));
}

TEST(TmxRead, ObjectsComeInTheBottomLeftSpace) {
    // Map 4 x 3 of 16: 48 pixels high.
    const std::string groups =
        "<objectgroup name=\"GameEventPoint\" offsetx=\"1\" offsety=\"2\">"
        " <properties><property name=\"kind\" value=\"events\"/></properties>"
        " <object id=\"4\" name=\"tree_01\" type=\"spawn\" x=\"10\" y=\"5\" width=\"20\" height=\"8\">"
        "  <properties><property name=\"quantity\" value=\"2\"/><property name=\"y\" value=\"shadowed\"/></properties>"
        " </object>"
        " <object name=\"zellyMain\" x=\"30.5\" y=\"40\"/>"
        " <object name=\"crate\" class=\"box\" gid=\"3\" x=\"16\" y=\"32\" width=\"16\" height=\"16\"/>"
        "</objectgroup>";
    // In the file y runs down from the top of the map, in the parsed objects it runs up from the
    // bottom, so the expected y values below start from the height of 48.
    auto map = TMXMapInfo::parseXML(smallMap(layer("L", dataElement(Encoding::Csv, kTiles)), groups), "");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->objectGroups.size(), 1u);
    const TMXObjectGroupInfo& g = map->objectGroups[0];
    EXPECT_EQ(g.name, "GameEventPoint");
    // The offset is stored on the group and not added to its objects: the first object's x is
    // still 10, not 11.
    EXPECT_EQ(g.offset, Vec2(1, 2));
    EXPECT_EQ(g.properties.at("kind").asString(), "events");
    ASSERT_EQ(g.objects.size(), 3u);
    // Attributes and custom properties end up in one map, so their names can collide. The
    // attribute wins: the property "y" with the text "shadowed" does not replace the number, which
    // comes out as 48 - 5 - 8 = 35.
    const ValueMap& rect = g.objects[0].asValueMap();
    EXPECT_EQ(rect.at("name").asString(), "tree_01");
    EXPECT_EQ(rect.at("type").asString(), "spawn");
    EXPECT_EQ(rect.at("id").asInt(), 4);
    EXPECT_FLOAT_EQ(rect.at("x").asFloat(), 10);
    EXPECT_FLOAT_EQ(rect.at("y").asFloat(), 48 - 5 - 8);  // the rectangle's bottom-left corner, y up
    EXPECT_FLOAT_EQ(rect.at("width").asFloat(), 20);
    EXPECT_EQ(rect.at("quantity").asString(), "2");
    const ValueMap& point = g.objects[1].asValueMap();
    EXPECT_FLOAT_EQ(point.at("x").asFloat(), 30.5f);
    EXPECT_FLOAT_EQ(point.at("y").asFloat(), 8);  // a point: 48 - 40
    const ValueMap& tile = g.objects[2].asValueMap();
    // This object is written with class instead of type; both spellings end up under the key
    // "type".
    EXPECT_EQ(tile.at("type").asString(), "box");
    EXPECT_EQ(tile.at("gid").asInt(), 3);
    // The height of 16 is not taken off again. Treating the tile like a rectangle would give 0.
    EXPECT_FLOAT_EQ(tile.at("y").asFloat(), 16);  // a tile object is written by its bottom: 48 - 32
}

TEST(TmxRead, ExternalTilesetIsReadRelativeToTheMap) {
    ScratchDir dir;
    // The tileset file has to exist before the map is parsed, because parseFile opens it along the
    // way.
    dir.write("set.tsx",
              "<?xml version=\"1.0\"?><tileset name=\"ext\" tilewidth=\"16\" tileheight=\"24\" spacing=\"1\">"
              "<image source=\"pics/ext.png\" width=\"33\" height=\"49\"/>"
              "<tile id=\"1\"><properties><property name=\"FREE\" value=\"10\"/></properties></tile></tileset>");
    // The map supplies firstgid and the file name; name, tile size, spacing and picture come from
    // the .tsx.
    const std::string text =
        "<map orientation=\"orthogonal\" width=\"4\" height=\"3\" tilewidth=\"16\" tileheight=\"16\">"
        "<tileset firstgid=\"5\" source=\"set.tsx\"/>" +
        layer("L", dataElement(Encoding::Csv, {5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0})) + "</map>";
    // write returns the path of the new file. Both files lie in the same folder, so the bare name
    // set.tsx is enough to find the tileset.
    const std::string path = dir.write("map.tmx", text);
    auto map = TMXMapInfo::parseFile(path);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->tilesets.size(), 1u);
    const TMXTilesetInfo& ts = map->tilesets[0];
    EXPECT_EQ(ts.name, "ext");
    EXPECT_EQ(ts.firstGid, 5u);
    EXPECT_EQ(ts.tileSize, Size(16, 24));
    EXPECT_EQ(ts.imagePath, dir.path() + "pics/ext.png");  // relative to the .tsx
    // No counts are given, so they follow from the picture: (33 + 1) / (16 + 1) = 2 columns and
    // (49 + 1) / (24 + 1) = 2 rows, which makes 4 tiles.
    EXPECT_EQ(ts.columns, 2);
    EXPECT_EQ(ts.tileCount, 4);
    // Local id 1 becomes 5 + 1 = 6. The first id is known from the map alone, so the keys cannot
    // be built from the .tsx by itself.
    EXPECT_EQ(map->tileProperties.at(6).at("FREE").asString(), "10");
}

// --- bad input -----------------------------------------------------------------------

struct BadLayerCase {
    // Doubles as the gtest case name, so it has to be unique in the list and made of letters,
    // digits and underscores.
    const char* name;
    // The complete data element that goes into the layer "bad".
    std::string data;
    // A part of the expected log line; the words around it are free to change.
    const char* logged;
};

class TmxBadLayer : public ::testing::TestWithParam<BadLayerCase> {};

TEST_P(TmxBadLayer, IsLeftOutWithALogLineAndTheRestLoads) {
    const BadLayerCase& c = GetParam();
    LogCapture log;
    // The broken layer stands between two good ones, so reading has to carry on after it as well
    // as keep what came before.
    auto map = TMXMapInfo::parseXML(
        smallMap(layer("before", dataElement(Encoding::Csv, kTiles)) + layer("bad", c.data) +
                 layer("after", dataElement(Encoding::Xml, kTiles))),
        "/x/map.tmx");
    ASSERT_NE(map, nullptr);
    // Two layers, not three: a bad layer is dropped whole rather than kept with the tiles read up
    // to the error.
    ASSERT_EQ(map->layers.size(), 2u);
    EXPECT_EQ(map->layers[0].name, "before");
    EXPECT_EQ(map->layers[1].name, "after");
    EXPECT_TRUE(log.contains(c.logged)) << c.name;
    // The log has to name the layer too, or nobody could find it in a map with many.
    EXPECT_TRUE(log.contains("'bad'")) << c.name;
}

// kTiles without its last tile: 11 tiles, 44 bytes. It is copied from kTiles, so it has to stay
// below it; globals of one file are initialised in the order they are defined.
const std::vector<uint32_t> kShort(kTiles.begin(), kTiles.end() - 1);
// 13 tiles, one more than the 4 x 3 layer holds.
std::vector<uint32_t> longer() {
    std::vector<uint32_t> v = kTiles;
    v.push_back(1);
    return v;
}

// The cases are a wrong tile count, damaged base64 or compressed data, ids that are no 32-bit
// numbers, and unsupported formats. 4294967296 is 2^32, one more than an id can hold. The
// truncated gzip keeps 12 bytes, just past the 10-byte header, so the stream starts well and then
// breaks off. Compressed data that is too short is reported by its length, 44 bytes, while too
// much of it shares a log line with a broken stream.
INSTANTIATE_TEST_SUITE_P(
    Cases, TmxBadLayer,
    ::testing::Values(
        BadLayerCase{"csv_short", dataElement(Encoding::Csv, kShort), "11 tiles, 12 expected"},
        BadLayerCase{"csv_long", dataElement(Encoding::Csv, longer()), "more than 12 tiles"},
        BadLayerCase{"xml_short", dataElement(Encoding::Xml, kShort), "11 tiles, 12 expected"},
        BadLayerCase{"base64_short", dataElement(Encoding::Base64, kShort), "44 bytes of tile data, 48 expected"},
        BadLayerCase{"zlib_long", dataElement(Encoding::Zlib, longer()), "broken or too long"},
        BadLayerCase{"gzip_short", dataElement(Encoding::Gzip, kShort), "44 bytes of tile data"},
        BadLayerCase{"bad_base64", "<data encoding=\"base64\">!!!!not base64 at all####</data>", "bytes of tile data"},
        BadLayerCase{"bad_zlib", "<data encoding=\"base64\" compression=\"zlib\">" + base64Encode("this is no zlib") + "</data>",
                     "broken or too long"},
        BadLayerCase{"truncated_gzip",
                     "<data encoding=\"base64\" compression=\"gzip\">" +
                         base64Encode(deflateBytes(tileBytes(kTiles), true).substr(0, 12)) + "</data>",
                     "broken or too long"},
        BadLayerCase{"csv_word", "<data encoding=\"csv\">1,2,three,4,5,6,7,8,9,10,11,12</data>", "'three' is not a tile id"},
        BadLayerCase{"csv_too_big", "<data encoding=\"csv\">1,2,4294967296,4,5,6,7,8,9,10,11,12</data>", "is not a tile id"},
        BadLayerCase{"xml_word", "<data><tile gid=\"-1\"/></data>", "is not a number"},
        BadLayerCase{"encoding", "<data encoding=\"hex\">00</data>", "encoding 'hex' is not supported"},
        BadLayerCase{"compression", "<data encoding=\"base64\" compression=\"zstd\">AAAA</data>", "'zstd' is not supported"},
        BadLayerCase{"chunks", "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\">1</chunk></data>", "chunks"}),
    [](const ::testing::TestParamInfo<BadLayerCase>& i) { return std::string(i.param.name); });

TEST(TmxRead, HugeLayerSizesAreRefusedBeforeAnythingIsAllocated) {
    LogCapture log;
    // "huge" gives no size of its own and takes the map's: 100000 * 100000 is 10^10 tiles, or 40
    // GB at 4 bytes each. The product has to be formed in 64 bits; in 32 it would wrap to
    // 1410065408.
    const std::string text =
        "<map orientation=\"orthogonal\" width=\"100000\" height=\"100000\" tilewidth=\"8\" tileheight=\"8\">"
        "<layer name=\"huge\"><data encoding=\"base64\" compression=\"zlib\">eJzt</data></layer>"
        "<layer name=\"small\" width=\"1\" height=\"1\"><data encoding=\"csv\">0</data></layer></map>";
    auto map = TMXMapInfo::parseXML(text, "");
    ASSERT_NE(map, nullptr);
    // The limit costs the layer, not the map: "small" has its own size of 1 x 1 and stays.
    ASSERT_EQ(map->layers.size(), 1u);
    EXPECT_EQ(map->layers[0].name, "small");
    EXPECT_TRUE(log.contains("layer 'huge' of 100000 x 100000 tiles is too large"));
}

TEST(TmxRead, TilesPastTheTilesetsAndMissingTsxAreLogged) {
    LogCapture log;
    // Ids 1 to 4 have a tileset; the one starting at 100 names a file that does not exist. That
    // leaves 5, 9 and 100 without a picture, which are the 3 tiles in the log, with 5 as the
    // first.
    const std::string text =
        "<map orientation=\"orthogonal\" width=\"4\" height=\"3\" tilewidth=\"16\" tileheight=\"16\">"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"4\" columns=\"2\"/>"
        "<tileset firstgid=\"100\" source=\"missing.tsx\"/>" +
        layer("L", dataElement(Encoding::Csv, {1, 4, 5, 9, 100, 0, 0, 0, 0, 0, 0, 0})) + "</map>";
    auto map = TMXMapInfo::parseXML(text, "/somewhere/map.tmx");
    ASSERT_NE(map, nullptr);
    // The missing tileset is left out altogether, so id 100 counts as past the end although the
    // map lists a tileset for it.
    EXPECT_EQ(map->tilesets.size(), 1u);
    ASSERT_EQ(map->layers.size(), 1u);
    EXPECT_EQ(map->layers[0].tiles[2], 5u);  // kept as data, but not drawn
    EXPECT_TRUE(log.contains("tileset file missing.tsx not found"));
    EXPECT_TRUE(log.contains("3 tiles (such as id 5) lie past the tilesets"));
}

struct BadMapCase {
    const char* name;
    // The complete document, unlike BadLayerCase, whose text is one element inside a good map.
    std::string text;
    const char* logged;
};

class TmxBadMap : public ::testing::TestWithParam<BadMapCase> {};

TEST_P(TmxBadMap, IsRefusedWithALogLine) {
    LogCapture log;
    // An error in the map as a whole gives null, where a bad layer costs just that layer.
    EXPECT_EQ(TMXMapInfo::parseXML(GetParam().text, "bad.tmx"), nullptr);
    EXPECT_TRUE(log.contains(GetParam().logged)) << GetParam().name;
}

// NaN compares false with every number, so a test for "zero or less" would let it through; the
// check has to ask whether the size is greater than 0. Absent tile sizes and a zero width end in
// the same log line. The last two cases leave the orientation out and are still refused for their
// own reason, not for that.
INSTANTIATE_TEST_SUITE_P(
    Cases, TmxBadMap,
    ::testing::Values(
        BadMapCase{"not_xml", "<map width=", "not XML"},
        BadMapCase{"no_map", "<tileset/>", "no <map>"},
        BadMapCase{"isometric", "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"/>",
                   "orientation 'isometric' is not supported"},
        BadMapCase{"zero_size", "<map orientation=\"orthogonal\" width=\"0\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"/>",
                   "is not positive"},
        BadMapCase{"no_tile_size", "<map orientation=\"orthogonal\" width=\"2\" height=\"2\"/>", "is not positive"},
        BadMapCase{"nan_tile", "<map width=\"2\" height=\"2\" tilewidth=\"nan\" tileheight=\"8\"/>", "is not positive"},
        BadMapCase{"infinite", "<map width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\" infinite=\"1\"/>",
                   "infinite maps"}),
    [](const ::testing::TestParamInfo<BadMapCase>& i) { return std::string(i.param.name); });

TEST(TmxRead, MissingFileIsNull) {
    LogCapture log;
    // A missing file gives null just as a broken document does, so a caller needs one check for
    // both.
    EXPECT_EQ(TMXMapInfo::parseFile("no/such/map.tmx"), nullptr);
    EXPECT_TRUE(log.contains("no/such/map.tmx: file not found"));
}

// --- the real maps -------------------------------------------------------------------------

struct CellCase {
    // Counted from 0 at the top left, the order in which the layer stores its tiles.
    int col, row;
    uint32_t gid;
};

struct RealMapCase {
    const char* file;
    Size mapSize, tileSize;
    // Names in file order. cells[i] belongs to layers[i], so a new row needs as many cell lists as
    // layer names; otherwise the loop reads past the end.
    std::vector<std::string> layers;
    std::vector<std::vector<CellCase>> cells;  // per layer
};

TEST(TmxRealdata, EveryMapLoadsWithItsSizesLayersAndTiles) {
    // The macro declares dir. File names are appended to it directly, so it has to end in a
    // separator.
    TMX_REQUIRE_REALDATA(dir);
    // Cells in the far corner, such as 49, 49 in the 50 x 50 map, show that no tile was lost or
    // added on the way; cells off the diagonal would also expose swapped columns and rows.
    const std::vector<RealMapCase> cases = {
        {"ortho-tile-property.tmx", Size(32, 32), Size(32, 32), {"Layer 0"},
         {{{0, 26, 4}, {0, 27, 67}, {10, 31, 1}, {0, 0, 0}}}},
        {"orthogonal-test1.tmx", Size(12, 12), Size(101, 81), {"Layer 0"}, {{{0, 4, 23}, {0, 5, 25}, {10, 11, 36}, {0, 0, 0}}}},
        {"sewers.tmx", Size(50, 50), Size(24, 24), {"Bottom", "Top"},
         {{{0, 0, 13}, {1, 0, 14}, {2, 0, 34}, {49, 49, 28}}, {{36, 0, 54}, {32, 4, 47}, {14, 21, 14}, {0, 0, 0}}}},
        {"csvmap.tmx", Size(100, 100), Size(32, 32), {"Kachelebene 1"}, {{{0, 0, 1}, {4, 0, 1}, {17, 15, 36}, {99, 99, 0}}}},
    };
    for (const RealMapCase& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        auto map = TMXMapInfo::parseFile(dir + c.file);
        // A failed ASSERT leaves the whole test, not just this round of the loop, so the maps
        // after it go unchecked.
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->mapSize, c.mapSize);
        EXPECT_EQ(map->tileSize, c.tileSize);
        ASSERT_EQ(map->layers.size(), c.layers.size());
        for (size_t i = 0; i < c.layers.size(); ++i) {
            const TMXLayerInfo& l = map->layers[i];
            EXPECT_EQ(l.name, c.layers[i]);
            for (const CellCase& cell : c.cells[i]) {
                // Tiles lie row after row: column 10, row 31 of a map 32 wide is 31 * 32 + 10 =
                // 1002.
                EXPECT_EQ(l.tiles[size_t(cell.row * l.columns + cell.col)], cell.gid) << cell.col << "," << cell.row;
            }
        }
        // A map can load and still have lost a layer or hold tiles without a tileset. Those
        // problems show up in the log, so it is searched as well.
        EXPECT_FALSE(log.contains("left out"));
        EXPECT_FALSE(log.contains("past the tilesets"));
    }
}

TEST(TmxRealdata, PropertiesObjectsAndTheExternalTileset) {
    TMX_REQUIRE_REALDATA(dir);
    auto prop = TMXMapInfo::parseFile(dir + "ortho-tile-property.tmx");  // BOM, DOCTYPE, gzip
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->properties.at("map").asString(), "ohye");
    EXPECT_EQ(prop->layers[0].properties.at("name").asString(), "hello");
    EXPECT_EQ(prop->tileProperties.at(1).at("test").asString(), "sss");
    EXPECT_EQ(prop->tileProperties.at(4).at("type").asString(), "platform");
    EXPECT_EQ(prop->tileProperties.at(7).at("type").asString(), "object");
    // A tile without properties gets no entry, so at() would throw for it; look it up with count
    // or find first.
    EXPECT_EQ(prop->tileProperties.count(8), 0u);
    EXPECT_EQ(prop->tilesets[0].columns, 18);
    ASSERT_EQ(prop->objectGroups.size(), 1u);
    EXPECT_EQ(prop->objectGroups[0].properties.at("objectGroup").asString(), "group");
    const ValueMap& nero = prop->objectGroups[0].objects.at(0).asValueMap();
    EXPECT_EQ(nero.at("name").asString(), "nero");  // a property called "name"; the attribute is absent
    EXPECT_FLOAT_EQ(nero.at("x").asFloat(), 438);
    // The map is 32 * 32 = 1024 pixels high, which puts the object's lower edge at 342.
    EXPECT_FLOAT_EQ(nero.at("y").asFloat(), 1024 - 571 - 111);

    auto sewers = TMXMapInfo::parseFile(dir + "sewers.tmx");
    ASSERT_NE(sewers, nullptr);
    // 0.49 * 255 = 124.95, rounded to 125.
    EXPECT_EQ(sewers->layers[1].opacity, 125);  // 0.49
    const auto& objects = sewers->objectGroups.at(0).objects;
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].asValueMap().at("type").asString(), "spawn");
    EXPECT_EQ(objects[0].asValueMap().at("quantity").asString(), "2");
    // 50 rows of 24 make a height of 1200, so this y is 960 and the second object's is 816.
    EXPECT_FLOAT_EQ(objects[0].asValueMap().at("y").asFloat(), 1200 - 120 - 120);
    EXPECT_FLOAT_EQ(objects[1].asValueMap().at("x").asFloat(), 0);
    EXPECT_FLOAT_EQ(objects[1].asValueMap().at("y").asFloat(), 1200 - 336 - 48);

    auto ext = TMXMapInfo::parseFile(dir + "orthogonal-test1.tmx");
    ASSERT_NE(ext, nullptr);
    ASSERT_EQ(ext->tilesets.size(), 1u);
    EXPECT_EQ(ext->tilesets[0].name, "Untitled");
    EXPECT_EQ(ext->tilesets[0].tileSize, Size(101, 171));  // taller than the map's 81
    EXPECT_EQ(ext->tilesets[0].imagePath, dir + "ortho-test1.png");
    // completeFromImage is what works out columns and count once the size of the picture is at
    // hand.
    EXPECT_EQ(ext->tilesets[0].tileCount, 0);  // open until the picture is known
}

} // namespace
} // namespace eng
