/*
 * Saves lists of ints as comma-separated text under a key, then compares both the text left in
 * storage and the list read back from it. Seeding the storage with a text directly lets reading
 * and updating be checked apart from saving. The tests share one key, so each puts its own
 * starting text there before it checks anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Common.h"
#include "CoreFixture.h"
#include "engine/base/Log.h"

namespace {

using StoredListsTest = CoreFixture;
using List = std::vector<int>;
const char* const kKey = "test_list";

TEST_F(StoredListsTest, SavedTextAndReadBack) {
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    const std::vector<std::pair<List, std::string>> cases = {
        {{}, ""}, {{1, 0, 3}, "1,0,3"}, {{12, -3, 0}, "12,-3,0"}, {{5}, "5"},
        {{2147483647, -2147483647 - 1}, "2147483647,-2147483648"}};
    for (const auto& [list, text] : cases) {
        Common::saveListByKey(kKey, list);
        EXPECT_EQ(stored(kKey), text);
        EXPECT_EQ(Common::getListByKey(kKey), list) << text;
    }
    EXPECT_EQ(Common::getListByKey("never_stored"), List{});
}

// Texts the game never writes: every piece keeps its place, a piece without
// digits reads 0, numbers beyond the int range are clamped, nothing crashes.
TEST_F(StoredListsTest, GarbledTextsReadPieceByPiece) {
    const std::vector<std::pair<std::string, List>> cases = {
        {"1,x,,3", {1, 0, 0, 3}},
        {",", {0, 0}},
        {"7,", {7, 0}},
        {" 4,+5,-0,9z", {4, 5, 0, 9}},
        {"99999999999999999999,-99999999999999999999", {2147483647, -2147483647 - 1}},
        {"abc", {0}},
    };
    for (const auto& [text, list] : cases) {
        storeText(kKey, text);
        EXPECT_EQ(Common::getListByKey(kKey), list) << text;
    }
}

TEST_F(StoredListsTest, UpdatesSetOrAddOneEntry) {
    storeText(kKey, "1,0,3");
    Common::updateListByKey(kKey, 1, 2, true);
    EXPECT_EQ(stored(kKey), "1,2,3");
    Common::updateListByKey(kKey, 1, 7, false);
    EXPECT_EQ(stored(kKey), "1,7,3");
    // Adding 1 to the largest int keeps it there instead of wrapping to a negative number.
    storeText(kKey, "2147483647");
    Common::updateListByKey(kKey, 0, 1, true);
    EXPECT_EQ(stored(kKey), "2147483647");
}

TEST_F(StoredListsTest, AnEmptyListIsLeftAlone) {
    storeText(kKey, "");
    Common::updateListByKey(kKey, 0, 1, true);
    EXPECT_EQ(stored(kKey), "");
    // An absent key stays absent: the update must not create it, even as an empty text.
    Common::updateListByKey("never_stored", 0, 1, true);
    EXPECT_EQ(stored("never_stored"), "<absent>");
}

TEST_F(StoredListsTest, AnIndexOutsideTheListWritesNothingAndIsLogged) {
    eng::LogCapture log;
    storeText(kKey, "1,0,3");
    for (int index : {3, 4, 1000000, -1}) {
        Common::updateListByKey(kKey, index, 9, false);
        Common::updateListByKey(kKey, index, 9, true);
        EXPECT_EQ(stored(kKey), "1,0,3") << index;
    }
    // Four indexes, each tried with set and with add, give eight messages.
    EXPECT_EQ(log.count("index outside the stored list"), 8u);
}

} // namespace
