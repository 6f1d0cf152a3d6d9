#include "config/ConfigLanguageSetting.h"

#include "engine/platform/Application.h"
#include "engine/platform/UserDefault.h"

namespace {
const char* const kLanguageKey = "LanguageType";
}

ConfigLanguageSetting* ConfigLanguageSetting::s_pInstance = nullptr;

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (!s_pInstance) {
        s_pInstance = new ConfigLanguageSetting();
        s_pInstance->queryUsedLanguage();
    }
    return s_pInstance;
}

void ConfigLanguageSetting::release() {
    delete s_pInstance;
    s_pInstance = nullptr;
}

int ConfigLanguageSetting::queryUsedLanguage() {
    int language = eng::UserDefault::getInstance()->getIntegerForKey(kLanguageKey, -1);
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
        default: return "Default";
    }
}

void ConfigLanguageSetting::setCurLanguage(int language) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kLanguageKey, language);
    store->flush();
    _curLanguage = language;
    _languageName = calcLanguageName(language);
}
