// 2.x layout files: built into a running scene (the scratch folder holds a
// picture, a skeleton, a particle list, a tile map and a nested layout that
// they may name; "layout.json", the input itself, may be nested too), every
// play operation run for a few frames, the registry walked, and the
// preloader's scan run on the same text.
#include <string>

#include "FuzzSupport.h"
#include "LayoutFuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "layout/YKActionTimeline.h"
#include "layout/YKLayerJson2x.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKSkeletonData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    eng::Scene* sc = fuzz::layoutScene();
    const std::string file = "layout.json";
    if (!fuzz::writeFile(fuzz::scratch() + file, data, size)) return 0;
    eng::Director* d = eng::Director::getInstance();

    if (YKLayerJson2x* layout = YKLayerJson2x::create(file.c_str())) {
        sc->addChild(layout);
        for (int i = 0; i < layout->getSubNodeCount(); ++i) {
            const char* key = layout->getSubKeyByIndex(i);
            if (layout->getSubNode(key) == nullptr || !layout->getSubKeyByNode(layout->getSubNodeByIndex(i)))
                __builtin_trap();
            (void)layout->getSubSprite(key);
            (void)layout->getSubLayerJson(key);
        }
        eng::Node* target = eng::Node::create();
        sc->addChild(target);
        const char* name = nullptr;
        if (YKActionTimeline* t = layout->getActionTimeline()) {
            if (!t->getAnimationInfos().empty()) name = t->getAnimationInfos().front().name.c_str();
            (void)t->getAnimationDuration(name);
        }
        layout->playAllAnimation(false, true, nullptr, [](YKActionTimeline* c) { c->setFrameEventCallFunc([](eng::Frame*) {}); });
        d->advance(1.0f / 60);
        layout->playAnimation(name, false, false);
        layout->playAnimationOnly(name, false, true, nullptr, nullptr);
        layout->playAnimationFramesOnly(name, false, false, target, nullptr);
        layout->playAnimationRelative(target, name, false, true, nullptr);
        for (float dt : {1.0f / 60, 0.5f, 3.0f}) d->advance(dt);
        layout->playAllAnimation(true, false);
        d->advance(0.1f);
        layout->stopAllAnimation();
        target->removeFromParent();
        layout->removeFromParent();
        d->advance(0);
    }

    fuzz::preloadScan(data, size, file, [](PreloadJsonResourceInfo& info, eng::JsonValue root) {
        YKLayerJson2x::parseJsonPreloadRoot(info, root);
    });
    fuzz::clearLayoutCaches();
    return 0;
}
