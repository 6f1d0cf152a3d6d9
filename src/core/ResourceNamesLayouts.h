#pragma once
// Layout files the game loads, the nodes it looks up in each (by editor name,
// with the kind its typed getter needs) and the animations it plays by name
// (see ResourceNames.h). Included by ResourceNames.h after the types.

namespace res {

inline constexpr std::span<const LayoutName* const> kLayouts{};

} // namespace res
