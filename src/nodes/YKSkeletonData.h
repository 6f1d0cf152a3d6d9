#pragma once
// Shared skeleton data: YKSkeletonData holds one load of a skeleton JSON file
// (the runtime's skeleton data and the atlas it was read against);
// YKSkeletonDataCache maps JSON paths to holders so that every skeleton node
// of one file shares one load.
//
// The cache is filled on the main thread (skeleton nodes made from files,
// layouts) and on the preloader's worker threads; every read and change of its
// map happens under one plain mutex, while reading and parsing files happen
// outside it. Data is always read at scale 1. Paths are compared byte-wise, as
// given. Nothing the cache returns carries an extra reference: whoever keeps a
// holder retains it (skeleton nodes do). A holder whose count is 1 is held by
// the cache alone and counts as unused.
//
// Two threads that load one path at the same moment both read it; the first
// to finish puts its holder into the map, the other frees its own copy and
// returns the cached one, so every caller gets the one holder that stays.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/base/Ref.h"

namespace eng::skel {
class Atlas;
class SkeletonData;
} // namespace eng::skel

class YKSkeletonData : public eng::Ref {
public:
    // Takes ownership of both; the count starts at 1 (the cache's reference).
    YKSkeletonData(std::unique_ptr<eng::skel::SkeletonData> data, std::unique_ptr<eng::skel::Atlas> atlas);
    // Disposes the skeleton data first, then the atlas (which gives back its
    // page textures).
    ~YKSkeletonData() override;

    eng::skel::SkeletonData* getSkeletonData() const { return _data.get(); }
    eng::skel::Atlas* getAtlas() const { return _atlas.get(); }

    // Holders alive in the process (made and not yet freed).
    static int liveCount();

private:
    std::unique_ptr<eng::skel::SkeletonData> _data;
    std::unique_ptr<eng::skel::Atlas> _atlas;
};

class YKSkeletonDataCache {
public:
    // Completion of an asynchronous add: (JSON path, atlas path, user data).
    using AsyncCompletion = std::function<void(const std::string& jsonFile, const std::string& atlasFile,
                                               void* userData)>;
    // What the layout preloader offers for skeletons: read (JSON path, atlas
    // path) in the background, put it into the cache, then call `done` on the
    // main thread with a file name and the user data.
    using PreloadDone = std::function<void(const char* fileName, void* userData)>;
    using SkeletonPreloader = std::function<void(const std::string& jsonFile, const std::string& atlasFile,
                                                 void* userData, PreloadDone done)>;

    // Made on first use (thread-safe) and never destroyed by the program.
    static YKSkeletonDataCache* getInstance();

    YKSkeletonDataCache();
    virtual ~YKSkeletonDataCache();
    YKSkeletonDataCache(const YKSkeletonDataCache&) = delete;
    YKSkeletonDataCache& operator=(const YKSkeletonDataCache&) = delete;

    YKSkeletonData* getSkeletonData(const std::string& jsonFile);
    // The cached holder, else loads, caches and returns a new one; null (and a
    // log line) when the files cannot be read, with nothing cached.
    YKSkeletonData* addSkeletonData(const std::string& jsonFile, const std::string& atlasFile);
    // Caches data read elsewhere. False when the path is cached already (the
    // caller keeps what it passed); otherwise the cache owns both from now on.
    bool addSkeletonData(const std::string& jsonFile, std::unique_ptr<eng::skel::SkeletonData>& data,
                         std::unique_ptr<eng::skel::Atlas>& atlas);
    // Main thread: reads the skeleton in the background through the preloader.
    void addSkeletonDataAsync(const std::string& jsonFile, const std::string& atlasFile, void* userData,
                              AsyncCompletion completion);
    void removeSkeletonData(const std::string& jsonFile);
    // Frees every holder that only the cache still holds.
    void removeUnusedSkeletonData();
    // Gives back the cache's reference of every holder and empties the map.
    void removeAllSkeletonData();

    size_t count();
    bool contains(const std::string& jsonFile);

    // The preloader's seam (installed by the layout preloader). Without one,
    // addSkeletonDataAsync loads at once on the calling thread and then
    // calls the completion.
    static void setSkeletonPreloader(SkeletonPreloader preloader);
    static bool hasSkeletonPreloader();

private:
    std::mutex _mutex;
    std::map<std::string, YKSkeletonData*> _entries;
};
