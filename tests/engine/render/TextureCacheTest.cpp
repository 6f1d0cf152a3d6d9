// The texture cache: synchronous loads, keys, removal, and the asynchronous
// load contract on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/RenderTestSupport.h"
#include "support/LibrariesFixture.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

using namespace eng;

namespace {

// Exercises the texture cache on copies of small fixture pictures in a temporary directory,
// covering direct loads, removal and asynchronous requests. An asynchronous load has two stages:
// the loader decodes the file, then a later frame on the main thread answers through one of two
// callbacks. Tests therefore call waitForLoaderIdle() first and frame() second, which makes the
// moment of each answer predictable. Requests that can be settled at once, for a cached or missing
// file, are answered inside the call instead.
std::string fixture(const std::string& name) { return std::string(ZELLY_FIXTURES_DIR) + "/render/" + name; }

class TextureCacheTest : public testsupport::LibrariesTest {
protected:
    void SetUp() override {
        testsupport::LibrariesTest::SetUp();
        rt::backend();
        Clock::reset(0);
        cache = TextureCache::getInstance();
        dir = rt::tempDir();
        pic = dir + "pic.png";
        other = dir + "other.png";
        broken = dir + "broken.png";
        std::vector<unsigned char> bytes = rt::readFile(fixture("rgba_4x2.png"));
        rt::writeFile(pic, bytes);
        rt::writeFile(other, rt::readFile(fixture("quadrants_16.png")));
        // The first 30 bytes hold the 8-byte PNG signature and most of the header chunk, which
        // ends at byte 33. The file exists and starts like a PNG, so the failure comes from
        // decoding and not from looking it up.
        rt::writeFile(broken, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 30));
    }
    // Moves the director on by one 60 Hz step. This is where answers to asynchronous requests are
    // delivered.
    void frame() { Director::getInstance()->advance(1.f / 60.f); }

    // As a member it exists before SetUp() runs and is destroyed after TearDown().
    AutoreleasePool pool;
    TextureCache* cache = nullptr;
    std::string dir, pic, other, broken;
};

TEST_F(TextureCacheTest, SynchronousLoadsAreCachedUnderTheFullPath) {
    Texture2D* t = cache->addImage(pic);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 4);
    EXPECT_EQ(t->getPixelsHigh(), 2);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    // The returned pointer is borrowed: a caller that wants the texture to outlive its cache entry
    // has to retain it.
    EXPECT_EQ(t->getReferenceCount(), 1u) << "only the cache holds it";
    EXPECT_EQ(cache->addImage(pic), t);
    EXPECT_EQ(cache->getTextureForKey(pic), t);
    EXPECT_EQ(cache->getTextureFilePath(t), cache->keyForPath(pic));
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_NE(cache->getCachedTextureInfo().find("pic.png"), std::string::npos);

    LogCapture log;
    EXPECT_EQ(cache->addImage(dir + "missing.png"), nullptr);
    EXPECT_EQ(cache->addImage(broken), nullptr);
    // Neither failed load may leave an entry behind, so the count stays at the one good texture.
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_TRUE(log.contains("missing.png"));
    EXPECT_TRUE(log.contains("broken.png"));
    EXPECT_EQ(cache->getTextureForKey("nothing"), nullptr);
}

// The first image under a key wins: a later one is ignored until the key is removed. A null image
// gives null.
TEST_F(TextureCacheTest, ImagesGoUnderTheirKey) {
    Image* img = rt::solidImage(3, 3, Color4B(1, 2, 3, 255));
    Texture2D* t = cache->addImage(img, "_K_YK_SC");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cache->getTextureForKey("_K_YK_SC"), t);
    // The key is taken: the same texture comes back for another image.
    EXPECT_EQ(cache->addImage(rt::solidImage(1, 1, Color4B::WHITE), "_K_YK_SC"), t);
    EXPECT_EQ(cache->addImage(nullptr, "x"), nullptr);
    cache->removeTextureForKey("_K_YK_SC");
    EXPECT_EQ(cache->getTextureForKey("_K_YK_SC"), nullptr);
}

TEST_F(TextureCacheTest, RemovalByTextureKeyAndUse) {
    Texture2D* a = cache->addImage(pic);
    Texture2D* b = cache->addImage(other);
    Texture2D* c = cache->addImage(rt::solidImage(1, 1, Color4B::WHITE), "c");
    ASSERT_TRUE(a && b && c);
    b->retain();  // someone still uses b
    // Unused means a reference count of 1, the cache's own. The textures a and c go, and their
    // pointers must not be used from here on; b has 2 and stays.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey(other), b);
    cache->removeTexture(b);
    EXPECT_EQ(cache->getTextureCount(), 0u);
    // The cache has dropped its reference and the test's own one remains, so b is still valid
    // until the release() below.
    EXPECT_EQ(b->getReferenceCount(), 1u);
    b->release();
    cache->addImage(pic);
    cache->removeTextureForKey(pic);  // by the name it was loaded with
    EXPECT_EQ(cache->getTextureCount(), 0u);
    // Removing null or an unknown key has to return quietly; there is no result to check.
    cache->removeTexture(nullptr);
    cache->removeTextureForKey("never there");
}

// A missing file is noticed before anything is queued, so nothing is pending. The extra frame
// checks that the failure is not reported a second time.
TEST_F(TextureCacheTest, AsyncMissingFileFailsInsideTheCall) {
    int success = 0, failure = 0;
    LogCapture log;
    cache->addImageAsync(dir + "missing.png", [&](Texture2D*) { ++success; }, [&] { ++failure; });
    EXPECT_EQ(failure, 1);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
    frame();
    EXPECT_EQ(failure, 1);
    EXPECT_TRUE(log.contains("missing.png"));
}

// No wait and no frame() here: the callback has to run before addImageAsync() returns, with the
// very texture the cache already holds.
TEST_F(TextureCacheTest, AsyncOfACachedTextureSucceedsInsideTheCall) {
    Texture2D* t = cache->addImage(pic);
    Texture2D* got = nullptr;
    int failure = 0;
    cache->addImageAsync(pic, [&](Texture2D* tex) { got = tex; }, [&] { ++failure; });
    EXPECT_EQ(got, t);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncLoadAnswersExactlyOnceOnTheMainThreadAtALaterFrame) {
    const std::thread::id mainThread = std::this_thread::get_id();
    int success = 0, failure = 0;
    Texture2D* got = nullptr;
    std::thread::id calledOn;
    cache->addImageAsync(
        pic,
        [&](Texture2D* tex) {
            ++success;
            got = tex;
            calledOn = std::this_thread::get_id();
        },
        [&] { ++failure; });
    EXPECT_EQ(success + failure, 0) << "not inside the call";
    EXPECT_EQ(cache->getPendingAsyncCount(), 1u);
    cache->waitForLoaderIdle();
    // The loader has finished, yet no callback may have run. This keeps callbacks off the loader's
    // thread, so they can touch plain variables such as these counters without locks.
    EXPECT_EQ(success + failure, 0) << "decoded, but answered only from the frame loop";
    frame();
    EXPECT_EQ(success, 1);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(calledOn, mainThread);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getPixelsWide(), 4);
    EXPECT_EQ(cache->getTextureForKey(pic), got);
    // Further frames must not repeat the answer.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(success, 1);
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
}

// The file exists, so the request passes the early check that stops a missing one and is queued.
// The failure appears during decoding and is answered on a frame, like a success.
TEST_F(TextureCacheTest, AsyncDecodeFailureAnswersWithTheFailureCallbackLater) {
    int success = 0, failure = 0;
    LogCapture log;
    cache->addImageAsync(broken, [&](Texture2D*) { ++success; }, [&] { ++failure; });
    EXPECT_EQ(success + failure, 0);
    cache->waitForLoaderIdle();
    frame();
    EXPECT_EQ(failure, 1);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(cache->getTextureForKey(broken), nullptr);
    frame();
    EXPECT_EQ(failure, 1);
}

TEST_F(TextureCacheTest, RequestsForOneFileShareOneDecode) {
    std::vector<Texture2D*> got;
    for (int i = 0; i < 3; ++i) cache->addImageAsync(other, [&](Texture2D* t) { got.push_back(t); }, [] {});
    cache->addImageAsync(pic, [&](Texture2D* t) { got.push_back(t); }, [] {});
    // The pending count is of requests, not of files: three for one picture and one for the other
    // make 4, though just 2 textures result.
    EXPECT_EQ(cache->getPendingAsyncCount(), 4u);
    cache->waitForLoaderIdle();
    frame();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[1], got[2]);
    // Telling the files apart by index relies on answers coming in the order of the requests;
    // got[3] belongs to the last one.
    EXPECT_NE(got[0], got[3]);
    EXPECT_EQ(cache->getTextureCount(), 2u);
}

// The callback changes the cache while it is delivering answers. Because the texture is removed
// first, the nested request finds nothing cached and has to go through the loader, so it needs its
// own wait and frame.
TEST_F(TextureCacheTest, CallbacksMayRequestAgainAndRemoveTextures) {
    int second = 0;
    cache->addImageAsync(
        pic,
        [&](Texture2D* t) {
            cache->removeTexture(t);  // the texture stays valid for the rest of the callback
            EXPECT_EQ(t->getPixelsWide(), 4);
            cache->addImageAsync(pic, [&](Texture2D*) { ++second; }, [] {});
        },
        [] {});
    cache->waitForLoaderIdle();
    frame();
    EXPECT_EQ(second, 0) << "the new request is a new load";
    cache->waitForLoaderIdle();
    frame();
    EXPECT_EQ(second, 1);
}

TEST_F(TextureCacheTest, DestroyingTheCacheAnswersOutstandingRequestsWithFailure) {
    int success = 0, failure = 0;
    cache->addImageAsync(pic, [&](Texture2D*) { ++success; }, [&] { ++failure; });
    // There is no wait before this, so the decode may be at any stage. Whatever its progress, the
    // caller gets its one answer, a failure, before destroyInstance() returns.
    TextureCache::destroyInstance();
    EXPECT_EQ(failure, 1);
    EXPECT_EQ(success, 0);
    // The old pointer is dangling after the destroy, so a new instance is fetched. The frame that
    // follows shows that no late answer arrives.
    cache = TextureCache::getInstance();
    frame();
    EXPECT_EQ(failure, 1);
}

// Runs lookups against constant adding and removing, to show that the cache's table can be read
// from another thread. Textures are still loaded and removed on the main thread alone.
TEST_F(TextureCacheTest, LookupsFromAWorkerThreadWhileTheMainThreadChangesTheCache) {
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::thread worker([&] {
        while (!stop) {
            // The pointer is just compared with null and never followed, since the main thread may
            // remove and destroy the texture at any moment.
            if (cache->getTextureForKey(pic)) ++found;
            (void)cache->getTextureCount();
        }
    });
    for (int i = 0; i < 200; ++i) {
        cache->addImage(pic);
        cache->removeTextureForKey(pic);
    }
    // The last round of the loop removed the texture and the worker may have missed every earlier
    // one. Leaving it in the cache now ensures that the wait below ends.
    cache->addImage(pic);
    while (found.load() == 0) std::this_thread::yield();
    stop = true;
    // The worker uses locals of this test by reference, so it has to finish before they go out of
    // scope.
    worker.join();
    EXPECT_GT(found.load(), 0);
}

} // namespace
