#include "core/WorldStandIns.h"

#include <memory>

namespace {

class StandInServices : public WorldServices {
public:
    MapCharacter* createModel(int modelNo) override { return StandInCharacter::create(modelNo); }
    MapCharacter* createModelSprite(int modelNo) override { return StandInCharacter::create(modelNo); }
    DressedCharacter* createZelly() override { return StandInCharacter::create(0); }
    TownTileMap& tileMap() override { return standInTileMap(); }
};

std::unique_ptr<StandInTileMap> s_tileMap;
StandInServices s_standIns;
WorldServices* s_services = nullptr;

} // namespace

StandInCharacter* StandInCharacter::create(int modelNo) {
    auto* character = new StandInCharacter();
    character->_modelNo = modelNo;
    character->autorelease();
    return character;
}

bool StandInTileMap::initTmxData(const std::string& file) {
    _path = file;
    ++_loadCount;
    return true;
}

StandInTileMap& standInTileMap() {
    if (!s_tileMap) s_tileMap = std::make_unique<StandInTileMap>();
    return *s_tileMap;
}

WorldServices& worldServices() { return s_services ? *s_services : s_standIns; }

void setWorldServices(WorldServices* services) { s_services = services; }

void resetWorldSeam() {
    s_services = nullptr;
    s_tileMap.reset();
}
