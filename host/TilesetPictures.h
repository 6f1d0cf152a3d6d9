#pragma once
// Stand-in pictures for tile maps whose tileset pictures are not at hand (the
// sample maps of shared/realdata come without theirs): every tile of such a
// tileset gets a colour of its own with a darker rim, laid out with the
// tileset's margin and spacing, so a drawn map shows its structure.
//
// The pictures go into the texture cache under the path the map looks for
// (TMXTilesetInfo::imagePath), so call this after reading the map's
// description and before making the map node from it:
//     auto info = eng::TMXMapInfo::parseFile(path);
//     host::provideTilesetPictures(*info);
//     auto* map = eng::createInitialisedBy<eng::TMXTiledMap>(...initWithMapInfo(*info)...);
#include <cstdint>

#include "engine/base/Types.h"
#include "engine/tilemap/TMXMapInfo.h"

namespace eng {
class TMXTiledMap;
}

namespace host {

// The colour of tile `id` (0-based within its tileset) in a stand-in picture.
eng::Color4B standInTileColour(uint32_t id);

// Registers stand-in pictures for the tilesets whose picture file is missing
// and not in the texture cache; returns how many it made.
int provideTilesetPictures(const eng::TMXMapInfo& info);

// Reads a map file, provides stand-in pictures and makes the node; null when
// the file cannot be read (autoreleased otherwise).
eng::TMXTiledMap* loadMapWithStandIns(const std::string& file);

} // namespace host
