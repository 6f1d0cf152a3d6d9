/*
 * Lets picture-node tests write their own pictures, draw a node tree and check the pixels. Set-up
 * selects the offscreen surface, puts a scratch folder on the search path and prepares the
 * renderer; the writers fill that folder, draw renders, and the readers fetch from the same
 * surface what the last draw left there. Picture rows count from the top but surface rows from the
 * bottom, so a test comparing the two must flip y.
 */
#include "support/NodesTestSupport.h"

#include "support/TestFiles.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "support/OffscreenSurface.h"

namespace nodes {
eng::RenderBackend* backend() { return testsupport::offscreenSurface(kWidth, kHeight); }

bool hasGL() { return backend()->hasGL(); }

eng::Color4B quadrant(int x, int y, int w, int h) {
    // Integer halves give the spare column or row of an odd size to the right or bottom: with w =
    // 5, x = 0 and 1 are left, 2 to 4 are right.
    bool right = x >= w / 2, bottom = y >= h / 2;
    if (!right && !bottom) return kRed;
    if (right && !bottom) return kGreen;
    if (!right) return kBlue;
    return kWhite;
}

void NodesTest::SetUp() {
    EngineTest::SetUp();
    // Called for its effect of making this surface current, as another suite may have selected a
    // different size.
    backend();
    _scratchFolder = std::make_unique<testsupport::TempFolder>("render-nodes");
    _scratch = _scratchFolder->path();
    eng::FileUtils::getInstance()->addSearchPath(_scratch, true);
    renderer.setProjection(eng::Mat4::orthographic(0, float(kWidth), 0, float(kHeight), -1024, 1024));
    renderer.setClearColor(eng::Color4F(0, 0, 0, 1));
}

void NodesTest::TearDown() {
    EngineTest::TearDown();
    // Dropped after the base tear-down, so the files are still there while that runs.
    _scratchFolder.reset();
}

void NodesTest::draw(eng::Node* root) {
    backend();
    // A null root is allowed and leaves just the cleared surface.
    if (root) root->visit(&renderer, eng::Mat4::IDENTITY, 0);
    renderer.render();
}

eng::Color4B NodesTest::pixel(int x, int y) const {
    // Zeroed so that a read which writes nothing yields transparent black instead of stray memory.
    uint8_t px[4] = {0, 0, 0, 0};
    backend()->readPixels(x, y, 1, 1, px);
    return eng::Color4B(px[0], px[1], px[2], px[3]);
}

std::vector<eng::Color4B> NodesTest::surface() const {
    std::vector<eng::Color4B> out(static_cast<size_t>(kWidth) * kHeight);
    std::vector<uint8_t> px(out.size() * 4, 0);
    backend()->readPixels(0, 0, kWidth, kHeight, px.data());
    for (size_t i = 0; i < out.size(); ++i) out[i] = eng::Color4B(px[i * 4], px[i * 4 + 1], px[i * 4 + 2], px[i * 4 + 3]);
    return out;
}

int NodesTest::litPixels(int x0, int y0, int x1, int y1) const {
    int w = x1 - x0, h = y1 - y0;
    // x1 and y1 are exclusive, so 10 to 20 covers ten columns; an empty or reversed rectangle
    // counts as 0.
    if (w <= 0 || h <= 0) return 0;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    if (!backend()->readPixels(x0, y0, w, h, px.data())) return 0;
    int n = 0;
    // A pixel counts once if red, green or blue is above 8. Exactly 8 still passes as black, and
    // alpha is ignored.
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i] > 8 || px[i + 1] > 8 || px[i + 2] > 8) ++n;
    return n;
}

std::string NodesTest::writePng(const std::string& name, int w, int h, const PixelFn& fn) const {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            eng::Color4B c = fn(x, y);
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    eng::Image img;
    EXPECT_TRUE(img.initWithRawData(px.data(), px.size(), w, h, 8, false));
    std::string full = _scratch + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    EXPECT_TRUE(img.saveToFile(full, false)) << full;
    // Cached lookups are dropped so that the new file is found even if its name was asked for
    // before it existed.
    eng::FileUtils::getInstance()->purgeCachedEntries();
    return name;
}

std::string NodesTest::writeText(const std::string& name, const std::string& text) const {
    std::string full = _scratch + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out << text;
    // Closed before the path is handed out, so that a reader finds the whole text.
    out.close();
    eng::FileUtils::getInstance()->purgeCachedEntries();
    return full;
}

} // namespace nodes
