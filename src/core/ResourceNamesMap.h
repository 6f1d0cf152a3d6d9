#pragma once
// The town tile map's names (see ResourceNames.h for the shape).
// Included by ResourceNames.h after the types; not on its own.

namespace res {

// Every tile map of the pack. Empty until the town map lands.
inline constexpr std::span<const TileMapName> kTileMaps{};

} // namespace res
