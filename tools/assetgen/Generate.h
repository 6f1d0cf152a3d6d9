#pragma once
// The generator's entry point: every family over its data files, into a pack.
#include <filesystem>
#include <string>
#include <vector>

#include "Pack.h"

namespace assetgen {

// tools/data of the source tree this generator was built from.
std::filesystem::path defaultDataRoot();

// Runs every family over its data files under dataRoot. False when a data
// file had an error or a family failed (the pack then holds what was made).
bool generatePack(const std::filesystem::path& dataRoot, Pack& pack);

// Files of assets/ that the generator does not make and must leave alone.
const std::vector<std::string>& handKeptFiles();

} // namespace assetgen
