// The preloader with its two real worker threads: the start and completion
// events and their order, the task count, skeletons through the skeleton-data
// cache, missing files, and a pack of layouts sharing skeletons (also run
// under the thread sanitizer).
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "layout/YKLayerJson1x.h"
#include "layout/YKLayerJsonPreload.h"
#include "LayoutFixture.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSkeletonData.h"

namespace {

using layouttest::LayoutTest;

// The json name is also the skeleton's key in the skeleton-data cache, so the tests look it up
// with exactly the spelling used in the request or layout.
constexpr const char* kPuppetJson = "nodes_skeleton/puppet.json";
constexpr const char* kPuppetAtlas = "nodes_skeleton/puppet.atlas";

// `children` is pasted in as finished JSON objects separated by commas and may be empty. `extra`
// goes in front of "widgetTree", so a non-empty value has to end with a comma.
std::string layout1x(const std::string& children, const std::string& extra = "") {
    return "{" + extra + R"("widgetTree": {"classname": "Panel", "options": {"classname": "Panel", "name": "root"},
             "children": [)" + children + "]}}";
}
// Both arguments are pasted without escaping, so they must not contain quotes or backslashes.
std::string image(const std::string& name, const std::string& file) {
    return R"({"classname": "ImageView", "options": {"classname": "ImageView", "name": ")" + name +
           R"(", "fileNameData": {"path": ")" + file + R"("}}})";
}
// The inner quotes must reach the file as \" because customProperty is JSON inside a JSON string;
// the raw literals keep those backslashes. The "walk" set here is the animation that the pack test
// later finds playing on the built node.
std::string spine(const std::string& name, const std::string& json, const std::string& atlas) {
    return R"({"classname": "QMSpineView", "options": {"classname": "QMSpineView", "name": ")" + name +
           R"(", "customProperty": "{\"JsonFile\": \")" + json + R"(\", \"AtlasFile\": \")" + atlas +
           R"(\", \"Animation\": \"walk\"}"}})";
}
// Repeated names are written out as often as given, which lets a test check that the scan itself
// drops the duplicates.
std::string layout2x(const std::vector<std::string>& nested) {
    std::string children;
    for (const std::string& n : nested) {
        if (!children.empty()) children += ",";
        children += R"({"ctype": "ProjectNodeObjectData", "FileData": {"Path": ")" + n + R"("}})";
    }
    return R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData", "Children": [)" + children +
           "]}}}}";
}

// Requests leave their trace in `events` as "start:A", "complete:A" and "callback:A:file:A", and
// the tests compare that list. It is a plain vector without a lock, so events and callbacks have
// to arrive on the thread that runs the frames.
class LayoutPreloadTest : public LayoutTest {
protected:
    using Callback = YKLayerJsonPreload::Callback;

    void SetUp() override {
        LayoutTest::SetUp();
        // A skeleton left in the cache by an earlier test would make the contains() checks true
        // before anything was loaded.
        YKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        eng::EventDispatcher* d = director->getEventDispatcher();
        for (const char* name : {YKLayerJsonPreload::START_NOTIFICATION, YKLayerJsonPreload::COMPLETE_NOTIFICATION}) {
            // Compared as text, since the loop variable is a plain char pointer. The listener
            // captures the outcome by value because it outlives this loop.
            const bool start = std::string(name) == YKLayerJsonPreload::START_NOTIFICATION;
            d->addCustomEventListener(name, [this, start](eng::EventCustom* e) {
                events.push_back((start ? "start:" : "complete:") + tagOf(e->getUserData()));
            });
        }
        preload = YKLayerJsonPreload::getInstance();
    }

    // Waits (no frames) until a worker has handed a result back.
    bool pumpUntilResult(double seconds = 20) {
        // As no frame runs here, the poll cannot take the result away, and the count stays above
        // zero once a worker has delivered. The next frame() is then sure to find it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (preload->getWaitingResultCount() == 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // User data are the addresses of these names.
    std::string tagOf(void* userData) const {
        // Compares addresses and not text, which proves that the very pointer passed in comes
        // back. A foreign pointer gives "?", which fails the comparison with the expected events.
        for (const std::string& n : names)
            if (&n == userData) return n;
        return userData ? "?" : "null";
    }
    void* ud(size_t i) { return &names[i]; }

    // `tag` is copied into the callback, which runs frames after the caller's string is gone. The
    // tag says which request the callback belongs to, and the last field which user data it was
    // handed.
    YKLayerJsonPreload::Callback recorder(const std::string& tag) {
        return [this, tag](const std::string& file, void* userData) {
            events.push_back("callback:" + tag + ":" + file + ":" + tagOf(userData));
        };
    }

    // rfind with position 0 matches only at the start of the text, so "start:" counts all start
    // events and "start:null" just those without user data.
    size_t count(const std::string& prefix) const {
        return static_cast<size_t>(std::count_if(events.begin(), events.end(), [&](const std::string& e) {
            return e.rfind(prefix, 0) == 0;
        }));
    }
    // Both halves are needed: a skeleton request's task count drops to 0 between parse and build
    // while its completion is still due. It also holds before the first request, as 0 equals 0, so
    // ask only after queueing something.
    bool allDone() const { return count("start:") == count("complete:") && preload->getTaskCount() == 0; }
    // Returns events.size() when the event is absent, so check the result before using it as an
    // index.
    size_t indexOf(const std::string& e) const {
        return static_cast<size_t>(std::find(events.begin(), events.end(), e) - events.begin());
    }

    // Must not grow or be reassigned during a test: ud() hands out addresses of its elements, and
    // a reallocation would leave them dangling.
    std::vector<std::string> names = {"A", "B", "C", "D"};
    std::vector<std::string> events;
    YKLayerJsonPreload* preload = nullptr;
};

TEST_F(LayoutPreloadTest, ALayoutNamingNothingCompletesOnTheNextFrame) {
    EXPECT_EQ(preload->getTaskCount(), 0u);
    const std::string file = write("nothing.json", layout1x(""));
    preload->asyncPreload(file, ud(0), recorder("A"));
    // The start event comes at once, before anything else.
    EXPECT_EQ(events, std::vector<std::string>{"start:A"});
    EXPECT_EQ(preload->getTaskCount(), 1u);
    // Waiting without frames makes the next steps exact: the result is ready, so the first frame
    // takes it and the second completes the request.
    ASSERT_TRUE(pumpUntilResult());
    frame();  // the poll takes the result; there is nothing to load
    // The count falls when the result is taken, one frame before the completion event, so a count
    // of 0 does not yet mean that the request is complete.
    EXPECT_EQ(preload->getTaskCount(), 0u);
    EXPECT_EQ(events.size(), 1u);
    frame();  // the completion scheduled without delay
    EXPECT_EQ(events, (std::vector<std::string>{"start:A", "callback:A:nothing.json:A", "complete:A"}));
    // Extra frames to show that the completion does not fire a second time.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(events.size(), 3u);
}

// Each request alone, after the workers have gone to sleep: every one is
// taken up without a later request to wake a worker.
TEST_F(LayoutPreloadTest, EveryRequestIsTakenUpWithoutAnother) {
    const std::string file = write("single.json", layout1x(""));
    for (int i = 0; i < 150; ++i) {
        // Null user data and an empty callback are a valid request; the start and completion
        // events still come.
        preload->asyncPreload(file, nullptr, Callback());
        // With no other request under way, a missed wake-up cannot be covered up by a later one
        // and shows here as a timeout after 5 seconds.
        ASSERT_TRUE(pumpUntilResult(5)) << "request " << i << " was not taken up";
        // The request has to finish before the next one is queued, or the two would overlap and
        // the next could be picked up by a worker that is still awake.
        ASSERT_TRUE(pumpUntil([&] { return count("complete:") == static_cast<size_t>(i + 1); }, 5)) << i;
        if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let both workers sleep
    }
    EXPECT_EQ(preload->getTaskCount(), 0u);
}

// Nested layouts are requested by the preloader itself, without user data or callback, which is
// why their events carry "null".
TEST_F(LayoutPreloadTest, NestedLayoutsStartBeforeTheirParentCompletes) {
    write("leaf1.json", layout1x(""));
    write("leaf2.json", layout1x(""));
    // leaf1 twice in one layout is queued once; named by two layouts it is queued twice.
    const std::string parent = write("parent.json", layout2x({"leaf1.json", "leaf2.json", "leaf1.json"}));
    const std::string other = write("other.json", layout2x({"leaf1.json"}));
    preload->asyncPreload(parent, ud(0), recorder("A"));
    preload->asyncPreload(other, ud(1), Callback());
    ASSERT_TRUE(pumpUntil([&] { return allDone(); }));
    // Five starts: parent and other, leaf1 and leaf2 from the parent, and leaf1 again from other.
    // The last three are the nested ones.
    EXPECT_EQ(count("start:"), 5u);
    EXPECT_EQ(count("start:null"), 3u);
    EXPECT_EQ(count("complete:null"), 3u);
    EXPECT_EQ(count("callback:"), 1u);
    // The parent's nested starts come before its own completion, its callback just before it.
    const size_t parentDone = indexOf("complete:A");
    // indexOf() gives the size when the event is missing, so this guards the index below.
    // parentDone - 1 cannot underflow, as "start:A" was recorded first.
    ASSERT_LT(parentDone, events.size());
    EXPECT_EQ(events[parentDone - 1], "callback:A:parent.json:A");
    size_t nestedBefore = 0;
    for (size_t i = 0; i < parentDone; ++i) nestedBefore += events[i] == "start:null";
    // At least and not exactly 2: the parent's own leaves must be in, but other's leaf1 may also
    // have started by then, depending on which worker finishes first.
    EXPECT_GE(nestedBefore, 2u);
}

TEST_F(LayoutPreloadTest, ASkeletonRequestSendsOneStartAndOneCompletion) {
    bool inCacheAtCallback = false;
    preload->asyncPreloadSpine(kPuppetJson, kPuppetAtlas, ud(2), [&](const std::string& file, void* data) {
        // Looked up inside the callback, to show that the data is already in the cache when the
        // callback runs and not just some time later.
        inCacheAtCallback = YKSkeletonDataCache::getInstance()->contains(file);
        events.push_back("callback:" + file + ":" + tagOf(data));
    });
    // The task count after each frame: the build of the skeletons is a task
    // of its own, queued once the parse's result was taken and its page loaded.
    std::vector<unsigned> counts = {preload->getTaskCount()};
    // The predicate runs once before each frame and notes the count only when it changes, so the
    // list does not depend on how many frames a step takes.
    ASSERT_TRUE(pumpUntil([&] {
        if (preload->getTaskCount() != counts.back()) counts.push_back(preload->getTaskCount());
        return count("complete:") == 1;
    }));
    // Read in order: the parse is queued, its result is taken, the build is queued, its result is
    // taken. During the first 0 the page is loading and the request is still open.
    EXPECT_EQ(counts, (std::vector<unsigned>{1, 0, 1, 0}));
    EXPECT_TRUE(inCacheAtCallback);
    EXPECT_EQ(events, (std::vector<std::string>{"start:C", std::string("callback:") + kPuppetJson + ":C", "complete:C"}));
    EXPECT_EQ(preload->getTaskCount(), 0u);
    // The skeleton's page was loaded before the build: the data draws with it.
    YKSkeletonData* holder = YKSkeletonDataCache::getInstance()->getSkeletonData(kPuppetJson);
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(eng::TextureCache::getInstance()->getTextureForKey("nodes_skeleton/blocks.png"), nullptr);
    eng::skel::flushDeferredTextureReferences();
}

TEST_F(LayoutPreloadTest, TheTaskCountCountsEveryQueuedRequest) {
    write("leaf1.json", layout1x(""));
    const std::string parent = write("parent.json", layout2x({"leaf1.json"}));
    const std::string plain = write("plain.json", layout1x(image("i", "red.png")));
    preload->asyncPreload(parent, nullptr, Callback());
    preload->asyncPreload(plain, nullptr, Callback());
    // Exactly 2 even if a worker has already finished one, because a task leaves the count only
    // when a frame takes its result.
    EXPECT_EQ(preload->getTaskCount(), 2u);
    // When the parent's result is taken, its nested layout adds a task and the parent's goes.
    ASSERT_TRUE(pumpUntil([&] { return count("start:") == 3; }));
    // leaf1 has just been queued and still counts. The plain layout may or may not be done, so the
    // count can be 1 or 2.
    EXPECT_GE(preload->getTaskCount(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return allDone(); }));
    EXPECT_EQ(preload->getTaskCount(), 0u);
    EXPECT_NE(eng::TextureCache::getInstance()->getTextureForKey("red.png"), nullptr);
}

// Four ways to fail: a layout that is absent, one cut off in the middle, a readable one that names
// missing files, and a skeleton requested directly. A caller waiting for a completion must get it
// in each case.
TEST_F(LayoutPreloadTest, MissingAndBrokenFilesStillComplete) {
    // Has to exist before the requests, so that it catches what is logged while they run.
    eng::LogCapture log;
    write("broken.json", "{\"widgetTree\": ");
    write("gone.json", layout1x(image("i", "nowhere.png") + "," + spine("s", "none.json", "none.atlas")));
    preload->asyncPreload("absent.json", ud(0), recorder("A"));
    preload->asyncPreload("broken.json", ud(1), recorder("B"));
    preload->asyncPreload("gone.json", ud(2), recorder("C"));
    preload->asyncPreloadSpine("none.json", "none.atlas", ud(3), recorder("D"));
    ASSERT_TRUE(pumpUntil([&] { return count("complete:") == 4; }));
    // Exactly one of each per request: a failure may neither swallow an event nor send it twice.
    for (const char* t : {"A", "B", "C", "D"}) {
        EXPECT_EQ(count(std::string("start:") + t), 1u) << t;
        EXPECT_EQ(count(std::string("complete:") + t), 1u) << t;
        EXPECT_EQ(count(std::string("callback:") + t), 1u) << t;
    }
    // A failed load leaves no entry behind under its name.
    EXPECT_FALSE(YKSkeletonDataCache::getInstance()->contains("none.json"));
    EXPECT_TRUE(log.contains("none.atlas"));
    EXPECT_TRUE(allDone());
}

TEST_F(LayoutPreloadTest, TheSkeletonCachesAsynchronousAddGoesThroughThePreloader) {
    // The cache reaches the preloader through a hook; this makes sure it is installed before the
    // test relies on it.
    ASSERT_TRUE(YKSkeletonDataCache::hasSkeletonPreloader());
    std::vector<std::string> done;
    YKSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        kPuppetJson, kPuppetAtlas, ud(1), [&](const std::string& json, const std::string& atlas, void* data) {
            done.push_back(json + "|" + atlas + "|" + tagOf(data));
        });
    // The start event is sent from within the call, carrying the caller's user data, while the
    // skeleton itself is not cached until frames have run.
    EXPECT_EQ(events, std::vector<std::string>{"start:B"});
    EXPECT_FALSE(YKSkeletonDataCache::getInstance()->contains(kPuppetJson));
    ASSERT_TRUE(pumpUntil([&] { return !done.empty(); }));
    EXPECT_EQ(done, std::vector<std::string>{std::string(kPuppetJson) + "|" + kPuppetAtlas + "|B"});
    EXPECT_TRUE(YKSkeletonDataCache::getInstance()->contains(kPuppetJson));
    // `done` records the callback alone, so the completion event is waited for separately.
    ASSERT_TRUE(pumpUntil([&] { return count("complete:B") == 1; }));
    eng::skel::flushDeferredTextureReferences();
}

// A pack of layouts that share skeletons and pictures, preloaded by both
// workers at once and then built from memory.
TEST_F(LayoutPreloadTest, APackOfLayoutsWithSharedSkeletons) {
    // The real skeleton is an optional extra here: without the samples the test still runs on the
    // puppet alone.
    const bool realdata = std::filesystem::exists(layouttest::realdataDir() + "skeleton-3x");
    const std::string goblins = layouttest::realdataDir() + "skeleton-3x/goblins-ess.json";
    const std::string goblinsAtlas = layouttest::realdataDir() + "skeleton-3x/goblins.atlas";
    constexpr int kLayouts = 24;
    std::vector<std::string> files;
    for (int i = 0; i < kLayouts; ++i) {
        std::string children = image("pic", i % 2 ? "red.png" : "green.png") + "," + image("sheet", "sheet.png") +
                               "," + spine("puppet", kPuppetJson, kPuppetAtlas);
        // Every third layout, so 8 of the 24, also names the second skeleton.
        if (realdata && i % 3 == 0) children += "," + spine("goblin", goblins, goblinsAtlas);
        files.push_back(write("pack/layout" + std::to_string(i) + ".json", layout1x(children)));
    }
    // A set, because the order in which the layouts finish is not fixed. Its size shows that each
    // file was called back, and the start count below that none was requested twice.
    std::set<std::string> called;
    for (const std::string& f : files)
        preload->asyncPreload(f, nullptr, [&](const std::string& file, void*) { called.insert(file); });
    EXPECT_EQ(preload->getTaskCount(), static_cast<unsigned>(kLayouts));
    ASSERT_TRUE(pumpUntil([&] { return allDone(); }, 60));
    EXPECT_EQ(called.size(), files.size());
    EXPECT_EQ(count("start:"), static_cast<size_t>(kLayouts));
    YKSkeletonDataCache* cache = YKSkeletonDataCache::getInstance();
    // The 24 layouts all name the puppet, yet the cache holds it once, plus the goblin when the
    // samples are there.
    EXPECT_EQ(cache->count(), realdata ? 2u : 1u);
    for (const char* pic : {"red.png", "green.png", "sheet.png", "nodes_skeleton/blocks.png"})
        EXPECT_NE(eng::TextureCache::getInstance()->getTextureForKey(pic), nullptr) << pic;

    // Built from memory: every skeleton node shares the cached data.
    YKSkeletonData* puppet = cache->getSkeletonData(kPuppetJson);
    // Without this, a null holder on both sides would pass the pointer comparison below.
    ASSERT_NE(puppet, nullptr);
    for (const std::string& f : files) {
        YKLayerJson1x* layout = YKLayerJson1x::create(f.c_str());
        ASSERT_NE(layout, nullptr) << f;
        scene->addChild(layout);
        // Compares pointers and not contents: the node must use the cached object and not a second
        // load of the same file.
        EXPECT_EQ(layout->getSubSkeleton("puppet")->getSkeletonDataHolder(), puppet);
        EXPECT_EQ(layout->getSubSkeleton("puppet")->getPlayingAnimationName(0), "walk");
    }
    // Runs all the built layouts together, so that the nodes animate while sharing the same
    // skeleton data.
    runFor(0.5);
}

TEST_F(LayoutPreloadTest, TheResetStopsTheWorkersAndDropsTheJobs) {
    for (int i = 0; i < 8; ++i)
        preload->asyncPreload(write("r" + std::to_string(i) + ".json", layout1x(image("i", "red.png"))), nullptr,
                              recorder("x"));
    // One frame leaves the jobs in mixed states: some may still be with a worker, others taken and
    // waiting for their picture or completion.
    frame();
    YKLayerJsonPreload::destroyInstance();  // the preloader's process reset
    for (int i = 0; i < 5; ++i) frame();  // nothing of the dropped jobs runs any more
    // How many got through before the reset depends on timing, so only the pairing is checked:
    // each callback that ran also had its completion event.
    EXPECT_EQ(count("callback:"), count("complete:"));
    // A new preloader starts afresh.
    preload = YKLayerJsonPreload::getInstance();
    // The pointer from SetUp is stale after destroyInstance(), hence the fresh getInstance()
    // above; the new instance must not inherit the old count.
    EXPECT_EQ(preload->getTaskCount(), 0u);
    events.clear();
    // Shows that the new instance has working threads of its own: the request can complete only if
    // a worker takes it up.
    preload->asyncPreload(write("after.json", layout1x("")), ud(0), recorder("A"));
    ASSERT_TRUE(pumpUntil([&] { return count("complete:A") == 1; }));
}

} // namespace
