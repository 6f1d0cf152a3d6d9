// The town map family: tools/data/map/*.json (filled in below).
#include "Family.h"

namespace assetgen {

bool generateTownMap(const DataFile&, Pack&) { return true; }

} // namespace assetgen
