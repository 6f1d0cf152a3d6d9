// The skeleton nodes: drawn offscreen where the bones put their attachments,
// animated by the engine's frames, with listeners and bounds.
#include "support/SkelTestUtil.h"

#include <cstdlib>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonTextures.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

constexpr int kW = 64, kH = 48;

RenderBackend* backend() {
    static std::unique_ptr<RenderBackend> b;
    if (!b) b = RenderBackend::createDefault(kW, kH);
    if (RenderBackend::getCurrent() != b.get()) RenderBackend::setCurrent(b.get());
    return b.get();
}

#define REQUIRE_GL()                                                               \
    do {                                                                           \
        if (!backend()->hasGL()) GTEST_SKIP() << "no EGL/GLES2 context here";      \
    } while (0)

Color4B pixel(const Image* img, int x, int yFromBottom) {
    int row = img->getHeight() - 1 - yFromBottom;
    const unsigned char* p = img->getData() + (static_cast<size_t>(row) * img->getWidth() + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

::testing::AssertionResult near(const Color4B& got, const Color4B& want, int tol = 3) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
}

const Color4B kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255), kWhite(255, 255, 255, 255),
    kMagenta(255, 0, 255, 255), kClear(0, 0, 0, 0);

class SkeletonNodeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        backend();
    }
    // Draws the node into a w x h target cleared to transparent black; the
    // caller owns the image.
    Image* render(Node* node, int w = kW, int h = kH) {
        Renderer renderer;
        RenderTexture* target = RenderTexture::create(w, h);
        if (!target) return nullptr;
        target->setRenderer(&renderer);
        target->beginWithClear(0, 0, 0, 0);
        target->visitNode(node);
        target->end();
        renderer.render();
        return target->newImage();
    }
    SkeletonAnimation* painter() {
        return SkeletonAnimation::createWithFile(skeltest::fixture("painter.json"), skeltest::fixture("painter.atlas"));
    }
};

} // namespace

TEST_F(SkeletonNodeTest, PixelsLandWhereTheBonesPutThem) {
    REQUIRE_GL();
    SkeletonAnimation* node = painter();
    ASSERT_TRUE(node);
    Image* img = render(node);
    ASSERT_TRUE(img);
    // Bone a at (16, 24): the 16 x 16 block over x 8..24, y 16..32, red above
    // blue. The additive mesh over x 8..24, y 16..24 adds the block's red top
    // half onto the blue: magenta.
    // Bone b at (48, 24) turned 90 degrees: the 8 x 16 picture (green top,
    // white bottom, stored turned in the page) lies over x 40..56, y 20..28
    // with its top to the left.
    struct Case {
        int x, y;
        Color4B color;
    };
    const Case cases[] = {
        {12, 29, kRed},   {20, 25, kRed},   {12, 20, kMagenta}, {20, 17, kMagenta},
        {42, 24, kGreen}, {46, 21, kGreen}, {50, 27, kWhite},   {54, 24, kWhite},
        {4, 4, kClear},   {30, 24, kClear}, {48, 31, kClear},   {60, 40, kClear},
    };
    for (const Case& c : cases) EXPECT_TRUE(near(pixel(img, c.x, c.y), c.color)) << c.x << "," << c.y;
    // The whole picture against the reference the test keeps.
    Image reference;
    if (!reference.initWithImageFile(skeltest::fixture("painter_expected.png"))) {
        const std::string actual = std::filesystem::temp_directory_path().string() + "/painter_actual.png";
        img->saveToFile(actual, false);
        img->release();
        FAIL() << "reference picture missing; this run's picture is in " << actual;
    }
    ASSERT_EQ(reference.getWidth(), img->getWidth());
    ASSERT_EQ(reference.getHeight(), img->getHeight());
    size_t differing = 0;
    for (size_t i = 0; i < img->getDataLen(); ++i)
        if (std::abs(int(img->getData()[i]) - int(reference.getData()[i])) > 3) ++differing;
    EXPECT_EQ(differing, 0u);
    // Same texture and blend for the two regions: one command; the additive mesh: another.
    EXPECT_EQ(node->getDrawnCommands(), 2u);
    EXPECT_EQ(node->getDrawnTriangles(), 6u);
    img->release();
}

TEST_F(SkeletonNodeTest, MirroredNodeDrawsTheMirrorPicture) {
    REQUIRE_GL();
    SkeletonAnimation* node = painter();
    ASSERT_TRUE(node);
    node->setScaleX(-1);
    node->setPosition(Vec2(kW, 0));
    Image* img = render(node);
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(pixel(img, kW - 1 - 12, 29), kRed));
    EXPECT_TRUE(near(pixel(img, kW - 1 - 12, 20), kMagenta));
    EXPECT_TRUE(near(pixel(img, kW - 1 - 42, 24), kGreen));
    EXPECT_TRUE(near(pixel(img, kW - 1 - 54, 24), kWhite));
    img->release();
}

TEST_F(SkeletonNodeTest, NodeOpacityAndSlotColourTintTheVertices) {
    REQUIRE_GL();
    SkeletonAnimation* node = painter();
    ASSERT_TRUE(node);
    node->setOpacity(128);
    node->findSlot("sb")->color = skel::Color{1, 0, 0, 1};  // white becomes red, green black
    Image* img = render(node);
    ASSERT_TRUE(img);
    // Premultiplied: half opacity halves every channel.
    EXPECT_TRUE(near(pixel(img, 20, 25), Color4B(128, 0, 0, 128)));
    EXPECT_TRUE(near(pixel(img, 54, 24), Color4B(128, 0, 0, 128)));
    EXPECT_TRUE(near(pixel(img, 42, 24), Color4B(0, 0, 0, 128)));
    img->release();
}

TEST_F(SkeletonNodeTest, FramesOfTheEngineAnimateTheNode) {
    Scene* scene = runScene();  // (drains the pool: make the node afterwards)
    SkeletonAnimation* node = painter();
    ASSERT_TRUE(node);
    std::vector<std::string> heard;
    node->setStartListener([&](int track) { heard.push_back("start " + std::to_string(track)); });
    node->setCompleteListener(
        [&](int track, int loops) { heard.push_back("complete " + std::to_string(track) + " " + std::to_string(loops)); });
    node->setEndListener([&](int track) { heard.push_back("end " + std::to_string(track)); });
    scene->addChild(node);
    skel::TrackEntry* slide = node->setAnimation(0, "slide", true);
    ASSERT_TRUE(slide);
    int entryCompletions = 0;
    node->setTrackCompleteListener(slide, [&](int, int) { ++entryCompletions; });
    EXPECT_EQ(heard, std::vector<std::string>{"start 0"});

    advanceFrames(30);  // 0.5 s
    EXPECT_NEAR(node->findBone("a")->x, 16 + 8, 1e-3f);
    EXPECT_NEAR(node->findBone("a")->worldX, 24, 1e-3f);
    EXPECT_NEAR(node->findSlot("sb")->color.a, 0.5f, 1e-3f);
    advanceFrames(31);  // past the end of the first loop (frames of 1/60 s sum up in floats)
    EXPECT_EQ(heard, (std::vector<std::string>{"start 0", "complete 0 1"}));
    EXPECT_EQ(entryCompletions, 1);

    // The node's time scale: negative runs backwards, 0 pauses.
    const float t0 = slide->time();
    node->setTimeScale(-1);
    advanceFrames(15);
    EXPECT_NEAR(slide->time(), t0 - 0.25f, 1e-4f);
    const float x = node->findBone("a")->x;
    EXPECT_NEAR(x, 16 + 16 * slide->animationTime(), 1e-3f);
    node->setTimeScale(0);
    advanceFrames(15);
    EXPECT_FLOAT_EQ(node->findBone("a")->x, x);

    // Off the stage the node stands still.
    node->setTimeScale(1);
    node->retain();
    node->removeFromParent();
    advanceFrames(30);
    EXPECT_FLOAT_EQ(node->findBone("a")->x, x);
    node->clearTracks();
    EXPECT_EQ(heard.back(), "end 0");
    node->release();
}

TEST_F(SkeletonNodeTest, BoundsFollowTheAttachmentsAndTheNode) {
    SkeletonAnimation* node = painter();
    ASSERT_TRUE(node);
    // Block x 8..24 y 16..32, turned picture x 40..56 y 20..28, mesh x 8..24 y 16..24.
    Rect inNode = node->getSkeletonBounds();
    EXPECT_FLOAT_EQ(inNode.getMinX(), 8);
    EXPECT_FLOAT_EQ(inNode.getMinY(), 16);
    EXPECT_FLOAT_EQ(inNode.getMaxX(), 56);
    EXPECT_FLOAT_EQ(inNode.getMaxY(), 32);
    node->setPosition(Vec2(100, 50));
    node->setScale(2);
    Rect inParent = node->getBoundingBox();
    EXPECT_FLOAT_EQ(inParent.getMinX(), 116);
    EXPECT_FLOAT_EQ(inParent.getMinY(), 82);
    EXPECT_FLOAT_EQ(inParent.size.width, 96);
    EXPECT_FLOAT_EQ(inParent.size.height, 32);
}

TEST_F(SkeletonNodeTest, FilesThatCannotBeReadGiveNoNode) {
    LogCapture log;
    EXPECT_EQ(SkeletonAnimation::createWithFile(skeltest::fixture("painter.json"), "/nonexistent/x.atlas"), nullptr);
    EXPECT_TRUE(log.contains("cannot read atlas file"));
    EXPECT_EQ(SkeletonAnimation::createWithFile("/nonexistent/x.json", skeltest::fixture("painter.atlas")), nullptr);
    EXPECT_TRUE(log.contains("cannot read skeleton file"));
    EXPECT_EQ(SkeletonAnimation::createWithData(nullptr), nullptr);
}

TEST_F(SkeletonNodeTest, RealGoblinDrawsAroundItsBones) {
    ZELLY_REQUIRE_REALDATA();
    REQUIRE_GL();
    SkeletonAnimation* node = SkeletonAnimation::createWithFile(skeltest::realdata("skeleton-3x/goblins-ess.json"),
                                                                skeltest::realdata("skeleton-3x/goblins.atlas"));
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->setSkin("goblin"));
    node->setSlotsToSetupPose();
    node->updateWorldTransform();
    node->setPosition(Vec2(100, 10));
    Image* img = render(node, 200, 380);
    ASSERT_TRUE(img);
    // Opaque picture at the middle of the head and of the pelvis; nothing
    // far to the side of the body.
    for (const char* bone : {"head", "pelvis", "left-foot"}) {
        const skel::Bone* b = node->findBone(bone);
        int x = static_cast<int>(100 + b->worldX), y = static_cast<int>(10 + b->worldY);
        if (std::string(bone) == "head") {
            float hx, hy;  // a little along the head bone, inside the head picture
            b->localToWorld(30, 0, hx, hy);
            x = static_cast<int>(100 + hx);
            y = static_cast<int>(10 + hy);
        }
        EXPECT_GT(pixel(img, x, y).a, 200) << bone << " at " << x << "," << y;
    }
    EXPECT_EQ(pixel(img, 5, 200).a, 0);
    EXPECT_EQ(pixel(img, 195, 200).a, 0);
    // Regions of one page and one blend: one draw command for the whole goblin.
    EXPECT_EQ(node->getDrawnCommands(), 1u);
    img->release();
}

TEST_F(SkeletonNodeTest, WorkerThreadsTakeOnlyPageTexturesAlreadyCached) {
    REQUIRE_GL();  // the engine's start-up installed the texture hooks
    const std::string atlasFile = skeltest::fixture("painter.atlas");
    LogCapture log;
    std::unique_ptr<skel::Atlas> early, late;
    std::thread([&] { early = skel::Atlas::createFromFile(atlasFile); }).join();
    ASSERT_TRUE(early);
    EXPECT_EQ(early->pages()[0]->texture, nullptr);
    EXPECT_TRUE(log.contains("not in the texture cache"));
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);

    // Loaded on the main thread first (as the preloader does): the worker's page shares it.
    Texture2D* picture = TextureCache::getInstance()->addImage(skeltest::fixture("painter.png"));
    ASSERT_TRUE(picture);
    std::thread([&] { late = skel::Atlas::createFromFile(atlasFile); }).join();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->pages()[0]->texture, picture);
    // The worker's reference is applied on the main thread.
    skel::flushDeferredTextureReferences();
    EXPECT_EQ(picture->getReferenceCount(), 2u);
    late.reset();
    EXPECT_EQ(picture->getReferenceCount(), 1u);
}
