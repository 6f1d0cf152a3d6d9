/*
 * Sets up a scene, a search path and a renderer for the particle tests, and gives them helpers to
 * write files, build systems, step time and read pixels. A test writes its pictures first, then
 * add() puts a system into the scene, frames() moves the clock, draw() queues and renders, and
 * pixel() reads the result. The surface behind backend() is shared, while scene, renderer and
 * scratch folder belong to the test.
 */
#include "ParticlesFixture.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/data/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "support/OffscreenSurface.h"

namespace particles {
eng::RenderBackend* backend() { return testsupport::offscreenSurface(kWidth, kHeight); }

bool hasGL() { return backend()->hasGL(); }

void set(eng::ValueMap& list, const char* key, double value) { list[key] = eng::Value(value); }

void setText(eng::ValueMap& list, const char* key, const std::string& value) { list[key] = eng::Value(value); }

// No emissionRate is set, so the rate follows from 10 particles over 10 seconds of life. There is
// no texture either; callers that need one add it.
eng::ValueMap plainList() {
    eng::ValueMap m;
    set(m, "maxParticles", 10);
    set(m, "emitterType", 0);
    set(m, "duration", -1);
    set(m, "particleLifespan", 10);
    for (const char* c : {"Red", "Green", "Blue", "Alpha"}) {
        set(m, (std::string("startColor") + c).c_str(), 1);
        set(m, (std::string("finishColor") + c).c_str(), 1);
    }
    set(m, "startParticleSize", 10);
    set(m, "finishParticleSize", 10);
    set(m, "blendFuncSource", 1);
    set(m, "blendFuncDestination", 771);
    return m;
}

void ParticlesTest::SetUp() {
    // The engine fixture comes first, since the search path and the running scene below build on
    // it.
    eng::EngineTest::SetUp();
    backend();
    eng::FileUtils::getInstance()->addSearchPath(scratch(), true);
    // Width 128 and height 96 map one unit to one pixel, with y growing upwards from the bottom
    // edge.
    renderer.setProjection(eng::Mat4::orthographic(0, float(kWidth), 0, float(kHeight), -1024, 1024));
    renderer.setClearColor(eng::Color4F(0, 0, 0, 1));
    scene = runScene();
}

eng::ParticleSystemQuad* ParticlesTest::add(const eng::ValueMap& list, float x, float y) {
    eng::ParticleSystemQuad* ps = eng::ParticleSystemQuad::create(list);
    // Null goes back before the scene is touched. Otherwise the scene holds the system, and tests
    // drop it with removeFromParent().
    if (!ps) return nullptr;
    ps->setPosition(x, y);
    scene->addChild(ps);
    return ps;
}

void ParticlesTest::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) advance(dt);
}

void ParticlesTest::draw(eng::Node* root) {
    backend();
    (root ? root : scene)->visit(&renderer, eng::Mat4::IDENTITY, 0);
    renderer.render();
}

eng::Color4B ParticlesTest::pixel(int x, int y) const {
    // Alpha starts at 0, so a read that fills nothing cannot pass for the opaque black background.
    uint8_t px[4] = {0, 0, 0, 0};
    backend()->readPixels(x, y, 1, 1, px);
    return eng::Color4B(px[0], px[1], px[2], px[3]);
}

std::string ParticlesTest::writeFile(const std::string& name, const std::string& bytes) const {
    const std::string full = scratch() + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // lookup cache is purged.
    std::ofstream(full, std::ios::binary) << bytes;
    // Without the purge, an earlier lookup of the same name could still answer for the new file.
    eng::FileUtils::getInstance()->purgeCachedEntries();
    return full;
}

std::string ParticlesTest::writeList(const std::string& name, const eng::ValueMap& list) const {
    return writeFile(name, eng::plist::toXml(list));
}

std::string ParticlesTest::writePng(const std::string& name, int w, int h, const eng::Color4B& c) const {
    // The cast comes first so that the product is computed in size_t, not int; 8 x 8 takes 256
    // bytes.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
    eng::Image img;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(img.initWithRawData(px.data(), px.size(), w, h, 8, false));
    const std::string full = scratch() + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    EXPECT_TRUE(img.saveToFile(full, false)) << full;
    eng::FileUtils::getInstance()->purgeCachedEntries();
    std::ifstream in(full, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace particles
