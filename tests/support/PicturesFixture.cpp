/*
 * Writes small test pictures into a folder shared by the whole program, draws node trees onto an
 * offscreen surface and reads single pixels back. The writers return a relative name, which a test
 * then loads through the search path made in set-up. Because the folder outlives a single test,
 * writing a name again replaces the earlier file, so tests that need different pictures should use
 * different names.
 */
#include "support/PicturesFixture.h"

#include "support/TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "support/OffscreenSurface.h"

namespace pictest {
namespace {

testsupport::TempFolder& folder() {
    static testsupport::TempFolder f("pictures");
    return f;
}
} // namespace

eng::RenderBackend* surface() { return testsupport::offscreenSurface(kSurfaceWidth, kSurfaceHeight); }

bool hasGL() { return surface()->hasGL(); }

const std::string& pictureFolder() { return folder().path(); }

std::string writePicture(const std::string& name, int w, int h,
                         const std::function<eng::Color4B(int x, int y)>& colourAt) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            eng::Color4B c = colourAt(x, y);
            // Rows are packed from the top with four bytes per pixel: in a picture 3 wide, pixel
            // (2, 1) starts at byte 4 * (1 * 3 + 2) = 20.
            unsigned char* p = &px[4 * (static_cast<size_t>(y) * w + x)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    eng::Image img;
    EXPECT_TRUE(img.initWithRawData(px.data(), px.size(), w, h, 8, false));
    const std::string full = pictureFolder() + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    EXPECT_TRUE(img.saveToFile(full, false)) << full;
    return name;
}

std::string writeSolid(const std::string& name, int w, int h, const eng::Color4B& c) {
    return writePicture(name, w, h, [c](int, int) { return c; });
}

std::string writeBytes(const std::string& name, const std::string& bytes) {
    const std::string full = pictureFolder() + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before the name is returned.
    std::ofstream(full, std::ios::binary) << bytes;
    return name;
}

void PicturesTest::SetUp() {
    eng::EngineTest::SetUp();
    surface();
    // The scratch folder stands first, so a picture written by a test wins over an asset of the
    // same name.
    eng::FileUtils::getInstance()->setSearchPaths({pictureFolder(), ZELLY_ASSETS_DIR});
    scene = runScene();
}

void PicturesTest::TearDown() { eng::EngineTest::TearDown(); }

void PicturesTest::draw(eng::Node* root, const eng::Color4F& clear) {
    // A new renderer for each draw, so no queued commands or settings carry over from an earlier
    // one.
    eng::Renderer renderer;
    renderer.setProjection(
        eng::Mat4::orthographic(0, float(kSurfaceWidth), 0, float(kSurfaceHeight), -1024, 1024));
    renderer.setClearColor(clear);
    (root ? root : scene)->visit(&renderer, eng::Mat4::IDENTITY, 0);
    renderer.render();
}

eng::Color4B PicturesTest::pixel(int x, int y) {
    uint8_t px[4] = {0, 0, 0, 0};
    surface()->readPixels(x, y, 1, 1, px);
    return eng::Color4B(px[0], px[1], px[2], px[3]);
}

void PicturesTest::finishAsyncLoads() {
    // The wait must come before the frame, or the frame could run before the results are ready.
    // Zero seconds delivers them without moving the clock on.
    eng::TextureCache::getInstance()->waitForLoaderIdle();
    advance(0);
}

} // namespace pictest
