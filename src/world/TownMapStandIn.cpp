#include "world/TownMapStandIn.h"

#include "engine/scene/Scene.h"
#include "layout/YKLayerJsonPreload.h"

eng::Scene* TownMapStandIn::createScene(void* argument) {
    auto* layer = new TownMapStandIn();
    layer->setSceneArgument(argument);
    layer->autorelease();
    // Without its layout the scene still runs (logged by the base).
    (void)layer->init();
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}

bool TownMapStandIn::asyncLoadSceneResource() {
    YKLayerJsonPreload::getInstance()->asyncPreload(kLayout, nullptr, nullptr);
    return true;
}

bool TownMapStandIn::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayout);
    return true;
}
