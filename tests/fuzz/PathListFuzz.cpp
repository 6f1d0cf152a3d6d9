// Bezier path lists from a file: nodes, sampled points and move actions.
#include "FuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "nodes/YKUtils.h"

// Writes the input to one scratch file and has each reader load it by name, with different sizes,
// times and flags. The results are dropped, since only the reading is tried.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    const std::string file = fuzz::scratch() + "path.plist";
    if (!fuzz::writeFile(file, data, size)) return 0;
    // The file name never changes, so older cache entries are dropped.
    eng::FileUtils::getInstance()->purgeCachedEntries();
    (void)YKUtils::preReadBezierPlist(file.c_str());
    (void)YKUtils::readBezierPonitsFromPlist(file.c_str(), 10, 10);
    (void)YKUtils::readBezierPonitsFromPlist(file.c_str(), 0, 1);
    (void)YKUtils::readBezierActionPlist(file.c_str(), 1.0f, false);
    (void)YKUtils::readBezierActionPlist(file.c_str(), 0.5f, true);
    eng::AutoreleasePool::current()->clear();
    return 0;
}
