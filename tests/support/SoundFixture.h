#pragma once
// Common set-up of the sound tests: the engine fixture (a fresh director on the
// virtual clock), a fresh audio engine and key-value store, the sound state of YKUtils back at its
// start values, and a scratch folder as the only search path, into which the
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
        eng::AudioEngine::end();
        resetSoundState();
        _folder = std::make_unique<testsupport::TempFolder>("sound");
        _dir = _folder->dir();
        _savedPaths = eng::FileUtils::getInstance()->getSearchPaths();
        eng::FileUtils::getInstance()->setSearchPaths({_dir});
        eng::UserDefault::setStorePath(_dir);
    }
    void TearDown() override {
        eng::AudioEngine::end();
        resetSoundState();
        eng::UserDefault::setStorePath("");
        eng::FileUtils::getInstance()->setSearchPaths(_savedPaths);
        nodestest::NodesFixture::TearDown();
        _folder.reset();
    }

    static void resetSoundState() {
        YKUtils::s_bgMusicMute = -1;
        YKUtils::s_effectMute = -1;
        YKUtils::s_bgMusicVolume = 1.0f;
        YKUtils::s_bgMusicIsPlaying = false;
        YKUtils::s_currentBGMusic = "";
        YKUtils::s_bgMusicEffectId = -1;
        YKUtils::s_effectVector.clear();
        YKUtils::s_effectKeyVector.clear();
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
    std::vector<std::string> _savedPaths;
};
