#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ProcessReset.h"
#include "support/LibrariesFixture.h"

namespace {

// Every layer registered: the resets of the higher layers run first.
using ProcessResetTest = testsupport::LibrariesTest;

TEST_F(ProcessResetTest, HigherLayersResetBeforeTheEngineAndTheBackendLast) {
    const std::vector<std::string> names = eng::processResetNames();
    auto at = [&](const std::string& n) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == n) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(at("platform.sound"), 0);
    for (const char* core : {"core.sceneRegistry", "core.gameManager", "core.common", "core.worldSeam"}) {
        ASSERT_GE(at(core), 0) << core;
        EXPECT_LT(at(core), at("platform.physicsLoader")) << core;
    }
    // The game progress lets go of its townspeople before the stand-ins go.
    EXPECT_LT(at("core.gameManager"), at("core.worldSeam"));
    EXPECT_LT(at("platform.sound"), at("config.tables"));
    EXPECT_LT(at("config.tables"), at("nodes.utils"));
    EXPECT_LT(at("nodes.utils"), at("engine.director"));
    EXPECT_LT(at("engine.director"), at("engine.textureCache"));
    EXPECT_EQ(names.back(), "engine.renderBackend");
}

} // namespace
