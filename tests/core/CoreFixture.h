#pragma once
// The game-core tests: the configuration fixture (assets on the search path, a
// fresh key-value store in a temporary folder, English) with a few helpers
// for reading the store as text.
#include <string>

#include "engine/platform/UserDefault.h"
#include "support/ConfigFixture.h"

class CoreFixture : public ConfigFixture {
protected:
    static std::string stored(const char* key) { return eng::UserDefault::getInstance()->getStringForKey(key, "<absent>"); }
    static void storeText(const char* key, const std::string& text) {
        eng::UserDefault::getInstance()->setStringForKey(key, text);
        eng::UserDefault::getInstance()->flush();
    }
};
