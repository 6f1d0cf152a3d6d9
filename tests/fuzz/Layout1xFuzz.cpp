// 1.x layout files: built into a running scene (a picture, a sheet and a
// skeleton of the scratch folder can be named), their animations played for a
// few frames, the registry walked, and the preloader's scan run on the same text.
#include <string>

#include "FuzzSupport.h"
#include "LayoutFuzzSupport.h"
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


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    eng::Scene* sc = fuzz::layoutScene();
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

    fuzz::preloadScan(data, size, file, [](PreloadJsonResourceInfo& info, eng::JsonValue root) {
        YKLayerJson1x::parseJsonPreloadRoot(info, root);
    });
    fuzz::clearLayoutCaches();
    return 0;
}
