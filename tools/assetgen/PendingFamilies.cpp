// Families whose generators are still to come: their data files make nothing
// yet. This file goes when Skeletons*.cpp and TownMap*.cpp define them.
#include "Family.h"

namespace assetgen {

bool generateSkeletons(const DataFile&, Pack&) { return true; }
bool generateTownMap(const DataFile&, Pack&) { return true; }

} // namespace assetgen
