#pragma once
// Common set-up of the configuration-table tests: the device language is
// English, nothing is stored under "LanguageType", the language setting is made
// afresh, every table rebuilds at its next use (the process reset of every
// test sees to these two), and files are found in the project's assets.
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
        eng::FileUtils::getInstance()->setSearchPaths({ZELLY_ASSETS_DIR});
        _store = std::make_unique<testsupport::TempFolder>("config-store", storeBase());
        eng::UserDefault::setStorePath(_store->dir());
        eng::Application::getInstance()->setCurrentLanguage(eng::LanguageType::ENGLISH);
    }
    // Where the store's temporary folder is made (the system's temporary
    // folder when empty).
    virtual std::string storeBase() const { return {}; }
    static void useLanguage(int language) { ConfigLanguageSetting::instance()->setCurLanguage(language); }
    static std::string fixture(const std::string& name) { return std::string(ZELLY_FIXTURES_DIR) + "/config/" + name; }

private:
    std::unique_ptr<testsupport::TempFolder> _store;
};
