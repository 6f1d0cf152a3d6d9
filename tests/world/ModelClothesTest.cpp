// Zelly's clothes on the map: the catalogue of "image_main" pictures (its
// files, by category and item, against the pack's folders) and what the
// skeleton wears after loadClothes with the stored choice or a suit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "engine/base/Log.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "nodes/YKSkeletonAnimation.h"
#include "world/Model.h"

namespace {

using Slots = std::vector<std::string>;

// The slots each item fills, by category.
const std::map<std::string, std::map<int, Slots>>& catalogue() {
    // Shorthands for slot lists that several items share. They are static like the table, which is
    // built on the first call and then handed out by reference, so iterators into it stay valid
    // between calls.
    static const Slots hair{"hairl", "hairr"}, top{"toudinh"};
    static const Slots left{"arml2"}, right{"armr2"};
    // Each list is in alphabetical order, because EachItemNamesTheSlotsItFills compares it element
    // by element with the slots in file order. An item without a row, such as hat 0, has no
    // pictures at all.
    static const std::map<std::string, std::map<int, Slots>> table = {
        {"cloth",
         {
             {0, {"armls", "armrs", "body", "legl2", "legr2", "neck"}},
             {1, {"armls", "armlx", "armrs", "armrx", "body", "legl2", "legr2", "neck"}},
             {2, {"armls", "armrs", "body", "legl2", "legls", "legr2", "legrs"}},
             {3, {"armls", "armrs", "body", "legls", "legrs", "neck"}},
             {4, {"armls", "armlx", "armrs", "armrx", "body", "legl2", "legls", "legr2", "legrs", "neck"}},
             {5, {"armls", "armrs", "body", "legl2", "legr2", "neck"}},
             {6, {"armls", "armrs", "body", "legl2", "legr2"}},
             {7, {"body", "legl2", "legr2"}},
             {8, {"armls", "armlx", "armrs", "armrx", "body", "legl2", "legls", "legr2", "legrs"}},
             {9, {"armls", "armrs", "body", "legl2", "legls", "legr2", "legrs", "neck"}},
             {10, {"armls", "armlx", "armrs", "armrx", "body", "legl2", "legls", "legr2", "legrs", "neck"}},
         }},
        {"hat", {{1, {"hat"}}, {2, {"hat"}}, {3, {"hat"}}, {4, {"hat"}}, {5, {"hat"}},
                 {6, {"hat"}}, {7, {"hat"}}, {8, {"hat"}}, {9, {"hat"}}, {10, {"hat"}}}},
        {"head", {{1, hair}, {2, top}, {3, hair}, {4, hair}, {5, top}, {6, hair}, {7, hair}, {8, hair}, {9, top},
                  {10, {"hairl", "hairr", "toudinh"}}}},
        {"item", {{1, left}, {2, right}, {3, left}, {4, left}, {5, left}, {6, left}, {7, left}, {8, left}, {9, left},
                  {10, {"arml2", "armr2"}}}},
    };
    return table;
}

// Pads to two digits: cloth 7 becomes "cloth07", while 10 stays "cloth10".
std::string itemName(const std::string& category, int item) {
    return category + (item < 10 ? "0" : "") + std::to_string(item);
}

class ModelClothesTest : public CharacterFixture {
protected:
    // A fatal failure here keeps the test body from running, so the tests use zelly and her
    // skeleton without checking them again.
    void SetUp() override {
        CharacterFixture::SetUp();
        zelly = addModel(0);
        ASSERT_NE(zelly, nullptr);
        ASSERT_NE(zelly->getModelSkeleton(), nullptr);
    }
    // The picture a slot shows now: the page of its slot-picture attachment,
    // "" when it shows nothing, "<skeleton>" for one of the skeleton's own.
    std::string wearing(const std::string& slotName) const {
        const eng::skel::Slot* slot = zelly->getModelSkeleton()->findSlot(slotName);
        if (!slot) return "<no slot>";
        const eng::skel::Attachment* a = slot->attachment();
        if (!a) return "";
        // This check has to come before the cast below: only an attachment under this name is
        // taken to be a slot picture with a region. The skeleton's own attachments may be of
        // another kind.
        if (a->name() != YKSkeletonAnimation::SLOT_ATTACHMENT_NAME) return "<skeleton>";
        const auto* region = static_cast<const eng::skel::RegionAttachment*>(a)->region();
        return region && region->page ? region->page->name : "<no page>";
    }
    // Every clothes slot of every category shows exactly the pictures of `items`
    // (category -> item; an absent category or item wears nothing).
    void expectWearing(const std::map<std::string, int>& items) {
        // Starts with every slot of the catalogue expected to be empty and then fills in the worn
        // ones. A picture left over from earlier clothes therefore fails the comparison, even in a
        // category that the caller did not name.
        std::map<std::string, std::string> want;
        for (const auto& [category, byItem] : catalogue()) {
            for (const auto& [item, slots] : byItem) {
                for (const std::string& slot : slots) want.emplace(slot, "");
            }
        }
        for (const auto& [category, item] : items) {
            auto it = catalogue().at(category).find(item);
            // An item beyond the catalogue leaves its category's slots expected empty.
            if (it == catalogue().at(category).end()) continue;
            for (const std::string& slot : it->second) {
                // For cloth 7 and the slot "body" this gives
                // "game/p001_cloth/cloth/image_main/cloth07_body.png". No two categories share a
                // slot, so the order in which they are handled does not matter.
                want[slot] = "game/p001_cloth/" + category + "/image_main/" + itemName(category, item) + "_" + slot + ".png";
            }
        }
        for (const auto& [slot, picture] : want) EXPECT_EQ(wearing(slot), picture) << slot;
    }
    Model* zelly = nullptr;
};

TEST_F(ModelClothesTest, TheCatalogueHoldsEveryImageMainPictureOfThePack) {
    const Model::ClothesTable table = Model::mapClothesTable();
    const std::map<std::string, size_t> counts = {{"hat", 10}, {"head", 18}, {"cloth", 78}, {"item", 11}};
    size_t total = 0;
    // Equal sizes plus a hit for each name below mean that the table has these four categories and
    // no others.
    ASSERT_EQ(table.size(), counts.size());
    for (const auto& [category, count] : counts) {
        SCOPED_TRACE(category);
        ASSERT_EQ(table.count(category), 1u);
        const std::vector<std::string>& files = table.at(category);
        // The set comparison below would hide a name listed twice; this count does not.
        EXPECT_EQ(files.size(), count);
        total += files.size();
        // Exactly the files of the pack's folder.
        std::set<std::string> inFolder;
        // Read straight from the assets folder on disk, so a picture added there without a table
        // entry fails, and so does an entry without a picture.
        const std::string folder = std::string(ZELLY_ASSETS_DIR) + "/game/p001_cloth/" + category + "/image_main";
        for (const auto& f : std::filesystem::directory_iterator(folder)) inFolder.insert(f.path().filename().string());
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), inFolder);
    }
    EXPECT_EQ(total, 117u);
}

TEST_F(ModelClothesTest, EachItemNamesTheSlotsItFills) {
    zelly->setFilePathMap();
    for (const auto& [category, byItem] : catalogue()) {
        // Runs over all numbers from 0 to 10, not just the table's rows, so that a picture for an
        // item expected to have none is noticed too.
        for (int item = 0; item <= 10; ++item) {
            SCOPED_TRACE(itemName(category, item));
            Slots got;
            for (const std::string& file : zelly->getFilesListFromVector(category)) {
                if (file.rfind(itemName(category, item) + "_", 0) == 0) got.push_back(Model::getSlotName(file));
            }
            auto it = byItem.find(item);
            EXPECT_EQ(got, it == byItem.end() ? Slots{} : it->second);
        }
    }
    EXPECT_TRUE(zelly->getFilesListFromVector("shoes").empty());
    EXPECT_EQ(Model::getSlotName("cloth00_armls.png"), "armls");
    EXPECT_EQ(Model::getSlotName("head10_toudinh.png"), "toudinh");
}

TEST_F(ModelClothesTest, WithNothingStoredZellyWearsClothItem00Only) {
    // -1 asks for the stored choice; 0 and above are suit numbers.
    zelly->loadClothes(-1);
    expectWearing({{"cloth", 0}});
}

TEST_F(ModelClothesTest, ASuitNumberWearsItemPlusThreeInEveryCategory) {
    // Suit 0 is item 3, the lowest a suit number can reach; items 0 to 2 come only from the stored
    // choice.
    zelly->loadClothes(0);
    expectWearing({{"hat", 3}, {"head", 3}, {"cloth", 3}, {"item", 3}});
    zelly->loadClothes(6);
    expectWearing({{"hat", 9}, {"head", 9}, {"cloth", 9}, {"item", 9}});
    // Item 10 of the catalogue comes with suit 7.
    zelly->loadClothes(7);
    expectWearing({{"hat", 10}, {"head", 10}, {"cloth", 10}, {"item", 10}});
    // Beyond the catalogue every slot is empty.
    zelly->loadClothes(20);
    // Suit 20 would be item 23. The clothes of suit 7 must go all the same, and cloth item 0 does
    // not step in for them.
    expectWearing({});
}

TEST_F(ModelClothesTest, TheStoredChoiceIsWornPerCategoryAndRedressingClearsTheOld) {
    // Four different numbers, so a category that read another one's key would show the wrong item,
    // except that hat and item share 2.
    storeInt("zelly_select_hat", 2);
    storeInt("zelly_select_head", 10);
    storeInt("zelly_select_cloth", 4);
    storeInt("zelly_select_item", 2);
    EXPECT_EQ(Model::getItemSelect("head"), 10);
    zelly->loadClothes(-1);
    expectWearing({{"hat", 2}, {"head", 10}, {"cloth", 4}, {"item", 2}});
    // Short sleeves and no hat after long sleeves: the long sleeves go.
    storeInt("zelly_select_hat", 0);
    // Cloth 4 fills ten slots and cloth 7 only "body", "legl2" and "legr2", so the other seven
    // must be emptied. Hat 0 has no picture and leaves the hat slot empty.
    storeInt("zelly_select_cloth", 7);
    zelly->loadClothes(-1);
    expectWearing({{"head", 10}, {"cloth", 7}, {"item", 2}});
    // Counts over the whole skeleton, which also catches a picture in a slot that the catalogue
    // does not know and expectWearing does not look at.
    EXPECT_EQ(zelly->getModelSkeleton()->slotPictureCount(), 3u + 3u + 1u);  // head10, cloth07, item02
}

TEST_F(ModelClothesTest, TownsfolkHaveNoClothesSlotsAndWearNothing) {
    Model* vampire = addModel(1);
    ASSERT_NE(vampire, nullptr);
    // Set up before the calls so that it hears what they log.
    eng::LogCapture log;
    vampire->loadClothes(-1);
    // Both ways of choosing clothes are tried, the stored choice above and a suit here.
    vampire->loadClothes(2);
    EXPECT_EQ(vampire->getModelSkeleton()->slotPictureCount(), 0u);
    // Missing slots are normal for townsfolk, so dressing them must not log a line about a slot
    // picture either.
    EXPECT_EQ(log.count("slot picture"), 0u);
}

} // namespace
