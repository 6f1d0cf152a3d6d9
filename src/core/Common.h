#pragma once
// Services shared by every scene: scene names, the stored integer lists that
// hold the game progress, the Arabic label swap, the advert calls, and the
// global sound-key controller with the preloading of the group "Common".
//
// Stored integer list: decimal numbers joined by "," (no spaces, no trailing
// separator) under one key of the key-value store; "" is the empty list.
// Main thread only.
#include <map>
#include <string>
#include <vector>

#include "core/GameNumber.h"
#include "engine/math/Math.h"
#include "platform/QMAudioControllerT.h"
#include "platform/YKPlatform.h"

namespace eng {
class Label;
}

class Common {
public:
    Common() = delete;

    // --- scene names ---------------------------------------------------------
    // "P011" .. "P102", "MAP", "CLOTH", "HOMEPAGE"; other numbers give "P" and
    // the number in three digits.
    static std::string getGameName(GameNumber number);
    // The number of the first name (ascending numbers) equal to the text;
    // otherwise the decimal value of the text after its first character (0
    // without digits).
    static int getGameNumber(const std::string& name);

    // --- stored integer lists ------------------------------------------------
    // The list under the key; a missing key or "" is the empty list. Each piece
    // between commas reads like atoi (no digits: 0), values beyond the int range
    // are clamped.
    static std::vector<int> getListByKey(const char* key);
    // Stores the list under the key and flushes the store at once.
    static void saveListByKey(const char* key, std::vector<int> list);
    // Sets (add false) or grows (add true) entry `index` and saves the list. An
    // empty stored list is left alone; an index outside the list changes
    // nothing and is logged. Sums saturate at the int range.
    static void updateListByKey(const char* key, int index, int value, bool add);
    // The text form of a list ("1,0,3").
    static std::string formatList(const std::vector<int>& list);
    // One piece of a stored list read like atoi, clamped to the int range.
    static int parseListValue(const char* piece);
    // a + b, saturated at the int range (stored counts never wrap).
    static int addClamped(int a, int b);

    // --- labels ----------------------------------------------------------------
    // Puts a TTF label ("fonts/Bahij_Myriad.ttf", 28) where the bitmap-font
    // label is (anchor, position, parent, z-order), hides the old one and returns
    // the new one; the caller sets its text. Null for a null label.
    static eng::Label* convertBMFontLabelToSystemFontLabel(eng::Label* label);

    // --- adverts ---------------------------------------------------------------
    static constexpr const char* kBannerKey = "Rv6yJu1HfZk7TbWo5MeXn0Sc";
    static void showAds();
    static eng::Size getAdsSize();
    static void showChartBoost(bool force, bool force2, YKChartboostLocation placement);
    static void showHuaweiSignInButton() {}
    static void hideHuaweiSignInButton() {}

    // --- sounds ----------------------------------------------------------------
    // The global sound-key controller every scene plays its keys through.
    static QMAudioController& sound();
    // Preloads every key of the sound group "Common", in table order.
    static void loadCommonEffect();

    // Forgets the name table and the sound controller (process reset).
    static void resetForProcess();

private:
    static std::map<int, std::string> s_gameNamesMap;
    static QMAudioController* s_sound;
};
