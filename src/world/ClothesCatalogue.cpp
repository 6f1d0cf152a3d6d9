/*
 * Turns flat lists of picture names into outfits, with the file name as the sole source of
 * category, item and slot. tableOf sorts names by their leading letters, and itemPictures then
 * picks one item's files by prefix and maps them to slots. The worn item per category lives in the
 * key-value store, which itemPictures consults when asked for item -1. The wardrobe and the map
 * figure share this path and differ in table and folder.
 */
#include "world/ClothesCatalogue.h"

#include <cctype>

#include "engine/platform/UserDefault.h"
#include "nodes/YKUtils.h"

namespace clothes {

const char* categoryName(int number) {
    if (number < 1 || number > kCategoryCount) return nullptr;
    return kCategories[number - 1];
}

int categoryNumber(std::string_view name) {
    for (int i = 0; i < kCategoryCount; ++i)
        if (name == kCategories[i]) return i + 1;
    return 0;
}

Table tableOf(res::Names files) {
    Table table;
    for (std::string_view file : files) {
        // For "hat03_hat.png" the count stops at 3, giving "hat". The cast is needed because
        // isalpha is undefined for negative char values.
        size_t letters = 0;
        while (letters < file.size() && std::isalpha(static_cast<unsigned char>(file[letters]))) ++letters;
        const std::string_view category = file.substr(0, letters);
        if (categoryNumber(category) == 0) continue;
        // Appending keeps the list's order, on which itemPictures relies when two files claim one
        // slot.
        table[std::string(category)].emplace_back(file);
    }
    return table;
}

const Table& wardrobeCatalogue() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const Table table = tableOf(res::wardrobeClothes());
    return table;
}

std::string imageFolder(const std::string& category) { return "game/p001_cloth/" + category + "/image/"; }

std::string mapImageFolder(const std::string& category) { return "game/p001_cloth/" + category + "/image_main/"; }

SlotPictures itemPictures(const Table& table, const std::string& category, int item, const std::string& folder) {
    SlotPictures pictures;
    auto it = table.find(category);
    if (it == table.end()) return pictures;
    // Category "cloth" with item 1 gives "cloth01", which matches "cloth01_armrlong.png" and fills
    // slot "armrlong". Since emplace does not overwrite, the first file wins.
    const std::string prefix = itemPrefix(category, item == -1 ? storedItem(category) : item);
    for (const std::string& file : it->second)
        if (file.compare(0, prefix.size(), prefix) == 0) pictures.emplace(slotOfFile(file), folder + file);
    return pictures;
}

std::string selectKey(const std::string& category) { return "zelly_select_" + category; }

int storedItem(const std::string& category) {
    return eng::UserDefault::getInstance()->getIntegerForKey(selectKey(category).c_str(), 0);
}

void storeItem(const std::string& category, int item) {
    eng::UserDefault::getInstance()->setIntegerForKey(selectKey(category).c_str(), item);
}

std::string itemPrefix(const std::string& category, int item) { return YKUtils::stringAddInt(category.c_str(), item, 2); }

std::string iconFile(const std::string& category, int item) {
    return "game/p001_cloth/" + category + "/icon/" + itemPrefix(category, item) + ".png";
}

std::string slotOfFile(std::string_view fileName) {
    const size_t underscore = fileName.rfind('_');
    const size_t dot = fileName.rfind('.');
    // In "hat03_hat.png" the underscore is at 5 and the dot at 9, so 3 characters from 6 are
    // taken. A dot before the underscore must be refused, or the unsigned length would wrap.
    if (underscore == std::string_view::npos || dot == std::string_view::npos || dot <= underscore) return "";
    return std::string(fileName.substr(underscore + 1, dot - underscore - 1));
}

} // namespace clothes
