/*
 * Connects the core's world interface to this layer's characters and tile map, and makes the scene
 * of kGameNumberCloth loadable by its number. The core registers first, then this layer adds its
 * own entries on top.
 */
#include "world/WorldLibrary.h"

#include "core/CoreLibrary.h"
#include "core/PLoader.h"
#include "core/WorldSeam.h"
#include "engine/base/ProcessReset.h"
#include "world/Model.h"
#include "world/ModelSprite.h"
#include "world/P001.h"
#include "world/TiledMapHelper.h"
#include "world/Zelly.h"

namespace {

// The world's answers to the core: its real characters and tile map.
class TownWorldServices : public WorldServices {
public:
    MapCharacter* createModel(int modelNo) override { return Model::createWithModelNo(modelNo); }
    MapCharacter* createModelSprite(int modelNo) override { return ModelSprite::createWithModelNo(modelNo); }
    DressedCharacter* createZelly() override { return Zelly::create(); }
    TownTileMap& tileMap() override { return *TiledMapHelper::getInstance(); }
};

// Static storage keeps this object alive after registration returns, since only its address is
// handed over.
TownWorldServices s_services;

} // namespace

void registerWorldLibrary() {
    registerCoreLibrary();
    setWorldServices(&s_services);
    PLoader::add(kGameNumberCloth, &P001::createScene, &P001::asyncLoadSceneResource);
    eng::addProcessReset("world.tiledMapHelper", &TiledMapHelper::resetForProcess);
}
