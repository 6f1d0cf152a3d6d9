/*
 * Looks only at the running scene's direct children, by dynamic_cast, so a map nested deeper is
 * not found.
 */
#include "core/TownMapHooks.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

TownMapHooks* TownMapHooks::running() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* map = dynamic_cast<TownMapHooks*>(child)) return map;
    return nullptr;
}
