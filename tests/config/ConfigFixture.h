#pragma once
// Common set-up of the configuration-table tests: the device language is
// English, nothing is stored under "LanguageType", the language setting is made
// afresh, every table rebuilds at its next use (the process reset of every
// test sees to these two), and files are found in the project's assets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/BuildTemplate.h"
#include "config/ConfigLanguageSetting.h"
#include "config/FinishTemplate.h"
#include "config/GameControlTemplate.h"
#include "config/MessageTemplate.h"
#include "config/SoundTemplate.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/LibrariesFixture.h"
#include "support/SoundFiles.h"

class ConfigFixture : public testsupport::LibrariesTest {
protected:
    void SetUp() override {
        testsupport::LibrariesTest::SetUp();
        eng::FileUtils::getInstance()->setSearchPaths({ZELLY_ASSETS_DIR});
        eng::UserDefault::setStorePath(testsupport::scratchFolder("config-store"));
        eng::Application::getInstance()->setCurrentLanguage(eng::LanguageType::ENGLISH);
    }
    static void useLanguage(int language) { ConfigLanguageSetting::instance()->setCurLanguage(language); }
    static std::string fixture(const std::string& name) { return std::string(ZELLY_FIXTURES_DIR) + "/config/" + name; }
};
