/*
 * Passes path lookup and file reads to FileUtils and hands back plain strings and byte vectors.
 */
#include "engine/render/RenderFiles.h"

#include "engine/platform/FileUtils.h"

namespace eng::renderfiles {

std::string fullPathFor(const std::string& path) {
    if (path.empty()) return "";
    return FileUtils::getInstance()->fullPathForFilename(path);
}

bool readFile(const std::string& fullPath, std::vector<unsigned char>& out) {
    Data d = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (d.isNull()) {
        // A failed read leaves no earlier bytes in `out`.
        out.clear();
        return false;
    }
    out = d.takeBytes();
    return true;
}

} // namespace eng::renderfiles
