// Every name in the shared resource tables has its file in assets/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/ResourceNames.h"

namespace {

// Walks the single files, then the picture sets, joining each path to the assets folder fixed at
// compile time. It checks only that the path exists, with non-fatal expectations, so one run lists
// all the missing names.
std::filesystem::path assetPath(std::string_view p) { return std::filesystem::path(ZELLY_ASSETS_DIR) / std::string(p); }

TEST(ResourceNamesTest, EveryFileExists) {
    for (const res::FileName& f : res::allFiles()) EXPECT_TRUE(std::filesystem::exists(assetPath(f.path))) << f.path;
    for (const res::PictureSet& set : res::allPictureSets())
        for (std::string_view suffix : set.suffixes) {
            const std::string path = std::string(set.base) + std::string(suffix) + ".png";
            EXPECT_TRUE(std::filesystem::exists(assetPath(path))) << path;
        }
}

} // namespace
