/*
 * Turns scene numbers into names and back, reads and writes integer lists as comma-joined text in
 * the key-value store, and passes label, advert and sound requests on to the engine and platform.
 * A list change is a full round trip: updateListByKey loads and parses the whole list, alters one
 * entry, then formats, stores and flushes it again. The name table and the sound controller are
 * static state built on first use, and resetForProcess drops both so that the next call builds
 * them anew.
 */
#include "core/Common.h"

#include <cctype>
#include <climits>

#include "config/SoundTemplate.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Label.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTag = "YKUtils";

// The position gives the scene number, starting at 1: "P011" is 1, "MAP" is 20 and "HOMEPAGE" is
// 22. An entry inserted in the middle would renumber every scene after it.
const char* const kGameNames[] = {"P011", "P021", "P022", "P031", "P041", "P051", "P052", "P053",
                                  "P061", "P062", "P063", "P071", "P072", "P081", "P082", "P091",
                                  "P092", "P101", "P102", "MAP",  "CLOTH", "HOMEPAGE"};
constexpr int kNamedGames = static_cast<int>(sizeof(kGameNames) / sizeof(kGameNames[0]));
} // namespace

std::map<int, std::string> Common::s_gameNamesMap;
QMAudioController* Common::s_sound = nullptr;

// --- scene names ---------------------------------------------------------------

std::string Common::getGameName(GameNumber number) {
    // An empty map means first use or a reset since, so the table is filled here and not at
    // start-up.
    if (s_gameNamesMap.empty())
        for (int n = 1; n <= kNamedGames; ++n) s_gameNamesMap[n] = kGameNames[n - 1];
    auto it = s_gameNamesMap.find(static_cast<int>(number));
    if (it != s_gameNamesMap.end()) return it->second;
    return YKUtils::stringAddInt("P", static_cast<int>(number), 3);
}

int Common::getGameNumber(const std::string& name) {
    // Called only for its side effect of filling the table; the returned name is dropped.
    getGameName(kGameNumberCloth);
    for (const auto& entry : s_gameNamesMap)
        if (entry.second == name) return entry.first;
    // "P035" is not in the table, so its "035" is read as 35. The empty check matters because
    // c_str() + 1 would point past the terminator of an empty string.
    return name.empty() ? 0 : parseListValue(name.c_str() + 1);
}

// --- stored integer lists --------------------------------------------------------

int Common::parseListValue(const char* piece) {
    if (!piece) return 0;
    const char* p = piece;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Wider than int, so that the digit that crosses the limit can be added before the loop stops.
    // The limit is INT_MAX + 1 because that is the magnitude of INT_MIN: "-2147483648" comes
    // through exact, while "2147483648" is clamped to 2147483647.
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;  // clamped below
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int Common::addClamped(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

std::vector<int> Common::getListByKey(const char* key) {
    const std::string text = eng::UserDefault::getInstance()->getStringForKey(key, "");
    std::vector<int> list;
    // Without this return the loop below would turn "" into a list holding one 0.
    if (text.empty()) return list;
    // Every comma separates two pieces, so an empty piece reads as 0 and the
    // pieces after it keep their places.
    size_t start = 0;
    // Ends at the piece that has no comma after it, so "1,,3" gives 1, 0, 3 and a trailing comma
    // as in "1," gives 1, 0.
    for (;;) {
        const size_t end = text.find(',', start);
        list.push_back(parseListValue(text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str()));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return list;
}

std::string Common::formatList(const std::vector<int>& list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += ",";
        text += YKUtils::stringAddInt("", list[i], 1);
    }
    return text;
}

void Common::saveListByKey(const char* key, std::vector<int> list) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setStringForKey(key, formatList(list));
    // A failed flush is only logged; the caller gets no sign of it.
    if (!store->flush()) eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", key, "store write failed; kept pending");
}

// With "1,0,3" stored, index 2 and value 2, add true stores "1,0,5" and add false stores "1,0,2".
// The list never grows here, so its length has to be set up beforehand through saveListByKey.
void Common::updateListByKey(const char* key, int index, int value, bool add) {
    std::vector<int> list = getListByKey(key);
    if (list.empty()) return;
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", key, "index outside the stored list; left alone", index);
        return;
    }
    // A reference into the list, so the new value must be written before the list is moved into
    // the save.
    int& entry = list[static_cast<size_t>(index)];
    entry = add ? addClamped(entry, value) : value;
    saveListByKey(key, std::move(list));
}

// --- labels ------------------------------------------------------------------------

eng::Label* Common::convertBMFontLabelToSystemFontLabel(eng::Label* label) {
    if (!label) return nullptr;
    eng::Label* ttf = eng::Label::createWithTTF("123Test", "fonts/Bahij_Myriad.ttf", 28, eng::Size::ZERO,
                                                eng::TextHAlignment::LEFT, eng::TextVAlignment::TOP);
    if (!ttf) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "convertBMFontLabelToSystemFontLabel", "no TTF label; kept the old");
        // The old label is returned still visible, so the caller can set its text on the result
        // either way.
        return label;
    }
    ttf->setIgnoreAnchorPointForPosition(false);
    ttf->setAnchorPoint(label->getAnchorPoint());
    ttf->setPosition(label->getPosition());
    // A label without a parent leaves the new one unattached, and the caller then has to add it to
    // a node. The old label is hidden in both cases but stays in its parent.
    if (label->getParent()) label->getParent()->addChild(ttf, label->getLocalZOrder());
    label->setVisible(false);
    return ttf;
}

// --- adverts -----------------------------------------------------------------------

void Common::showAds() {
    YKPlatform::showAds(kBannerKey, '5', -2, -1, 0, 0, YKAlignmentDesign, eng::Vec2(0, 0));
}

eng::Size Common::getAdsSize() { return YKPlatform::getAdsSize('5'); }

void Common::showChartBoost(bool force, bool force2, YKChartboostLocation placement) {
    YKPlatform::showChartboost(1, force, force2, placement);
}

// --- sounds ------------------------------------------------------------------------

QMAudioController& Common::sound() {
    // Created on the first request and kept until resetForProcess. There is no lock, which is why
    // callers must stay on the main thread.
    if (!s_sound) s_sound = new QMAudioController();
    return *s_sound;
}

void Common::loadCommonEffect() {
    // The table's list is shared; take the keys before preloading.
    std::vector<std::string> keys;
    for (SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common")) keys.push_back(row->key);
    for (const std::string& key : keys) sound().preloadOne(key);
}

void Common::resetForProcess() {
    s_gameNamesMap.clear();
    if (s_sound) {
        s_sound->release();
        // Cleared so that the next sound() makes a new controller; a reference taken from sound()
        // before the reset must not be used after it.
        s_sound = nullptr;
    }
}
