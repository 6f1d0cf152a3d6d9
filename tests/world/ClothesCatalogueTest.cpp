// The clothes catalogue: how many pictures each category has, which slots each
// item fills, and the naming rules the dressed character relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/platform/FileUtils.h"
#include "world/ClothesCatalogue.h"
#include "world/Zelly.h"
#include "ZellyFixture.h"

namespace {

using Slots = std::set<std::string>;

// The slots item `item` of a category fills.
Slots slotsOf(const std::string& category, int item) {
    Slots slots;
    // The prefix carries the item number, so one item's files can be picked out of the category's
    // whole list.
    const std::string prefix = clothes::itemPrefix(category, item);
    // An unknown category makes at() throw, which fails the test instead of returning an empty set
    // that looks like a valid answer.
    for (const std::string& file : clothes::wardrobeCatalogue().at(category))
        if (file.rfind(prefix, 0) == 0) slots.insert(clothes::slotOfFile(file));
    return slots;
}

TEST(ClothesCatalogue, FileCountsByCategory) {
    const clothes::Table& table = clothes::wardrobeCatalogue();
    // Fatal, because the at() calls below would throw on a missing category. With the four names
    // looked up, a size of 4 also rules out a fifth.
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table.at("hat").size(), 9u);
    EXPECT_EQ(table.at("head").size(), 15u);
    EXPECT_EQ(table.at("cloth").size(), 46u);
    EXPECT_EQ(table.at("item").size(), 9u);
}

// Every slot a category's items use: all of them are emptied when it is redressed.
TEST(ClothesCatalogue, SlotsOfEachCategory) {
    const struct {
        const char* category;
        Slots slots;
    } cases[] = {
        {"hat", {"hat"}},
        {"head", {"hairl", "hairr", "toudinh"}},
        {"cloth", {"arml", "armrshort", "armrlong", "body", "legl", "legr"}},
        {"item", {"iteml01", "itemr01"}},
    };
    for (const auto& c : cases) {
        // The union over all items of the category. Comparing whole sets catches a slot that went
        // missing as well as a new one that redressing would have to empty.
        Slots all;
        for (const std::string& file : clothes::wardrobeCatalogue().at(c.category))
            all.insert(clothes::slotOfFile(file));
        EXPECT_EQ(all, c.slots) << c.category;
    }
}

// One row per item number, one column per category. Item 0 exists only as clothing and has no leg
// slots; items 2, 5 and 9 fill the single head slot "toudinh" where the others fill "hairl" and
// "hairr"; item 2 is also the only one held on the right.
TEST(ClothesCatalogue, SlotsOfEachItem) {
    const Slots none, hat{"hat"}, hair{"hairl", "hairr"}, top{"toudinh"}, left{"iteml01"};
    const Slots shortNoLegs{"arml", "armrshort", "body"}, longSleeves{"arml", "armrlong", "body", "legl", "legr"},
        shortSleeves{"arml", "armrshort", "body", "legl", "legr"};
    const struct {
        int item;
        Slots hat, head, cloth, item2;
    } rows[] = {
        {0, none, none, shortNoLegs, none},
        {1, hat, hair, longSleeves, left},
        {2, hat, top, shortSleeves, {"itemr01"}},
        {3, hat, hair, shortNoLegs, left},
        {4, hat, hair, longSleeves, left},
        {5, hat, top, shortSleeves, left},
        {6, hat, hair, shortSleeves, left},
        {7, hat, hair, shortSleeves, left},
        {8, hat, hair, longSleeves, left},
        {9, hat, top, shortSleeves, left},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(slotsOf("hat", r.item), r.hat) << r.item;
        EXPECT_EQ(slotsOf("head", r.item), r.head) << r.item;
        EXPECT_EQ(slotsOf("cloth", r.item), r.cloth) << r.item;
        EXPECT_EQ(slotsOf("item", r.item), r.item2) << r.item;
    }
    // One past the last row: no file starts with that prefix, so the result is an empty set and
    // not an error.
    EXPECT_EQ(slotsOf("cloth", 10), none);
}

// Each name holds exactly one "_" and one ".", so both ways of reading its
// slot agree; and every picture is in its category's folder.
TEST(ClothesCatalogue, NamesFollowTheScheme) {
    for (const auto& [category, files] : clothes::wardrobeCatalogue()) {
        for (const std::string& file : files) {
            EXPECT_EQ(std::count(file.begin(), file.end(), '_'), 1) << file;
            EXPECT_EQ(std::count(file.begin(), file.end(), '.'), 1) << file;
            // Two separate functions read the slot out of a file name, one on the character and
            // one in the catalogue. They must agree, or a picture would be listed for one slot and
            // worn in another.
            EXPECT_EQ(Zelly::getSlotName(file), clothes::slotOfFile(file)) << file;
            EXPECT_EQ(file.rfind(category, 0), 0u) << file;
        }
    }
}

TEST(ClothesCatalogue, CategoriesFoldersAndSuits) {
    // Category numbers run from 1 to 4. Either side of that range gives a null pointer, and 0 is
    // also the answer for an unknown name, so a failed lookup by name cannot be taken for a
    // category.
    EXPECT_STREQ(clothes::categoryName(1), "hat");
    EXPECT_STREQ(clothes::categoryName(4), "item");
    EXPECT_EQ(clothes::categoryName(0), nullptr);
    EXPECT_EQ(clothes::categoryName(5), nullptr);
    EXPECT_EQ(clothes::categoryNumber("cloth"), 3);
    EXPECT_EQ(clothes::categoryNumber("shoe"), 0);
    EXPECT_EQ(clothes::imageFolder("head"), "game/p001_cloth/head/image/");
    // The item number is padded to two digits, as in the picture names.
    EXPECT_EQ(clothes::iconFile("item", 3), "game/p001_cloth/item/icon/item03.png");
    // A suit's item number is the suit number plus 3, so suits 1 to 6 stand for items 4 to 9.
    EXPECT_EQ(clothes::suitItem(1), 4);
    EXPECT_EQ(clothes::suitItem(6), 9);
}

TEST(ClothesCatalogue, ATableLeavesOutNamesOfNoCategory) {
    // Two names are dropped: "shoe" is no category, and "_x.png" has nothing before its
    // underscore. The other two each start a category of their own, hence a table of 2.
    const std::string_view names[] = {"hat01_hat.png", "shoe01_foot.png", "_x.png", "cloth00_body.png"};
    const clothes::Table table = clothes::tableOf(names);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("hat"), std::vector<std::string>{"hat01_hat.png"});
    EXPECT_EQ(table.at("cloth"), std::vector<std::string>{"cloth00_body.png"});
    // A slot lies between the underscore and the dot; with either one missing the result is empty.
    EXPECT_EQ(clothes::slotOfFile("nounderscore.png"), "");
    EXPECT_EQ(clothes::slotOfFile("a_b"), "");
}

class ClothesPackTest : public ZellyFixture {};

// The pack has a picture for every worn file and an icon for every offered item.
TEST_F(ClothesPackTest, EveryPictureAndIconIsInThePack) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    for (const auto& [category, names] : clothes::wardrobeCatalogue()) {
        for (const std::string& name : names)
            EXPECT_TRUE(files->isFileExist(clothes::imageFolder(category) + name)) << name;
        // Icons are looked up by number over the offered range and not from the file list, so an
        // offered item without an icon fails here even when all its worn pictures are present.
        for (int item = clothes::kFirstOfferedItem; item <= clothes::kLastOfferedItem; ++item)
            EXPECT_TRUE(files->isFileExist(clothes::iconFile(category, item))) << category << item;
    }
}

} // namespace
