/*
 * Keeps the current language number and its name in a lazily made singleton, filled from the
 * key-value store or, when nothing usable is stored, from the platform. The number and the name
 * are set together in both places that change them, because the configuration tables compare only
 * the name to decide whether they must rebuild.
 */
#include "config/ConfigLanguageSetting.h"

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/UserDefault.h"

namespace {
const char* const kLanguageKey = "LanguageType";
// The engine's language numbers run from English (0) to Bulgarian (18).
constexpr int kLastEngineLanguage = static_cast<int>(eng::LanguageType::BULGARIAN);
} // namespace

ConfigLanguageSetting* ConfigLanguageSetting::s_pInstance = nullptr;

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (!s_pInstance) {
        s_pInstance = new ConfigLanguageSetting();
        // Read at creation, so that no caller sees the singleton with its name still empty.
        s_pInstance->queryUsedLanguage();
    }
    return s_pInstance;
}

void ConfigLanguageSetting::release() {
    delete s_pInstance;
    // Cleared so that the next instance() makes a new object; references from languageNameRef()
    // end with the old one.
    s_pInstance = nullptr;
}

int ConfigLanguageSetting::queryUsedLanguage() {
    int language = eng::UserDefault::getInstance()->getIntegerForKey(kLanguageKey, -1);
    // -1 is let through because it means "nothing chosen", not a bad number; 19 or -2 is taken for
    // a garbled value.
    if (language != -1 && (language < 0 || language > kLastEngineLanguage)) {
        // A number no language has (a garbled store): follow the platform, as
        // when nothing is chosen, and leave the stored value alone.
        eng::logPrint(eng::LOG_DEBUG, "YKUtils", "%s: %s %d", kLanguageKey, "no such language; following the platform",
                      language);
        language = -1;
    }
    if (language == -1) language = static_cast<int>(eng::Application::getInstance()->getCurrentLanguage());
    _curLanguage = language;
    _languageName = calcLanguageName(language);
    return language;
}

std::string ConfigLanguageSetting::calcLanguageName(int language) {
    switch (language) {
        case 0: return "English";
        case 1: return "Chinese";
        case 2: return "French";
        case 3: return "Italian";
        case 4: return "German";
        case 5: return "Spanish";
        case 7: return "Russian";
        case 8: return "Korean";
        case 9: return "Japanese";
        case 10: return "Hungarian";
        case 11: return "Portuguese";
        case 12: return "Arabic";
        // Number 6 and those from 13 up share this name, so a change from 13 to 14 changes the
        // number but rebuilds no table.
        default: return "Default";
    }
}

void ConfigLanguageSetting::setCurLanguage(int language) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kLanguageKey, language);
    // Flushed before returning, so the choice does not wait for a later write of the store.
    store->flush();
    _curLanguage = language;
    _languageName = calcLanguageName(language);
}
