// TMX maps from memory, made into nodes on the null backend, their tiles read,
// changed and drawn. Text after a line "--tsx--" becomes the external tileset
// file "set.tsx" beside the map.
#include <memory>

#include "FuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace {
// A tileset picture the maps may name: "tiles.png" beside the map, in the texture cache.
void setUp() {
    static const bool ready = [] {
        fuzz::useNullBackend();
        std::vector<unsigned char> px(64 * 64 * 4, 200);
        eng::Image image;
        return image.initWithRawData(px.data(), px.size(), 64, 64) &&
               eng::TextureCache::getInstance()->addImage(&image, fuzz::scratch() + "tiles.png");
    }();
    if (!ready) abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    setUp();
    std::string_view all = fuzz::text(data, size);
    std::string_view tmx = all, tsx;
    const size_t cut = all.find("\n--tsx--\n");
    if (cut != std::string_view::npos) {
        tmx = all.substr(0, cut);
        tsx = all.substr(cut + 9);
    }
    fuzz::writeFile(fuzz::scratch() + "set.tsx", reinterpret_cast<const uint8_t*>(tsx.data()), tsx.size());
    eng::TMXTiledMap* map = eng::TMXTiledMap::createWithXML(std::string(tmx), fuzz::scratch() + "map.tmx");
    if (map) {
        for (eng::TMXLayer* layer : map->getLayers()) {
            const eng::Size s = layer->getLayerSize();
            for (eng::Vec2 c : {eng::Vec2(0, 0), eng::Vec2(s.width - 1, s.height - 1), eng::Vec2(s.width / 2, 1),
                                eng::Vec2(-1, 0), eng::Vec2(s.width, s.height)}) {
                const uint32_t gid = layer->getTileGIDAt(c);
                (void)map->getPropertiesForGID(gid);
                layer->setTileGID(gid + 1, c, eng::kTMXTileHorizontalFlag);
            }
        }
        for (eng::TMXObjectGroup* g : map->getObjectGroups()) (void)g->getObject("a");
        eng::Renderer renderer;
        renderer.setProjection(eng::Mat4::orthographic(0, 64, 0, 64, -1, 1));
        map->visit(&renderer, eng::Mat4::IDENTITY, 0);
        map->setScale(0.01f);
        map->visit(&renderer, eng::Mat4::IDENTITY, 0);
        renderer.render();
    }
    eng::AutoreleasePool::current()->clear();
    return 0;
}
