#pragma once
// Shared set-up of the skeleton-node tests: the node-library scene on the
// virtual clock, the puppet fixture, an offscreen GL target, and clean-up of
// the process-wide caches after each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonTextures.h"
#include "support/NodesFixture.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSkeletonData.h"
#include "support/TestFiles.h"

namespace skeletonnodes {

inline std::string fixture(const std::string& name) {
    return std::string(ZELLY_FIXTURES_DIR) + "/nodes_skeleton/" + name;
}
using ::testsupport::realdata;


constexpr int kW = 64, kH = 48;

inline eng::RenderBackend* backend() {
    static std::unique_ptr<eng::RenderBackend> b;
    if (!b) b = eng::RenderBackend::createDefault(kW, kH);
    if (eng::RenderBackend::getCurrent() != b.get()) eng::RenderBackend::setCurrent(b.get());
    return b.get();
}

#define REQUIRE_GL()                                                                       \
    do {                                                                                   \
        if (!skeletonnodes::backend()->hasGL()) GTEST_SKIP() << "no EGL/GLES2 context here"; \
    } while (0)

// Pixel of an upright image, y counted from the bottom (node space).
inline eng::Color4B pixel(const eng::Image* img, int x, int yFromBottom) {
    int row = img->getHeight() - 1 - yFromBottom;
    const unsigned char* p = img->getData() + (static_cast<size_t>(row) * img->getWidth() + x) * 4;
    return eng::Color4B(p[0], p[1], p[2], p[3]);
}

inline ::testing::AssertionResult near(const eng::Color4B& got, const eng::Color4B& want, int tol = 3) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
}

class SkeletonNodesTest : public nodestest::NodesFixture {
protected:
    void SetUp() override {
        nodestest::NodesFixture::SetUp();
        backend();
        cache = YKSkeletonDataCache::getInstance();
        liveAtStart = YKSkeletonData::liveCount();
    }

    static std::string puppetJson() { return fixture("puppet.json"); }
    static std::string puppetAtlas() { return fixture("puppet.atlas"); }

    // A puppet through the cache, added to the running scene at `pos`.
    YKSkeletonAnimation* addPuppet(const eng::Vec2& pos = eng::Vec2(0, 0), eng::Node* parent = nullptr) {
        YKSkeletonAnimation* node = YKSkeletonAnimation::createWithFile(puppetJson(), puppetAtlas());
        node->setPosition(pos);
        (parent ? parent : scene)->addChild(node);
        return node;
    }

    // Draws `node` alone into a w x h target cleared to transparent black;
    // the caller owns the image.
    eng::Image* render(eng::Node* node, int w = kW, int h = kH) {
        eng::Renderer renderer;
        eng::RenderTexture* target = eng::RenderTexture::create(w, h);
        if (!target) return nullptr;
        target->setRenderer(&renderer);
        target->beginWithClear(0, 0, 0, 0);
        target->visitNode(node);
        target->end();
        renderer.render();
        return target->newImage();
    }

    YKSkeletonDataCache* cache = nullptr;
    int liveAtStart = 0;
};

} // namespace skeletonnodes
