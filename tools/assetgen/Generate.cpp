/*
 * Fills a pack from the data files: each family's folder is listed, and each .json file in it is
 * loaded and handed to that family's generate function. All families share the one pack, so a
 * later one can look up what an earlier one added, as layouts do with pictures. A failure is
 * remembered but does not stop the rest.
 */
#include "Generate.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "DataFile.h"
#include "Family.h"

namespace fs = std::filesystem;

namespace assetgen {

fs::path defaultDataRoot() { return ZELLY_ASSETGEN_DATA; }

const std::vector<std::string>& handKeptFiles() {
    static const std::vector<std::string> kKept = {};
    return kKept;
}

namespace {
std::vector<fs::path> dataFilesOf(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && e.path().extension() == ".json") out.push_back(e.path());
    // Directory iteration has no fixed order; sorting keeps the order of generation the same
    // between runs.
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

bool generatePack(const fs::path& dataRoot, Pack& pack) {
    bool ok = true;
    for (const Family& family : families()) {
        for (const fs::path& path : dataFilesOf(dataRoot / family.folder)) {
            DataFile file;
            if (!file.load(path, family.folder)) {
                ok = false;
                continue;
            }
            const bool made = family.generate(file, pack);
            // Errors are checked as well because a generator can record one and still return true,
            // as makeBitmapFont can after an unreadable face.
            if (!made || file.errors() > 0) {
                std::fprintf(stderr, "assetgen: %s: not made (%d errors)\n", path.c_str(), file.errors());
                ok = false;
            }
        }
    }
    return ok;
}

} // namespace assetgen
