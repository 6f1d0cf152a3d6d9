#pragma once
// The chosen language of the game: a language number in the engine's numbering
// and its name. The name decides which message file is read and when the
// configuration tables rebuild.
//
// The key-value store's integer "LanguageType" holds a chosen number; absent
// or -1 means that the platform's language is followed. The store is read when
// the singleton is created.
#include <string>

class ConfigLanguageSetting {
public:
    static ConfigLanguageSetting* s_pInstance;

    // The singleton; the first call creates it and reads the chosen language.
    static ConfigLanguageSetting* instance();
    // Destroys the singleton; the next instance() reads the store again.
    static void release();

    // "LanguageType" from the store (-1 when absent); -1 takes the platform's
    // language. Stores the number and its name; returns the number.
    int queryUsedLanguage();

    // The name of a language number; numbers without a name give "Default".
    static std::string calcLanguageName(int language);

    int getCurLanguage() const { return _curLanguage; }
    std::string getCurLanguageName() const { return _languageName; }
    // The tables compare against the name on every lookup without copying it.
    const std::string& languageNameRef() const { return _languageName; }

    // Writes the number under "LanguageType", flushes the store at once, and
    // makes it the current language. The tables rebuild at their next use
    // when the name changed.
    void setCurLanguage(int language);

private:
    ConfigLanguageSetting() = default;
    ~ConfigLanguageSetting() = default;
    ConfigLanguageSetting(const ConfigLanguageSetting&) = delete;
    ConfigLanguageSetting& operator=(const ConfigLanguageSetting&) = delete;

    std::string _languageName;
    int _curLanguage = 0;
};
