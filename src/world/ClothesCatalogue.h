#pragma once
// The clothes catalogues: which pictures Zelly can wear, grouped by clothes
// category: the dressed Zelly's ("image" pictures) and her map figure's
// ("image_main"), with what both dress by: the stored choice and the pictures
// of one item. The file names carry everything else: a worn picture is
// named category + two-digit item number + "_" + skeleton slot + ".png"
// ("hat03_hat.png", "cloth01_armrlong.png"), and item n of a category is the
// set of its files starting with the category name and the two digits of n.
//
// Categories are "hat", "head", "cloth" and "item", numbered 1 to 4 in this
// order wherever a number or an order is needed. Item 0 is every category's
// default (only "cloth" has pictures for it); the wardrobe offers items 1 to 9;
// suit s (1 to 6) is item s + 3 in all four categories.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/ResourceNames.h"

namespace clothes {

inline constexpr int kCategoryCount = 4;
// The categories in their order; category number n is kCategories[n - 1].
inline constexpr const char* kCategories[kCategoryCount] = {"hat", "head", "cloth", "item"};
inline constexpr int kFirstOfferedItem = 1;
inline constexpr int kLastOfferedItem = 9;
inline constexpr int kSuitCount = 6;
inline constexpr int kSuitItemOffset = 3;

// The name of category 1 to 4; null for any other number.
const char* categoryName(int number);
// The number (1 to 4) of a category name; 0 for a name that is not a category.
int categoryNumber(std::string_view name);

// The item a suit is made of (suit + 3).
inline constexpr int suitItem(int suit) { return suit + kSuitItemOffset; }

// Category name -> its picture files, in the catalogue's order.
using Table = std::map<std::string, std::vector<std::string>>;
// Slot name -> picture path.
using SlotPictures = std::map<std::string, std::string>;

// Groups a flat list of picture names by their category (the letters before
// the item number); names without a category of the four are left out.
Table tableOf(res::Names files);
// The pictures the wardrobe's Zelly wears ("game/p001_cloth/<category>/image/").
const Table& wardrobeCatalogue();

// The folder of a category's worn pictures: "game/p001_cloth/" + category + "/image/".
std::string imageFolder(const std::string& category);
// The folder of the map figure's pictures: "game/p001_cloth/" + category + "/image_main/".
std::string mapImageFolder(const std::string& category);
// The drawer icon of item 1 to 9 of a category:
// "game/p001_cloth/" + category + "/icon/" + category + two digits + ".png".
std::string iconFile(const std::string& category, int item);
// The name prefix of one item: the category and the item in (at least) two digits ("hat03").
std::string itemPrefix(const std::string& category, int item);
// The pictures of one item of a category (item -1: the stored choice), slot by
// slot, each path the folder and the file name; the first file of a slot wins.
// Empty for a category the table lacks.
SlotPictures itemPictures(const Table& table, const std::string& category, int item, const std::string& folder);

// The stored choice: the worn item of a category under "zelly_select_" +
// category, 0 when absent.
std::string selectKey(const std::string& category);
int storedItem(const std::string& category);
void storeItem(const std::string& category, int item);

// The slot a picture fills: the text between the name's last "_" and its last
// "." ("cloth01_armrlong.png" -> "armrlong"); "" when the name has no such text.
std::string slotOfFile(std::string_view fileName);

} // namespace clothes
