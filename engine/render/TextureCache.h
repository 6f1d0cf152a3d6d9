#pragma once
// The process's textures by key: a file's full path, or a key chosen by the
// caller for textures made from images.
//
// Asynchronous loads, addImageAsync(path, success, failure):
//  - the path is resolved first; when no such file exists, `failure` runs at
//    once, inside the call;
//  - when the texture is already cached, `success` runs at once with it;
//  - otherwise the picture is decoded on the cache's loader thread and exactly
//    one of the two callbacks runs later on the main thread: `success` with
//    the new (cached) texture, or `failure` when the decode failed. Requests
//    for a file already being loaded share its one decode.
// Results reach the main thread through processAsyncResults(), which the
// cache schedules on the director's scheduler while loads are outstanding (a
// host without a director may call it itself once a frame). When the cache
// is destroyed with loads outstanding, their failure callbacks run then.
//
// Lookups (getTextureForKey, the counts) lock a mutex and may be called from
// worker threads; creating and removing textures is main-thread work (GL).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class Image;
class Scheduler;
class Texture2D;

class TextureCache {
public:
    using SuccessCallback = std::function<void(Texture2D*)>;
    using FailureCallback = std::function<void()>;

    static TextureCache* getInstance();
    // Stops the loader thread (joins it) and releases every texture.
    static void destroyInstance();

    // Synchronous load (cached under the file's full path); null (and a log
    // line) when the file is missing or does not decode.
    Texture2D* addImage(const std::string& path);
    // A texture for `image` cached under `key`; an existing texture under the
    // key is returned as it is.
    Texture2D* addImage(Image* image, const std::string& key);
    void addImageAsync(const std::string& path, SuccessCallback success, FailureCallback failure);
    // The texture of `key` (also tried as a path), or null.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key a path is cached under ("" when no such file).
    std::string keyForPath(const std::string& path) const;
    // The key of a cached texture, or "".
    std::string getTextureFilePath(Texture2D* texture) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops every texture that only the cache holds (reference count 1).
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const;
    std::string getCachedTextureInfo() const;

    // Main thread: turns finished decodes into textures and runs their
    // callbacks. Requests made while it runs (from a callback) wait for the
    // next call. Returns the number of requests answered.
    size_t processAsyncResults();
    // Requests not yet answered (queued, decoding, or waiting for the main thread).
    size_t getPendingAsyncCount() const;
    // Blocks until the loader thread has nothing queued or decoding (results
    // may still wait for processAsyncResults). For tests and shutdown.
    void waitForLoaderIdle();

private:
    TextureCache();
    ~TextureCache();
    struct Request {
        SuccessCallback success;
        FailureCallback failure;
    };
    struct Job {
        std::string fullPath;
        Image* image = nullptr;  // set by the loader, null when decoding failed
        bool done = false;
        uint64_t serial = 0;     // order of the request
    };
    void loaderMain();
    void ensureLoader();
    void ensurePump();
    void stopPump();
    void insert(const std::string& key, Texture2D* texture);

    mutable std::recursive_mutex _texturesMutex;
    std::unordered_map<std::string, Texture2D*> _textures;

    // Async state. _waiting maps a full path to the callbacks waiting on it
    // (main thread only); _jobs and _results are shared with the loader.
    std::unordered_map<std::string, std::vector<Request>> _waiting;
    mutable std::mutex _asyncMutex;
    std::condition_variable _asyncCv;
    std::condition_variable _idleCv;
    std::deque<Job> _jobs;
    std::deque<Job> _results;
    bool _loaderBusy = false;
    uint64_t _nextSerial = 1;
    bool _quit = false;
    std::thread _loader;
    Scheduler* _pumpScheduler = nullptr;  // retained while the pump is scheduled
};

} // namespace eng
