/*
 * Loads skeletons from JSON and atlas files and shares each load through a map of
 * reference-counted holders. Lookups, inserts and removals run under the cache's mutex, and the
 * loading overload of addSkeletonData gives the lock up while it reads, then settles the result
 * when it inserts. An asynchronous add goes to an installable preloader function, which has its
 * own mutex, or falls back to loading on the spot. Removal drops only the cache's reference, so a
 * holder retained elsewhere outlives its map entry.
 */
#include "nodes/YKSkeletonData.h"

#include <atomic>
#include <utility>
#include <vector>

#include "engine/platform/android/log.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonTextures.h"

namespace {

// Atomic because holders can be made on several threads at once, and the constructor runs outside
// the cache's mutex.
std::atomic<int> g_liveHolders{0};

std::mutex& preloaderMutex() {
    static std::mutex m;
    return m;
}
// Read or change this only with preloaderMutex() held. Both are function-local statics, so they
// exist as soon as someone first asks for them, whatever the order of static initialisation.
YKSkeletonDataCache::SkeletonPreloader& preloaderStorage() {
    static YKSkeletonDataCache::SkeletonPreloader p;
    return p;
}

} // namespace

// --- holder -------------------------------------------------------------------------------

YKSkeletonData::YKSkeletonData(std::unique_ptr<eng::skel::SkeletonData> data, std::unique_ptr<eng::skel::Atlas> atlas)
    : _data(std::move(data)), _atlas(std::move(atlas)) {
    g_liveHolders.fetch_add(1);
}

YKSkeletonData::~YKSkeletonData() {
    // Explicit resets fix the order: left to the compiler, members go in reverse order of
    // declaration, which would destroy the atlas before the data that was read against it.
    _data.reset();
    _atlas.reset();
    g_liveHolders.fetch_sub(1);
}

int YKSkeletonData::liveCount() { return g_liveHolders.load(); }

// --- cache ----------------------------------------------------------------------------------

YKSkeletonDataCache* YKSkeletonDataCache::getInstance() {
    // A function-local static: its first construction is safe against a race.
    static YKSkeletonDataCache* instance = new YKSkeletonDataCache();
    return instance;
}

YKSkeletonDataCache::YKSkeletonDataCache() = default;

YKSkeletonDataCache::~YKSkeletonDataCache() {
    // Must come before the lock below: it takes _mutex itself, and a std::mutex cannot be locked
    // twice by one thread.
    removeUnusedSkeletonData();
    // Holders still used by nodes stay with those nodes.
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.clear();
}

YKSkeletonData* YKSkeletonDataCache::getSkeletonData(const std::string& jsonFile) {
    eng::skel::flushDeferredTextureReferences();
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _entries.find(jsonFile);
    return it == _entries.end() ? nullptr : it->second;
}

YKSkeletonData* YKSkeletonDataCache::addSkeletonData(const std::string& jsonFile, const std::string& atlasFile) {
    // The lock is already given up when this returns, so a miss here is only a hint; the emplace
    // further down decides.
    if (YKSkeletonData* cached = getSkeletonData(jsonFile)) return cached;

    // Files are read and parsed without the lock.
    std::unique_ptr<eng::skel::Atlas> atlas = eng::skel::Atlas::createFromFile(atlasFile);
    if (!atlas) {
        __android_log_print(ANDROID_LOG_DEBUG, "YKUtils", "create spine atlas failed: %s, %s", jsonFile.c_str(),
                            atlasFile.c_str());
        return nullptr;
    }
    std::unique_ptr<eng::skel::SkeletonData> data;
    {
        // The inner block ends the reader before the atlas it refers to is reset or moved away.
        eng::skel::SkeletonJson reader(*atlas);
        reader.scale = 1;
        data = reader.readSkeletonDataFile(jsonFile);
        // An error text alone does not stop the load: it is logged, and only missing data makes
        // the call fail.
        if (!reader.error().empty())
            __android_log_print(ANDROID_LOG_DEBUG, "YKUtils", "create spine read skeleton data file error: %s, %s, %s",
                                reader.error().c_str(), jsonFile.c_str(), atlasFile.c_str());
    }
    if (!data) {
        atlas.reset();
        __android_log_print(ANDROID_LOG_DEBUG, "YKUtils", "create spine data failed: %s, %s", jsonFile.c_str(),
                            atlasFile.c_str());
        return nullptr;
    }
    auto* holder = new YKSkeletonData(std::move(data), std::move(atlas));

    YKSkeletonData* kept = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // emplace leaves an existing entry alone, so it->second is the holder that stays, whether
        // it is ours or an earlier one.
        auto [it, inserted] = _entries.emplace(jsonFile, holder);
        kept = it->second;
        if (inserted) return holder;
    }
    // Another thread cached this path while we were reading it: keep its
    // holder (a caller may already use it) and free ours.
    holder->release();
    return kept;
}

bool YKSkeletonDataCache::addSkeletonData(const std::string& jsonFile,
                                          std::unique_ptr<eng::skel::SkeletonData>& data,
                                          std::unique_ptr<eng::skel::Atlas>& atlas) {
    eng::skel::flushDeferredTextureReferences();
    std::lock_guard<std::mutex> lock(_mutex);
    // Nothing is moved before this check, so on false the caller's two pointers are untouched.
    // Check and insert share one lock, so no other thread can get in between.
    if (_entries.count(jsonFile)) return false;
    _entries.emplace(jsonFile, new YKSkeletonData(std::move(data), std::move(atlas)));
    return true;
}

void YKSkeletonDataCache::addSkeletonDataAsync(const std::string& jsonFile, const std::string& atlasFile,
                                               void* userData, AsyncCompletion completion) {
    // Copied under the lock and called without it, so a preloader may itself call
    // setSkeletonPreloader() without a deadlock.
    SkeletonPreloader preloader;
    {
        std::lock_guard<std::mutex> lock(preloaderMutex());
        preloader = preloaderStorage();
    }
    if (!preloader) {
        __android_log_print(ANDROID_LOG_DEBUG, "YKUtils", "no skeleton preloader, loading now: %s",
                            jsonFile.c_str());
        // The completion runs only when a holder came back; after a failed load it is not called.
        if (addSkeletonData(jsonFile, atlasFile) && completion) completion(jsonFile, atlasFile, userData);
        return;
    }
    // Captures by value, since the callback may run after this function has returned. The
    // completion gets the name the preloader reports, not jsonFile, and a null name becomes an
    // empty string.
    preloader(jsonFile, atlasFile, userData, [atlasFile, completion](const char* fileName, void* data) {
        std::string name = fileName ? fileName : "";
        if (completion) completion(name, atlasFile, data);
    });
}

void YKSkeletonDataCache::removeSkeletonData(const std::string& jsonFile) {
    eng::skel::flushDeferredTextureReferences();
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _entries.find(jsonFile);
    if (it == _entries.end()) return;
    // With two nodes holding it the count goes from 3 to 2 and the holder lives on, but the path
    // is free: a later add reads the files again into a second holder.
    it->second->release();
    _entries.erase(it);
}

void YKSkeletonDataCache::removeUnusedSkeletonData() {
    eng::skel::flushDeferredTextureReferences();
    std::lock_guard<std::mutex> lock(_mutex);
    // Paths are collected first because erasing the current element would invalidate the loop's
    // iterator. Until the erase below, the map still has pointers to freed holders, which the held
    // lock hides from other threads.
    std::vector<std::string> freed;
    for (auto& [path, holder] : _entries) {
        if (holder->getReferenceCount() == 1) {
            holder->release();
            freed.push_back(path);
        }
    }
    for (const std::string& path : freed) _entries.erase(path);
}

void YKSkeletonDataCache::removeAllSkeletonData() {
    eng::skel::flushDeferredTextureReferences();
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& entry : _entries) entry.second->release();
    _entries.clear();
}

size_t YKSkeletonDataCache::count() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _entries.size();
}

bool YKSkeletonDataCache::contains(const std::string& jsonFile) {
    std::lock_guard<std::mutex> lock(_mutex);
    return _entries.count(jsonFile) != 0;
}

void YKSkeletonDataCache::setSkeletonPreloader(SkeletonPreloader preloader) {
    std::lock_guard<std::mutex> lock(preloaderMutex());
    preloaderStorage() = std::move(preloader);
}

bool YKSkeletonDataCache::hasSkeletonPreloader() {
    std::lock_guard<std::mutex> lock(preloaderMutex());
    return static_cast<bool>(preloaderStorage());
}
