// Pictures drawn from descriptions (Draw.h):
//   { "pictures": [ { "path": "button/back.png", DESCRIPTION...,
//                     "variants": { "_selected": { overrides... }, ... },
//                     "series": { "from": 1, "to": 6, "hue": degrees per step } }, ... ],
//     "clothes": { "palette": ["#rrggbb", ...], "slots": { SLOT: DESCRIPTION },
//                  "sets": [ { "folder": "game/p001_cloth/%s/image/",
//                              "items": { CATEGORY: { "01": [SLOT, ...], ... } } } ],
//                  "icons": { "folder": "game/p001_cloth/%s/icon/", "from": 1, "to": 9,
//                             "card": DESCRIPTION, "pieces": { CATEGORY: SLOT } } } }
// A variant is the same picture with some members replaced, written beside
// it with the suffix before ".png" (button/email.png -> button/email_selected.png).
// A series makes one picture per number: "%02d" in the path and "{n}" in the
// texts take the number, and "hue" turns the colours around the colour wheel
// by that many degrees per step.
// Clothes: every listed file CATEGORY + item + "_" + SLOT + ".png" in the
// folder of its set (with the category for "%s"), drawn as the slot's
// description in the palette colour of its item; the drawer icons
// CATEGORY + item + ".png" show the category's chief piece on a card.
#include <cmath>
#include <string>

#include "Draw.h"
#include "Family.h"

namespace assetgen {
namespace {

std::string withSuffix(const std::string& path, const std::string& suffix) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path + suffix : path.substr(0, dot) + suffix + path.substr(dot);
}

bool makeOne(const DataFile& file, const JsonValue& item, const std::string& path, Pack& pack) {
    bool ok = pack.add(path, encodePng(draw::describe(file, item)));
    if (const JsonValue* variants = file.object(item, "variants")) {
        for (const auto& v : variants->GetObject()) {
            if (!v.value.IsObject()) {
                file.error("variant %s of %s is no object", v.name.GetString(), path.c_str());
                continue;
            }
            rapidjson::Document copy;
            copy.CopyFrom(item, copy.GetAllocator());
            copy.RemoveMember("variants");
            draw::overlay(copy, v.value, copy.GetAllocator());
            ok = pack.add(withSuffix(path, v.name.GetString()), encodePng(draw::describe(file, copy))) && ok;
        }
    }
    return ok;
}

bool makeClothes(const DataFile& file, const JsonValue& clothes, Pack& pack) {
    const std::vector<std::string> palette = file.strings(clothes, "palette");
    const JsonValue* slots = file.object(clothes, "slots");
    const JsonValue* sets = file.array(clothes, "sets");
    if (palette.empty() || !slots || !sets) {
        file.error("clothes need a palette, slots and sets");
        return false;
    }
    bool ok = true;
    for (const JsonValue& set : sets->GetArray()) {
        const std::string folder = file.str(set, "folder");
        const JsonValue* items = file.object(set, "items");
        if (!items) continue;
        for (const auto& category : items->GetObject()) {
            const std::string cat = category.name.GetString();
            if (!category.value.IsObject()) continue;
            for (const auto& item : category.value.GetObject()) {
                const std::string number = item.name.GetString();
                const int n = std::atoi(number.c_str());
                for (const JsonValue& slotName : item.value.GetArray()) {
                    const std::string slot = slotName.IsString() ? slotName.GetString() : "";
                    if (!slots->HasMember(slot.c_str())) {
                        file.error("clothes slot %s has no description", slot.c_str());
                        ok = false;
                        continue;
                    }
                    rapidjson::Document desc;
                    desc.CopyFrom((*slots)[slot.c_str()], desc.GetAllocator());
                    const std::string colour = palette[static_cast<size_t>(n) % palette.size()];
                    if (desc.HasMember("colour")) desc["colour"].SetString(colour.c_str(), desc.GetAllocator());
                    else desc.AddMember("colour", JsonValue(colour.c_str(), desc.GetAllocator()), desc.GetAllocator());
                    const std::string path = draw::replaceAll(folder, "%s", cat) + cat + number + "_" + slot + ".png";
                    ok = pack.add(path, encodePng(draw::describe(file, desc))) && ok;
                }
            }
        }
    }
    // Drawer icons: a card with the category's chief piece in the item's colour.
    if (const JsonValue* icons = file.object(clothes, "icons")) {
        const std::string folder = file.str(*icons, "folder");
        const JsonValue* card = file.object(*icons, "card");
        const JsonValue* pieces = file.object(*icons, "pieces");
        const int from = file.integer(*icons, "from", 1), to = file.integer(*icons, "to", 9);
        if (!card || !pieces || folder.empty()) {
            file.error("clothes icons need a folder, a card and the pieces by category");
            return false;
        }
        for (const auto& piece : pieces->GetObject()) {
            const std::string cat = piece.name.GetString();
            const std::string slot = piece.value.IsString() ? piece.value.GetString() : "";
            if (!slots->HasMember(slot.c_str())) {
                file.error("clothes icon piece %s has no description", slot.c_str());
                ok = false;
                continue;
            }
            for (int n = from; n <= to; ++n) {
                Picture icon = draw::describe(file, *card);
                rapidjson::Document desc;
                desc.CopyFrom((*slots)[slot.c_str()], desc.GetAllocator());
                const std::string colour = palette[static_cast<size_t>(n) % palette.size()];
                if (desc.HasMember("colour")) desc["colour"].SetString(colour.c_str(), desc.GetAllocator());
                else desc.AddMember("colour", JsonValue(colour.c_str(), desc.GetAllocator()), desc.GetAllocator());
                const Picture part = draw::describe(file, desc);
                draw::paste(icon, part, (icon.w - part.w) / 2, (icon.h - part.h) / 2);
                char number[8];
                std::snprintf(number, sizeof(number), "%02d", n);
                ok = pack.add(draw::replaceAll(folder, "%s", cat) + cat + number + ".png", encodePng(icon)) && ok;
            }
        }
    }
    return ok;
}

} // namespace

bool generatePictures(const DataFile& file, Pack& pack) {
    bool ok = true;
    if (const JsonValue* list = file.array(file.root(), "pictures")) {
        for (const JsonValue& item : list->GetArray()) {
            const std::string path = file.str(item, "path");
            if (path.empty()) {
                file.error("a picture without a path");
                ok = false;
                continue;
            }
            const JsonValue* series = file.object(item, "series");
            if (!series) {
                ok = makeOne(file, item, path, pack) && ok;
                continue;
            }
            const int from = file.integer(*series, "from", 1), to = file.integer(*series, "to", 1);
            const float hue = static_cast<float>(file.num(*series, "hue", 0));
            if (to < from || to - from > 200) {
                file.error("series of %s must run from a number to a larger one (at most 200)", path.c_str());
                ok = false;
                continue;
            }
            for (int n = from; n <= to; ++n) {
                rapidjson::Document copy;
                copy.CopyFrom(item, copy.GetAllocator());
                draw::numbered(copy, n, hue * static_cast<float>(n - from), copy.GetAllocator());
                ok = makeOne(file, copy, draw::formatNumber(path, n), pack) && ok;
            }
        }
    }
    if (const JsonValue* clothes = file.object(file.root(), "clothes")) ok = makeClothes(file, *clothes, pack) && ok;
    return ok;
}

} // namespace assetgen
