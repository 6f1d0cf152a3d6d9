// assets/ is what the generator makes from tools/data: a data file or a
// generator changed without `scripts/make-assets` shows here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Generate.h"

namespace {

TEST(PackStaleTest, AssetsAreWhatTheDataMakes) {
    assetgen::Pack pack;
    ASSERT_TRUE(assetgen::generatePack(assetgen::defaultDataRoot(), pack)) << "a data file has errors (see the log)";
    const std::vector<std::string> stale = pack.compareWith(ZELLY_ASSETS_DIR, assetgen::handKeptFiles());
    std::string list;
    for (const std::string& line : stale) list += "  " + line + "\n";
    EXPECT_TRUE(stale.empty()) << "assets/ is stale; run scripts/make-assets:\n" << list;
}

TEST(PackStaleTest, TwoRunsMakeTheSameBytes) {
    assetgen::Pack first, second;
    ASSERT_TRUE(assetgen::generatePack(assetgen::defaultDataRoot(), first));
    ASSERT_TRUE(assetgen::generatePack(assetgen::defaultDataRoot(), second));
    ASSERT_EQ(first.files().size(), second.files().size());
    for (const auto& [path, bytes] : first.files()) {
        const assetgen::Bytes* other = second.find(path);
        ASSERT_NE(other, nullptr) << path;
        EXPECT_TRUE(*other == bytes) << path << " differs between two runs";
    }
}

} // namespace
