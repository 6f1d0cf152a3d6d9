// Layouts in the editor's 1.x format (written in the next step).
#include "Family.h"

namespace assetgen {

bool generateLayouts(const DataFile&, Pack&) { return true; }

} // namespace assetgen
