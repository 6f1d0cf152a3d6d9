// The render queue drawing offscreen: clear colour, quads where their
// transforms put them, batching, blend functions, ordering, groups, scissor.
#include <gtest/gtest.h>

#include <deque>

#include "support/RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"

using namespace eng;

namespace {

std::string fixture(const std::string& name) { return std::string(ZELLY_FIXTURES_DIR) + "/render/" + name; }

// A quad and its command that stay alive until the renderer has drawn.
struct Sprite {
    // The command is given a pointer to this quad, so a Sprite must stay at one address from init
    // until the frame has been rendered.
    V3F_C4B_T2F_Quad quad{};
    QuadCommand cmd;
};

// Shared setup for the renderer tests. gtest builds a new instance for each test, so queue,
// projection and scissor state do not carry over from one test to the next through the renderer.
class RendererTest : public ::testing::Test {
public:
    void SetUp() override {
        rt::backend();
        // One unit maps to one pixel with y pointing up, so the tests can read their expected
        // pixels straight off the quad coordinates.
        renderer.setProjection(rt::pixelProjection());
        // Opaque black is the background that the "outside the quad" checks below look for.
        renderer.setClearColor(Color4F(0, 0, 0, 1));
    }

    // Queues a w x h quad at local origin, moved by `mv`.
    Sprite& quad(Texture2D* tex, const Rect& rect, const Mat4& mv, float z = 0,
                 const BlendFunc& blend = BlendFunc::ALPHA_PREMULTIPLIED, Color4B color = Color4B::WHITE,
                 GLProgramState* state = nullptr) {
        // The entry is built in place first and only then filled in, because init and addCommand
        // both take addresses inside it.
        sprites.emplace_back();
        Sprite& s = sprites.back();
        // The quad keeps local coordinates and spans the whole texture, 0..1 both ways. The
        // placement goes to the command as mv instead of being baked into these vertices.
        setQuad(s.quad, rect, 0, 0, 1, 1, color);
        // The 1 is the number of quads behind the pointer. A null state leaves the program to the
        // renderer, and the batching table shows that this matches the shared default state.
        s.cmd.init(z, tex, state, blend, &s.quad, 1, mv);
        renderer.addCommand(&s.cmd);
        return s;
    }

    // Members are destroyed in reverse order, so the pool goes last and the objects it holds
    // outlive the sprites and the renderer that refer to them.
    AutoreleasePool pool;
    Renderer renderer;
    // A deque keeps existing elements in place when it grows at the end. A vector would move them
    // and leave the renderer with stale command pointers after the next quad() call.
    std::deque<Sprite> sprites;
};

TEST_F(RendererTest, ClearsWithTheClearColour) {
    REQUIRE_GL();
    const Color4F colours[] = {Color4F(1, 0, 0, 1), Color4F(0, 0.5f, 1, 1), Color4F(0.2f, 0.4f, 0.6f, 0.8f)};
    for (const Color4F& c : colours) {
        renderer.setClearColor(c);
        renderer.render();
        // Adding 0.5 before the cast rounds to the nearest byte: 0.2 gives 51, and 0.5 gives 127.5
        // + 0.5 = 128. The tolerance of 1 accepts a backend that turns 0.5 into 127.
        Color4B want(uint8_t(c.r * 255 + 0.5f), uint8_t(c.g * 255 + 0.5f), uint8_t(c.b * 255 + 0.5f),
                     uint8_t(c.a * 255 + 0.5f));
        EXPECT_TRUE(rt::near(rt::pixelAt(0, 0), want, 1));
        // Opposite corners are read to show that the clear reaches the whole surface.
        EXPECT_TRUE(rt::near(rt::pixelAt(rt::kWidth - 1, rt::kHeight - 1), want, 1));
    }
    // Clearing alone does not count as a batch.
    EXPECT_EQ(renderer.getDrawnBatches(), 0u);
}

TEST_F(RendererTest, TexturedQuadLandsWhereItsTransformSaysAndUpright) {
    REQUIRE_GL();
    Image img;
    ASSERT_TRUE(img.initWithImageFile(fixture("quadrants_16.png")));
    Texture2D tex;
    ASSERT_TRUE(tex.initWithImage(&img));
    // Nearest sampling keeps the four colours from mixing where the quadrants meet.
    tex.setAliasTexParameters();
    // Local rect 16 x 16 at the origin, moved to (20, 10).
    quad(&tex, Rect(0, 0, 16, 16), Mat4::translation(20, 10, 0));
    renderer.render();
    // A single quad is one draw call of four vertices; the indices that make it two triangles are
    // not counted.
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    EXPECT_EQ(renderer.getDrawnVertices(), 4u);
    // The picture's first rows are the top of the quad.
    EXPECT_TRUE(rt::near(rt::pixelAt(22, 23), Color4B(255, 0, 0, 255)));     // top left
    // The quad covers x 20..36 and y 10..26, so the quadrants meet at x 28 and y 18. Each sample
    // lies well inside its own quadrant.
    EXPECT_TRUE(rt::near(rt::pixelAt(33, 23), Color4B(0, 255, 0, 255)));     // top right
    EXPECT_TRUE(rt::near(rt::pixelAt(22, 12), Color4B(0, 0, 255, 255)));     // bottom left
    EXPECT_TRUE(rt::near(rt::pixelAt(33, 12), Color4B(255, 255, 255, 255))); // bottom right
    // Just outside the quad: the clear colour.
    EXPECT_TRUE(rt::near(rt::pixelAt(19, 12), Color4B(0, 0, 0, 255)));
    // Pixel columns 20 to 35 are covered, which makes 36 the first one past the right edge, as 19
    // is the last one before the left.
    EXPECT_TRUE(rt::near(rt::pixelAt(36, 12), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(22, 9), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(22, 26), Color4B(0, 0, 0, 255)));
}

TEST_F(RendererTest, RotatedAndScaledTransformMovesThePixels) {
    REQUIRE_GL();
    Image img;
    ASSERT_TRUE(img.initWithImageFile(fixture("quadrants_16.png")));
    Texture2D tex;
    ASSERT_TRUE(tex.initWithImage(&img));
    tex.setAliasTexParameters();
    // Scale 2 around the origin, then rotate 90 degrees counter-clockwise,
    // then move to (40, 4): the quad covers x 8..40, y 4..36.
    AffineTransform t{0, 2, -2, 0, 40, 4};
    // The matrix gives x' = 40 - 2y and y' = 2x + 4. Local (2, 14), near the top left, lands on
    // (12, 8), and the corner (16, 16) lands on (8, 36).
    quad(&tex, Rect(0, 0, 16, 16), Mat4::fromAffine(t));
    renderer.render();
    // Local top-left (red) goes to the left-bottom after the quarter turn.
    EXPECT_TRUE(rt::near(rt::pixelAt(12, 8), Color4B(255, 0, 0, 255)));
    // Local top-right (green) goes to the left-top.
    EXPECT_TRUE(rt::near(rt::pixelAt(12, 32), Color4B(0, 255, 0, 255)));
    // Local bottom-left (blue) to the right-bottom, bottom-right (white) to the right-top.
    EXPECT_TRUE(rt::near(rt::pixelAt(36, 8), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(36, 32), Color4B(255, 255, 255, 255)));
    // The left edge is at x 8, so this pixel must still show the background.
    EXPECT_TRUE(rt::near(rt::pixelAt(6, 20), Color4B(0, 0, 0, 255)));
}

// Runs a table of queues through one renderer and checks both the number of draw calls and the
// reason each one ended. Nothing is read back from the surface, so the test also works without GL.
TEST_F(RendererTest, BatchesConsecutiveCompatibleQuads) {
    Texture2D* a = rt::solidTexture(2, 2, Color4B(255, 0, 0, 255));
    Texture2D* b = rt::solidTexture(2, 2, Color4B(0, 255, 0, 255));
    // create gives a state separate from the shared one. The uniform value set on it below is what
    // keeps its quads from joining other batches.
    GLProgramState* own = GLProgramState::create(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP));
    // Without GL no uniform name is known; a location works either way.
    if (!own->setUniformFloat(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE, 0.5f)) own->setUniformFloat(0, 0.5f);
    struct Case {
        const char* what;
        // Fills the queue through the fixture passed in; the textures and the state are captured
        // by reference from the test body.
        std::function<void(RendererTest*)> queue;
        size_t batches;
        const char* breaks;  // why each draw call ended
    };
    const Case cases[] = {
        {"100 quads of one texture", [&](RendererTest* t) {
             // Every quad in the row may have another transform and they still share one draw, so
             // a transform does not end a batch.
             for (int i = 0; i < 100; ++i) t->quad(a, Rect(0, 0, 2, 2), Mat4::translation(float(i % 30), 0, 0));
         }, 1, "frame end 1"},
        {"textures alternating", [&](RendererTest* t) {
             // Ten quads have nine texture changes between them, and the end of the frame closes
             // the tenth batch.
             for (int i = 0; i < 10; ++i) t->quad(i % 2 ? a : b, Rect(0, 0, 2, 2), Mat4::IDENTITY);
         }, 10, "texture 9, frame end 1"},
        {"alternating textures sorted apart by global z", [&](RendererTest* t) {
             // Odd quads go to z 1 and even ones to z 0. After sorting, five quads of b precede
             // five of a, which leaves one texture change.
             for (int i = 0; i < 10; ++i) t->quad(i % 2 ? a : b, Rect(0, 0, 2, 2), Mat4::IDENTITY, i % 2 ? 1.f : 0.f);
         }, 2, "texture 1, frame end 1"},
        {"blend function change splits", [&](RendererTest* t) {
             // Only the step from the first to the second quad changes the blend function; the two
             // additive quads share a draw.
             t->quad(a, Rect(0, 0, 2, 2), Mat4::IDENTITY);
             t->quad(a, Rect(0, 0, 2, 2), Mat4::IDENTITY, 0, BlendFunc::ADDITIVE);
             t->quad(a, Rect(0, 0, 2, 2), Mat4::IDENTITY, 0, BlendFunc::ADDITIVE);
         }, 2, "blend 1, frame end 1"},
        {"a state with its own uniforms splits", [&](RendererTest* t) {
             // The middle quad breaks the batch twice, once on entering its state and once on
             // returning to the default one.
             t->quad(a, Rect(0, 0, 2, 2), Mat4::IDENTITY);
             t->quad(a, Rect(0, 0, 2, 2), Mat4::IDENTITY, 0, BlendFunc::ALPHA_PREMULTIPLIED, Color4B::WHITE, own);
             t->quad(a, Rect(0, 0, 2, 2), Mat4::IDENTITY);
         }, 3, "program 2, frame end 1"},
        {"the shared default state batches with no state", [&](RendererTest* t) {
             // Asking for this program by name gives the state that quads without one are drawn
             // with, so passing it explicitly must not split the batch.
             GLProgramState* shared =
                 GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
             t->quad(a, Rect(0, 0, 2, 2), Mat4::IDENTITY);
             t->quad(a, Rect(0, 0, 2, 2), Mat4::IDENTITY, 0, BlendFunc::ALPHA_PREMULTIPLIED, Color4B::WHITE, shared);
         }, 1, "frame end 1"},
        {"a custom command between quads splits", [&](RendererTest* t) {
             t->quad(a, Rect(0, 0, 2, 2), Mat4::IDENTITY);
             // Static, because the renderer calls the command in render(), after this lambda has
             // returned.
             static CustomCommand c;
             c.init(0);
             // Even an empty callback ends the batch: the renderer cannot know what it will do,
             // and the quads before it have to be drawn first.
             c.func = [] {};
             t->renderer.addCommand(&c);
             t->quad(a, Rect(0, 0, 2, 2), Mat4::IDENTITY);
         }, 2, "custom command 1, frame end 1"},
        {"more quads than one vertex buffer holds", [&](RendererTest* t) {
             // 16384 quads are 65536 vertices, as many as a 16-bit index can address. The ten
             // extra quads force one flush for lack of room.
             for (int i = 0; i < 16384 + 10; ++i) t->quad(a, Rect(0, 0, 1, 1), Mat4::IDENTITY);
         }, 2, "full 1, frame end 1"},
        {"a custom command that changes state breaks the batch once", [&](RendererTest* t) {
             t->quad(a, Rect(0, 0, 2, 2), Mat4::IDENTITY);
             static CustomCommand c;
             c.init(0);
             c.func = [] {
                 // The callback captures nothing and reaches the renderer that is running it
                 // through getActive.
                 Renderer* r = Renderer::getActive();
                 // The custom command has already flushed the first quad, so these projection
                 // changes find an empty batch and add no "state change" break.
                 r->pushProjection(Mat4::IDENTITY);
                 r->popProjection();
             };
             t->renderer.addCommand(&c);
             // The other texture causes no "texture" break either, since no batch is open when
             // this quad arrives.
             t->quad(b, Rect(0, 0, 2, 2), Mat4::IDENTITY);
         }, 2, "custom command 1, frame end 1"},
    };
    // Turns the counters into text, leaving out zeros: texture 9 and frameEnd 1 become "texture 9,
    // frame end 1". An unexpected reason therefore shows up in the comparison instead of going
    // unnoticed.
    auto describe = [](const Renderer::BatchBreaks& why) {
        std::string s;
        const std::pair<const char*, size_t> parts[] = {
            {"texture", why.texture},          {"blend", why.blend},
            {"program", why.program},          {"program state", why.programState},
            {"full", why.full},                {"custom command", why.customCommand},
            {"group", why.group},              {"state change", why.stateChange},
            {"frame end", why.frameEnd}};
        // The order of the parts above is the order in the text, so the expected strings in the
        // table must follow it.
        for (const auto& [name, n] : parts)
            if (n) s += (s.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(n);
        return s;
    };
    for (const Case& c : cases) {
        c.queue(this);
        renderer.render();
        // The expected counts are per frame although the renderer is reused, so render() has to
        // start its statistics afresh.
        EXPECT_EQ(renderer.getDrawnBatches(), c.batches) << c.what;
        EXPECT_EQ(describe(renderer.getBatchBreaks()), c.breaks) << c.what;
        EXPECT_EQ(renderer.getQueuedCommandCount(), 0u) << c.what;
        // The queue points into the sprites, so they may be dropped only once render() has emptied
        // it.
        sprites.clear();
    }
}

TEST_F(RendererTest, NullBackendCountsButDrawsNothing) {
    // The current backend is global state; it is kept here and put back at the end of the test.
    RenderBackend* gl = rt::backend();
    NullRenderBackend none(32, 32);
    RenderBackend::setCurrent(&none);
    Texture2D tex;
    ASSERT_TRUE(tex.initWithImage(rt::solidImage(4, 4, Color4B(255, 0, 0, 255))));
    // Without GL there is no texture object and the name stays 0, but the picture's size is still
    // known.
    EXPECT_EQ(tex.getName(), 0u);
    EXPECT_EQ(tex.getPixelsWide(), 4);
    for (int i = 0; i < 5; ++i) quad(&tex, Rect(0, 0, 4, 4), Mat4::IDENTITY);
    renderer.render();
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    // Batching does not depend on the backend: five quads of one texture are still one draw, with
    // 5 x 4 vertices.
    EXPECT_EQ(renderer.getDrawnVertices(), 20u);
    // There is no surface to read from, so the call reports failure and the null buffer is not
    // needed.
    EXPECT_FALSE(none.readPixels(0, 0, 1, 1, nullptr));
    // The null backend is a local object and must not stay current after the test returns.
    RenderBackend::setCurrent(gl);
}

// One row of the blend table: a tinted white quad over a plain background, and the pixel that
// should result.
struct BlendCase {
    const char* what;
    BlendFunc blend;
    Color4B vertexColour;  // multiplies the white texture
    Color4F background;
    Color4B expect;
};
// gtest finds this by argument-dependent lookup, so it has to share the namespace of BlendCase.
// Failures then show the case's text instead of its raw bytes.
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.what; }


// WithParamInterface only adds GetParam. TestWithParam would bring in a second ::testing::Test
// base next to the one from RendererTest.
class RendererBlendTable : public RendererTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(RendererBlendTable, BlendsOverTheBackground) {
    REQUIRE_GL();
    const BlendCase& c = GetParam();
    renderer.setClearColor(c.background);
    Texture2D* white = rt::solidTexture(4, 4, Color4B(255, 255, 255, 255));
    // The quad covers 4..12 both ways, so the pixel read at (8, 8) lies in its middle.
    quad(white, Rect(0, 0, 8, 8), Mat4::translation(4, 4, 0), 0, c.blend, c.vertexColour);
    renderer.render();
    EXPECT_TRUE(rt::near(rt::pixelAt(8, 8), c.expect, 3)) << c.what;
}

// Straight alpha: red is 255 * 128/255 = 128 and blue keeps 127/255 of the background, 127. Alpha
// is weighted by itself too, 128 * 128/255 + 127 = 191, where the premultiplied case gets 128 +
// 127 = 255. Additive red is 100 + 51 = 151. Multiply turns green 255 over 0.5 into 128 and blue 0
// into 0.
INSTANTIATE_TEST_SUITE_P(
    Blends, RendererBlendTable,
    ::testing::Values(
        BlendCase{"premultiplied half red over blue", BlendFunc::ALPHA_PREMULTIPLIED, Color4B(128, 0, 0, 128),
                  Color4F(0, 0, 1, 1), Color4B(128, 0, 127, 255)},
        BlendCase{"straight alpha half red over blue", BlendFunc::ALPHA_NON_PREMULTIPLIED, Color4B(255, 0, 0, 128),
                  Color4F(0, 0, 1, 1), Color4B(128, 0, 127, 191)},
        BlendCase{"additive", BlendFunc::ADDITIVE, Color4B(100, 100, 0, 255), Color4F(0.2f, 0, 0.2f, 1),
                  Color4B(151, 100, 51, 255)},
        BlendCase{"disabled: source replaces", BlendFunc::DISABLE, Color4B(10, 20, 30, 40), Color4F(1, 1, 1, 1),
                  Color4B(10, 20, 30, 40)},
        BlendCase{"multiply (dst colour, zero)", BlendFunc{blend::DST_COLOR, blend::ZERO}, Color4B(128, 255, 0, 255),
                  Color4F(1, 0.5f, 1, 1), Color4B(128, 128, 0, 255)}));

TEST_F(RendererTest, GlobalZOrdersDrawingAndEqualZKeepsQueueOrder) {
    REQUIRE_GL();
    Texture2D* red = rt::solidTexture(2, 2, Color4B(255, 0, 0, 255));
    Texture2D* green = rt::solidTexture(2, 2, Color4B(0, 255, 0, 255));
    Texture2D* blue = rt::solidTexture(2, 2, Color4B(0, 0, 255, 255));
    // Queued red (z 5), green (z -1), blue (z 0), then green again at z 5:
    // drawn green(-1), blue(0), red(5), green(5). Overlaps tell the order.
    quad(red, Rect(0, 0, 20, 20), Mat4::IDENTITY, 5);
    // All quads start at the origin with sides 10, 20, 25 and 30, so each sample further out along
    // the diagonal is covered by one layer less.
    quad(green, Rect(0, 0, 30, 30), Mat4::IDENTITY, -1);
    quad(blue, Rect(0, 0, 25, 25), Mat4::IDENTITY, 0);
    // Shares z 5 with the red quad and was queued later, so it must end up on top. A sort that is
    // not stable could swap the two.
    quad(green, Rect(0, 0, 10, 10), Mat4::IDENTITY, 5);
    renderer.render();
    EXPECT_TRUE(rt::near(rt::pixelAt(5, 5), Color4B(0, 255, 0, 255)));    // last green on top
    EXPECT_TRUE(rt::near(rt::pixelAt(15, 15), Color4B(255, 0, 0, 255)));  // red over blue
    EXPECT_TRUE(rt::near(rt::pixelAt(22, 22), Color4B(0, 0, 255, 255)));  // blue over green
    EXPECT_TRUE(rt::near(rt::pixelAt(27, 27), Color4B(0, 255, 0, 255)));  // first green at the bottom
}

// The callbacks only record numbers, so the order can be checked without GL.
TEST_F(RendererTest, CustomCommandsRunInOrderWithTheirTransform) {
    std::vector<int> order;
    CustomCommand c1, c2, c3;
    c1.init(2, Mat4::translation(1, 2, 3));
    c1.func = [&] { order.push_back(1); };
    c2.init(-3);
    c2.func = [&] { order.push_back(2); };
    c3.init(2);
    c3.func = [&] { order.push_back(3); };
    renderer.addCommand(&c1);
    renderer.addCommand(&c2);
    renderer.addCommand(&c3);
    renderer.render();
    // z -3 runs first; the two commands at z 2 keep the order in which they were queued.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
    // The matrix is stored by columns, with the translation in elements 12 to 14, so element 13
    // holds the y of 2.
    EXPECT_EQ(c1.getTransform().m[13], 2.f);
    EXPECT_EQ(renderer.getExecutedCommands(), 3u);
}

TEST_F(RendererTest, GroupsDrawTheirQueueInPlace) {
    std::vector<int> order;
    CustomCommand before, inside1, inside2, after;
    GroupCommand group;
    before.init(0);
    before.func = [&] { order.push_back(0); };
    group.init(1);
    inside1.init(50);  // z inside a group only orders within the group
    inside1.func = [&] { order.push_back(12); };
    inside2.init(-50);
    inside2.func = [&] { order.push_back(11); };
    after.init(2);
    after.func = [&] { order.push_back(3); };
    renderer.addCommand(&after);
    // The group sits in the main queue like any other command, and its own z 1 places all of its
    // contents between z 0 and z 2.
    renderer.addCommand(&group);
    // Until popGroup, addCommand fills the group's queue instead of the main one. The id comes
    // from the group command, which ties the two together.
    renderer.pushGroup(group.getRenderQueueID());
    renderer.addCommand(&inside1);
    renderer.addCommand(&inside2);
    renderer.popGroup();
    // Queued last and after the pop, so it returns to the main queue, where z 0 brings it to the
    // front.
    renderer.addCommand(&before);
    EXPECT_GT(group.getRenderQueueID(), 0);
    renderer.render();
    // If the inner z values counted globally, -50 would run first of all and 50 last.
    EXPECT_EQ(order, (std::vector<int>{0, 11, 12, 3}));
}

TEST_F(RendererTest, ScissorFromACustomCommandClipsLaterQuads) {
    REQUIRE_GL();
    Texture2D* red = rt::solidTexture(2, 2, Color4B(255, 0, 0, 255));
    CustomCommand on, off;
    on.init(0);
    // The scissor is set while the frame is being drawn, between the queued commands, not when
    // they are queued.
    on.func = [&] { Renderer::getActive()->pushScissor(Rect(10, 10, 10, 10)); };
    off.init(0);
    off.func = [&] { Renderer::getActive()->popScissor(); };
    renderer.addCommand(&on);
    quad(red, Rect(0, 0, 40, 40), Mat4::IDENTITY);
    // All commands here have z 0 and keep their queue order. The red quad must be drawn before
    // this pop takes effect, or it would escape the clipping.
    renderer.addCommand(&off);
    Texture2D* green = rt::solidTexture(2, 2, Color4B(0, 255, 0, 255));
    // Lies wholly outside the scissor rectangle, so it can appear only if the pop worked.
    quad(green, Rect(0, 0, 5, 5), Mat4::translation(40, 40, 0));
    renderer.render();
    EXPECT_TRUE(rt::near(rt::pixelAt(15, 15), Color4B(255, 0, 0, 255)));
    // Inside the red quad but outside the 10..20 scissor, as is the next sample with x 25.
    EXPECT_TRUE(rt::near(rt::pixelAt(5, 5), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(25, 15), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(42, 42), Color4B(0, 255, 0, 255))) << "scissor popped";
    EXPECT_FALSE(renderer.isScissorEnabled());
}

TEST_F(RendererTest, NestedScissorsIntersect) {
    // Starts from a disabled scissor, the state that the last pop has to return to.
    renderer.setScissor(false, Rect());
    renderer.pushScissor(Rect(0, 0, 20, 20));
    renderer.pushScissor(Rect(10, 5, 30, 30));
    // x 0..20 meets 10..40 in 10..20, and y 0..20 meets 5..35 in 5..20, which gives 10 x 15.
    EXPECT_EQ(renderer.getScissorRect(), Rect(10, 5, 10, 15));
    renderer.popScissor();
    EXPECT_EQ(renderer.getScissorRect(), Rect(0, 0, 20, 20));
    renderer.popScissor();
    EXPECT_FALSE(renderer.isScissorEnabled());
}

TEST_F(RendererTest, TrianglesBatchWithQuadsOfTheSameMaterial) {
    REQUIRE_GL();
    Texture2D* red = rt::solidTexture(2, 2, Color4B(255, 0, 0, 255));
    // A right triangle covering the lower-left half of (30..50, 0..20).
    V3F_C4B_T2F verts[3] = {{Vec3(0, 0, 0), Color4B::WHITE, Tex2F(0, 1)},
                            {Vec3(20, 0, 0), Color4B::WHITE, Tex2F(1, 1)},
                            {Vec3(0, 20, 0), Color4B::WHITE, Tex2F(0, 0)}};
    uint16_t idx[3] = {0, 1, 2};
    TrianglesCommand tri;
    // The two threes are the vertex count and the index count.
    tri.init(0, red, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, TrianglesCommand::Triangles{verts, idx, 3, 3},
             Mat4::translation(30, 0, 0));
    quad(red, Rect(0, 0, 10, 10), Mat4::IDENTITY);
    renderer.addCommand(&tri);
    quad(red, Rect(0, 0, 5, 5), Mat4::translation(0, 30, 0));
    renderer.render();
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    // 4 + 3 + 4 vertices: the triangle joins the batch between the two quads without ending it.
    EXPECT_EQ(renderer.getDrawnVertices(), 11u);
    // Local (3, 3) lies below the slanted edge x + y = 20, while local (17, 17) lies beyond it.
    EXPECT_TRUE(rt::near(rt::pixelAt(33, 3), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(47, 17), Color4B(0, 0, 0, 255)));  // the other half stays clear
}

TEST_F(RendererTest, AutoClearOffKeepsThePreviousFrame) {
    REQUIRE_GL();
    renderer.setClearColor(Color4F(0, 1, 0, 1));
    renderer.render();
    renderer.setClearColor(Color4F(1, 0, 0, 1));
    // The red clear colour set just above must have no effect now, so the green of the first frame
    // stays.
    renderer.setAutoClear(false);
    renderer.render();
    EXPECT_TRUE(rt::near(rt::pixelAt(1, 1), Color4B(0, 255, 0, 255)));
    renderer.setAutoClear(true);
}

TEST_F(RendererTest, ViewportMapsTheProjectionOntoPartOfTheSurface) {
    REQUIRE_GL();
    Texture2D* red = rt::solidTexture(2, 2, Color4B(255, 0, 0, 255));
    // A 32 x 24 design drawn into the right half, bottom half of the surface.
    renderer.setProjection(rt::pixelProjection(32, 24));
    // The projection's 32 x 24 units fill this rectangle one to one, so design point (8, 10) lands
    // on surface pixel (40, 10).
    renderer.setViewport(Rect(32, 0, 32, 24));
    quad(red, Rect(0, 0, 32, 24), Mat4::IDENTITY);
    renderer.render();
    renderer.setViewport(Rect());
    EXPECT_TRUE(rt::near(rt::pixelAt(40, 10), Color4B(255, 0, 0, 255)));
    // Left of the viewport; the next sample, at y 30, is above it. The quad fills the whole
    // design, so any spill would show here.
    EXPECT_TRUE(rt::near(rt::pixelAt(20, 10), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(40, 30), Color4B(0, 0, 0, 255)));
}

} // namespace
