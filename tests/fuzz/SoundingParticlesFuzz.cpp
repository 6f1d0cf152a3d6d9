// Sounding particles: the input's first line is a particle-list name (its
// sound key is looked up and played), the rest the list itself, written to a
// scratch file and made into a sounding system that runs a few frames.
#include <string>

#include "FuzzSupport.h"
#include "core/CoreLibrary.h"
#include "core/ParticleSystemQuadEx.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    static const bool once = [] {
        registerCoreLibrary();
        fuzz::useNullBackend();
        return true;
    }();
    (void)once;
    static eng::Renderer renderer;
    const std::string_view input = fuzz::text(data, size);
    const size_t newline = input.find('\n');
    const std::string name(input.substr(0, newline == std::string_view::npos ? input.size() : newline));
    (void)ParticleSystemQuadEx::soundKeyOf(name.c_str());
    ParticleSystemQuadEx::playSoundEffect(name.c_str());
    if (newline != std::string_view::npos) {
        const std::string list = fuzz::scratch() + "list.plist";
        if (!fuzz::writeFile(list, data + newline + 1, size - newline - 1)) abort();
        if (ParticleSystemQuadEx* ps = ParticleSystemQuadEx::create(list.c_str())) {
            for (int i = 0; i < 3; ++i) {
                ps->update(0.25f);
                ps->visit(&renderer, eng::Mat4::IDENTITY, 0);
                renderer.render();
            }
        }
    }
    eng::AutoreleasePool::current()->clear();
    eng::TextureCache::destroyInstance();
    return 0;
}
