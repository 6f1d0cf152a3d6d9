// The skeleton-data cache: one load per JSON path, failures that leave it
// unchanged, lifetimes shared with the nodes, the preloader's seam, and two
// worker threads loading one path at once.
#include "support/SkeletonNodesFixture.h"

#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

using namespace skeletonnodes;

namespace {

// Checks a cache that maps a JSON path to one reference-counted holder of skeleton data and its
// atlas. The tests ask the cache for the puppet's files, directly or through a node, and compare
// the entries in the cache, the references on a holder and the holders alive. Live holders are
// counted from liveAtStart, so a leaked or early deleted holder shows even when the cache's own
// count looks right. A holder lives until its last reference goes, whether that was the cache's or
// a node's. Later tests reach the same load through a preloader callback and from two racing
// threads.
class SkeletonDataCacheTest : public SkeletonNodesTest {};

// The JSON path alone is the key. The second request names an atlas that does not exist, so a new
// load would fail and log; getting the first holder back in silence shows that the lookup comes
// before the atlas is opened.
TEST_F(SkeletonDataCacheTest, OnePathLoadsOnceWhateverAtlasALaterRequestNames) {
    YKSkeletonData* first = cache->addSkeletonData(puppetJson(), puppetAtlas());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getReferenceCount(), 1u);  // the cache's reference only
    ASSERT_TRUE(first->getSkeletonData());
    EXPECT_EQ(first->getSkeletonData()->bones.size(), 4u);
    EXPECT_TRUE(first->getAtlas());

    // Capture starts after the first load, so that only messages of the repeated request count.
    eng::LogCapture log;
    YKSkeletonData* second = cache->addSkeletonData(puppetJson(), "no/such.atlas");
    EXPECT_EQ(second, first);
    EXPECT_EQ(cache->getSkeletonData(puppetJson()), first);
    EXPECT_EQ(cache->count(), 1u);
    EXPECT_EQ(YKSkeletonData::liveCount(), liveAtStart + 1);
    EXPECT_FALSE(log.contains("create spine"));
}

// Paths are compared as text and not resolved: the extra "./" gives the same file a second holder
// with its own copy of the data. Callers that want to share must spell a path the same way
// everywhere.
TEST_F(SkeletonDataCacheTest, TwoPathTextsForOneFileAreTwoEntries) {
    const std::string plain = puppetJson();
    const std::string dotted = std::string(ZELLY_FIXTURES_DIR) + "/nodes_skeleton/./puppet.json";
    YKSkeletonData* a = cache->addSkeletonData(plain, puppetAtlas());
    YKSkeletonData* b = cache->addSkeletonData(dotted, puppetAtlas());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(cache->count(), 2u);
    EXPECT_EQ(YKSkeletonData::liveCount(), liveAtStart + 2);
}

// A missing atlas ends the load with one message, and no data message follows. With a good atlas,
// an absent or unreadable JSON gives two: the read error, then the failed creation.
TEST_F(SkeletonDataCacheTest, FailedLoadsLogTheirStepAndCacheNothing) {
    const std::string badJson = fixture("notaskeleton.json");
    struct Case {
        const char* what;
        std::string json, atlas;
        // The order in logged matters: its last entry must be the message that has the two paths
        // directly after its prefix, because the check on the last message joins them without a
        // gap.
        std::vector<std::string> logged, notLogged;
    };
    const Case cases[] = {
        {"missing atlas", puppetJson(), fixture("missing.atlas"), {"create spine atlas failed: "}, {"create spine data failed"}},
        {"missing json", fixture("missing.json"), puppetAtlas(),
         {"create spine read skeleton data file error: ", "create spine data failed: "}, {"create spine atlas failed"}},
        {"not a skeleton", badJson, puppetAtlas(),
         {"create spine read skeleton data file error: ", "create spine data failed: "}, {"create spine atlas failed"}},
    };
    for (const Case& c : cases) {
        eng::LogCapture log;
        EXPECT_EQ(cache->addSkeletonData(c.json, c.atlas), nullptr) << c.what;
        for (const std::string& l : c.logged) EXPECT_EQ(log.count(l), 1u) << c.what << ": " << l;
        for (const std::string& l : c.notLogged) EXPECT_FALSE(log.contains(l)) << c.what << ": " << l;
        EXPECT_TRUE(log.contains(c.json + ", " + c.atlas)) << c.what;
        size_t ours = 0;
        for (const eng::LogLine& line : log.lines()) {
            // With start position 0, rfind can match only at the front, so this is a prefix test.
            // Lines logged by other parts of the engine are passed over.
            if (line.text.rfind("create spine ", 0) != 0) continue;
            ++ours;
            EXPECT_EQ(line.tag, "YKUtils") << line.text;
            EXPECT_EQ(line.priority, eng::LOG_DEBUG) << line.text;
            // Every message ends with the two paths.
            EXPECT_EQ(line.text.substr(line.text.size() - (c.json.size() + 2 + c.atlas.size())),
                      c.json + ", " + c.atlas)
                << line.text;
        }
        // The exact number catches an extra message of this family that neither list names.
        EXPECT_EQ(ours, c.logged.size()) << c.what;
        const std::string last = c.logged.back() + c.json + ", " + c.atlas;
        EXPECT_EQ(log.count(last), 1u) << c.what << ": " << last;
        EXPECT_EQ(cache->count(), 0u) << c.what;
        EXPECT_EQ(YKSkeletonData::liveCount(), liveAtStart) << c.what;
    }
    // The next request for the path tries again.
    EXPECT_TRUE(cache->addSkeletonData(puppetJson(), puppetAtlas()));
}

// An entry is unused when the cache's reference is the only one left. The puppet's holder has 2,
// the cache's and the node's, and stays; the "./" entry has 1 and goes.
TEST_F(SkeletonDataCacheTest, RemoveUnusedKeepsWhatNodesHold) {
    cache->removeUnusedSkeletonData();  // empty: nothing happens
    EXPECT_EQ(cache->count(), 0u);

    YKSkeletonAnimation* node = addPuppet();
    YKSkeletonData* held = node->getSkeletonDataHolder();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->getReferenceCount(), 2u);
    ASSERT_TRUE(cache->addSkeletonData(fixture("./puppet.json"), puppetAtlas()));  // nobody holds this one

    cache->removeUnusedSkeletonData();
    EXPECT_EQ(cache->count(), 1u);
    EXPECT_EQ(cache->getSkeletonData(puppetJson()), held);
    EXPECT_EQ(YKSkeletonData::liveCount(), liveAtStart + 1);

    node->removeFromParent();
    frame();  // the node is gone: the holder is back at 1
    // Reading held is still valid here because the cache kept its reference after the node let go.
    EXPECT_EQ(held->getReferenceCount(), 1u);
    cache->removeUnusedSkeletonData();
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(YKSkeletonData::liveCount(), liveAtStart);
}

// Removal drops the cache's reference and leaves the data alone, so the count goes from 2 to 1 and
// the node can go on animating from it.
TEST_F(SkeletonDataCacheTest, RemovedWhileANodeUsesItTheNodeLivesOnAndTheNextRequestLoadsAnew) {
    YKSkeletonAnimation* node = addPuppet();
    YKSkeletonData* old = node->getSkeletonDataHolder();
    cache->removeSkeletonData(puppetJson());
    cache->removeSkeletonData("never/cached.json");  // nothing
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(old->getReferenceCount(), 1u);  // the node's

    node->playAnimation("idle", false);
    advanceFrames(30);
    EXPECT_NEAR(node->getBonePosition("body").y, 12 + 4, 1e-3);

    YKSkeletonData* fresh = cache->addSkeletonData(puppetJson(), puppetAtlas());
    ASSERT_TRUE(fresh);
    // The two addresses can be compared because the node keeps the old holder alive, so its memory
    // cannot have been reused for the new one.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(YKSkeletonData::liveCount(), liveAtStart + 2);
    node->removeFromParent();
    frame();
    EXPECT_EQ(YKSkeletonData::liveCount(), liveAtStart + 1);  // the old copy went with its node
}

TEST_F(SkeletonDataCacheTest, RemoveAllLeavesHoldersInUseToTheirNodes) {
    YKSkeletonAnimation* node = addPuppet();
    YKSkeletonData* held = node->getSkeletonDataHolder();
    cache->removeAllSkeletonData();
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    EXPECT_EQ(YKSkeletonData::liveCount(), liveAtStart + 1);
}

// The caller's pointers are emptied only when the path is new. A refused add returns false and
// leaves both filled, so the caller still has to free them; here they go at the end of the test.
TEST_F(SkeletonDataCacheTest, AddingReadDataTakesOwnershipOnlyForANewPath) {
    auto read = [] {
        std::unique_ptr<eng::skel::Atlas> atlas = eng::skel::Atlas::createFromFile(puppetAtlas());
        // The reader works on this atlas, so the atlas is returned along with the data and has to
        // live as long as it.
        eng::skel::SkeletonJson reader(*atlas);
        std::unique_ptr<eng::skel::SkeletonData> data = reader.readSkeletonDataFile(puppetJson());
        return std::make_pair(std::move(data), std::move(atlas));
    };
    auto [data, atlas] = read();
    ASSERT_TRUE(data && atlas);
    // Taken before the add, since data is null afterwards and could not be compared.
    eng::skel::SkeletonData* raw = data.get();
    EXPECT_TRUE(cache->addSkeletonData("given.json", data, atlas));
    EXPECT_FALSE(data);  // the cache owns them now
    EXPECT_EQ(cache->getSkeletonData("given.json")->getSkeletonData(), raw);

    auto [data2, atlas2] = read();
    EXPECT_FALSE(cache->addSkeletonData("given.json", data2, atlas2));
    EXPECT_TRUE(data2 && atlas2);  // still the caller's
    EXPECT_EQ(cache->getSkeletonData("given.json")->getSkeletonData(), raw);
    EXPECT_EQ(cache->count(), 1u);
}

TEST_F(SkeletonDataCacheTest, AsyncAddGoesThroughThePreloaderSeam) {
    struct Request {
        std::string json, atlas;
        void* user;
        YKSkeletonDataCache::PreloadDone done;
    };
    std::vector<Request> requests;
    YKSkeletonDataCache::setSkeletonPreloader(
        [&](const std::string& json, const std::string& atlas, void* user, YKSkeletonDataCache::PreloadDone done) {
            requests.push_back({json, atlas, user, std::move(done)});
        });
    int token = 7;
    std::vector<std::tuple<std::string, std::string, void*>> completions;
    cache->addSkeletonDataAsync(puppetJson(), puppetAtlas(), &token,
                                [&](const std::string& j, const std::string& a, void* u) {
                                    completions.emplace_back(j, a, u);
                                });
    cache->addSkeletonDataAsync("other.json", "other.atlas", nullptr, nullptr);  // no completion wanted
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].json, puppetJson());
    EXPECT_EQ(requests[0].atlas, puppetAtlas());
    EXPECT_EQ(requests[0].user, &token);
    EXPECT_TRUE(completions.empty());

    // The preloader reads the skeleton on its worker, then reports on the main thread.
    std::thread worker([&] { cache->addSkeletonData(puppetJson(), puppetAtlas()); });
    worker.join();
    std::string name = "reported.json";
    // The completion gets the name that the preloader reports, not the one requested, together
    // with the atlas path of the request.
    requests[0].done(name.c_str(), requests[0].user);
    name = "overwritten";  // the completion copied the name
    // The second request had no completion, so its done must be callable without one; the list
    // stays at one entry.
    requests[1].done("other.json", nullptr);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(std::get<0>(completions[0]), "reported.json");
    EXPECT_EQ(std::get<1>(completions[0]), puppetAtlas());
    EXPECT_EQ(std::get<2>(completions[0]), &token);
    EXPECT_TRUE(cache->contains(puppetJson()));
    // The preloader is shared by the whole class and its lambda refers to this test's local
    // vector. Left in place, it would outlive that vector and break the next test, which expects
    // none.
    YKSkeletonDataCache::setSkeletonPreloader(nullptr);
}

// Without a preloader the load and the completion both run inside the call, so calls is 1 as soon
// as it returns. A failed load never calls back; a caller that waits for the completion would wait
// forever.
TEST_F(SkeletonDataCacheTest, AsyncAddWithoutAPreloaderLoadsAtOnce) {
    ASSERT_FALSE(YKSkeletonDataCache::hasSkeletonPreloader());
    int calls = 0;
    cache->addSkeletonDataAsync(puppetJson(), puppetAtlas(), &calls,
                                [](const std::string&, const std::string&, void* u) { ++*static_cast<int*>(u); });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(cache->contains(puppetJson()));
    cache->addSkeletonDataAsync(fixture("missing.json"), puppetAtlas(), &calls,
                                [](const std::string&, const std::string&, void* u) { ++*static_cast<int*>(u); });
    EXPECT_EQ(calls, 1);  // nothing loaded, nothing reported
}

// Two workers read one path at the same moment, many times over: each round
// ends with one holder in the cache, both workers handed that holder, no
// holder leaked, and the page texture's references balanced once the main
// thread has applied what the workers queued.
TEST_F(SkeletonDataCacheTest, TwoWorkersLoadingOnePathKeepOneHolder) {
    // As the preloader does: the page image is in the texture cache before workers read.
    eng::Texture2D* page = eng::TextureCache::getInstance()->addImage(fixture("blocks.png"));
    ASSERT_TRUE(page);
    // The baseline includes the texture cache's own reference, so the rounds below look only at
    // differences from it.
    const unsigned int pageRefs = page->getReferenceCount();

    for (int round = 0; round < 25; ++round) {
        std::atomic<int> ready{0};
        YKSkeletonData* got[2] = {nullptr, nullptr};
        auto work = [&](int i) {
            // A starting gate: each worker counts itself in and spins until both are there, so the
            // two loads overlap as closely as possible. One try could miss the race, hence the 25
            // rounds.
            ready.fetch_add(1);
            while (ready.load() < 2) std::this_thread::yield();
            got[i] = cache->addSkeletonData(puppetJson(), puppetAtlas());
        };
        std::thread a(work, 0), b(work, 1);
        a.join();
        b.join();
        // The asserts come after both joins. An assert that returned earlier would destroy a
        // joinable thread, which ends the program; the joins also make the plain got array visible
        // to this thread.
        ASSERT_TRUE(got[0]) << round;
        EXPECT_EQ(got[0], got[1]) << round;
        EXPECT_EQ(cache->getSkeletonData(puppetJson()), got[0]) << round;
        EXPECT_EQ(cache->count(), 1u);
        // If both workers built a holder, the one that lost must already be deleted: one more than
        // at the start, not two.
        EXPECT_EQ(YKSkeletonData::liveCount(), liveAtStart + 1) << round;
        EXPECT_EQ(got[0]->getReferenceCount(), 1u);
        // Workers queue their changes to the texture's count instead of making them, so the number
        // means nothing until this thread applies the queue. If both loaded, two retains and one
        // release leave pageRefs + 1.
        eng::skel::flushDeferredTextureReferences();
        EXPECT_EQ(page->getReferenceCount(), pageRefs + 1) << round;  // the kept atlas's page
        cache->removeAllSkeletonData();
        EXPECT_EQ(YKSkeletonData::liveCount(), liveAtStart) << round;
        // Removing on this thread takes effect at once, with no second flush.
        EXPECT_EQ(page->getReferenceCount(), pageRefs) << round;
    }
    EXPECT_EQ(eng::skel::deferredTextureReferenceCount(), 0u);
}

} // namespace
