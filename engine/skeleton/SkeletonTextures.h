#pragma once
// The glue between atlas pages and the engine's textures.
//
// installEngineTextureHooks() makes atlas pages take their textures from the
// engine's texture cache: a page handle is a Texture2D* holding one reference.
// The calling thread becomes the hooks' main thread (the GL thread). It runs
// the skeleton renderer's installSkeletonTextureHooks() first (file reading
// through the engine's lookup) and then puts in its own texture hooks, which
// keep every reference count change on the main thread: texture reference
// counts are plain integers, and the preloader runs two workers at once.
//
// Threads. Atlases may be read on worker threads (the preloader reads skeletons
// ahead of a scene), but textures are made and reference-counted on the main
// thread only:
//  - on the main thread a page image not cached yet is loaded through the
//    texture cache, and references are taken and given back at once;
//  - on any other thread a page only looks its image up in the texture cache
//    (the main thread loads page images before it hands skeletons to workers);
//    the reference the page takes, and the one it gives back when its atlas is
//    disposed there, are queued and applied in order on the main thread by
//    flushDeferredTextureReferences(), which the skeleton nodes and the
//    skeleton-data cache call from their main-thread entry points.
// A page whose image is neither cached nor loadable has no texture and draws
// nothing.
#include <cstddef>

#include "engine/skeleton/Atlas.h"

namespace eng {
class Texture2D;
}

namespace eng::skel {

// Installs the hooks again at every call (eng::registerEngineLibrary calls
// it); the calling thread becomes the main thread.
void installEngineTextureHooks();
bool engineTextureHooksInstalled();
// True on the thread that installed the hooks.
bool onTextureMainThread();

// Main thread: applies the references queued by worker threads, in order.
void flushDeferredTextureReferences();
// References queued and not yet applied.
size_t deferredTextureReferenceCount();

// The texture of an atlas page (null when it has none).
inline Texture2D* pageTexture(const AtlasPage* page) {
    return page ? static_cast<Texture2D*>(page->texture) : nullptr;
}

} // namespace eng::skel
