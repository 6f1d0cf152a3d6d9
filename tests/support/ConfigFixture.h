#pragma once
// Common set-up of the configuration-table tests: the device language is
// English, nothing is stored under "LanguageType", the language setting is made
// afresh, every table rebuilds at its next use, and files are found in the
// project's assets.
#include <gtest/gtest.h>

#include <memory>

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
#include "support/NodesFixture.h"
#include "support/SoundFiles.h"
#include "support/TestFiles.h"

class ConfigFixture : public nodestest::NodesFixture {
protected:
    void SetUp() override {
        nodestest::NodesFixture::SetUp();
        _savedPaths = eng::FileUtils::getInstance()->getSearchPaths();
        eng::FileUtils::getInstance()->setSearchPaths({ZELLY_ASSETS_DIR});
        _store = std::make_unique<testsupport::TempFolder>("config-store");
        eng::UserDefault::setStorePath(_store->dir());
        eng::Application::getInstance()->setCurrentLanguage(eng::LanguageType::ENGLISH);
        ConfigLanguageSetting::release();
        // Every test starts from tables that rebuild at their first use.
        ConfigDataTemplate<SoundTemplate>::isInstance = false;
        ConfigDataTemplate<BuildTemplate>::isInstance = false;
        ConfigDataTemplate<FinishTemplate>::isInstance = false;
        ConfigDataTemplate<GameControlTemplate>::isInstance = false;
        ConfigDataTemplate<MessageTemplate>::isInstance = false;
    }
    void TearDown() override {
        ConfigLanguageSetting::release();
        eng::UserDefault::setStorePath("");
        eng::Application::getInstance()->setCurrentLanguage(eng::LanguageType::ENGLISH);
        eng::FileUtils::getInstance()->setSearchPaths(_savedPaths);
        _store.reset();
        nodestest::NodesFixture::TearDown();
    }
    static void useLanguage(int language) { ConfigLanguageSetting::instance()->setCurLanguage(language); }
    static std::string fixture(const std::string& name) { return std::string(ZELLY_FIXTURES_DIR) + "/config/" + name; }

private:
    std::vector<std::string> _savedPaths;
    std::unique_ptr<testsupport::TempFolder> _store;
};
