/*
 * Preloads the files that layouts and skeletons use. The main thread queues a request, a worker
 * parses it into sets of texture, skeleton and nested layout files, and a poll on the scheduler
 * takes the results one by one. The poll queues nested layouts as jobs of their own and starts the
 * texture loads. Once those have ended, a job with skeletons passes through a worker a second time
 * to build them; then its callback and the complete event run on the main thread. Requests and
 * results cross threads under their own mutexes, while the state of the current job stays with the
 * main thread.
 */
#include "layout/YKLayerJsonPreload.h"

#include <chrono>
#include <thread>

#include <utility>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "layout/YKLayerJson1x.h"
#include "layout/YKLayerJson2x.h"
#include "nodes/YKSkeletonData.h"
#include "nodes/YKUtils.h"

namespace {
constexpr const char* kTag = "YKLayerJsonPreload";
constexpr const char* kPollKey = "YKLayerJsonPreload::onCheckPreloadTimer";
constexpr const char* kCompletedKey = "YKLayerJsonPreload::onAsyncLoadImageAllCompleted";
// With two workers a short job can overtake a longer one queued before it, so results arrive in
// the order they are finished, not the order they were requested.
constexpr int kWorkers = 2;

// Main thread only.
YKLayerJsonPreload* s_instance = nullptr;
// Goes up with each new instance. A new instance can get the address of a destroyed one, so late
// texture callbacks compare this number as well (see forCurrentJob).
uint64_t s_instanceSerial = 0;

void postEvent(const char* name, void* userData) {
    if (eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher())
        d->dispatchCustomEvent(name, userData);
}

// Asked for again at each use, since the director and its scheduler can be replaced while jobs are
// waiting; callers must handle null.
eng::Scheduler* currentScheduler() { return eng::Director::getInstance()->getScheduler(); }
} // namespace

// A PreloadInfo can own a PreloadJsonResourceInfo, which can own a PreloadInfo in turn, so these
// are defined where both types are complete.
PreloadInfo::PreloadInfo() = default;
PreloadInfo::~PreloadInfo() = default;

// --- the singleton ------------------------------------------------------------------------------

YKLayerJsonPreload* YKLayerJsonPreload::getInstance() {
    if (!s_instance) {
        s_instance = new YKLayerJsonPreload();
        ++s_instanceSerial;
    }
    return s_instance;
}

void YKLayerJsonPreload::destroyInstance() {
    YKLayerJsonPreload* p = s_instance;
    if (!p) return;
    // Cleared before the release, so texture callbacks that arrive from here on find no instance.
    // The object itself may live a little longer: the timer methods hold a reference while they
    // run callbacks.
    s_instance = nullptr;
    p->release();
}

void YKLayerJsonPreload::installSkeletonPreloader() {
    YKSkeletonDataCache::setSkeletonPreloader(
        [](const std::string& jsonFile, const std::string& atlasFile, void* userData,
           YKSkeletonDataCache::PreloadDone done) {
            // The instance is looked up per request, not when the hook is installed, so the hook
            // keeps working after destroyInstance. The name handed to done is a pointer into a
            // string that is valid during the call.
            YKLayerJsonPreload::getInstance()->asyncPreloadSpine(
                jsonFile, atlasFile, userData, [done](const std::string& fileName, void* data) {
                    if (done) done(fileName.c_str(), data);
                });
        });
}

YKLayerJsonPreload::YKLayerJsonPreload() {
    // Made here, on the main thread: workers only look things up in them, and
    // the skeleton cache's texture hooks take the thread that makes it as the
    // main thread.
    YKSkeletonDataCache::getInstance();
    eng::TextureCache::getInstance();
    eng::FileUtils::getInstance();
    workerThreads.reserve(kWorkers);
    // Started last, when the members and the shared caches above already exist, because a worker
    // may run before this constructor returns.
    for (int i = 0; i < kWorkers; ++i) workerThreads.emplace_back([this] { parseJsonThreadRun(); });
}

YKLayerJsonPreload::~YKLayerJsonPreload() {
    // The workers use the queues, mutexes and counters of this object, so they must have ended
    // before any member goes away.
    stopWorkers();
    unschedulePoll();
    if (completionScheduler) {
        completionScheduler->unschedule(kCompletedKey, this);
        completionScheduler->release();
        completionScheduler = nullptr;
    }
}

void YKLayerJsonPreload::stopWorkers() {
    quitting.store(true);
    {
        // Set under the lock the waiting workers use: otherwise a worker could test the condition,
        // miss the notify and sleep on, and the join below would hang. A worker in the middle of a
        // job finishes it first; requests still queued are dropped.
        std::lock_guard<std::mutex> lock(wakeMutex);
        quit = true;
    }
    wakeCondition.notify_all();
    for (std::thread& t : workerThreads)
        if (t.joinable()) t.join();
    workerThreads.clear();
}

// --- queueing ------------------------------------------------------------------------------------

void YKLayerJsonPreload::asyncPreload(const std::string& file, void* userData, const Callback& callback) {
    queueJob(file, std::string(), userData, callback);
}

void YKLayerJsonPreload::asyncPreloadSpine(const std::string& jsonFile, const std::string& atlasFile, void* userData,
                                           const Callback& callback) {
    queueJob(jsonFile, atlasFile, userData, callback);
}

void YKLayerJsonPreload::queueJob(const std::string& file, const std::string& atlasFile, void* userData,
                                  const Callback& callback) {
    postEvent(START_NOTIFICATION, userData);
    auto request = std::make_unique<PreloadInfo>();
    request->fileName = file;
    // An empty atlas name marks the request as a layout; the worker chooses the parser by this
    // alone.
    request->atlasFileName = atlasFile;
    request->userData = userData;
    request->callback = callback;
    asyncPreload(std::move(request));
}

void YKLayerJsonPreload::asyncPreload(std::unique_ptr<PreloadInfo> request) {
    if (!request) return;
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        requestQueue.push_back(std::move(request));
    }
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        // A count rather than a flag, so two requests queued before a worker wakes give two
        // wake-ups. A worker that finds a request without waiting leaves its wake-up unused, which
        // later costs one extra look at an empty queue.
        ++pendingWakeups;
    }
    wakeCondition.notify_one();
    // Counts requests whose result the poll has not yet taken; a job with skeletons is counted
    // once for each of its two passes.
    ++taskCount;
    schedulePoll();
}

size_t YKLayerJsonPreload::getWaitingResultCount() {
    std::lock_guard<std::mutex> lock(resultMutex);
    return resultQueue.size();
}

void YKLayerJsonPreload::schedulePoll() {
    eng::Scheduler* s = currentScheduler();
    if (pollScheduler == s) return;
    // A poll left on the scheduler of a director that is gone moves over.
    unschedulePoll();
    if (!s) return;
    pollScheduler = s;
    // Retained so that the pointer compared above stays valid and the poll can be removed from the
    // same scheduler later, even when the director has moved on to another.
    s->retain();
    s->schedule([this](float dt) { onCheckPreloadTimer(dt); }, this, 0, eng::Scheduler::REPEAT_FOREVER, 0, false,
                kPollKey);
}

void YKLayerJsonPreload::unschedulePoll() {
    if (!pollScheduler) return;
    pollScheduler->unschedule(kPollKey, this);
    pollScheduler->release();
    pollScheduler = nullptr;
}

// --- workers ----------------------------------------------------------------------------------------

void YKLayerJsonPreload::parseJsonThreadRun() {
    for (;;) {
        if (quitting.load()) return;
        std::unique_ptr<PreloadInfo> request;
        {
            std::lock_guard<std::mutex> lock(requestMutex);
            if (!requestQueue.empty()) {
                request = std::move(requestQueue.front());
                requestQueue.pop_front();
                // Raised under the same lock that removes the request, so waitForParsingIdle
                // cannot see an empty queue and a zero count while a job is in between.
                ++parsingCount;
            }
        }
        if (!request) {
            // Every queued request adds a wake-up before it signals, so one
            // queued after the look above is still seen here.
            std::unique_lock<std::mutex> lock(wakeMutex);
            wakeCondition.wait(lock, [this] { return quit || pendingWakeups > 0; });
            if (quit) return;
            --pendingWakeups;
            continue;
        }

        // Whatever a job autoreleases stays on this thread.
        eng::AutoreleasePool pool;
        std::unique_ptr<PreloadJsonResourceInfo> result;
        if (request->resourceInfo) {
            // Second pass: the textures have been dealt with and the skeletons are built here. The
            // caller's original request travels along inside the result, so resetting the wrapper
            // does not lose it.
            result = std::move(request->resourceInfo);
            request.reset();
            for (const auto& [json, atlas] : result->skeletonFiles)
                YKSkeletonDataCache::getInstance()->addSkeletonData(json, atlas);
            result->skeletonsBuilt = true;
        } else {
            result = std::make_unique<PreloadJsonResourceInfo>();
            const bool skeleton = !request->atlasFileName.empty();
            result->preloadInfo = std::move(request);
            if (skeleton) {
                parseSpineJson(*result);
            } else {
                parseJson(*result);
            }
        }
        {
            std::lock_guard<std::mutex> lock(resultMutex);
            resultQueue.push_back(std::move(result));
        }
        // Lowered after the result is in its queue, so once parsing is idle every finished result
        // can be found there.
        --parsingCount;
    }
}

// Covers the workers only: results may still wait for the poll, and textures may still be loading.
// The state is tested before the deadline, so a timeout of 0 checks exactly once.
bool YKLayerJsonPreload::waitForParsingIdle(double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(requestMutex);
            if (requestQueue.empty() && parsingCount.load() == 0) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void YKLayerJsonPreload::parseJson(PreloadJsonResourceInfo& info) {
    std::unique_ptr<eng::JsonDocument> doc = YKLayerJson::readJsonFromFile(info.preloadInfo->fileName.c_str());
    // A file that cannot be read leaves the sets empty; the job still goes on to its callback,
    // which is not told of the failure.
    if (!doc) return;
    const eng::JsonValue root = doc->root();
    if (YKLayerJson::isJson1x(root)) {
        YKLayerJson1x::parseJsonPreloadRoot(info, root);
    } else {
        YKLayerJson2x::parseJsonPreloadRoot(info, root);
    }
}

void YKLayerJsonPreload::parseSpineJson(PreloadJsonResourceInfo& info) {
    addSkeleton(info, info.preloadInfo->fileName, info.preloadInfo->atlasFileName);
}

// Takes each non-empty line that follows an empty one as a page picture, relative to the atlas
// folder. For "\nhero.png\nsize: 64,64\n" the empty first line makes "hero.png" a page, while the
// size line follows a non-empty line and is passed over. Text after the last line break is not
// looked at.
bool YKLayerJsonPreload::parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo& info) {
    const std::string text = eng::FileUtils::getInstance()->getStringFromFile(atlasFile);
    const std::string folder = YKUtils::getFilePath(atlasFile.c_str());
    // The first line has no empty line before it.
    bool afterEmpty = false;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        size_t length = end - start;
        // With "\r\n" line ends an empty line holds just the "\r"; dropping it brings the length
        // to 0, so the line still counts as empty.
        if (length > 0 && text[end - 1] == '\r') --length;
        if (length > 0 && afterEmpty) addTextureIfExists(info, folder + text.substr(start, length));
        afterEmpty = length == 0;
        start = end + 1;
    }
    return true;
}

void YKLayerJsonPreload::addTextureIfExists(PreloadJsonResourceInfo& info, const std::string& file) {
    if (!file.empty() && eng::FileUtils::getInstance()->isFileExist(file)) info.textureFiles.insert(file);
}

void YKLayerJsonPreload::addSkeleton(PreloadJsonResourceInfo& info, const std::string& jsonFile,
                                     const std::string& atlasFile) {
    parseAtlasFile(atlasFile, info);
    info.skeletonFiles.emplace(jsonFile, atlasFile);
}

// --- main thread ----------------------------------------------------------------------------------------

void YKLayerJsonPreload::onCheckPreloadTimer(float) {
    // The counter and currentInfo serve a single job, so further results wait in the queue until
    // its textures are done.
    if (loadingTextures) return;
    std::unique_ptr<PreloadJsonResourceInfo> result;
    {
        std::lock_guard<std::mutex> lock(resultMutex);
        if (resultQueue.empty()) return;
        result = std::move(resultQueue.front());
        resultQueue.pop_front();
    }
    retain();  // a callback below may destroy the singleton
    for (const std::string& file : result->layoutFiles) asyncPreload(file, nullptr, Callback());
    // Emptied because a job with skeletons comes through here again and would otherwise queue its
    // nested layouts twice.
    result->layoutFiles.clear();
    if (result->skeletonsBuilt) {
        doCallback(std::move(result));
    } else {
        loadedTextureCount = 0;
        loadingTextures = true;
        currentInfo = std::move(result);
        ++currentJob;
        if (currentInfo->textureFiles.empty()) {
            // No load will report back, so one call stands in for it: the count becomes 1, which
            // is not below 0, and completion is scheduled.
            onAsyncLoadImageCallback(nullptr);
        } else {
            // Copied: a callback that runs at once must not see the set change under it.
            const std::vector<std::string> files(currentInfo->textureFiles.begin(), currentInfo->textureFiles.end());
            eng::TextureCache* cache = eng::TextureCache::getInstance();
            for (const std::string& file : files) {
                cache->addImageAsync(
                    file,
                    [done = forCurrentJob([](YKLayerJsonPreload* p) { p->onAsyncLoadImageCallback(nullptr); })](
                        eng::Texture2D*) { done(); },
                    forCurrentJob([](YKLayerJsonPreload* p) { p->onAsyncLoadImageFailCallback(); }));
            }
        }
    }
    // Done after nested layouts and callbacks have queued their requests: with one job that nests
    // one layout the count goes 1, 2, 1, and the poll stays scheduled.
    if (taskCount > 0 && --taskCount == 0) unschedulePoll();
    release();
}

// Wraps fn so that it runs only for the instance and job current now. It holds numbers instead of
// a pointer, so a load that ends after the singleton was destroyed or the job finished does
// nothing.
std::function<void()> YKLayerJsonPreload::forCurrentJob(std::function<void(YKLayerJsonPreload*)> fn) {
    const uint64_t serial = s_instanceSerial;
    const uint64_t job = currentJob;
    return [serial, job, fn = std::move(fn)] {
        YKLayerJsonPreload* p = s_instance;
        if (p && s_instanceSerial == serial && p->loadingTextures && p->currentJob == job) fn(p);
    };
}

void YKLayerJsonPreload::onAsyncLoadImageCallback(eng::Texture2D*) {
    if (!currentInfo) return;
    ++loadedTextureCount;
    // With three files the first two calls return here and the third goes on.
    if (loadedTextureCount < currentInfo->textureFiles.size()) return;
    eng::Scheduler* s = currentScheduler();
    if (!s) return;
    if (completionScheduler != s) {
        if (completionScheduler) {
            completionScheduler->unschedule(kCompletedKey, this);
            completionScheduler->release();
        }
        completionScheduler = s;
        s->retain();
    }
    // Runs once from the scheduler instead of directly, so completion does not happen inside the
    // loop that is still starting loads.
    s->schedule([this](float dt) { onAsyncLoadImageAllCompleted(dt); }, this, 0, 0, 0, false, kCompletedKey);
}

// A failed load counts like a finished one; otherwise the count would not reach the number of
// files and the job would never complete.
void YKLayerJsonPreload::onAsyncLoadImageFailCallback() { onAsyncLoadImageCallback(nullptr); }

void YKLayerJsonPreload::onAsyncLoadImageAllCompleted(float) {
    std::unique_ptr<PreloadJsonResourceInfo> info = std::move(currentInfo);
    retain();
    if (info) {
        if (!info->skeletonFiles.empty()) {
            auto request = std::make_unique<PreloadInfo>();
            request->resourceInfo = std::move(info);
            asyncPreload(std::move(request));
        } else {
            doCallback(std::move(info));
        }
    }
    // Cleared last; from here the poll may take the next result, and leftover callbacks of this
    // job are ignored.
    loadingTextures = false;
    release();
}

void YKLayerJsonPreload::doCallback(std::unique_ptr<PreloadJsonResourceInfo> result) {
    PreloadInfo* request = result->preloadInfo.get();
    if (!request) return;
    // The result is owned by this call, so the request outlives a callback that destroys the
    // singleton. Nested layouts have no callback and post just the event, with null user data.
    if (request->callback) request->callback(std::string(request->fileName), request->userData);
    postEvent(COMPLETE_NOTIFICATION, request->userData);
}
