// The tile-map node: tiles by (column, row), properties, objects, layers, and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TileMapFixture.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/ColourMatch.h"
#include "support/OffscreenSurface.h"

namespace eng {
namespace {

using namespace tmxtest;

// The view is 6 columns by 4 rows of 16-pixel tiles. The tile counts and pixel positions expected
// by the drawing tests are worked out from these two numbers, so they have to be worked out again
// if the view changes.
constexpr int kW = 96, kH = 64;

RenderBackend* backend() { return testsupport::offscreenSurface(kW, kH); }

// Tests build a map from TMX text, then either query it directly or draw it and check the tile,
// vertex and batch counts or single pixels. The counts describe the latest draw, so they are read
// straight after it.
class TileMapTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Called only for its effect: the surface is asked for before the renderer is set up and
        // before anything is drawn.
        backend();
        // One unit is one pixel with the origin at the bottom left, so a node position such as
        // (-8, -8) is also a shift in pixels.
        renderer.setProjection(Mat4::orthographic(0, kW, 0, kH, -1024, 1024));
        renderer.setViewport(Rect(0, 0, kW, kH));
        // Opaque black is also what the flip test expects to read where a cell is empty.
        renderer.setClearColor(Color4F(0, 0, 0, 1));
    }
    void TearDown() override {
        // Several tests use the same picture path, "tiles.png" beside "/m/map.tmx". Emptying the
        // cache keeps a picture from one test out of the next.
        TextureCache::getInstance()->removeAllTextures();
        EngineTest::TearDown();
    }
    // A map node from TMX text; each tileset's picture (of the size the file
    // gives) is a plain white one put in the texture cache under its path.
    TMXTiledMap* mapFrom(const std::string& text, const std::string& path) {
        auto info = TMXMapInfo::parseXML(text, path);
        // Text that does not parse gives null, which the tests catch with ASSERT_NE before using
        // the map.
        if (!info) return nullptr;
        for (const TMXTilesetInfo& ts : info->tilesets) {
            const int w = int(ts.imageSize.width), h = int(ts.imageSize.height);
            // Four bytes a pixel, all 255, is opaque white; a 64 x 64 picture takes 16384 bytes.
            std::vector<unsigned char> px(size_t(w) * size_t(h) * 4, 255);
            Image image;
            if (image.initWithRawData(px.data(), px.size(), w, h, 8, true))
                TextureCache::getInstance()->addImage(&image, ts.imagePath);
        }
        // The pictures must be in the cache by now, because the map looks for them while it is set
        // up: the missing-picture test finds the log message before any draw.
        return createInitialisedBy<TMXTiledMap>([&](TMXTiledMap* m) { return m->initWithMapInfo(*info); });
    }
    // visit() walks the node with no parent transform and hands its drawing to the renderer;
    // render() then carries it out. Both steps are needed before counts or pixels are read.
    void draw(Node* n) {
        n->visit(&renderer, Mat4::IDENTITY, 0);
        renderer.render();
    }
    Color4B pixel(int x, int y) {
        // Starts at zero so that the returned colour is defined even if the read writes nothing.
        uint8_t px[4] = {0, 0, 0, 0};
        backend()->readPixels(x, y, 1, 1, px);
        return Color4B(px[0], px[1], px[2], px[3]);
    }
    Renderer renderer;
};

// Row 0 is the top and a cell's index is row * 4 + column, so (2, 1) is index 6, id 16. Eight
// cells are filled, and the drawing counts start from that. The value 0x80000002 is id 2 with the
// horizontal flip in its top bit.
const std::vector<uint32_t> kTiles = {1, 2, 3, 0,  //
                                      4, 0, 16, 5,  //
                                      0x80000002u, 0, 0, 7};

TEST_F(TileMapTest, TilesByColumnAndRowFromTheTop) {
    TMXTiledMap* map = mapFrom(smallMap(layer("Meta", dataElement(Encoding::Base64, kTiles))), "/m/map.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(4, 3));
    EXPECT_EQ(map->getTileSize(), Size(16, 16));
    // 4 columns * 16 = 64 wide and 3 rows * 16 = 48 high.
    EXPECT_EQ(map->getContentSize(), Size(64, 48));
    EXPECT_EQ(map->getAnchorPoint(), Vec2(0, 0));
    TMXLayer* meta = map->getLayer("Meta");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(map->getLayer("Bg"), nullptr);
    EXPECT_EQ(meta->getLayerSize(), Size(4, 3));
    EXPECT_EQ(meta->getTileGIDAt(Vec2(0, 0)), 1u);
    EXPECT_EQ(meta->getTileGIDAt(Vec2(2, 1)), 16u);
    EXPECT_EQ(meta->getTileGIDAt(Vec2(3, 2)), 7u);
    uint32_t flags = 0;
    // The flip bits are split from the id: the cell holds 0x80000002, the call returns 2 and the
    // flag comes back through the pointer.
    EXPECT_EQ(meta->getTileGIDAt(Vec2(0, 2), &flags), 2u);
    EXPECT_EQ(flags, kTMXTileHorizontalFlag);
    // Coordinates hold whole numbers as floats; fractions fall into their cell.
    EXPECT_EQ(meta->getTileGIDAt(Vec2(2.9f, 1.2f)), 16u);
    // A plain cast to int would turn -0.5 into column 0, and NaN, infinity and 1e30 have no
    // defined int value, so the range must be checked on the floats. Reads outside give 0 and
    // writes are refused.
    for (Vec2 outside : {Vec2(-1, 0), Vec2(-0.5f, 0), Vec2(4, 0), Vec2(0, 3), Vec2(NAN, 0), Vec2(0, INFINITY),
                         Vec2(1e30f, 1e30f)}) {
        EXPECT_EQ(meta->getTileGIDAt(outside), 0u) << outside.x << "," << outside.y;
        EXPECT_FALSE(meta->setTileGID(1, outside));
    }
    // The cell's bottom-left corner in the layer's space (y up): row 0 is the top.
    EXPECT_EQ(meta->getPositionAt(Vec2(0, 0)), Vec2(0, 32));
    // x = 3 * 16 = 48 and y = (3 - 1 - 2) * 16 = 0; for row 0 the same sum gives 32.
    EXPECT_EQ(meta->getPositionAt(Vec2(3, 2)), Vec2(48, 0));
}

TEST_F(TileMapTest, SetTileGidChangesOneCell) {
    TMXTiledMap* map = mapFrom(smallMap(layer("Meta", dataElement(Encoding::Csv, kTiles))), "/m/map.tmx");
    ASSERT_NE(map, nullptr);
    TMXLayer* meta = map->getLayer("Meta");
    EXPECT_TRUE(meta->setTileGID(6, Vec2(1, 1)));
    EXPECT_EQ(meta->getTileGIDAt(Vec2(1, 1)), 6u);
    // The flip is passed apart from the id and must come back apart from it too.
    EXPECT_TRUE(meta->setTileGID(3, Vec2(3, 0), kTMXTileVerticalFlag));
    uint32_t flags = 0;
    EXPECT_EQ(meta->getTileGIDAt(Vec2(3, 0), &flags), 3u);
    EXPECT_EQ(flags, kTMXTileVerticalFlag);
    meta->removeTileAt(Vec2(0, 0));
    EXPECT_EQ(meta->getTileGIDAt(Vec2(0, 0)), 0u);
    EXPECT_EQ(meta->getTileGIDAt(Vec2(1, 0)), 2u);  // the others stay
}

TEST_F(TileMapTest, TilePropertiesByGlobalIdAndMapProperties) {
    TMXTiledMap* map = mapFrom(smallMap(layer("Meta", dataElement(Encoding::Csv, kTiles)),
                                        "<properties><property name=\"map\" value=\"town\"/></properties>"),
                               "/m/map.tmx");
    ASSERT_NE(map, nullptr);
    // The tileset gives properties to its local tile 2; with firstgid 1 that is global id 1 + 2 =
    // 3.
    const ValueMap* p = map->getPropertiesForGID(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->at("FREE").asString(), "00");
    // Flip bits are ignored in the lookup, so an id taken raw from a cell still finds its
    // properties.
    EXPECT_NE(map->getPropertiesForGID(3 | kTMXTileDiagonalFlag), nullptr);
    // A tile without properties gives null, not an empty map, so callers must check before using
    // the result.
    EXPECT_EQ(map->getPropertiesForGID(1), nullptr);
    EXPECT_EQ(map->getPropertiesForGID(0), nullptr);
    EXPECT_EQ(map->getProperty("map").asString(), "town");
    EXPECT_TRUE(map->getProperty("none").isNull());
}

TEST_F(TileMapTest, ObjectGroupsByNameWithTheirObjects) {
    // "p01" appears twice on purpose, at different places, to show which one a lookup by name
    // returns.
    const std::string groups =
        "<objectgroup name=\"PatrolPoint\"><object name=\"p01\" x=\"24\" y=\"8\"/>"
        "<object name=\"p02\" x=\"40\" y=\"40\"/><object name=\"p01\" x=\"0\" y=\"0\"/></objectgroup>"
        "<objectgroup name=\"GameEventPoint\" offsetx=\"4\" offsety=\"6\"/>";
    TMXTiledMap* map = mapFrom(smallMap(layer("Meta", dataElement(Encoding::Csv, kTiles)), groups), "/m/map.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getObjectGroups().size(), 2u);
    TMXObjectGroup* patrol = map->getObjectGroup("PatrolPoint");
    ASSERT_NE(patrol, nullptr);
    const ValueMap& p01 = patrol->getObject("p01");  // the first of that name
    EXPECT_FLOAT_EQ(p01.at("x").asFloat(), 24);
    EXPECT_FLOAT_EQ(p01.at("y").asFloat(), 40);  // 48 - 8
    // An unknown object gives an empty map, while an unknown group below gives null.
    EXPECT_TRUE(patrol->getObject("p99").empty());
    // The file's y points down and the map's points up, so an offset only changes sign; the map
    // height plays no part, unlike in an object's position.
    EXPECT_EQ(map->getObjectGroup("GameEventPoint")->getPositionOffset(), Vec2(4, -6));
    EXPECT_EQ(map->getObjectGroup("Missing"), nullptr);
}

TEST_F(TileMapTest, LayersInFileOrderWithTheirVisibilityAndOpacity) {
    TMXTiledMap* map = mapFrom(smallMap(layer("Bg", dataElement(Encoding::Csv, kTiles), " visible=\"0\"") +
                                        layer("Meta", dataElement(Encoding::Zlib, kTiles), " opacity=\"0.5\"")),
                               "/m/map.tmx");
    ASSERT_NE(map, nullptr);
    std::vector<TMXLayer*> layers = map->getLayers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->getLayerName(), "Bg");
    // The z order is the layer's place in the file, and a hidden layer still takes its place.
    EXPECT_EQ(layers[0]->getLocalZOrder(), 0);
    EXPECT_EQ(layers[1]->getLocalZOrder(), 1);
    EXPECT_FALSE(layers[0]->isVisible());
    EXPECT_TRUE(layers[1]->isVisible());
    // 0.5 * 255 = 127.5, rounded up; cutting off the fraction would give 127.
    EXPECT_EQ(layers[1]->getOpacity(), 128);
}

// --- drawing -----------------------------------------------------------------------

TEST_F(TileMapTest, OnlyVisibleLayersAndTilesInViewAreDrawnInOneBatch) {
    // 40 x 30 cells of 16: 640 x 480, far more than the 96 x 64 view.
    std::vector<uint32_t> gids(40 * 30);
    // The ids run 1 to 16 over and over, all within the 4 x 4 tileset. No cell is empty or
    // invalid, so the counts depend on the view alone.
    for (size_t i = 0; i < gids.size(); ++i) gids[i] = uint32_t(1 + i % 16);
    const std::string data = dataElement(Encoding::Csv, gids);
    const std::string text =
        "<map orientation=\"orthogonal\" width=\"40\" height=\"30\" tilewidth=\"16\" tileheight=\"16\">"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\">"
        "<image source=\"tiles.png\" width=\"64\" height=\"64\"/></tileset>"
        "<layer name=\"a\" width=\"40\" height=\"30\">" + data + "</layer>"
        "<layer name=\"hidden\" width=\"40\" height=\"30\" visible=\"0\">" + data + "</layer>"
        "<layer name=\"b\" width=\"40\" height=\"30\">" + data + "</layer></map>";
    TMXTiledMap* map = mapFrom(text, "/m/big.tmx");
    ASSERT_NE(map, nullptr);
    // The test holds its own reference across the draws and gives it back with release() at the
    // end.
    map->retain();
    draw(map);
    // 96 / 16 = 6 columns, 64 / 16 = 4 rows in view, in each of the two visible layers.
    EXPECT_EQ(map->getLayer("a")->getDrawnTileCount(), 24u);
    EXPECT_EQ(map->getLayer("b")->getDrawnTileCount(), 24u);
    EXPECT_EQ(map->getLayer("hidden")->getDrawnTileCount(), 0u);
    // Two visible layers, 24 tiles each, four corners a tile: 192 vertices.
    EXPECT_EQ(renderer.getDrawnVertices(), 2u * 24 * 4);
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);  // both layers share the tileset's texture

    // Half a tile off the grid: one more column and row come into view.
    map->setPosition(-8, -8);
    // The view now covers map x 8 to 104 and y 8 to 72, which touches columns 0 to 6 and five
    // rows.
    draw(map);
    EXPECT_EQ(map->getLayer("a")->getDrawnTileCount(), 35u);  // 7 x 5
    // Scrolled past the map's end: nothing.
    map->setPosition(-2000, 0);
    // The map's right edge lies at 640 - 2000 = -1360, far left of the view.
    draw(map);
    EXPECT_EQ(map->getLayer("a")->getDrawnTileCount(), 0u);
    EXPECT_EQ(renderer.getDrawnVertices(), 0u);
    // Scaled down the whole map comes into view.
    map->setPosition(0, 0);
    // 640 x 480 shrinks to 64 x 48, which fits the view, so all 40 * 30 cells count. Culling must
    // take the node's scale into account.
    map->setScale(0.1f);
    draw(map);
    EXPECT_EQ(map->getLayer("a")->getDrawnTileCount(), 1200u);
    map->release();
}

TEST_F(TileMapTest, EmptyCellsAndTilesPastTheTilesetsAreNotDrawn) {
    // Capturing starts before the draw so that the warning checked below is caught.
    LogCapture log;
    std::vector<uint32_t> gids = kTiles;
    gids[1] = 17;  // the 4 x 4 tileset ends at 16
    TMXTiledMap* map = mapFrom(smallMap(layer("Meta", dataElement(Encoding::Csv, gids))), "/m/map.tmx");
    ASSERT_NE(map, nullptr);
    map->retain();
    draw(map);
    EXPECT_EQ(map->getLayer("Meta")->getDrawnTileCount(), 7u);  // 8 non-empty cells, one past the tileset
    EXPECT_TRUE(log.contains("1 tiles (such as id 17) lie past the tilesets"));
    // Emptying a cell after a draw must show in the next one: 8 filled cells less the bad one and
    // this one leaves 6.
    map->getLayer("Meta")->setTileGID(0, Vec2(0, 0));
    draw(map);
    EXPECT_EQ(map->getLayer("Meta")->getDrawnTileCount(), 6u);
    map->release();
}

TEST_F(TileMapTest, AMissingPictureLeavesItsTilesUndrawnAndTheMapLoads) {
    LogCapture log;
    // Made without mapFrom(), which would put a white picture in the cache and hide the case under
    // test.
    auto* map = TMXTiledMap::createWithXML(smallMap(layer("Meta", dataElement(Encoding::Csv, kTiles))), "/none/map.tmx");
    ASSERT_NE(map, nullptr);
    map->retain();
    EXPECT_TRUE(log.contains("picture tiles.png not found"));
    EXPECT_EQ(map->getLayer("Meta")->getTileGIDAt(Vec2(0, 0)), 1u);
    draw(map);
    EXPECT_EQ(map->getLayer("Meta")->getDrawnTileCount(), 0u);
    map->release();
}

TEST_F(TileMapTest, TilesShowTheirPictureWithFlips) {
    // This test reads real colours back, so it needs a working GL context; the count tests run
    // without this check.
    if (!backend()->hasGL()) GTEST_SKIP() << "no EGL/GLES2 context on this machine";
    // One 16 x 16 tile: left half red, right half green, a blue top row band.
    std::vector<unsigned char> px(16 * 16 * 4);
    // Row 0 of the data is the top of the picture, so the blue rows 0 to 3 appear at pixel y 12 to
    // 15 on screen.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &px[size_t(y * 16 + x) * 4];
            const bool top = y < 4;
            p[0] = top ? 0 : (x < 8 ? 255 : 0);
            p[1] = top ? 0 : (x < 8 ? 0 : 255);
            p[2] = top ? 255 : 0;
            p[3] = 255;
        }
    }
    Image* image = new Image();
    ASSERT_TRUE(image->initWithRawData(px.data(), px.size(), 16, 16, 8, true));
    // The path has to match the map's folder plus the image source, "/flip/" and "tile.png", or
    // the map will not find the picture.
    TextureCache::getInstance()->addImage(image, "/flip/tile.png");
    // Gives up the test's own reference once the picture is in the cache.
    image->release();
    const std::vector<uint32_t> gids = {1, 1u | kTMXTileHorizontalFlag, 1u | kTMXTileVerticalFlag, 0};
    const std::string text =
        "<map orientation=\"orthogonal\" width=\"4\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\">"
        "<image source=\"tile.png\" width=\"16\" height=\"16\"/></tileset>"
        "<layer name=\"l\" width=\"4\" height=\"1\">" + dataElement(Encoding::Csv, gids) + "</layer></map>";
    auto* map = TMXTiledMap::createWithXML(text, "/flip/map.tmx");
    ASSERT_NE(map, nullptr);
    map->retain();
    draw(map);
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), black(0, 0, 0, 255);
    // Pixels y from the bottom: the tile spans y 0..15, its top band y 12..15.
    EXPECT_TRUE(testsupport::coloursNear(pixel(3, 4), red, 2));
    // Samples keep clear of the colour edges at x 8 and y 12, so blending at an edge cannot upset
    // them.
    EXPECT_TRUE(testsupport::coloursNear(pixel(12, 4), green, 2));
    EXPECT_TRUE(testsupport::coloursNear(pixel(6, 14), blue, 2));
    // Flipped horizontally: green on the left.
    EXPECT_TRUE(testsupport::coloursNear(pixel(16 + 3, 4), green, 2));
    EXPECT_TRUE(testsupport::coloursNear(pixel(16 + 12, 4), red, 2));
    // Flipped vertically: the band at the bottom.
    EXPECT_TRUE(testsupport::coloursNear(pixel(32 + 6, 1), blue, 2));
    // Left stays left in a vertical flip. Height 14 was in the blue band before and is red now
    // that the band fills y 0 to 3.
    EXPECT_TRUE(testsupport::coloursNear(pixel(32 + 3, 14), red, 2));
    EXPECT_TRUE(testsupport::coloursNear(pixel(48 + 8, 8), black, 2));  // the empty cell
    map->release();
}

TEST_F(TileMapTest, TallTilesReachUpOutOfTheirCellAndAreNotCulledEarly) {
    // Tiles 16 wide and 40 high on a 16 x 16 grid: a tile whose cell lies below the
    // view still shows its upper part.
    const std::string text =
        "<map orientation=\"orthogonal\" width=\"2\" height=\"8\" tilewidth=\"16\" tileheight=\"16\">"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"40\">"
        "<image source=\"tall.png\" width=\"16\" height=\"40\"/></tileset>"
        "<layer name=\"l\" width=\"2\" height=\"8\">" +
        dataElement(Encoding::Csv, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}) + "</layer></map>";
    // The single tile is at index 14 of a 2-column layer: column 0, row 7, the bottom row.
    TMXTiledMap* map = mapFrom(text, "/m/tall.tmx");
    ASSERT_NE(map, nullptr);
    map->retain();
    map->setPosition(0, -20);  // the bottom cell (y -20..-4) is out of view; its tile reaches to y 20
    draw(map);
    // Culling by the 16-pixel cell alone would give 0 here; the tile spans y -20 to 20, so the
    // test has to use the tileset's tile height.
    EXPECT_EQ(map->getLayer("l")->getDrawnTileCount(), 1u);
    map->release();
}

} // namespace
} // namespace eng
