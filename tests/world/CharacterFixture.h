#pragma once
// The map characters' tests: the world fixture (the pack's assets on the
// search path, a fresh key-value store, English, small town maps written as
// text) with the running scene on the virtual clock, and helpers for the
// characters and their voices.
#include <gtest/gtest.h>

#include <string>

#include "WorldFixture.h"
#include "core/Common.h"
#include "engine/platform/UserDefault.h"
#include "world/Model.h"

class CharacterFixture : public worldtest::WorldTest {
protected:
    // Runs frames of dt until `seconds` have passed.
    void run(float seconds, float dt = kFrame) {
        for (float t = 0; t < seconds - dt / 2; t += dt) frame(dt);
    }
    template <typename T = Model>
    T* add(T* character) {
        EXPECT_NE(character, nullptr);
        if (character) scene->addChild(character);
        return character;
    }
    Model* addModel(int modelNo) { return add(Model::createWithModelNo(modelNo)); }

    // Whether the sound controller was asked to play the key (and the key has a row).
    static bool played(const std::string& key) { return Common::sound().findConParam(key) != nullptr; }
    static void forgetSounds() { Common::sound().releaseAll(); }

    static void storeInt(const std::string& key, int value) {
        eng::UserDefault::getInstance()->setIntegerForKey(key.c_str(), value);
        eng::UserDefault::getInstance()->flush();
    }
};
