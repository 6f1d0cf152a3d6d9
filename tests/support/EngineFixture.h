#pragma once
// The fixture every engine and game suite builds on: every layer registered,
// a fresh director on the virtual clock, the game's design resolution, and
// frame helpers; TearDown resets all process-wide state.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/LibrariesFixture.h"

namespace eng {

class EngineTest : public testsupport::LibrariesTest {
public:
    static constexpr int64_t kEpochMillis = 1700000000000;  // 2023-11-14 22:13:20 UTC
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr float kDesignWidth = 1363, kDesignHeight = 768;

protected:
    void SetUp() override;
    void TearDown() override;

    Director* director() const { return Director::getInstance(); }
    // One frame of dt seconds.
    void advance(float dt);
    // n frames of the animation interval (1/60 s).
    void advanceFrames(int n);
    // Frames of 1/60 s until `seconds` have passed (the last one may be shorter).
    void runFor(double seconds);
    // Runs `scene` (a new empty scene when null) and pumps one frame of length 0
    // so that it is the running scene when this returns. Like every frame it
    // drains the autorelease pool: objects created before it and not yet added
    // to a node (or retained) are gone afterwards.
    Scene* runScene(Scene* scene = nullptr);
};

} // namespace eng
