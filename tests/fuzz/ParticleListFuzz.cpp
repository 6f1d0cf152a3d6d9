// Particle lists from memory: read, run for a few frames and drawn on the
// null backend.
#include "FuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/data/Plist.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

// Parses the input into a value map, builds a particle system from it and runs it for four steps
// of a quarter second, drawing after each. The fixed seed makes a given input repeat the same run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    static eng::NullRenderBackend backend(64, 64);
    eng::RenderBackend::setCurrent(&backend);
    static eng::Renderer renderer;
    eng::ValueMap list = eng::plist::parseDict(fuzz::text(data, size), "fuzz");
    if (eng::ParticleSystemQuad* ps = eng::ParticleSystemQuad::create(list)) {
        ps->setRandomSeed(1);
        for (int i = 0; i < 4; ++i) {
            ps->update(0.25f);
            ps->visit(&renderer, eng::Mat4::IDENTITY, 0);
            renderer.render();
        }
        ps->stopSystem();
        // A single enormous step after the stop tries the update with an extreme time.
        ps->update(1e6f);
    }
    // The pool is emptied first, so objects waiting there are released before the texture cache
    // goes.
    eng::AutoreleasePool::current()->clear();
    eng::TextureCache::destroyInstance();
    return 0;
}
