#pragma once
// The town map's tests: the pack's assets on the search path, a fresh
// key-value store, English, every layer of the map registered; the real town
// map scene entered on the virtual clock, with helpers to touch its
// characters and read its state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/Common.h"
#include "core/GameManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/UserDefault.h"
#include "map/P000.h"
#include "support/ConfigFixture.h"
#include "world/ModelSprite.h"
#include "world/TiledMapHelper.h"

class MapFixture : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        eng::AudioEngine::lazyInit();
    }

    // A new town map made as the scene registry makes it, run and entered
    // (its entry transition done); the random generator seeded first.
    P000* enterMap(JumpType jump = kJumpTypeStart, unsigned seed = 1) {
        GameManager::getInstance()->setJumpType(jump);
        std::srand(seed);
        eng::Scene* made = P000::createScene(nullptr);
        EXPECT_NE(made, nullptr);
        if (!made) return nullptr;
        runScene(made);
        return P000::running();
    }
    static GameManager* progress() { return GameManager::getInstance(); }
    static TiledMapHelper* tiles() { return TiledMapHelper::getInstance(); }
    static ModelSprite* zelly() { return P000::zelly(); }
    // Runs frames of dt until `seconds` have passed.
    void run(float seconds, float dt = kFrame) {
        for (float t = 0; t < seconds - dt / 2; t += dt) frame(dt);
    }
    static void storeInt(const char* key, int value) {
        eng::UserDefault::getInstance()->setIntegerForKey(key, value);
        eng::UserDefault::getInstance()->flush();
    }
};
