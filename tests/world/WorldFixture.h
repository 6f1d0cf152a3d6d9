#pragma once
// The world-layer tests: the configuration fixture (the pack's assets on the
// search path, a fresh key-value store, English) with a running scene on the
// virtual clock, and helpers for map characters and their voices.
#include <gtest/gtest.h>

#include <string>

#include "core/Common.h"
#include "engine/platform/UserDefault.h"
#include "support/ConfigFixture.h"
#include "world/Model.h"

class WorldFixture : public ConfigFixture {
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
