/*
 * Routes each request for world services to an installed pointer, or to the built-in defaults
 * while that pointer is null. The pointer is borrowed, so its owner must keep the object alive
 * until another is set or the seam is reset.
 */
#include "core/WorldStandIns.h"

#include <memory>

namespace {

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
    // Built on first use; a reference kept across resetWorldSeam is no longer valid.
    if (!s_tileMap) s_tileMap = std::make_unique<StandInTileMap>();
    return *s_tileMap;
}

WorldServices& worldServices() { return s_services ? *s_services : s_standIns; }

void setWorldServices(WorldServices* services) { s_services = services; }

void resetWorldSeam() {
    s_services = nullptr;
    s_tileMap.reset();
}
