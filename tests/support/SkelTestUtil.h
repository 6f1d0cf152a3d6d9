#pragma once
// Shared helpers of the skeleton tests: file locations, a fake texture system
// behind the atlas hooks, and stepping on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonJson.h"
#include "support/TestFiles.h"

namespace skeltest {

using ::testsupport::realdata;
inline std::string fixture(const std::string& rel) { return std::string(ZELLY_FIXTURES_DIR) + "/skeleton/" + rel; }


// Textures are small records with a reference count; the hooks load them by
// path, retain, release and report their size.
struct FakeTexture {
    std::string path;
    float width = 0, height = 0;
    int refs = 1;
};

class FakeTextures {
public:
    FakeTextures() : _saved(eng::skel::atlasTextureHooks()) { install(); }
    ~FakeTextures() { eng::skel::setAtlasTextureHooks(_saved); }

    void install() {
        eng::skel::AtlasTextureHooks h;
        h.load = [this](eng::skel::AtlasPage& page) -> eng::skel::TextureHandle {
            std::lock_guard<std::mutex> lock(mutex);
            loads.push_back(page.path);
            if (failPath == page.path) return nullptr;
            auto t = std::make_unique<FakeTexture>();
            t->path = page.path;
            t->width = defaultWidth;
            t->height = defaultHeight;
            FakeTexture* raw = t.get();
            owned.push_back(std::move(t));
            return raw;
        };
        h.retain = [this](eng::skel::TextureHandle t) {
            std::lock_guard<std::mutex> lock(mutex);
            static_cast<FakeTexture*>(t)->refs++;
        };
        h.release = [this](eng::skel::TextureHandle t) {
            std::lock_guard<std::mutex> lock(mutex);
            static_cast<FakeTexture*>(t)->refs--;
            releases.push_back(static_cast<FakeTexture*>(t));
        };
        h.size = [](eng::skel::TextureHandle t, float& w, float& hgt) {
            w = static_cast<FakeTexture*>(t)->width;
            hgt = static_cast<FakeTexture*>(t)->height;
            return true;
        };
        eng::skel::setAtlasTextureHooks(h);
    }

    FakeTexture* make(const std::string& path, float w, float h) {
        auto t = std::make_unique<FakeTexture>();
        t->path = path;
        t->width = w;
        t->height = h;
        owned.push_back(std::move(t));
        return owned.back().get();
    }

    std::mutex mutex;
    std::vector<std::string> loads;
    std::vector<FakeTexture*> releases;
    std::vector<std::unique_ptr<FakeTexture>> owned;
    std::string failPath;
    float defaultWidth = 256, defaultHeight = 128;

private:
    eng::skel::AtlasTextureHooks _saved;  // put back afterwards
};

struct Loaded {
    std::unique_ptr<eng::skel::Atlas> atlas;
    std::unique_ptr<eng::skel::SkeletonData> data;
    std::string error;
};

// Reads a skeleton against its atlas (or without an atlas when atlasPath is empty).
inline Loaded load(const std::string& jsonPath, const std::string& atlasPath = "") {
    Loaded l;
    if (!atlasPath.empty()) {
        l.atlas = eng::skel::Atlas::createFromFile(atlasPath, &l.error);
        if (!l.atlas) return l;
        eng::skel::SkeletonJson reader(*l.atlas);
        l.data = reader.readSkeletonDataFile(jsonPath);
        l.error = reader.error();
    } else {
        eng::skel::SkeletonJson reader(static_cast<eng::skel::AttachmentLoader*>(nullptr));
        l.data = reader.readSkeletonDataFile(jsonPath);
        l.error = reader.error();
    }
    return l;
}

// One frame on the engine's virtual clock: the clock moves, then the state.
inline void step(eng::skel::AnimationState& state, float dt) {
    eng::Clock::advance(dt);
    state.update(dt);
}

} // namespace skeltest
