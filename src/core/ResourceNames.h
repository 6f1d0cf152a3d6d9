#pragma once
// The resources the game loads by name, in one place: the scenes take their
// file, node, animation and picture names from these tables, and the pack's
// test walks them to find every file in assets/, of the right kind, reading
// cleanly. A name that game code loads and that is not here is a name the
// pack is not checked for.
//
// Tables are constexpr (texts in static storage), split by family:
//   ResourceNamesLayouts.h    layout files, the nodes looked up in them (with
//                             the kind the typed getter needs), their animations
//   ResourceNamesFiles.h      pictures (with their variants), particle lists,
//                             fonts and other single files
//   ResourceNamesSkeletons.h  skeleton files with their animations, skins,
//                             slots, bounding boxes and events
//   ResourceNamesMap.h        the town tile map: layers, object groups, points
// Sounds are named by the sound table (config/SoundTemplate.h) and messages by
// their keys in ResourceNamesFiles.h.
#include <cstdint>
#include <span>
#include <string_view>

#include "layout/YKLayerJson.h"
#include "nodes/YKSprite.h"
#include "platform/QMSnapshotLayer.h"
#include "platform/QMToolbar.h"

namespace res {

using Names = std::span<const std::string_view>;

// --- layouts -----------------------------------------------------------------------------
// A node the game looks up by its editor name; kind is the node kind its
// typed getter needs (kJsonNodeTypeNone: any kind, looked up with getSubNode).
struct LayoutNode {
    std::string_view name;
    JsonNodeType kind;
};

struct LayoutName {
    std::string_view file;
    std::span<const LayoutNode> nodes;
    Names animations;  // played by name (playAnimation)
};

// --- single files --------------------------------------------------------------------------
enum class FileKind : uint8_t {
    Picture,       // PNG
    ParticleList,  // property list of a particle system
    BitmapFont,    // BMFont text with its page picture
    TrueTypeFont,
    Json,          // any other JSON data
    Xml,
};

struct FileName {
    std::string_view path;
    FileKind kind;
};

// A picture with suffix variants: base "icon/job_01" with suffixes
// {"", "_blink"} names "icon/job_01.png" and "icon/job_01_blink.png".
struct PictureSet {
    std::string_view base;
    Names suffixes;
    // The picture's alpha is hit-tested: its border must be transparent.
    bool alphaTested = false;
};

// --- skeletons -----------------------------------------------------------------------------
struct SkeletonName {
    std::string_view json;
    std::string_view atlas;
    Names animations;  // played by name
    Names skins;       // set by name (besides "default")
    Names slots;       // looked up by name (clothes, attachments)
    Names boxes;       // bounding-box attachments hit-tested ("box", "clickBox")
    Names events;      // event names listened for
};

// --- tile maps -----------------------------------------------------------------------------
struct ObjectGroupName {
    std::string_view name;
    Names objects;  // object names looked up in the group
};

struct TileMapName {
    std::string_view file;
    Names layers;
    std::span<const ObjectGroupName> objectGroups;
};

} // namespace res

#include "core/ResourceNamesFiles.h"
#include "core/ResourceNamesLayouts.h"
#include "core/ResourceNamesMap.h"
#include "core/ResourceNamesSkeletons.h"

namespace res {

// Everything, for walking.
inline constexpr std::span<const LayoutName* const> allLayouts() { return kLayouts; }
inline constexpr std::span<const FileName> allFiles() { return kFiles; }
inline constexpr std::span<const PictureSet> allPictureSets() { return kPictureSets; }
// Clothes pictures by folder: "game/p001_cloth/" + category + folder + name.
inline constexpr Names wardrobeClothes() { return kWardrobeClothes; }
inline constexpr Names mapClothes() { return kMapClothes; }
inline constexpr std::span<const SkeletonName> allSkeletons() { return kSkeletons; }
inline constexpr std::span<const TileMapName> allTileMaps() { return kTileMaps; }
inline constexpr Names allMessageKeys() { return kMessageKeys; }

} // namespace res
