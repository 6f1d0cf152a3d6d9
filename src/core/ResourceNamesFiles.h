#pragma once
// Single files the game loads by name: pictures (with their suffix variants),
// particle lists, fonts; and the message keys (see ResourceNames.h).
// Included by ResourceNames.h after the types; not on its own.

namespace res {

namespace picture {
inline constexpr std::string_view kPlain[] = {""};
} // namespace picture

inline constexpr PictureSet kPictureSets[] = {
    {"button/snapshot/close", picture::kPlain, true},
};

inline constexpr FileName kFiles[] = {
    {"fonts/numred.fnt", FileKind::BitmapFont},
};

inline constexpr std::string_view kMessageKeys[] = {
    "zelly:return",
};

} // namespace res
