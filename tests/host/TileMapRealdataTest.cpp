// The sample maps of shared/realdata load and draw, with stand-in pictures for
// their tilesets (the samples come without theirs).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TilesetPictures.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/EngineFixture.h"
#include "support/OffscreenSurface.h"
#include "support/TestFiles.h"

namespace eng {
namespace {

constexpr int kW = 96, kH = 64;

// Expands to two statements and declares var in the caller's scope, so use it at the top of a test
// body, not as the unbraced body of an if.
#define TMX_REQUIRE_REALDATA(var)                                                        \
    ZELLY_REQUIRE_REALDATA();                                                            \
    const std::string var = testsupport::realdata("tmx/")

// Gives each test a renderer on a 96 x 64 offscreen surface. Projection and viewport have the same
// size, so one world unit covers one pixel.
class RealMapTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        testsupport::offscreenSurface(kW, kH);
        renderer.setProjection(Mat4::orthographic(0, kW, 0, kH, -1024, 1024));
        renderer.setViewport(Rect(0, 0, kW, kH));
    }
    void draw(Node* n) {
        // Visit comes before render; the tests read the tile and vertex counts only after both
        // have run.
        n->visit(&renderer, Mat4::IDENTITY, 0);
        renderer.render();
    }
    Renderer renderer;
};

TEST_F(RealMapTest, EveryRealMapLoadsAndDraws) {
    TMX_REQUIRE_REALDATA(dir);
    struct Case {
        const char* file;
        size_t layers;
        size_t tiles;  // non-empty cells of all layers, counted from the files
        // A null group marks a map whose objects are not checked; object and objectAt are then
        // unused.
        const char* group;
        const char* object;
        Vec2 objectAt;
    };
    const Case cases[] = {
        {"ortho-tile-property.tmx", 1, 24, "objectLayer", "nero", Vec2(438, 342)},
        {"orthogonal-test1.tmx", 1, 62, nullptr, nullptr, Vec2()},
        {"sewers.tmx", 2, 2500 + 30, "Objects", "exit", Vec2(0, 816)},
        {"csvmap.tmx", 1, 107, nullptr, nullptr, Vec2()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Must exist before the map is loaded, so that messages logged during loading are caught.
        LogCapture log;
        TMXTiledMap* map = host::loadMapWithStandIns(dir + c.file);
        ASSERT_NE(map, nullptr);
        // The map is never added to a parent, so the test holds its own reference until the
        // release() at the end of the loop.
        map->retain();
        EXPECT_FALSE(log.contains("not found"));
        EXPECT_EQ(map->getLayers().size(), c.layers);
        if (c.group) {
            const ValueMap& o = map->getObjectGroup(c.group)->getObject(c.object);
            // Stops here if the object is missing, before at() looks for x and y in an empty map.
            ASSERT_FALSE(o.empty());
            EXPECT_EQ(Vec2(o.at("x").asFloat(), o.at("y").asFloat()), c.objectAt);
        }
        // Scaled so that the whole map is in view: every tile is drawn.
        const Size size = map->getContentSize();
        // The smaller ratio makes both sides fit: a 960 x 320 map would get min(0.1, 0.2) = 0.1
        // and cover 96 x 32.
        map->setScale(std::min(kW / size.width, kH / size.height));
        draw(map);
        size_t drawn = 0;
        for (TMXLayer* l : map->getLayers()) drawn += l->getDrawnTileCount();
        EXPECT_EQ(drawn, c.tiles);
        // Each tile is a quad of four vertices, so the 24 tiles of the first map give 96. Anything
        // else drawn would break the equality.
        EXPECT_EQ(renderer.getDrawnVertices(), drawn * 4);
        map->release();
    }
}

TEST_F(RealMapTest, RealMapTilePropertiesThroughTheNode) {
    TMX_REQUIRE_REALDATA(dir);
    TMXTiledMap* map = host::loadMapWithStandIns(dir + "ortho-tile-property.tmx");
    ASSERT_NE(map, nullptr);
    TMXLayer* l = map->getLayer("Layer 0");
    ASSERT_NE(l, nullptr);
    // This property belongs to the layer itself; those below belong to tile kinds and are found in
    // two steps, from cell to gid and from gid to its properties.
    EXPECT_EQ(l->getProperty("test").asString(), "test");
    const uint32_t gid = l->getTileGIDAt(Vec2(0, 26));
    EXPECT_EQ(gid, 4u);
    const ValueMap* p = map->getPropertiesForGID(gid);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->at("type").asString(), "platform");
    EXPECT_EQ(map->getPropertiesForGID(l->getTileGIDAt(Vec2(10, 31)))->at("test").asString(), "sss");
}

} // namespace
} // namespace eng
