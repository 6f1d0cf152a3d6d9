#include "world/WorldLibrary.h"

#include "core/CoreLibrary.h"
#include "core/PLoader.h"
#include "core/WorldSeam.h"
#include "core/WorldStandIns.h"
#include "engine/base/ProcessReset.h"
#include "world/Model.h"
#include "world/ModelSprite.h"
#include "world/TiledMapHelper.h"
#include "world/TownMapStandIn.h"

namespace {

// The world's answers to the core: its real characters and tile map.
class TownWorldServices : public WorldServices {
public:
    MapCharacter* createModel(int modelNo) override { return Model::createWithModelNo(modelNo); }
    MapCharacter* createModelSprite(int modelNo) override { return ModelSprite::createWithModelNo(modelNo); }
    // The dressed Zelly comes with the wardrobe's character; until then the
    // core's stand-in figure.
    DressedCharacter* createZelly() override { return StandInCharacter::create(0); }
    TownTileMap& tileMap() override { return *TiledMapHelper::getInstance(); }
};

TownWorldServices s_services;

} // namespace

void registerWorldLibrary() {
    registerCoreLibrary();
    setWorldServices(&s_services);
    eng::addProcessReset("world.tiledMapHelper", &TiledMapHelper::resetForProcess);
    // The town map's stand-in, until the map layer registers the real one.
    PLoader::add(kGameNumberMap, &TownMapStandIn::createScene, &TownMapStandIn::asyncLoadSceneResource);
}

void registerGameLibraries() { registerWorldLibrary(); }
