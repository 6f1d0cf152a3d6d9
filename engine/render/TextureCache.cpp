/*
 * Keeps one reference to a texture for each key and fills the map either at once or through a
 * loader thread. An asynchronous request is recorded in _waiting, its job goes through _jobs to
 * the loader, and the decoded image comes back in _results. The main thread then makes the
 * texture, since GL work belongs there, and answers the waiting callbacks. Two mutexes split the
 * state: _texturesMutex guards the map, _asyncMutex the queues and loader flags. _waiting has no
 * lock and must stay on the main thread.
 */
#include "engine/render/TextureCache.h"

#include <atomic>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderFiles.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace eng {
namespace {
// Atomic: worker threads look textures up (through getInstance) while the
// main thread may be making the cache.
std::atomic<TextureCache*> g_textureCache{nullptr};
const char* const kPumpKey = "TextureCache::processAsyncResults";
} // namespace

TextureCache* TextureCache::getInstance() {
    TextureCache* cache = g_textureCache.load(std::memory_order_acquire);
    if (cache) return cache;
    auto* made = new TextureCache();
    // Only one thread can replace the null. A loser has the winner's pointer loaded into `cache`
    // by the failed exchange, so its own object is deleted and every caller gets the same one.
    if (g_textureCache.compare_exchange_strong(cache, made, std::memory_order_acq_rel)) return made;
    delete made;  // another thread made it first
    return cache;
}

void TextureCache::destroyInstance() {
    // Callbacks run by the destructor still see the cache being destroyed.
    delete g_textureCache.load(std::memory_order_acquire);
    // Cleared after the delete, so a getInstance() from a failure callback does not build a second
    // cache meanwhile.
    g_textureCache.store(nullptr, std::memory_order_release);
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    {
        // Set under the mutex so that the loader cannot miss it between testing its condition and
        // going to sleep, which would make the join below hang.
        std::lock_guard<std::mutex> lock(_asyncMutex);
        _quit = true;
    }
    _asyncCv.notify_all();
    // Once joined, the loader can no longer touch the queues, so they are emptied below without
    // the lock. A decode in progress is finished first.
    if (_loader.joinable()) _loader.join();
    stopPump();
    for (Job& j : _jobs)
        if (j.image) j.image->release();
    for (Job& j : _results)
        if (j.image) j.image->release();
    _jobs.clear();
    _results.clear();
    // Every outstanding request still gets its one answer.
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& kv : waiting)
        for (auto& r : kv.second)
            if (r.failure) r.failure();
    removeAllTextures();
}

std::string TextureCache::keyForPath(const std::string& path) const { return renderfiles::fullPathFor(path); }

// The map takes its own reference for each key, and callers drop theirs afterwards. Inserting the
// same pair again returns early, so it adds no second reference.
void TextureCache::insert(const std::string& key, Texture2D* texture) {
    std::lock_guard<std::recursive_mutex> lock(_texturesMutex);
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        if (it->second == texture) return;
        it->second->release();
        it->second = texture;
    } else {
        _textures.emplace(key, texture);
    }
    texture->retain();
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string full = keyForPath(path);
    if (full.empty()) {
        logPrint(LOG_WARN, "TextureCache", "%s: file not found", path.c_str());
        return nullptr;
    }
    // Returned without an extra reference: a caller that keeps the texture must retain it, or a
    // later removal may free it.
    if (Texture2D* t = getTextureForKey(full)) return t;
    Image* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(full)) {
        texture = new Texture2D();
        if (texture->initWithImage(image)) {
            texture->setPath(full);
            insert(full, texture);
            texture->release();  // the cache holds it
        } else {
            texture->release();
            texture = nullptr;
        }
    }
    image->release();
    if (!texture) logPrint(LOG_WARN, "TextureCache", "%s: cannot make a texture", path.c_str());
    return texture;
}

// The image stays the caller's; no reference to it is released here. The key is also tried as a
// path, so a key naming an already cached file yields that file's texture.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image) return nullptr;
    if (Texture2D* t = getTextureForKey(key)) return t;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    texture->setPath(key);
    insert(key, texture);
    texture->release();
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> lock(_texturesMutex);
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    std::string full = keyForPath(key);
    // The exact key is tried first because caller-chosen keys need not be files. The second search
    // is skipped when resolving gives back the same string.
    if (!full.empty() && full != key) {
        it = _textures.find(full);
        if (it != _textures.end()) return it->second;
    }
    return nullptr;
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    std::lock_guard<std::recursive_mutex> lock(_texturesMutex);
    for (const auto& kv : _textures)
        if (kv.second == texture) return kv.first;
    return "";
}

// Walks the whole map because one texture may sit under several keys, each with its own reference
// to give back.
void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    std::lock_guard<std::recursive_mutex> lock(_texturesMutex);
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(_texturesMutex);
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        std::string full = keyForPath(key);
        if (!full.empty()) it = _textures.find(full);
    }
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

void TextureCache::removeUnusedTextures() {
    std::lock_guard<std::recursive_mutex> lock(_texturesMutex);
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the map's own reference, so this release destroys the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    std::lock_guard<std::recursive_mutex> lock(_texturesMutex);
    for (auto& kv : _textures) kv.second->release();
    _textures.clear();
}

size_t TextureCache::getTextureCount() const {
    std::lock_guard<std::recursive_mutex> lock(_texturesMutex);
    return _textures.size();
}

std::string TextureCache::getCachedTextureInfo() const {
    std::lock_guard<std::recursive_mutex> lock(_texturesMutex);
    std::string out;
    size_t bytes = 0;
    for (const auto& kv : _textures) {
        const Texture2D* t = kv.second;
        size_t b = static_cast<size_t>(t->getPixelsWide()) * t->getPixelsHigh() * bytesPerPixel(t->getPixelFormat());
        // Summed in bytes and divided at the end, so small textures still count: three of 400
        // bytes each print 0 KB, but the total of 1200 prints 1 KB.
        bytes += b;
        char line[512];
        // snprintf cuts a line at 511 characters, so a very long key cannot overrun the buffer.
        std::snprintf(line, sizeof(line), "\"%s\" rc=%u id=%u %d x %d %zu KB\n", kv.first.c_str(),
                      t->getReferenceCount(), t->getName(), t->getPixelsWide(), t->getPixelsHigh(), b / 1024);
        out += line;
    }
    char total[96];
    std::snprintf(total, sizeof(total), "%zu textures, %zu KB\n", _textures.size(), bytes / 1024);
    return out + total;
}

// --- asynchronous loads ------------------------------------------------------------

void TextureCache::addImageAsync(const std::string& path, SuccessCallback success, FailureCallback failure) {
    std::string full = keyForPath(path);
    if (full.empty()) {
        logPrint(LOG_WARN, "TextureCache", "%s: file not found", path.c_str());
        if (failure) failure();
        return;
    }
    if (Texture2D* t = getTextureForKey(full)) {
        if (success) success(t);
        return;
    }
    auto it = _waiting.find(full);
    if (it != _waiting.end()) {
        // Already being decoded: share that decode.
        it->second.push_back(Request{std::move(success), std::move(failure)});
        return;
    }
    // The entry marks the path as in progress, so a second request joins it instead of queuing
    // another job.
    _waiting[full].push_back(Request{std::move(success), std::move(failure)});
    ensureLoader();
    {
        std::lock_guard<std::mutex> lock(_asyncMutex);
        Job j;
        j.fullPath = full;
        j.serial = _nextSerial++;
        _jobs.push_back(std::move(j));
    }
    _asyncCv.notify_one();
    ensurePump();
}

void TextureCache::ensureLoader() {
    // One thread is started on the first request and serves all later ones until the destructor
    // joins it.
    if (!_loader.joinable()) _loader = std::thread([this] { loaderMain(); });
}

void TextureCache::loaderMain() {
    std::unique_lock<std::mutex> lock(_asyncMutex);
    for (;;) {
        _asyncCv.wait(lock, [this] { return _quit || !_jobs.empty(); });
        // Tested before taking a job, so quitting leaves queued jobs undecoded; the destructor
        // clears them.
        if (_quit) break;
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        // Set in the same locked step as the pop. Otherwise waitForLoaderIdle could see an empty
        // queue and return while this job is still decoding.
        _loaderBusy = true;
        // Decoding runs unlocked, so the main thread can queue requests and collect results
        // meanwhile.
        lock.unlock();
        auto* image = new Image();
        if (image->initWithImageFile(job.fullPath)) {
            job.image = image;
        } else {
            image->release();
            job.image = nullptr;
        }
        job.done = true;
        lock.lock();
        _results.push_back(std::move(job));
        _loaderBusy = false;
        if (_jobs.empty()) _idleCv.notify_all();
    }
    _loaderBusy = false;
    _idleCv.notify_all();
}

void TextureCache::waitForLoaderIdle() {
    std::unique_lock<std::mutex> lock(_asyncMutex);
    // Also wakes on _quit, since jobs may then remain queued for good.
    _idleCv.wait(lock, [this] { return _quit || (_jobs.empty() && !_loaderBusy); });
}

// Counts callbacks, not files: three requests sharing one decode plus one for another file give 4.
size_t TextureCache::getPendingAsyncCount() const {
    size_t n = 0;
    for (const auto& kv : _waiting) n += kv.second.size();
    return n;
}

size_t TextureCache::processAsyncResults() {
    size_t answered = 0;
    uint64_t before;
    {
        std::lock_guard<std::mutex> lock(_asyncMutex);
        // Marks where this call stops. If it is 5, a request made by a callback gets serial 5 or
        // more and is left for the next call, so callbacks that keep loading cannot hold the loop
        // forever.
        before = _nextSerial;
    }
    for (;;) {
        Job job;
        {
            // Results come back in request order (one loader thread).
            std::lock_guard<std::mutex> lock(_asyncMutex);
            if (_results.empty() || _results.front().serial >= before) break;
            job = std::move(_results.front());
            _results.pop_front();
        }
        Texture2D* texture = nullptr;
        if (job.image) {
            // A synchronous addImage may have cached the same path during the decode. That texture
            // is used and the decoded image dropped.
            texture = getTextureForKey(job.fullPath);
            if (!texture) {
                auto* t = new Texture2D();
                if (t->initWithImage(job.image)) {
                    t->setPath(job.fullPath);
                    insert(job.fullPath, t);
                    texture = t;
                }
                t->release();
            }
            job.image->release();
        }
        std::vector<Request> requests;
        auto it = _waiting.find(job.fullPath);
        if (it != _waiting.end()) {
            // Taken out of _waiting before any callback runs, so a callback asking for the same
            // path cannot grow the list being walked.
            requests = std::move(it->second);
            _waiting.erase(it);
        }
        // Keep the texture alive while callbacks run, even if one removes it.
        if (texture) texture->retain();
        for (auto& r : requests) {
            ++answered;
            if (texture) {
                if (r.success) r.success(texture);
            } else {
                if (r.failure) r.failure();
            }
        }
        if (texture) texture->release();
    }
    // A request made by a callback has put an entry in _waiting, which keeps the pump running for
    // it.
    if (_waiting.empty()) stopPump();
    return answered;
}

void TextureCache::ensurePump() {
    Scheduler* s = Director::getInstance()->getScheduler();
    if (!s) return;
    // Schedules again if the director has a different scheduler or the entry has gone from this
    // one.
    if (_pumpScheduler == s && s->isScheduled(kPumpKey, this)) return;
    stopPump();
    _pumpScheduler = s;
    s->retain();
    s->schedule([this](float) { processAsyncResults(); }, this, 0.f, Scheduler::REPEAT_FOREVER, 0.f, false,
                kPumpKey);
}

void TextureCache::stopPump() {
    if (!_pumpScheduler) return;
    Scheduler* s = _pumpScheduler;
    // Cleared first, so a repeated call does nothing. The reference is dropped last, keeping the
    // scheduler alive through unschedule.
    _pumpScheduler = nullptr;
    s->unschedule(kPumpKey, this);
    s->release();
}

} // namespace eng
