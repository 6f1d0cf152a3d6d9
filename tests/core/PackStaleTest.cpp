// assets/ is what the generator makes from tools/data: a data file or a
// generator changed without `scripts/make-assets` shows here, and so does a
// generator that draws on anything but its data (two runs differ).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Generate.h"

namespace {

class PackStaleTest : public ::testing::Test {
protected:
    // One pack for the suite: making it takes a few seconds.
    static void SetUpTestSuite() {
        s_pack = std::make_unique<assetgen::Pack>();
        s_made = assetgen::generatePack(assetgen::defaultDataRoot(), *s_pack);
    }
    static void TearDownTestSuite() { s_pack.reset(); }

    static inline std::unique_ptr<assetgen::Pack> s_pack;
    static inline bool s_made = false;
};

TEST_F(PackStaleTest, AssetsAreWhatTheDataMakes) {
    ASSERT_TRUE(s_made) << "a data file has errors (see the log)";
    const std::vector<std::string> stale = s_pack->compareWith(ZELLY_ASSETS_DIR, assetgen::handKeptFiles());
    std::string list;
    for (const std::string& line : stale) list += "  " + line + "\n";
    EXPECT_TRUE(stale.empty()) << "assets/ is stale; run scripts/make-assets:\n" << list;
}

TEST_F(PackStaleTest, TwoRunsMakeTheSameBytes) {
    assetgen::Pack second;
    ASSERT_TRUE(assetgen::generatePack(assetgen::defaultDataRoot(), second));
    ASSERT_EQ(s_pack->files().size(), second.files().size());
    for (const auto& [path, bytes] : s_pack->files()) {
        const assetgen::Bytes* other = second.find(path);
        ASSERT_NE(other, nullptr) << path;
        EXPECT_TRUE(*other == bytes) << path << " differs between two runs";
    }
}

} // namespace
