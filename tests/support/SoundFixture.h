#pragma once
// Common set-up of the sound tests: the engine fixture (a fresh director on the
// virtual clock; the audio engine, the key-value store and the sound state of
// YKUtils at their start values), and a scratch folder as the only search path, into which the
// tests write the sound files they need.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "nodes/YKUtils.h"
#include "support/NodesFixture.h"
#include "support/SoundFiles.h"
#include "support/TestFiles.h"

class SoundFixture : public nodestest::NodesFixture {
protected:
    void SetUp() override {
        nodestest::NodesFixture::SetUp();
        _folder = std::make_unique<testsupport::TempFolder>("sound");
        _dir = _folder->dir();
        eng::FileUtils::getInstance()->setSearchPaths({_dir});
        eng::UserDefault::setStorePath(_dir);
    }

    // Writes a sound file of `seconds` under the scratch folder ("sound/a.wav").
    void makeSound(const std::string& name, double seconds,
                   testsupport::SoundFormat format = testsupport::SoundFormat::WAV) {
        const std::string path = _dir + "/" + name;
        const size_t slash = path.rfind('/');
        std::string folder = path.substr(0, slash);
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        ASSERT_TRUE(testsupport::writeTone(path, seconds, format)) << name;
    }

    // One frame of dt seconds.
    static void frame(float dt) { eng::Director::getInstance()->advance(dt); }
    static void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) frame(dt);
    }

    std::unique_ptr<testsupport::TempFolder> _folder;
    std::string _dir;
};
