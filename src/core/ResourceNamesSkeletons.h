#pragma once
// Skeletons the game loads by name (see ResourceNames.h for the shape).
// Included by ResourceNames.h after the types; not on its own.

namespace res {

// Every skeleton of the pack. Empty until the skeleton family lands.
inline constexpr std::span<const SkeletonName> kSkeletons{};

} // namespace res
