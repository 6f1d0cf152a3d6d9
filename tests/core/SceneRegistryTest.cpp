#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Common.h"
#include "core/P301.h"
#include "core/PLoader.h"
#include "core/ZellyHR.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "support/LibrariesFixture.h"

namespace {

using SceneRegistryTest = testsupport::LibrariesTest;

// Counts the runs of createFirst, which tells a lookup that merely returns the function from one
// that calls it.
int s_created = 0;
eng::Scene* createFirst(void*) {
    ++s_created;
    return eng::Scene::create();
}
eng::Scene* createSecond(void*) { return nullptr; }
bool preloadNothing() { return false; }
bool preloadSomething() { return true; }

TEST_F(SceneRegistryTest, UnregisteredNumbersHaveNoLoader) {
    // 20 and 21 are valid game numbers that nothing has added at this point; 0, -1 and 23 lie
    // outside the range 1 to 22.
    for (int n : {0, 23, -1, 20, 21}) EXPECT_EQ(PLoader::getLoader(static_cast<GameNumber>(n)), nullptr) << n;
}

// The core registers its own scene, the home page; the layers above add theirs.
TEST_F(SceneRegistryTest, TheCoreRegistersTheHomePage) {
    const PLoader* home = PLoader::getLoader(kGameNumberHomePage);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getCreateSceneSelector(), &P301::createScene);
    EXPECT_EQ(home->getAsyncLoadSceneSelector(), &P301::asyncLoadSceneResource);
    EXPECT_EQ(PLoader::registeredNumbers(), std::vector<int>{kGameNumberHomePage});
}

TEST_F(SceneRegistryTest, TheFirstRegistrationOfANumberStays) {
    EXPECT_TRUE(PLoader::add(kGameNumberP031, createFirst, preloadNothing));
    // Both functions differ from the first pair, so the checks below would notice even a
    // half-replaced entry.
    EXPECT_FALSE(PLoader::add(kGameNumberP031, createSecond, preloadSomething));
    const PLoader* loader = PLoader::getLoader(kGameNumberP031);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getGameNumber(), kGameNumberP031);
    EXPECT_EQ(loader->getCreateSceneSelector(), &createFirst);
    EXPECT_EQ(loader->getAsyncLoadSceneSelector(), &preloadNothing);
}

TEST_F(SceneRegistryTest, LookupsGoByNumberWhateverTheRegistrationOrder) {
    // 22 is already taken by the home page, so this add is refused and the sorted list still holds
    // it once.
    for (int n : {20, 21, 1, 19, 22}) PLoader::add(static_cast<GameNumber>(n), createFirst, preloadNothing);
    EXPECT_EQ(PLoader::registeredNumbers(), (std::vector<int>{1, 19, 20, 21, 22}));
    EXPECT_EQ(PLoader::getLoader(kGameNumberMap)->getGameNumber(), kGameNumberMap);
}

TEST_F(SceneRegistryTest, TheProcessResetEmptiesTheRegistry) {
    PLoader::add(kGameNumberP011, createFirst, preloadNothing);
    PLoader::resetForProcess();
    EXPECT_EQ(PLoader::getLoader(kGameNumberP011), nullptr);
}

// A change to a number nobody registered must not start: null, a log line, and
// the caller stays where it is.
TEST_F(SceneRegistryTest, AChangeToAnUnregisteredNumberIsRefusedWithALogLine) {
    eng::LogCapture log;
    // The counter outlives a test, so it is cleared for the exact count at the end.
    s_created = 0;
    EXPECT_EQ(PLoader::loaderForChange(static_cast<GameNumber>(23), "gotoNextScene"), nullptr);
    EXPECT_TRUE(log.contains("gotoNextScene: no scene registered for game number; staying 23"));
    // Registered without a create function: refused the same way.
    PLoader::add(kGameNumberP041, nullptr, preloadNothing);
    EXPECT_EQ(PLoader::loaderForChange(kGameNumberP041, "gotoNextScene"), nullptr);
    PLoader::add(kGameNumberP051, createFirst, preloadNothing);
    const PLoader* loader = PLoader::loaderForChange(kGameNumberP051, "gotoNextScene");
    ASSERT_NE(loader, nullptr);
    EXPECT_NE(loader->getCreateSceneSelector()(nullptr), nullptr);
    // A count of one comes from the direct call above: loaderForChange checks for a create
    // function without running it.
    EXPECT_EQ(s_created, 1);
}

TEST_F(SceneRegistryTest, GameNamesByNumber) {
    // Numbers outside 1 to 22 get "P" and at least three digits, so 23 gives "P023" and 7000 gives
    // "P7000".
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "P011"},  {2, "P021"},  {3, "P022"},  {4, "P031"},  {5, "P041"},  {6, "P051"},     {7, "P052"},
        {8, "P053"},  {9, "P061"},  {10, "P062"}, {11, "P063"}, {12, "P071"}, {13, "P072"},    {14, "P081"},
        {15, "P082"}, {16, "P091"}, {17, "P092"}, {18, "P101"}, {19, "P102"}, {20, "MAP"},     {21, "CLOTH"},
        {22, "HOMEPAGE"}, {0, "P000"}, {23, "P023"}, {7000, "P7000"}};
    for (const auto& [n, name] : cases) {
        EXPECT_EQ(Common::getGameName(static_cast<GameNumber>(n)), name) << n;
        // The way back is checked for the named numbers, where the name wins over its digits:
        // "P011" is 1, not 11.
        if (n >= 1 && n <= 22) {
            EXPECT_EQ(Common::getGameNumber(name), n) << name;
        }
    }
}

TEST_F(SceneRegistryTest, GameNumbersOfTextsThatAreNoName) {
    // For a text that is no name, the number after the first character counts, whatever that
    // character is: "Q-7" gives -7. Without a leading number the result is 0, too large a value
    // stops at the int maximum, and case matters.
    const std::vector<std::pair<std::string, int>> cases = {
        {"P045", 45}, {"PX12", 0}, {"", 0}, {"P", 0}, {"Q-7", -7}, {"P99999999999999", 2147483647},
        {"HOMEPAGE", 22}, {"homepage", 0}};
    for (const auto& [text, n] : cases) EXPECT_EQ(Common::getGameNumber(text), n) << text;
}

TEST_F(SceneRegistryTest, PersonNames) {
    // The position in both lists is the person type, so their order must match.
    const char* capitalised[] = {"ZellyMain", "Vampire", "Dragon", "Zombie", "Primitive", "Boy", "Wolf", "Alien"};
    const char* lower[] = {"zellyMain", "vampire", "dragon", "zombie", "primitive", "boy", "wolf", "alien"};
    for (int type = 0; type < 8; ++type) {
        EXPECT_EQ(ZellyHR::getZellyName(type, true), capitalised[type]);
        EXPECT_EQ(ZellyHR::getZellyName(type, false), lower[type]);
    }
    // 8 is the first type past the end; unknown types give an empty name.
    for (int type : {8, -1, 1000}) {
        EXPECT_EQ(ZellyHR::getZellyName(type, true), "");
        EXPECT_EQ(ZellyHR::getZellyName(type, false), "");
    }
}

} // namespace
