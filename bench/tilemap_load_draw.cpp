// A 100 x 100 map of four layers (32-pixel tiles, one 512 x 512 tileset):
//  - load: the map node made from the TMX text (TinyXML-2 parse, tile data
//    decoded, layers and object groups built), beside TinyXML-2 parsing the
//    same text alone, for layer data as XML, CSV and base64 with zlib;
//    counters map_ms, xml_ms and their ratio (aim: under 2);
//  - draw: the part of the map seen on a 1363 x 768 screen, one frame (visit
//    and render), with the camera still (quads kept) and moving (quads
//    rebuilt every frame), beside the same quads drawn by a hand-written GL
//    loop; counters per frame and the ratio.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <memory>
#include <string>
#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/data/Codec.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <zlib.h>

using namespace eng;

namespace {

constexpr int kCols = 100, kRows = 100, kTile = 32, kLayers = 4;
constexpr int kW = 1363, kH = 768;
const char* const kPath = "/bench/tilemap/map.tmx";
const char* const kPicture = "/bench/tilemap/tiles.png";

enum class Data { Xml, Csv, Zlib };

uint32_t gidAt(int layer, int i) {
    // Layer 0 is full ground; the others are sparser, as in a town map.
    const uint32_t g = uint32_t(1 + (i * 7 + layer * 13) % 256);
    if (layer == 0) return g;
    return (i * (layer + 3)) % (layer + 2) == 0 ? g : 0;
}

std::string mapText(Data data) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.4\" orientation=\"orthogonal\" width=\"100\" "
        "height=\"100\" tilewidth=\"32\" tileheight=\"32\">\n"
        " <tileset firstgid=\"1\" name=\"town\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"256\" columns=\"16\">\n"
        "  <image source=\"tiles.png\" width=\"512\" height=\"512\"/>\n";
    for (int id = 0; id < 6; ++id) {
        s += "  <tile id=\"" + std::to_string(id) + "\"><properties><property name=\"FREE\" value=\"0" +
             std::to_string(id % 5) + "\"/></properties></tile>\n";
    }
    s += " </tileset>\n";
    for (int l = 0; l < kLayers; ++l) {
        s += " <layer name=\"layer" + std::to_string(l) + "\" width=\"100\" height=\"100\">\n";
        std::vector<uint32_t> gids(kCols * kRows);
        for (int i = 0; i < kCols * kRows; ++i) gids[size_t(i)] = gidAt(l, i);
        if (data == Data::Xml) {
            s += "  <data>\n";
            for (uint32_t g : gids) s += "   <tile gid=\"" + std::to_string(g) + "\"/>\n";
        } else if (data == Data::Csv) {
            s += "  <data encoding=\"csv\">\n";
            for (int i = 0; i < kCols * kRows; ++i) s += std::to_string(gids[size_t(i)]) + (i + 1 < kCols * kRows ? (i % kCols == kCols - 1 ? ",\n" : ",") : "\n");
        } else {
            std::string raw(gids.size() * 4, '\0');
            for (size_t i = 0; i < gids.size(); ++i) {
                for (int b = 0; b < 4; ++b) raw[i * 4 + size_t(b)] = char((gids[i] >> (8 * b)) & 0xff);
            }
            uLongf len = compressBound(uLong(raw.size()));
            std::string z(len, '\0');
            compress2(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6);
            z.resize(len);
            s += "  <data encoding=\"base64\" compression=\"zlib\">\n   " + base64Encode(z) + "\n";
        }
        s += "  </data>\n </layer>\n";
    }
    s += " <objectgroup name=\"PatrolPoint\">\n";
    for (int i = 1; i <= 40; ++i) {
        s += "  <object name=\"p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\" x=\"" +
             std::to_string(i * 70) + "\" y=\"" + std::to_string(i * 50) + "\"/>\n";
    }
    s += " </objectgroup>\n</map>\n";
    return s;
}

struct World {
    std::unique_ptr<RenderBackend> backend;
    AutoreleasePool pool;
    World() {
        setLogToStderr(false);
        backend = RenderBackend::createDefault(kW, kH);
        RenderBackend::setCurrent(backend.get());
        // The tileset picture, in the texture cache under the path the map names.
        std::vector<unsigned char> px(512 * 512 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            const size_t x = i / 4 % 512, y = i / 4 / 512;
            px[i] = uint8_t(x / 32 * 16), px[i + 1] = uint8_t(y / 32 * 16), px[i + 2] = 128, px[i + 3] = 255;
        }
        Image img;
        if (!img.initWithRawData(px.data(), px.size(), 512, 512, 8, true)) abort();
        TextureCache::getInstance()->addImage(&img, kPicture);
    }
};

World& world() {
    static World w;
    return w;
}

void BM_TileMapLoad(benchmark::State& state) {
    world();
    const std::string text = mapText(Data(state.range(0)));
    size_t layers = 0;
    bench::timeSideBySide(
        state,
        [&] {
            TMXTiledMap* map = TMXTiledMap::createWithXML(text, kPath);
            layers = map ? map->getLayers().size() : 0;
            AutoreleasePool::current()->clear();
        },
        [&] {
            tinyxml2::XMLDocument doc;
            doc.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(doc.FirstChildElement("map"));
        },
        "map", "xml");
    state.counters["layers"] = double(layers);
    state.counters["file_kb"] = double(text.size()) / 1024.0;
}
BENCHMARK(BM_TileMapLoad)->Arg(int(Data::Xml))->Arg(int(Data::Csv))->Arg(int(Data::Zlib))->Unit(benchmark::kMillisecond);

// Draws the seen part; `moving` scrolls one pixel a frame so the quads are rebuilt.
void BM_TileMapDrawVisible(benchmark::State& state) {
    world();
    const bool moving = state.range(0) != 0;
    TMXTiledMap* map = TMXTiledMap::createWithXML(mapText(Data::Zlib), kPath);
    map->retain();
    AutoreleasePool::current()->clear();
    const Mat4 projection = Mat4::orthographic(0, kW, 0, kH, -1024, 1024);
    Renderer renderer;
    renderer.setProjection(projection);
    map->setPosition(-400, -900);
    // The peer: the quads of one frame, drawn by hand with the same transforms.
    map->visit(&renderer, Mat4::IDENTITY, 0);
    renderer.render();
    size_t tiles = 0;
    for (TMXLayer* l : map->getLayers()) tiles += l->getDrawnTileCount();
    std::vector<V3F_C4B_T2F_Quad> quads;
    std::vector<Mat4> transforms;
    for (TMXLayer* l : map->getLayers()) {
        const int cols = int(l->getLayerSize().width), rows = int(l->getLayerSize().height);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const Vec2 at = l->getPositionAt(Vec2(float(c), float(r))) + map->getPosition();
                if (at.x + kTile <= 0 || at.y + kTile <= 0 || at.x >= kW || at.y >= kH) continue;
                if (l->getTileGIDAt(Vec2(float(c), float(r))) == 0) continue;
                V3F_C4B_T2F_Quad q;
                setQuad(q, Rect(0, 0, kTile, kTile), 0, 0, 1.0f / 16, 1.0f / 16, Color4B(255, 255, 255, 255));
                quads.push_back(q);
                transforms.push_back(Mat4::translation(at.x, at.y, 0));
            }
        }
    }
    bench::HandDrawnQuads hand(quads, transforms);
    Texture2D* texture = TextureCache::getInstance()->getTextureForKey(kPicture);
    int frame = 0;
    bench::timeSideBySide(
        state,
        [&] {
            if (moving) map->setPosition(-400.0f - float(++frame % 64), -900);
            map->visit(&renderer, Mat4::IDENTITY, 0);
            renderer.render();
            if (RenderBackend::isGLCurrent()) glFinish();
        },
        [&] { hand.run(projection, texture, kW, kH); }, "map");
    state.counters["tiles"] = double(tiles);
    state.counters["hand_tiles"] = double(quads.size());
    state.counters["draw_calls"] = double(renderer.getDrawnBatches());
    map->release();
}
BENCHMARK(BM_TileMapDrawVisible)->Arg(0)->Arg(1)->ArgName("moving")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
