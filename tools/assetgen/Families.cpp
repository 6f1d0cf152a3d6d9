#include "Family.h"

namespace assetgen {

std::span<const Family> families() {
    // Pictures come first and layouts last: a layout reuses the pictures,
    // skeletons and particle lists made before it and adds a plain picture
    // only for a path no other family makes.
    static const Family kFamilies[] = {
        {"pictures", generatePictures},
        {"fonts", generateFonts},
        {"sounds", generateSounds},
        {"messages", generateMessages},
        {"models", generateModels},
        {"particles", generateParticles},
        {"skeletons", generateSkeletons},
        {"map", generateTownMap},
        {"layouts", generateLayouts},
    };
    return kFamilies;
}

} // namespace assetgen
