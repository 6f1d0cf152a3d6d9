// YKSprite: drawn where its transform says, the placeholder and lazy loads,
// the asynchronous load contract as sprites use it, failed loads, suffix
// swaps of pressed and disabled pictures, the protected node and cloning.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/PicturesFixture.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "nodes/YKSprite.h"
#include "support/TestFiles.h"

using namespace pictest;
using eng::Color4B;
using eng::Vec2;

namespace {

eng::TextureCache* cache() { return eng::TextureCache::getInstance(); }

// A 16 x 16 picture of four quadrants: red top left, green top right, blue
// bottom left, white bottom right (as it looks, y up).
std::string quadrants() {
    // The lambda is asked for each pixel's colour in image coordinates, so (12, 3) is top and not
    // left, which gives green. Texture rects count the same way: Rect(8, 0, 8, 8) cuts out the
    // green quadrant and Rect(0, 8, 8, 8) the blue one, and the frame tests below rely on that.
    return writePicture("pics/quad16.png", 16, 16, [](int x, int y) {
        const bool top = y < 8, left = x < 8;  // image rows run top to bottom
        return top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
    });
}

// Whether the sprite shows the picture of that file.
::testing::AssertionResult shows(YKSprite* s, const std::string& file) {
    // Compares texture pointers, not pixels, so two files of the same colour still count as
    // different pictures. The file must also be in the cache at the time of the call: after
    // removeAllTextures() a sprite that still draws the old texture fails this check until the
    // file is loaded again.
    eng::Texture2D* t = cache()->getTextureForKey(file);
    if (t && s->getTexture() == t) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sprite shows " << (s->getTexture() ? s->getTexture()->getPath() : "nothing")
                                         << ", not " << file;
}

class YKSpriteTest : public PicturesTest {};

TEST_F(YKSpriteTest, DrawnWhereItsTransformSays) {
    // The test reads pixels back after drawing, so it needs a working GL context.
    REQUIRE_GL();
    const std::string file = quadrants();
    // One pixel of the drawn scene and the colour expected there. Black stands for bare
    // background, so black probes just outside the picture catch one that is drawn too large or
    // shifted.
    struct Probe {
        int x, y;
        Color4B colour;
    };
    // Each case places the sprite in its own way and lists its probes. In the first, a 16 x 16
    // picture centred on (40, 30) covers x 32 to 48 and y 22 to 38. So (34, 36) lies in the red
    // top left quadrant, while (30, 30) and (49, 30) fall just outside.
    struct Case {
        const char* what;
        std::function<void(eng::Node* parent, YKSprite* s)> place;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"centred anchor",
         [](eng::Node*, YKSprite* s) { s->setPosition(Vec2(40, 30)); },
         {{34, 36, kRed}, {46, 36, kGreen}, {34, 24, kBlue}, {46, 24, kWhite}, {30, 30, kBlack}, {49, 30, kBlack}}},
        {"anchor at the corner, scale 2",
         [](eng::Node*, YKSprite* s) {
             // With the anchor at the corner the picture grows right and up from (10, 10). At
             // scale 2 it covers 10 to 42 on both axes with its quadrants meeting at 26, so (9, 9)
             // and (43, 43) are the nearest probes outside.
             s->setAnchorPoint(Vec2(0, 0));
             s->setPosition(Vec2(10, 10));
             s->setScale(2);
         },
         {{12, 40, kRed}, {40, 40, kGreen}, {12, 12, kBlue}, {40, 12, kWhite}, {9, 9, kBlack}, {43, 43, kBlack}}},
        {"rotated 90 degrees clockwise",
         [](eng::Node*, YKSprite* s) {
             s->setPosition(Vec2(64, 48));
             // Positive angles turn clockwise. The red quadrant moves from top left to top right,
             // so it is expected at (70, 54) in the square from (56, 40) to (72, 56), and blue
             // follows it to the top left.
             s->setRotation(90);
         },
         {{70, 54, kRed}, {70, 42, kGreen}, {58, 54, kBlue}, {58, 42, kWhite}}},
        {"flipped both ways",
         [](eng::Node*, YKSprite* s) {
             s->setPosition(Vec2(64, 48));
             // Flipping on both axes swaps the quadrants diagonally: white from the bottom right
             // shows at the top left, and red at the bottom right. The area covered stays the
             // same.
             s->setFlippedX(true);
             s->setFlippedY(true);
         },
         {{58, 54, kWhite}, {70, 54, kBlue}, {58, 42, kGreen}, {70, 42, kRed}}},
        {"inside a moved, scaled parent",
         [](eng::Node* parent, YKSprite* s) {
             // The parent's scale applies to the child's position as well as its size: 20 + 0.5 *
             // 40 = 40 across and 10 + 0.5 * 40 = 30 up. The quadrants are then only 4 pixels
             // wide, which is why the probes sit so close together.
             parent->setPosition(Vec2(20, 10));
             parent->setScale(0.5f);
             s->setAnchorPoint(Vec2(0, 0));
             s->setPosition(Vec2(40, 40));  // lands at (40, 30), 8 x 8
         },
         {{41, 37, kRed}, {46, 37, kGreen}, {41, 31, kBlue}, {46, 31, kWhite}, {49, 34, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Node* parent = eng::Node::create();
        scene->addChild(parent);
        YKSprite* s = YKSprite::create(file.c_str());
        ASSERT_NE(s, nullptr);
        // Nearest-pixel sampling keeps the quadrant edges hard when the picture is scaled, so a
        // probe near an edge does not read a blend of two colours. The texture can be fetched by
        // key here because create() has already put it in the cache.
        cache()->getTextureForKey(file)->setAliasTexParameters();
        parent->addChild(s);
        c.place(parent, s);
        draw();
        for (const Probe& p : c.probes) EXPECT_TRUE(near(pixel(p.x, p.y), p.colour)) << "at " << p.x << ", " << p.y;
        // The next case needs an empty scene, since a sprite left behind could cover its probes or
        // colour the pixels it expects to be black.
        parent->removeFromParent();
    }
}

TEST_F(YKSpriteTest, PlaceholderUntilTheLazyLoad) {
    const std::string red = writeSolid("pics/red8.png", 8, 8, kRed);
    // Only the name is stored at this point. The sprite draws the shared placeholder and reports
    // not loaded until loadSpriteTexture() is called.
    YKSprite* s = YKSprite::spriteWithoutLoad(red.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(shows(s, YKSprite::PLACEHOLDER_FILE));
    EXPECT_FALSE(s->isSpriteLoaded());
    EXPECT_STREQ(s->getSpriteFileName(), red.c_str());

    s->loadSpriteTexture(false);
    EXPECT_TRUE(shows(s, red));
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getContentSize(), eng::Size(8, 8));

    // Loaded: a second load does nothing, even with another name stored.
    s->setSpriteFileName(writeSolid("pics/blue8.png", 8, 8, kBlue).c_str());
    s->loadSpriteTexture(false);
    EXPECT_TRUE(shows(s, red));

    // A null name is accepted and stored as an empty string, so getSpriteFileName() can be
    // compared as a C string even for a sprite without a name.
    YKSprite* unnamed = YKSprite::spriteWithoutLoad(nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->getSpriteFileName(), "");
}

TEST_F(YKSpriteTest, UnloadAndAsynchronousReloadKeepTheLook) {
    const std::string red = writeSolid("pics/red8.png", 8, 8, kRed);
    YKSprite* s = YKSprite::create(red.c_str());
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    // Anchor, opacity, colour and flip are all set to values other than the defaults, so a reload
    // that rebuilt the sprite from scratch would show up in the checks at the end.
    s->setAnchorPoint(Vec2(0, 0));
    s->setOpacity(128);
    s->setColor(eng::Color3B(255, 0, 0));
    s->setFlippedX(true);

    s->unloadSpriteTexture();
    EXPECT_TRUE(shows(s, YKSprite::PLACEHOLDER_FILE));
    EXPECT_FALSE(s->isSpriteLoaded());
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 0));
    s->unloadSpriteTexture();  // not loaded: nothing
    EXPECT_FALSE(s->isSpriteLoaded());

    cache()->removeTextureForKey(red);  // so the picture comes from the loader thread
    s->loadSpriteTexture(true);
    EXPECT_TRUE(s->isSpriteLoaded());   // as soon as it is asked for
    EXPECT_TRUE(shows(s, YKSprite::PLACEHOLDER_FILE));
    // Until this call the sprite claims to be loaded while it still shows the placeholder. Code
    // that needs the real picture or its size therefore cannot rely on isSpriteLoaded() alone
    // after an asynchronous request.
    finishAsyncLoads();
    EXPECT_TRUE(shows(s, red));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(s->getOpacity(), 128);
    EXPECT_EQ(s->getColor(), eng::Color3B(255, 0, 0));
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_EQ(s->getContentSize(), eng::Size(8, 8));
}

TEST_F(YKSpriteTest, AsynchronousLoadContract) {
    const std::string red = writeSolid("pics/red8.png", 8, 8, kRed);
    const std::string corrupt = writeBytes("pics/corrupt.png", "this is no picture at all");
    std::string png;
    {
        // Picture names are relative to the picture folder, so the folder is put in front to read
        // the file directly. The inner block closes the stream before the next file is written.
        std::ifstream in(pictureFolder() + red, std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Half of a valid file still begins with the PNG signature, so it gets further than the
    // corrupt file, whose very first bytes are wrong. Both must end in the same reported failure.
    const std::string truncated = writeBytes("pics/truncated.png", png.substr(0, png.size() / 2));

    // The two ways a request can be answered, at once or later, combined with success and failure.
    // A missing file is refused inside the request, while a file that exists but cannot be decoded
    // fails only after the loader has tried it.
    struct Case {
        const char* what;
        std::string file;
        bool cached;          // in the texture cache before the request
        bool doneAtOnce;      // answered inside the request
        bool picture;         // the picture arrives
    };
    const Case cases[] = {
        {"missing file", "pics/nowhere.png", false, true, false},
        {"cached picture", red, true, true, true},
        {"picture from the loader", red, false, false, true},
        {"corrupt file", corrupt, false, false, false},
        {"truncated file", truncated, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the red picture cached for the second case would still be there in the
        // third, which would then be answered at once and never reach the loader.
        cache()->removeAllTextures();
        if (c.cached) {
            ASSERT_NE(cache()->addImage(c.file), nullptr);
        }
        YKSprite* s = YKSprite::spriteWithoutLoad(c.file.c_str());
        scene->addChild(s);
        advance(0);  // the autorelease pool lets go: the scene holds the one reference
        const unsigned refs = s->getReferenceCount();
        // Opened only now, so the file name looked for below can come only from the load itself
        // and not from creating the sprite.
        eng::LogCapture log;

        s->loadSpriteTexture(true);
        if (c.doneAtOnce) {
            // When the answer comes inside the request, nothing may stay behind: no extra
            // reference on the sprite and no entry in the queue of pending loads.
            EXPECT_EQ(s->getReferenceCount(), refs);
            EXPECT_EQ(cache()->getPendingAsyncCount(), 0u);
        } else {
            EXPECT_EQ(s->getReferenceCount(), refs + 1);  // held until the answer
            EXPECT_TRUE(shows(s, YKSprite::PLACEHOLDER_FILE));
            finishAsyncLoads();
            // The reference taken for the load is given back on failure as well as on success. If
            // the failing path kept it, each broken picture would leak its sprite.
            EXPECT_EQ(s->getReferenceCount(), refs);
        }
        if (c.picture) {
            EXPECT_TRUE(shows(s, c.file));
            EXPECT_TRUE(s->isSpriteLoaded());
        } else {
            EXPECT_TRUE(shows(s, YKSprite::PLACEHOLDER_FILE));
            EXPECT_FALSE(s->isSpriteLoaded());  // the failure is not reported as a load
            EXPECT_TRUE(log.contains(c.file));
        }
        s->removeFromParent();
    }
}

// Counts destructions so that a test can see when a sprite goes.
class TrackedSprite : public YKSprite {
public:
    // Builds the sprite by hand because the test needs the subclass with its overrides. The result
    // is autoreleased, so the caller must add it to a node, or otherwise retain it, before the
    // pool is next cleared.
    static TrackedSprite* make(const char* file, bool* destroyed) {
        auto* s = new TrackedSprite();
        s->destroyed = destroyed;
        s->init();
        s->loadLazySpriteTexture();
        s->setSpriteFileName(file);
        s->autorelease();
        return s;
    }
    // Writes through the pointer given to make(), so that flag has to outlive the sprite. A null
    // pointer is allowed and means nobody is watching.
    ~TrackedSprite() override {
        if (destroyed) *destroyed = true;
    }
    // Both values are recorded before the base call, because that call can give up the last
    // reference and destroy this sprite. No member may be touched after it. A null texture means
    // that the load failed.
    void asyncLoadCallback(eng::Ref* texture, bool releaseSelf) override {
        ++callbacks;
        pictureArrived = texture != nullptr;
        YKSprite::asyncLoadCallback(texture, releaseSelf);
    }
    bool* destroyed = nullptr;
    // These are static because the test reads them after the sprite has been destroyed. They carry
    // over from one test to the next, so the count has to be set to zero before use.
    static inline int callbacks = 0;
    static inline bool pictureArrived = false;
};

TEST_F(YKSpriteTest, SpriteRemovedDuringItsLoadLivesUntilTheAnswer) {
    const std::string red = writeSolid("pics/red8.png", 8, 8, kRed);
    bool destroyed = false;
    TrackedSprite::callbacks = 0;
    TrackedSprite* s = TrackedSprite::make(red.c_str(), &destroyed);
    scene->addChild(s);
    s->loadSpriteTexture(true);
    // Counting references: one from creation that the pool owns, one from the scene and one from
    // the load make three. Removing the sprite leaves two, and clearing the pool leaves only the
    // load's. The answer drops that one, so s must not be used after finishAsyncLoads().
    s->removeFromParent();
    eng::AutoreleasePool::current()->clear();  // no frame: the answer cannot arrive yet
    EXPECT_FALSE(destroyed);  // the load still holds the sprite
    finishAsyncLoads();
    EXPECT_EQ(TrackedSprite::callbacks, 1);
    EXPECT_TRUE(TrackedSprite::pictureArrived);
    EXPECT_TRUE(destroyed);
}

TEST_F(YKSpriteTest, OnlyTheLatestLoadDecidesThePicture) {
    // The two pictures differ in name, size and colour, and each is its own texture in the cache,
    // so the checks can tell which request won.
    const std::string slow = writeSolid("pics/slow.png", 8, 8, kRed);
    const std::string quick = writeSolid("pics/quick.png", 4, 4, kBlue);
    YKSprite* s = YKSprite::spriteWithoutLoad(slow.c_str());
    scene->addChild(s);
    advance(0);
    const unsigned refs = s->getReferenceCount();
    s->loadSpriteTexture(true);                        // decoded on the loader thread
    // The sprite already counts as loaded since the request above, yet this load by name with true
    // as its last argument still goes through. A plain loadSpriteTexture(false) would do nothing
    // in that state.
    s->loadSpriteTexture(quick.c_str(), false, true);  // shown at once
    EXPECT_TRUE(shows(s, quick));
    finishAsyncLoads();
    EXPECT_TRUE(shows(s, quick));  // the older answer changes nothing
    EXPECT_STREQ(s->getSpriteFileName(), quick.c_str());
    // The overtaken request must still release the sprite when its answer arrives, even though
    // that answer is otherwise ignored.
    EXPECT_EQ(s->getReferenceCount(), refs);
}

TEST_F(YKSpriteTest, FailedSynchronousLoadsKeepThePictureAndSayNotLoaded) {
    const std::string red = writeSolid("pics/red8.png", 8, 8, kRed);
    const std::string corrupt = writeBytes("pics/corrupt.png", "garbage");
    eng::LogCapture log;
    EXPECT_EQ(YKSprite::create("pics/nowhere.png"), nullptr);
    EXPECT_EQ(YKSprite::create(corrupt.c_str()), nullptr);
    EXPECT_EQ(YKSprite::create(nullptr), nullptr);
    EXPECT_TRUE(log.contains("pics/nowhere.png"));

    YKSprite* s = YKSprite::create(red.c_str());
    // The second bad file is tried on a sprite that already reports not loaded, so the old picture
    // has to survive two failures in a row. The stored name moves to the failed file each time,
    // and name and picture disagree from then on.
    for (const std::string& bad : {std::string("pics/nowhere.png"), corrupt}) {
        s->loadSpriteTexture(bad.c_str(), false, true);
        EXPECT_TRUE(shows(s, red));
        EXPECT_FALSE(s->isSpriteLoaded());
        EXPECT_STREQ(s->getSpriteFileName(), bad.c_str());
    }
    // Not loaded: the next load by the stored name tries again.
    writeSolid("pics/corrupt.png", 2, 2, kGreen);
    s->loadSpriteTexture(false);
    EXPECT_TRUE(s->isSpriteLoaded());
    // The last stored name is that of the corrupt file, which now holds a valid 2 x 2 picture. The
    // size tells it apart from the 8 x 8 red one and proves that the file was read again.
    EXPECT_EQ(s->getContentSize(), eng::Size(2, 2));
}

TEST_F(YKSpriteTest, StoredColoursKeptWithoutPremultiplication) {
    REQUIRE_GL();
    const std::string half = writeSolid("pics/half.png", 8, 8, Color4B(200, 100, 50, 128));
    YKSprite* premultiplied = YKSprite::create(half.c_str(), true);
    premultiplied->setPosition(Vec2(20, 20));
    scene->addChild(premultiplied);
    draw();
    // Premultiplied, each channel is scaled by alpha: 200 * 128 / 255 is about 100, and likewise
    // 50 and 25. Over the black background nothing is added, and the tolerance of 2 absorbs
    // rounding.
    EXPECT_TRUE(near(pixel(20, 20), Color4B(100, 50, 25, 255), 2));
    premultiplied->removeFromParent();

    // The cache holds the premultiplied texture under the same name. If it stayed, the second
    // create() would get that one back and the file would not be decoded again with its stored
    // colours.
    cache()->removeAllTextures();
    YKSprite* stored = YKSprite::create(half.c_str(), false);
    // The texture is marked as premultiplied although its colours were left as stored. Drawing
    // therefore does not multiply by alpha again, and over black the full (200, 100, 50) reaches
    // the screen.
    EXPECT_TRUE(stored->getTexture()->hasPremultipliedAlpha());
    stored->setPosition(Vec2(20, 20));
    scene->addChild(stored);
    draw();
    EXPECT_TRUE(near(pixel(20, 20), Color4B(200, 100, 50, 255), 2));
    // The switch is global to all image decoding, so a sprite that left it off would change every
    // picture loaded later.
    EXPECT_TRUE(eng::Image::isPremultipliedAlphaEnabled());  // the switch is back on
}

TEST_F(YKSpriteTest, FramesByName) {
    const std::string file = quadrants();
    eng::Texture2D* atlas = cache()->addImage(file);
    eng::SpriteFrame* frame = eng::SpriteFrame::createWithTexture(atlas, eng::Rect(8, 0, 8, 8));  // green
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(frame, "green_frame");

    EXPECT_EQ(YKSprite::createWithSpriteFrameName("no_such_frame"), nullptr);
    EXPECT_EQ(YKSprite::createWithSpriteFrame(nullptr), nullptr);
    YKSprite* s = YKSprite::createWithSpriteFrameName("green_frame");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isSpriteFrame());
    EXPECT_STREQ(s->getSpriteFileName(), "green_frame");
    EXPECT_EQ(s->getTextureRect(), eng::Rect(8, 0, 8, 8));
    // A failed init on a live sprite must leave its current frame in place rather than clear it.
    EXPECT_FALSE(s->initWithSpriteFrameName("no_such_frame"));
    EXPECT_EQ(s->getTextureRect(), eng::Rect(8, 0, 8, 8));

    // An empty frame sprite loads its frame by name later, keeping its look.
    YKSprite* later = YKSprite::createWithSpriteFrame();
    ASSERT_NE(later, nullptr);
    later->setAnchorPoint(Vec2(1, 1));
    later->setColor(eng::Color3B(10, 20, 30));
    later->loadSpriteTexture("green_frame", true, true);  // frames load at once
    EXPECT_EQ(later->getTexture(), atlas);
    EXPECT_EQ(later->getTextureRect(), eng::Rect(8, 0, 8, 8));
    EXPECT_EQ(later->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(later->getColor(), eng::Color3B(10, 20, 30));
    EXPECT_TRUE(later->isSpriteLoaded());

    // No file of this name is ever written: for a sprite made from a texture the name is only
    // stored. The size is that of the whole 16 x 16 texture, not of one frame.
    YKSprite* fromTexture = YKSprite::createWithTexture(atlas, "named.png");
    EXPECT_STREQ(fromTexture->getSpriteFileName(), "named.png");
    EXPECT_EQ(fromTexture->getContentSize(), eng::Size(16, 16));
}

// --- suffix swaps -------------------------------------------------------------------------

class YKSpriteSwapTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        // All pictures are green and of the same size, so tests tell them apart by texture and
        // name, not by colour. No picture exists for "pics/n.png" with the suffix "nowhere", which
        // the missing picture test depends on.
        for (const char* name : {"pics/close.png", "pics/close_selected.png", "pics/a_b.png", "pics/a_green.png",
                                 "pics/a.png", "pics/dir_x/file.png", "pics/dir_x/file_sel.png", "pics/b.png",
                                 "pics/n.png", "pics/start.png", "pics/d.png", "pics/close_dry.png"})
            writeSolid(name, 20, 20, kGreen);
    }
    // A clickable sprite of `file` at (100, 100) in the scene.
    YKSprite* clickable(const char* file) {
        YKSprite* s = file ? YKSprite::create(file) : YKSprite::create();
        // The size is set explicitly so that a sprite without a file also has an area to touch.
        // Around the centred anchor it spans 90 to 110 on both axes, and the tests press in the
        // middle.
        s->setContentSize(eng::Size(20, 20));
        s->setPosition(Vec2(100, 100));
        // The handler does nothing, but having one makes the sprite clickable, and the pressed
        // pictures are driven by its touches.
        s->setOnClick([](eng::Node*, YKTouchEvent*) {});
        scene->addChild(s);
        return s;
    }
};

TEST_F(YKSpriteSwapTest, PressedPicturesFollowTheFinger) {
    // With "_" a press replaces everything from the separator to the extension, and a release
    // strips it. So a_b.png becomes a_green.png and then a.png, not a_b.png again. A separator in
    // a folder name does not count. With "|" the suffix is a whole file name, and the release goes
    // to the normal name.
    struct Case {
        const char* file;
        const char* separator;
        const char* suffix;
        const char* normal;  // for "|"
        const char* pressed;
        const char* released;
    };
    const Case cases[] = {
        {"pics/close.png", "_", "selected", nullptr, "pics/close_selected.png", "pics/close.png"},
        {"pics/a_b.png", "_", "green", nullptr, "pics/a_green.png", "pics/a.png"},
        {"pics/dir_x/file.png", "_", "sel", nullptr, "pics/dir_x/file_sel.png", "pics/dir_x/file.png"},
        {"pics/start.png", "|", "pics/b.png", "pics/n.png", "pics/b.png", "pics/n.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        YKSprite* s = clickable(c.file);
        s->setSelectedSpriteSuffix(c.separator, c.suffix, false);
        // A whole-file swap cannot work out the way back from the pressed name, so the normal file
        // must be given. The sprite starts with another picture, start.png, to show that the
        // release uses the name set here.
        if (c.normal) s->setNormalFileName(c.normal);
        down(1, Vec2(100, 100));
        EXPECT_STREQ(s->getSpriteFileName(), c.pressed);
        EXPECT_TRUE(shows(s, c.pressed));
        up(1, Vec2(100, 100));
        EXPECT_STREQ(s->getSpriteFileName(), c.released);
        EXPECT_TRUE(shows(s, c.released));
        // The next case puts its sprite at the same point, so this one must go or both would lie
        // under the finger.
        s->removeFromParent();
    }
}

TEST_F(YKSpriteSwapTest, SwapsThatChangeNothing) {
    // No file name: a press changes no picture.
    YKSprite* unnamed = clickable(nullptr);
    unnamed->setSelectedSpriteSuffix("_", "selected", false);
    // The texture pointer is kept for comparison because a sprite without a file name has no cache
    // key that shows() could look up.
    eng::Texture2D* before = unnamed->getTexture();
    down(1, Vec2(100, 100));
    up(1, Vec2(100, 100));
    EXPECT_EQ(unnamed->getTexture(), before);
    EXPECT_STREQ(unnamed->getSpriteFileName(), "");
    unnamed->removeFromParent();

    // A separator only in the folder name: removing leaves the name, nothing is loaded.
    YKSprite* s = YKSprite::create("pics/dir_x/file.png");
    s->loadSpriteTexture("pics/dir_x/file.png", false, true);
    // With an empty cache any load leaves a trace, so a count of zero afterwards proves that no
    // file was read. The sprite's own picture is not affected by this.
    cache()->removeAllTextures();
    s->loadSpriteTextureRemoveSuffix("_", false);
    EXPECT_STREQ(s->getSpriteFileName(), "pics/dir_x/file.png");
    EXPECT_EQ(cache()->getTextureCount(), 0u);
    // Adding the suffix already there loads nothing either.
    s->loadSpriteTexture("pics/close_selected.png", false, true);
    const size_t count = cache()->getTextureCount();
    s->loadSpriteTextureAddSuffix("_", "selected", false);
    EXPECT_EQ(cache()->getTextureCount(), count);
    // A whole-file swap loads even when the name is the same.
    cache()->removeAllTextures();
    s->loadSpriteTextureAddSuffix("|", "pics/close_selected.png", false);
    // The cache was emptied just before, so this passes only if the swap loaded the file again and
    // gave the sprite the new texture.
    EXPECT_TRUE(shows(s, "pics/close_selected.png"));
}

TEST_F(YKSpriteSwapTest, MissingPressedPictureKeepsTheOldOne) {
    YKSprite* s = clickable("pics/n.png");
    s->setSelectedSpriteSuffix("_", "nowhere", false);
    // The press asks for "pics/n_nowhere.png", which does not exist. The stored name and the
    // loaded state follow the failed load, while the picture on screen stays.
    down(1, Vec2(100, 100));
    EXPECT_TRUE(shows(s, "pics/n.png"));
    EXPECT_FALSE(s->isSpriteLoaded());
    // The release strips the suffix, which leads back to "pics/n.png". Because that load succeeds,
    // the sprite counts as loaded again.
    up(1, Vec2(100, 100));
    EXPECT_TRUE(shows(s, "pics/n.png"));
    EXPECT_TRUE(s->isSpriteLoaded());
}

TEST_F(YKSpriteSwapTest, DisabledPictures) {
    YKSprite* whole = YKSprite::create("pics/n.png");
    // Needed for the way back: enabling the sprite returns to this name. The suffix variant
    // further down does without it, since close.png follows from close_dry.png by removing the
    // suffix.
    whole->setNormalFileName("pics/n.png");
    whole->setDisabledFileName("pics/d.png");
    whole->setEnabled(false, false);
    EXPECT_TRUE(shows(whole, "pics/d.png"));
    EXPECT_FALSE(whole->isEnabled());
    whole->setEnabled(false, false);  // on every call, changed or not
    EXPECT_TRUE(shows(whole, "pics/d.png"));
    whole->setEnabled(true, false);
    EXPECT_TRUE(shows(whole, "pics/n.png"));

    YKSprite* bySuffix = YKSprite::create("pics/close.png");
    bySuffix->setDisabledSpriteSuffix("_", "dry");
    bySuffix->setEnabled(false, false);
    EXPECT_TRUE(shows(bySuffix, "pics/close_dry.png"));
    bySuffix->setEnabled(true, false);
    EXPECT_TRUE(shows(bySuffix, "pics/close.png"));

    // Without a disabled picture the picture never changes; children change
    // their own pictures.
    YKSprite* plain = YKSprite::create("pics/a.png");
    YKSprite* child = YKSprite::create("pics/n.png");
    child->setNormalFileName("pics/n.png");
    child->setDisabledFileName("pics/d.png");
    plain->addChild(child);
    // The second argument passes the change on to the children. The parent has no disabled picture
    // of its own, so the child's swap shows that the two are decided separately.
    plain->setEnabled(false, true);
    EXPECT_TRUE(shows(plain, "pics/a.png"));
    EXPECT_TRUE(shows(child, "pics/d.png"));
    EXPECT_FALSE(child->isEnabled());
}

// --- protected node, geometry, cloning -------------------------------------------------------

TEST_F(YKSpriteTest, ProtectedNodeLiesBetweenThePictureAndTheChildren) {
    REQUIRE_GL();
    const std::string green = writeSolid("pics/green20.png", 20, 20, kGreen);
    const std::string red = writeSolid("pics/red.png", 40, 4, kRed);
    const std::string blue = writeSolid("pics/blue.png", 4, 40, kBlue);
    const std::string white = writeSolid("pics/white.png", 8, 8, kWhite);
    YKSprite* s = YKSprite::create(green.c_str());
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(Vec2(20, 20));
    scene->addChild(s);
    // Behind the picture: a red bar across it.
    YKSprite* under = YKSprite::create(red.c_str());
    under->setAnchorPoint(Vec2(0, 0));
    under->setPosition(Vec2(-10, 8));
    // A negative order draws this child before the picture. The bar is 40 x 4 and starts 10 to the
    // left, so it covers x 10 to 50 and y 28 to 32 on screen, while the sprite covers 20 to 40
    // both ways.
    s->addChild(under, -1);
    // Above the picture, below the children: a blue bar through it.
    YKSprite* mid = YKSprite::create(blue.c_str());
    mid->setAnchorPoint(Vec2(0, 0));
    mid->setPosition(Vec2(8, -10));
    // The blue bar covers x 28 to 32 and y 10 to 50 on screen, so it crosses the whole picture and
    // sticks out above and below. This is what makes (30, 45) blue, beyond the picture's top edge.
    s->getProtectedNode()->addChild(mid);
    EXPECT_EQ(s->getChildrenCount(), 1u);  // the protected node is no child
    // On top: a white square over the crossing.
    YKSprite* top = YKSprite::create(white.c_str());
    top->setAnchorPoint(Vec2(0, 0));
    top->setPosition(Vec2(6, 6));
    // Order 0 is enough to lie above the protected node. The square covers 26 to 34 on both axes,
    // so (29, 32) lies inside the blue bar and the square at once and shows which one is on top.
    s->addChild(top, 0);

    draw();
    EXPECT_TRUE(near(pixel(20 + 2, 20 + 10), kGreen));   // the bar under the picture is hidden
    EXPECT_TRUE(near(pixel(20 - 5, 20 + 10), kRed));     // and shows outside it
    EXPECT_TRUE(near(pixel(20 + 10, 20 + 2), kBlue));    // the protected node covers the picture
    EXPECT_TRUE(near(pixel(20 + 9, 20 + 12), kWhite));   // the child covers the protected node
    EXPECT_TRUE(near(pixel(20 + 10, 20 + 25), kBlue));

    // Hidden: neither picture, protected node nor children.
    s->setVisible(false);
    // The two probes were blue and red a moment ago. The protected node is not among the children,
    // so hiding it along with the sprite has to be checked separately.
    draw();
    EXPECT_TRUE(near(pixel(20 + 10, 20 + 2), kBlack));
    EXPECT_TRUE(near(pixel(20 - 5, 20 + 10), kBlack));
}

TEST_F(YKSpriteTest, ProtectedNodeFollowsTheSprite) {
    const std::string green = writeSolid("pics/green20.png", 20, 20, kGreen);
    YKSprite* s = YKSprite::create(green.c_str());
    eng::Node* p = s->getProtectedNode();
    // Asking again must return the same node, otherwise anything added through an earlier call
    // would be lost.
    EXPECT_EQ(s->getProtectedNode(), p);
    eng::Node* inner = eng::Node::create();
    // Added before the sprite enters the scene, so the check below shows that entering reaches
    // through the protected node to whatever it holds.
    p->addChild(inner);
    EXPECT_FALSE(p->isRunning());
    scene->addChild(s);
    EXPECT_TRUE(p->isRunning());
    EXPECT_TRUE(inner->isRunning());
    s->setOpacity(100);
    s->setColor(eng::Color3B(10, 20, 30));
    // Opacity and colour must pass through two levels, from the sprite to the protected node and
    // on to its content.
    EXPECT_EQ(inner->getDisplayedOpacity(), 100);
    EXPECT_EQ(inner->getDisplayedColor(), eng::Color3B(10, 20, 30));
    // With the cascade off, the protected node goes back to its own full opacity of 255 at once,
    // although the sprite itself stays at 100.
    s->setCascadeOpacityEnabled(false);
    EXPECT_EQ(p->getDisplayedOpacity(), 255);
    s->removeFromParent();
    EXPECT_FALSE(p->isRunning());
    EXPECT_EQ(YKBase::nodeYKInstanceType(s), 1);
}

TEST_F(YKSpriteTest, GeometryInNodeAndWorld) {
    const std::string green = writeSolid("pics/green20.png", 20, 10, kGreen);
    eng::Node* parent = eng::Node::create();
    parent->setPosition(Vec2(100, 50));
    scene->addChild(parent);
    YKSprite* s = YKSprite::create(green.c_str());
    parent->addChild(s);
    s->setPosition(Vec2(10, 10));
    s->setScale(2);
    // The rect in node space ignores the sprite's own scale; only the scaled size and the world
    // rect include it.
    EXPECT_EQ(s->getContentRectInNode(), eng::Rect(0, 0, 20, 10));
    EXPECT_EQ(s->getContentScaleSize(), eng::Size(40, 20));
    // The centre lies at 100 + 10 = 110 and 50 + 10 = 60. Half of the scaled 40 x 20 taken off
    // gives the origin (90, 50).
    EXPECT_EQ(s->getContentRectInWorld(), eng::Rect(90, 50, 40, 20));
    s->setScaleY(3);  // the X scale counts both ways
    EXPECT_EQ(s->getContentScaleSize(), eng::Size(40, 20));
}

TEST_F(YKSpriteTest, CloneCopiesPictureStateAndLook) {
    const std::string file = quadrants();
    eng::Texture2D* atlas = cache()->addImage(file);
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(
        eng::SpriteFrame::createWithTexture(atlas, eng::Rect(0, 8, 8, 8)), "blue_frame");
    YKSprite* s = YKSprite::createWithSpriteFrameName("blue_frame");
    s->setOpacity(77);
    s->setColor(eng::Color3B(1, 2, 3));
    s->setBlendFunc(eng::BlendFunc::ADDITIVE);
    s->setFlippedY(true);
    s->setPosition(Vec2(5, 6));
    s->setOnClick([](eng::Node*, YKTouchEvent*) {});
    YKSprite* child = YKSprite::create(file.c_str());
    // Order 3 and tag 42 are arbitrary values that differ from the defaults, so the copy can be
    // checked for having taken over both.
    s->addChild(child, 3, 42);
    s->getProtectedNode()->addChild(YKSprite::create(file.c_str()));

    // The first argument decides whether the touch handlers are copied, so this copy is not
    // clickable although the original is, while the copy made with true at the end is. The
    // YKSprite child is copied even though the second argument is false.
    auto* copy = dynamic_cast<YKSprite*>(s->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTexture(), atlas);
    EXPECT_EQ(copy->getTextureRect(), eng::Rect(0, 8, 8, 8));  // the frame, not the whole atlas
    EXPECT_STREQ(copy->getSpriteFileName(), "blue_frame");
    EXPECT_TRUE(copy->isSpriteLoaded());
    EXPECT_TRUE(copy->isSpriteFrame());
    EXPECT_EQ(copy->getOpacity(), 77);
    EXPECT_EQ(copy->getColor(), eng::Color3B(1, 2, 3));
    EXPECT_EQ(copy->getBlendFunc(), eng::BlendFunc::ADDITIVE);
    EXPECT_TRUE(copy->isFlippedY());
    EXPECT_FALSE(copy->isFlippedX());
    EXPECT_EQ(copy->getPosition(), Vec2(5, 6));
    EXPECT_FALSE(copy->isClickAble());
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildByTag(42)->getLocalZOrder(), 3);
    ASSERT_TRUE(copy->hasProtectedNode());
    EXPECT_EQ(copy->getProtectedNode()->getChildrenCount(), 1u);

    // A sprite that was never loaded must not be loaded by cloning it. The copy keeps the
    // placeholder and the stored name, which is all it needs to load on its own later.
    YKSprite* unloaded = YKSprite::spriteWithoutLoad(file.c_str());
    auto* unloadedCopy = dynamic_cast<YKSprite*>(unloaded->clone(true, false));
    EXPECT_FALSE(unloadedCopy->isSpriteLoaded());
    EXPECT_STREQ(unloadedCopy->getSpriteFileName(), file.c_str());
    EXPECT_TRUE(shows(unloadedCopy, YKSprite::PLACEHOLDER_FILE));
    unloadedCopy->loadSpriteTexture(false);
    EXPECT_TRUE(shows(unloadedCopy, file));

    auto* touchCopy = dynamic_cast<YKSprite*>(s->clone(true, false));
    EXPECT_TRUE(touchCopy->isClickAble());
}

} // namespace

namespace {

TEST_F(YKSpriteTest, PlainPictureChildrenAreClonedWhenAsked) {
    const std::string file = quadrants();
    YKSprite* s = YKSprite::create(file.c_str());
    eng::Sprite* plain = eng::Sprite::create(file, eng::Rect(8, 8, 8, 8));
    plain->setBlendFunc(eng::BlendFunc::ADDITIVE);
    plain->setPosition(Vec2(3, 4));
    s->addChild(plain, 2, 7);
    eng::Scale9Sprite* nine = eng::Scale9Sprite::create(file);
    nine->setCapInsets(eng::Rect(4, 4, 8, 8));
    // The nine-patch is switched off but still has insets and a size of its own. The copy has to
    // carry all three, as none can be derived from the texture.
    nine->setScale9Enabled(false);
    nine->setContentSize(eng::Size(50, 30));
    s->addChild(nine, 3, 8);

    // Children that are ordinary engine sprites are left out unless the second argument is true,
    // unlike YKSprite children, which come along either way.
    auto* without = dynamic_cast<YKSprite*>(s->clone(false, false));
    EXPECT_EQ(without->getChildrenCount(), 0u);

    auto* with = dynamic_cast<YKSprite*>(s->clone(false, true));
    ASSERT_EQ(with->getChildrenCount(), 2u);
    auto* plainCopy = dynamic_cast<eng::Sprite*>(with->getChildByTag(7));
    ASSERT_NE(plainCopy, nullptr);
    EXPECT_EQ(plainCopy->getTexture(), plain->getTexture());
    EXPECT_EQ(plainCopy->getTextureRect(), eng::Rect(8, 8, 8, 8));
    EXPECT_EQ(plainCopy->getBlendFunc(), eng::BlendFunc::ADDITIVE);
    EXPECT_EQ(plainCopy->getPosition(), Vec2(3, 4));
    EXPECT_EQ(plainCopy->getLocalZOrder(), 2);
    auto* nineCopy = dynamic_cast<eng::Scale9Sprite*>(with->getChildByTag(8));
    ASSERT_NE(nineCopy, nullptr);
    EXPECT_EQ(nineCopy->getTexture(), nine->getTexture());
    EXPECT_EQ(nineCopy->getCapInsets(), eng::Rect(4, 4, 8, 8));
    EXPECT_FALSE(nineCopy->isScale9Enabled());
    EXPECT_EQ(nineCopy->getContentSize(), eng::Size(50, 30));
}

TEST_F(YKSpriteTest, FramesOfARealPackerSheet) {
    ZELLY_REQUIRE_REALDATA();
    const std::string plist = testsupport::realdata("spriteframes-plist/grossini-aliases.plist");
    // The sheet's picture is not among the samples: a texture of its size stands in.
    eng::Texture2D* sheet = cache()->addImage(writeSolid("real/grossini.png", 512, 256, kWhite));
    // Only rects and sizes from the plist are checked, never pixels, so a plain white texture
    // serves as well as the real sheet.
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, sheet));
    YKSprite* byName = YKSprite::createWithSpriteFrameName("grossini_dance_02.png");
    YKSprite* byAlias = YKSprite::createWithSpriteFrameName("dance_02");
    ASSERT_NE(byName, nullptr);
    ASSERT_NE(byAlias, nullptr);
    EXPECT_EQ(byName->getTextureRect(), eng::Rect(55, 2, 63, 109));
    // The alias has no frame of its own in the sheet; it must lead to the same rect as the full
    // name.
    EXPECT_EQ(byAlias->getTextureRect(), byName->getTextureRect());
    // The packer trimmed transparent borders, so only 63 x 109 pixels are stored in the sheet. The
    // sprite still reports the full 85 x 121, which keeps the frames of an animation aligned.
    EXPECT_EQ(byName->getContentSize(), eng::Size(85, 121));  // the untrimmed size

    // A frame sprite changes its frame by name, keeping its look.
    byName->setAnchorPoint(Vec2(0, 0));
    byName->loadSpriteTexture("dance_14", false, true);
    EXPECT_EQ(byName->getTextureRect(), eng::Rect(342, 113, 51, 106));
    EXPECT_EQ(byName->getAnchorPoint(), Vec2(0, 0));
    // A frame the sheet lacks leaves the picture and says not loaded.
    byName->loadSpriteTexture("dance_99", false, true);
    EXPECT_EQ(byName->getTextureRect(), eng::Rect(342, 113, 51, 106));
    EXPECT_FALSE(byName->isSpriteLoaded());
}

} // namespace
