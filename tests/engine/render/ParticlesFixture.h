#pragma once
// The particle tests' set-up: the engine fixture (director on the virtual
// clock) with a running scene, one offscreen GL surface for the program (the
// null backend when GL cannot start: pixel tests then skip), a renderer of one
// unit per pixel, a scratch folder on the search path, and list builders.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Value.h"
#include "engine/math/Math.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"
#include "support/TestFiles.h"

namespace particles {

constexpr int kWidth = 128;
constexpr int kHeight = 96;

eng::RenderBackend* backend();
bool hasGL();

#define REQUIRE_GL()                                                                    \
    do {                                                                                \
        if (!particles::hasGL()) GTEST_SKIP() << "no EGL/GLES2 context on this machine"; \
    } while (0)

// A gravity-mode list with no variance and no motion: one particle a second,
// ten seconds of life, size 10, white; callers change what their case needs.
eng::ValueMap plainList();
void set(eng::ValueMap& list, const char* key, double value);
void setText(eng::ValueMap& list, const char* key, const std::string& value);

class ParticlesTest : public eng::EngineTest {
protected:
    void SetUp() override;

    // A system from the list, added to the running scene at (x, y); null when
    // the list was refused.
    eng::ParticleSystemQuad* add(const eng::ValueMap& list, float x = 0, float y = 0);
    // Frames of dt seconds (dt a power of two keeps the sums exact).
    void frames(int n, float dt);
    // Visits `root` (the scene when null) and renders onto the cleared surface.
    void draw(eng::Node* root = nullptr);
    eng::Color4B pixel(int x, int y) const;
    // Writes the file into the scratch folder; returns its full path.
    std::string writeFile(const std::string& name, const std::string& bytes) const;
    std::string writeList(const std::string& name, const eng::ValueMap& list) const;
    // A w x h PNG of one straight-alpha colour in the scratch folder; returns its bytes.
    std::string writePng(const std::string& name, int w, int h, const eng::Color4B& c) const;
    const std::string& scratch() const { return _scratch.path(); }

    eng::Scene* scene = nullptr;
    eng::Renderer renderer;

private:
    testsupport::TempFolder _scratch{"particles"};
};

} // namespace particles
