// Particle lists (written in the next step).
#include "Family.h"

namespace assetgen {

bool generateParticles(const DataFile&, Pack&) { return true; }

} // namespace assetgen
