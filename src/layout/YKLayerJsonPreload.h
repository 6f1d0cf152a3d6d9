#pragma once
// YKLayerJsonPreload: gets what a scene layout or a skeleton needs into memory
// in the background, so that the scene can be built later without stalls.
//
// A job: the request is queued; one of two worker threads reads the layout
// (either format) or the skeleton's atlas and collects the images, skeletons
// and nested layouts it names; the main thread takes the result (one per
// frame), queues the nested layouts as jobs of their own and has the texture
// cache load the images asynchronously (one job's images at a time); when
// the job names skeletons, a worker then builds them into the skeleton-data
// cache; last the main thread runs the job's callback and posts
// "AsyncPreloadCompleteNotification". Every "AsyncPreloadStartNotification"
// (posted when a job is queued, nested layouts included) is followed by
// exactly one completion with the same user data, also when files are
// missing or broken.
//
// Threads: every entry point, the poll, the texture callbacks, the callback
// and both events are main-thread; the workers parse and build skeletons.
// The request queue, the result queue and the workers' wake-up each have
// their own lock, and no thread ever holds two of them at once. A request
// queued at any moment is taken up without waiting for another one.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {
class Scheduler;
class Texture2D;
} // namespace eng

struct PreloadJsonResourceInfo;

// A request: a layout (atlas empty), a skeleton (both files), or the build of
// the skeletons of a finished result (resourceInfo set, no files, no callback).
struct PreloadInfo {
    using Callback = std::function<void(const std::string& fileName, void* userData)>;

    std::string fileName;
    std::string atlasFileName;
    void* userData = nullptr;  // the caller's, never dereferenced
    Callback callback;
    std::unique_ptr<PreloadJsonResourceInfo> resourceInfo;

    PreloadInfo();
    ~PreloadInfo();
};

// What one job found.
struct PreloadJsonResourceInfo {
    std::unique_ptr<PreloadInfo> preloadInfo;
    std::set<std::string> textureFiles;                 // byte-wise order, each once
    std::map<std::string, std::string> skeletonFiles;   // skeleton JSON -> atlas
    std::set<std::string> layoutFiles;                  // nested layouts
    bool skeletonsBuilt = false;
};

class YKLayerJsonPreload : public eng::Ref {
public:
    using Callback = PreloadInfo::Callback;

    static constexpr const char* START_NOTIFICATION = "AsyncPreloadStartNotification";
    static constexpr const char* COMPLETE_NOTIFICATION = "AsyncPreloadCompleteNotification";

    // Made (with its two workers) on the first call; main thread.
    static YKLayerJsonPreload* getInstance();
    // Stops and joins the workers and drops every job without completing it
    // (the process reset; tests). The next getInstance starts afresh.
    static void destroyInstance();
    // Plugs the preloader into the skeleton-data cache's asynchronous add.
    static void installSkeletonPreloader();

    // Posts the start event, then queues the layout.
    void asyncPreload(const std::string& file, void* userData, const Callback& callback);
    // Posts the start event, then queues the skeleton (one start, one completion).
    void asyncPreloadSpine(const std::string& jsonFile, const std::string& atlasFile, void* userData,
                           const Callback& callback);
    // Queues a ready request (one task more).
    void asyncPreload(std::unique_ptr<PreloadInfo> request);
    // Outstanding tasks: queued requests whose results the poll has not taken.
    unsigned getTaskCount() const { return taskCount; }
    // Results the workers have handed back and the poll has not taken yet.
    size_t getWaitingResultCount();
    // Blocks until the workers have parsed every queued request (the results
    // may still wait for the main thread's poll), or until `timeoutSeconds`
    // have passed; true when they are idle. Runs on the virtual clock use it
    // so that background parsing never lags behind the clock.
    bool waitForParsingIdle(double timeoutSeconds);

    // --- scans (any thread) ---------------------------------------------------------------
    // The atlas's page images that exist, into info; true also when the atlas
    // cannot be read (nothing is added then).
    static bool parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo& info);
    static void addTextureIfExists(PreloadJsonResourceInfo& info, const std::string& file);
    // Records the skeleton (the first atlas named for a JSON file stays) and its pages.
    static void addSkeleton(PreloadJsonResourceInfo& info, const std::string& jsonFile, const std::string& atlasFile);

    ~YKLayerJsonPreload() override;

private:
    YKLayerJsonPreload();

    // Workers.
    void parseJsonThreadRun();
    static void parseJson(PreloadJsonResourceInfo& info);
    static void parseSpineJson(PreloadJsonResourceInfo& info);
    void stopWorkers();

    // Main thread.
    // Posts the start event, then queues a request (atlas empty for a layout).
    void queueJob(const std::string& file, const std::string& atlasFile, void* userData, const Callback& callback);
    void onCheckPreloadTimer(float delta);
    void onAsyncLoadImageCallback(eng::Texture2D* texture);
    void onAsyncLoadImageFailCallback();
    void onAsyncLoadImageAllCompleted(float delta);
    void doCallback(std::unique_ptr<PreloadJsonResourceInfo> result);
    void schedulePoll();
    void unschedulePoll();
    // Runs fn on the texture callbacks of the current job only while this
    // preloader and that job are still the ones that asked.
    std::function<void()> forCurrentJob(std::function<void(YKLayerJsonPreload*)> fn);

    std::deque<std::unique_ptr<PreloadInfo>> requestQueue;
    std::deque<std::unique_ptr<PreloadJsonResourceInfo>> resultQueue;
    std::mutex requestMutex;
    std::mutex resultMutex;
    std::mutex wakeMutex;
    std::condition_variable wakeCondition;
    unsigned pendingWakeups = 0;  // under wakeMutex: signals not yet taken by a worker
    bool quit = false;            // under wakeMutex
    std::atomic<bool> quitting{false};
    std::vector<std::thread> workerThreads;
    std::atomic<unsigned> parsingCount{0};  // requests taken by a worker and not yet handed back

    unsigned taskCount = 0;
    bool loadingTextures = false;
    size_t loadedTextureCount = 0;
    std::unique_ptr<PreloadJsonResourceInfo> currentInfo;
    uint64_t currentJob = 0;               // numbers the jobs whose textures load
    eng::Scheduler* pollScheduler = nullptr;  // retained while the poll is scheduled
    eng::Scheduler* completionScheduler = nullptr;  // retained while the completion waits
};
