// The skeleton family: tools/data/skeletons/*.json. A file with "figures"
// describes characters (Figures.h), one with "buildings" buildings
// (Buildings.h); any other describes skeletons of parts (SkeletonPlan.h).
#include "Buildings.h"
#include "Family.h"
#include "Figures.h"
#include "SkeletonPlan.h"

namespace assetgen {

bool generateSkeletons(const DataFile& file, Pack& pack) {
    if (file.root().IsObject() && file.root().HasMember("figures")) return skel::makeFigures(file, pack);
    if (file.root().IsObject() && file.root().HasMember("buildings")) return skel::makeBuildings(file, pack);
    std::string error;
    skel::FamilyPlan family;
    if (!skel::readFamily(file, family, error)) {
        file.error("%s", error.c_str());
        return false;
    }
    bool ok = true;
    for (const skel::SkeletonPlan& plan : family.skeletons) {
        skel::Skeleton s;
        if (!skel::buildSkeleton(plan, family.resolution, s, error)) {
            file.error("%s: %s", plan.name.c_str(), error.c_str());
            ok = false;
            continue;
        }
        ok = skel::addSkeletonFiles(s, plan.folder.empty() ? family.folder : plan.folder, plan.name, pack) && ok;
    }
    return ok;
}

} // namespace assetgen
