/*
 * Lets atlas pages share cached engine textures across threads while reference counts change only
 * on the main thread. A worker's retain or release is queued, and the next load, retain or release
 * on the main thread, or an explicit flush, applies the queue in order. installEngineTextureHooks
 * must run first, on the thread that is to count as main: until then no thread does, and
 * references are only queued.
 */
#include "engine/skeleton/SkeletonTextures.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng::skel {

namespace {

std::atomic<bool> g_installed{false};
std::atomic<std::thread::id> g_mainThread{std::thread::id()};

// The mutex and the list are function-local statics, so each is constructed on first use,
// whichever thread comes first.
std::mutex& deferredMutex() {
    static std::mutex m;
    return m;
}
// +1 retain, -1 release, in the order the workers asked for them.
std::vector<std::pair<Texture2D*, int>>& deferredList() {
    static std::vector<std::pair<Texture2D*, int>> v;
    return v;
}

void defer(Texture2D* t, int delta) {
    std::lock_guard<std::mutex> lock(deferredMutex());
    deferredList().emplace_back(t, delta);
}

// Pages have no mipmap levels to choose from, so both MipMapNearest kinds reduce to GL_NEAREST and
// the remaining filters to GL_LINEAR.
unsigned int glFilter(AtlasFilter f) {
    switch (f) {
    case AtlasFilter::Nearest:
    case AtlasFilter::MipMapNearestNearest:
    case AtlasFilter::MipMapNearestLinear:
        return GL_NEAREST;
    default:
        return GL_LINEAR;
    }
}

void applyPageParameters(Texture2D* t, const AtlasPage& page) {
    unsigned int wrapS = page.uWrap == AtlasWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    unsigned int wrapT = page.vWrap == AtlasWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    t->setTexParameters(glFilter(page.minFilter), glFilter(page.magFilter), wrapS, wrapT);
}

TextureHandle loadPage(AtlasPage& page) {
    TextureCache* cache = TextureCache::getInstance();
    if (onTextureMainThread()) {
        // Settles what workers queued earlier before the cache is consulted and a new reference is
        // added.
        flushDeferredTextureReferences();
        Texture2D* t = cache->getTextureForKey(page.path);
        if (!t) {
            t = cache->addImage(page.path);
            if (!t) return nullptr;
            // Runs only for a newly loaded texture; a cached one keeps its present filters and
            // wrapping.
            applyPageParameters(t, page);
        }
        t->retain();
        return t;
    }
    // A worker makes no textures: the image must be cached already.
    Texture2D* t = cache->getTextureForKey(page.path);
    if (!t) {
        logPrint(LOG_DEBUG, "skeleton", "atlas page not in the texture cache (worker thread): %s",
                 page.path.c_str());
        return nullptr;
    }
    // Queues the page's reference instead of taking it here; the count rises at the next flush.
    defer(t, +1);
    return t;
}

void retainPage(TextureHandle h) {
    auto* t = static_cast<Texture2D*>(h);
    if (!t) return;
    if (onTextureMainThread()) {
        flushDeferredTextureReferences();
        t->retain();
    } else {
        defer(t, +1);
    }
}

void releasePage(TextureHandle h) {
    auto* t = static_cast<Texture2D*>(h);
    if (!t) return;
    if (onTextureMainThread()) {
        // The queue goes first: it may hold a worker's retain of this same texture, and releasing
        // before that is applied could drop the last reference too early.
        flushDeferredTextureReferences();
        t->release();
    } else {
        defer(t, -1);
    }
}

bool pageSize(TextureHandle h, float& w, float& hgt) {
    auto* t = static_cast<Texture2D*>(h);
    if (!t) return false;
    w = static_cast<float>(t->getPixelsWide());
    hgt = static_cast<float>(t->getPixelsHigh());
    return w > 0 && hgt > 0;
}

} // namespace

void installEngineTextureHooks() {
    // The renderer's own installation (file reader included) runs first, once,
    // so that it cannot later replace these hooks.
    installSkeletonTextureHooks();
    // Every call installs them again: hooks a test put in for its own use do
    // not outlive the next start-up.
    g_mainThread.store(std::this_thread::get_id());
    AtlasTextureHooks hooks;
    hooks.load = loadPage;
    hooks.retain = retainPage;
    hooks.release = releasePage;
    hooks.size = pageSize;
    setAtlasTextureHooks(std::move(hooks));
    // Set last, so a thread that sees true also finds the main thread's id and the hooks in place.
    g_installed.store(true);
}

bool engineTextureHooksInstalled() { return g_installed.load(); }

// False on every thread before installation, because the flag is tested first.
bool onTextureMainThread() { return g_installed.load() && std::this_thread::get_id() == g_mainThread.load(); }

void flushDeferredTextureReferences() {
    // A call from a worker does nothing and leaves the queue for the main thread.
    if (!onTextureMainThread()) return;
    std::vector<std::pair<Texture2D*, int>> work;
    {
        std::lock_guard<std::mutex> lock(deferredMutex());
        // Swapping empties the shared list under the lock, and the references are then applied
        // without it, so workers can go on queuing and a release that leads back to defer cannot
        // deadlock.
        work.swap(deferredList());
    }
    for (auto& [t, delta] : work) {
        if (delta > 0) t->retain();
        else t->release();
    }
}

// Counts queued entries, not textures: a retain and a release of the same texture make two.
size_t deferredTextureReferenceCount() {
    std::lock_guard<std::mutex> lock(deferredMutex());
    return deferredList().size();
}

} // namespace eng::skel
