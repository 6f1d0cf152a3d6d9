// Sprite-frame plists from memory, on a 64x64 texture of the null backend.
#include "FuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

namespace {
// Makes one texture on first use and keeps it for the whole process, while the frame cache is
// filled from each input, asked for a few likely names and destroyed again. No frames therefore
// carry over to the next input.
eng::Texture2D* texture() {
    static eng::Texture2D* t = [] {
        static eng::NullRenderBackend backend(64, 64);
        eng::RenderBackend::setCurrent(&backend);
        auto* tex = new eng::Texture2D();
        // No pixels are supplied, only the size; without a texture no input could be tried, so
        // failure aborts.
        if (!tex->initWithData(nullptr, 0, eng::PixelFormat::RGBA8888, 64, 64, eng::Size(64, 64))) abort();
        return tex;
    }();
    return t;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string text(reinterpret_cast<const char*>(data), size);
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    if (cache->addSpriteFramesWithFileContent(text, texture())) {
        for (const char* name : {"a", "a.png", "frame", "0"}) {
            if (eng::SpriteFrame* f = cache->getSpriteFrameByName(name)) (void)f->getRect();
        }
    }
    // Runs even if adding was refused, so removal must cope with text that gave no frames.
    cache->removeSpriteFramesFromFileContent(text);
    eng::SpriteFrameCache::destroyInstance();
    eng::AutoreleasePool::current()->clear();
    return 0;
}
