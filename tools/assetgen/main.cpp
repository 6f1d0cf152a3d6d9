// Makes the built-in resource pack from the data files under tools/data
// (see Family.h for how the families plug in). Deterministic: the same data
// gives the same bytes.
//
//   zelly-assetgen OUT_DIR [--data DIR]          write the pack (removing files it no longer makes)
//   zelly-assetgen --check OUT_DIR [--data DIR]  list what is stale; exit 1 when anything is
//   zelly-assetgen --model FILE.gltf|FILE.glb    the 3D test model alone
#include <cstdio>
#include <string>

#include "Generate.h"
#include "Picture.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: zelly-assetgen [--check] OUT_DIR [--data DIR] | zelly-assetgen --model FILE.gltf|FILE.glb\n");
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--model") {
        if (argc < 3) return 2;
        const bool ok = assetgen::writeTestModel(argv[2]);
        std::printf("assetgen: model %s %s\n", argv[2], ok ? "written" : "not written");
        return ok ? 0 : 1;
    }
    const bool check = first == "--check";
    int i = check ? 2 : 1;
    if (i >= argc) return 2;
    const fs::path out = argv[i++];
    fs::path data = assetgen::defaultDataRoot();
    for (; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--data") data = argv[++i];

    assetgen::Pack pack;
    const bool made = assetgen::generatePack(data, pack);
    if (check) {
        const auto stale = assetgen::handKeptFiles();
        const std::vector<std::string> diff = pack.compareWith(out, stale);
        for (const std::string& line : diff) std::printf("%s\n", line.c_str());
        std::printf("assetgen: %zu files, %zu stale\n", pack.files().size(), diff.size());
        return made && diff.empty() ? 0 : 1;
    }
    const bool written = pack.writeTo(out, assetgen::handKeptFiles());
    std::printf("assetgen: %zu files, %zu bytes%s\n", pack.files().size(), pack.totalBytes(),
                made && written ? "" : " (with errors)");
    return made && written ? 0 : 1;
}
