// 1.x layout files: built into a running scene (a picture, a sheet and a
// skeleton of the scratch folder can be named), their animations played for a
// few frames, the registry walked, and the preloader's scan run on the same text.
#include <string>

#include "FuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/RenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "layout/LayoutLibrary.h"
#include "layout/YKLayerJson1x.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKSkeletonData.h"

namespace {

eng::Scene* scene() {
    static eng::Scene* s = [] {
        registerLayoutLibrary();
        static eng::NullRenderBackend backend(64, 64);
        eng::RenderBackend::setCurrent(&backend);
        const std::string& dir = fuzz::scratch();
        const unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        eng::Image picture;
        if (!picture.initWithRawData(pixels, sizeof pixels, 2, 2, 8, false) || !picture.saveToFile(dir + "p.png", false))
            abort();
        const std::string atlas = "\np.png\nsize: 2,2\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
                                  "r\n  rotate: false\n  xy: 0, 0\n  size: 2, 2\n  orig: 2, 2\n  offset: 0, 0\n  index: -1\n";
        fuzz::writeFile(dir + "s.atlas", reinterpret_cast<const uint8_t*>(atlas.data()), atlas.size());
        const std::string skeleton = R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root",
            "attachment": "r"}], "skins": {"default": {"s": {"r": {"width": 2, "height": 2}}}},
            "animations": {"a": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}}}})";
        fuzz::writeFile(dir + "s.json", reinterpret_cast<const uint8_t*>(skeleton.data()), skeleton.size());
        const std::string sheet = "<plist><dict><key>frames</key><dict><key>f</key><dict><key>x</key><integer>0"
                                  "</integer><key>y</key><integer>0</integer><key>width</key><integer>2</integer>"
                                  "<key>height</key><integer>2</integer></dict></dict></dict></plist>";
        fuzz::writeFile(dir + "s.plist", reinterpret_cast<const uint8_t*>(sheet.data()), sheet.size());
        eng::FileUtils::getInstance()->setSearchPaths({dir});
        eng::Director* d = eng::Director::getInstance();
        eng::Scene* sc = eng::Scene::create();
        d->runWithScene(sc);
        d->advance(0);
        return sc;
    }();
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    eng::Scene* sc = scene();
    const std::string file = "layout.json";
    if (!fuzz::writeFile(fuzz::scratch() + file, data, size)) return 0;

    if (YKLayerJson1x* layout = YKLayerJson1x::create(file.c_str())) {
        sc->addChild(layout);
        for (int i = 0; i < layout->getSubNodeCount(); ++i) {
            const char* key = layout->getSubKeyByIndex(i);
            if (layout->getSubNode(key) == nullptr || !layout->getSubKeyByNode(layout->getSubNodeByIndex(i)))
                __builtin_trap();
            (void)layout->getSubSprite(key);
            (void)layout->getSubScrollLayer(key);
        }
        layout->playAllAnimation(false);
        eng::Director* d = eng::Director::getInstance();
        for (int i = 0; i < 3; ++i) d->advance(0.25f);
        layout->playAllAnimation(true);
        d->advance(0.25f);
        layout->stopAllAnimation();
        layout->removeFromParent();
        d->advance(0);
    }

    eng::JsonDocument doc;
    if (doc.parse(fuzz::text(data, size))) {
        PreloadJsonResourceInfo info;
        info.preloadInfo = std::make_unique<PreloadInfo>();
        info.preloadInfo->fileName = file;
        YKLayerJson1x::parseJsonPreloadRoot(info, doc.root());
        for (const std::string& t : info.textureFiles)
            if (t.empty()) __builtin_trap();
    }
    YKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    eng::AutoreleasePool::current()->clear();
    eng::Label::purgeCachedFonts();
    return 0;
}
