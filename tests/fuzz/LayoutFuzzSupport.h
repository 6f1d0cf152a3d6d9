#pragma once
// The shared set-up of the layout fuzz targets.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "engine/render/Label.h"
#include "layout/LayoutLibrary.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKSkeletonData.h"

namespace fuzz {

// A running scene on the null backend, with the scratch folder as the search
// path holding what layouts may name: a picture "p.png", a skeleton "s.json"
// with its atlas "s.atlas", a sprite sheet "s.plist", a particle list
// "fx.plist", a tile map "m.tmx" and a 2.x layout "n.json" with a timeline.
inline eng::Scene* layoutScene() {
    static eng::Scene* s = [] {
        registerLayoutLibrary();
        fuzz::useNullBackend();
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
        const std::string particles = "<plist><dict><key>maxParticles</key><integer>8</integer>"
                                      "<key>emitterType</key><integer>0</integer></dict></plist>";
        fuzz::writeFile(dir + "fx.plist", reinterpret_cast<const uint8_t*>(particles.data()), particles.size());
        const std::string map = "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"2\" "
                                "tileheight=\"2\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"2\" tileheight=\"2\">"
                                "<image source=\"p.png\" width=\"2\" height=\"2\"/></tileset><layer name=\"l\" "
                                "width=\"2\" height=\"1\"><data encoding=\"csv\">1,0</data></layer></map>";
        fuzz::writeFile(dir + "m.tmx", reinterpret_cast<const uint8_t*>(map.data()), map.size());
        const std::string nested = R"({"Content": {"Content": {"ObjectData": {"ctype": "SingleNodeObjectData",
            "Children": [{"ctype": "SpriteObjectData", "Name": "d", "ActionTag": 1}]},
            "Animation": {"Duration": 20, "Speed": 1, "Timelines": [{"ActionTag": 1, "Property": "Position",
            "Frames": [{"FrameIndex": 0, "X": 0}, {"FrameIndex": 20, "X": 20}]}]},
            "AnimationList": [{"Name": "a", "StartIndex": 2, "EndIndex": 8}]}}})";
        fuzz::writeFile(dir + "n.json", reinterpret_cast<const uint8_t*>(nested.data()), nested.size());
        eng::FileUtils::getInstance()->setSearchPaths({dir});
        eng::Director* d = eng::Director::getInstance();
        eng::Scene* sc = eng::Scene::create();
        d->runWithScene(sc);
        d->advance(0);
        return sc;
    }();
    return s;
}

// The preloader's scan of a layout text (scan is the format's
// parseJsonPreloadRoot); every texture it names is a name.
template <typename Scan>
void preloadScan(const uint8_t* data, size_t size, const std::string& file, Scan&& scan) {
    eng::JsonDocument doc;
    if (!doc.parse(text(data, size))) return;
    PreloadJsonResourceInfo info;
    info.preloadInfo = std::make_unique<PreloadInfo>();
    info.preloadInfo->fileName = file;
    scan(info, doc.root());
    for (const std::string& t : info.textureFiles)
        if (t.empty()) __builtin_trap();
}

// What one layout input leaves in the process-wide caches goes.
inline void clearLayoutCaches() {
    YKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    eng::AutoreleasePool::current()->clear();
    eng::Label::purgeCachedFonts();
}

} // namespace fuzz
