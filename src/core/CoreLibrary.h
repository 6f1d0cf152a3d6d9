#pragma once
// The game core's start-up, and the start-up of every layer in order.
//
// registerCoreLibrary() is the core's own register function: the scene
// registry and the core's other tables are filled here (through an
// eng::Registry, engine/base/Registry.h) and their resets added to the
// process-reset list. Nothing yet.
//
// Each layer's register function first calls the one of the layer below it
// (engine, nodes, layout, config, platform, core), so calling a layer's function
// registers that layer and everything it stands on, lowest first.
// The whole game registers through registerGameLibraries() of the topmost
// layer (map/MapLibrary.h today).
void registerCoreLibrary();
