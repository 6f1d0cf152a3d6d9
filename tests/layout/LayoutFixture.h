#pragma once
// The layout tests: the node-library scene on the virtual clock, the layout
// fixtures (tests/fixtures/layout), the skeleton fixtures and the asset pack
// on the search paths, a scratch folder for layouts written by a test, and
// the process-wide caches put back after each test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/SkeletonTextures.h"
#include "support/NodesFixture.h"
#include "nodes/YKSkeletonData.h"
#include "support/TestFiles.h"

namespace layouttest {

inline std::string fixtureDir() { return std::string(ZELLY_FIXTURES_DIR) + "/"; }
inline std::string realdataDir() { return testsupport::realdata(""); }

// Skips the running test when the real sample folder (or its subfolder) is absent.
#define SKIP_WITHOUT_REALDATA(folder)                                                            \
    do {                                                                                         \
        ZELLY_REQUIRE_REALDATA();                                                                \
        if (!std::filesystem::exists(testsupport::realdata(folder)))                             \
            GTEST_SKIP() << "real sample folder absent: " << testsupport::realdata(folder);     \
    } while (0)

class LayoutTest : public nodestest::NodesFixture {
protected:
    void SetUp() override {
        nodestest::NodesFixture::SetUp();
        static eng::NullRenderBackend backend(256, 256);
        eng::RenderBackend::setCurrent(&backend);
        folder = std::make_unique<testsupport::TempFolder>("layout");
        scratch = folder->path();
        eng::FileUtils::getInstance()->setSearchPaths(
            {scratch, fixtureDir() + "layout/", fixtureDir(), std::string(ZELLY_ASSETS_DIR) + "/"});
    }

    void TearDown() override {
        nodestest::NodesFixture::TearDown();  // the process reset: preloader, caches, scene
        folder.reset();
    }

    // Writes text under the scratch folder (found through the search paths)
    // and returns its relative name.
    std::string write(const std::string& name, const std::string& text) {
        const std::string full = scratch + name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << text;
        return name;
    }

    // Frames of 1/60 s until pred holds, letting worker threads run between
    // them; false after `seconds` of real time.
    bool pumpUntil(const std::function<bool()>& pred, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    std::unique_ptr<testsupport::TempFolder> folder;
    std::string scratch;  // folder's path, ending with "/"
};

} // namespace layouttest
