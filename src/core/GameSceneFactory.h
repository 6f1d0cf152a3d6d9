#pragma once
// The two functions every registered scene gives the scene registry, for a
// scene layer class `Layer` (a game scene base with a default constructor):
//   createGameScene<Layer>(argument)  a new layer with the scene argument,
//       autoreleased and initialised, inside a new engine scene. A layer whose
//       initialisation fell short (a missing layout) still runs: it logs what
//       it lacks and plays on without it.
//   preloadSceneLayout(file)  queues the layout with the layout preloader;
//       true, a preload for the loading scene to wait for.
// Main thread only.
#include "engine/scene/Scene.h"

bool preloadSceneLayout(const char* file);

template <class Layer>
eng::Scene* createGameScene(void* argument) {
    auto* layer = new Layer();
    layer->setSceneArgument(argument);
    layer->autorelease();
    (void)layer->init();  // see above: the scene runs with what it could build
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}
