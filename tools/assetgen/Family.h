#pragma once
// How a family of resources plugs into the generator.
//
// A family owns one folder of data files, tools/data/<folder>/*.json, and a
// function that turns one data file into pack files. Families run in the
// order of the table in Families.cpp (pictures first, so that later families
// can reuse a picture already made, or add a default one when none is), each
// over its files in name order. A family writes only through the pack, so the
// result does not depend on the disk, and adds nothing random but from its
// file's seed.
//
// Adding a family: write its function in its own source file(s) of this
// folder (the CMake target globs them), declare it below and add one line to
// the table in Families.cpp; put its data under tools/data/<folder>/.
#include <span>

#include "DataFile.h"
#include "Pack.h"

namespace assetgen {

// Turns one data file into files of the pack. Reports problems through
// file.error(); returns false when the file could not be made.
using FamilyFunction = bool (*)(const DataFile& file, Pack& pack);

struct Family {
    const char* folder;  // under tools/data/
    FamilyFunction generate;
};

// The families, in the order they run.
std::span<const Family> families();

// --- the families ------------------------------------------------------------------
bool generatePictures(const DataFile& file, Pack& pack);   // Pictures.cpp: icons, buttons, variants
bool generateFonts(const DataFile& file, Pack& pack);      // Fonts.cpp: bitmap fonts, packaged fonts
bool generateSounds(const DataFile& file, Pack& pack);     // Sounds.cpp
bool generateMessages(const DataFile& file, Pack& pack);   // Messages.cpp: the XML message tables
bool generateModels(const DataFile& file, Pack& pack);     // Model.cpp: the 3D test model
bool generateParticles(const DataFile& file, Pack& pack);  // Particles.cpp: particle lists
bool generateSkeletons(const DataFile& file, Pack& pack);  // Skeletons*.cpp: skeleton JSON, atlas, page
bool generateTownMap(const DataFile& file, Pack& pack);    // TownMap*.cpp: the tile map and its layout
bool generateLayouts(const DataFile& file, Pack& pack);    // Layouts.cpp: 1.x layouts

} // namespace assetgen
