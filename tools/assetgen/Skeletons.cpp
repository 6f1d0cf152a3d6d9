// The skeleton family: tools/data/skeletons/*.json. A file with "figures"
// describes characters (Figures.h), one with "buildings" buildings
// (Buildings.h); any other describes skeletons of parts (SkeletonSpec.h).
#include "Buildings.h"
#include "Family.h"
#include "Figures.h"
#include "SkeletonSpec.h"

namespace assetgen {

bool generateSkeletons(const DataFile& file, Pack& pack) {
    if (file.root().IsObject() && file.root().HasMember("figures")) return skel::makeFigures(file, pack);
    if (file.root().IsObject() && file.root().HasMember("buildings")) return skel::makeBuildings(file, pack);
    std::string error;
    skel::FamilySpec family;
    if (!skel::readFamily(file, family, error)) {
        file.error("%s", error.c_str());
        return false;
    }
    bool ok = true;
    for (const skel::SkeletonSpec& spec : family.skeletons) {
        skel::Skeleton s;
        if (!skel::buildSkeleton(spec, family.resolution, s, error)) {
            file.error("%s: %s", spec.name.c_str(), error.c_str());
            ok = false;
            continue;
        }
        ok = skel::addSkeletonFiles(s, spec.folder.empty() ? family.folder : spec.folder, spec.name, pack) && ok;
    }
    return ok;
}

} // namespace assetgen
