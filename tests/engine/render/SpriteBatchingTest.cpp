// Sprites hand their quads to the renderer while they are visited. Every
// scene here is drawn twice, once that way and once with a command queued
// per sprite, and the two frames must be the same to the bit: the batches'
// vertices, indices and materials, why each batch ended, the counters and
// the pixels. Then what the two ways do differently on purpose: a sprite
// changed, or visited again, after a visit in the same frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/NodesTestSupport.h"
#include "engine/base/Ref.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

using namespace eng;

namespace {

// Indexed triangles of a texture through their own command (as skeletons draw).
class TrianglesNode : public Node {
public:
    // The node comes back autoreleased, so a scene has to add it to a parent, or retain it, before
    // the pool lets go. The texture is held by a RefPtr and lives at least as long as the node.
    static TrianglesNode* create(Texture2D* texture) {
        auto* n = new TrianglesNode();
        n->_texture = texture;
        n->autorelease();
        return n;
    }
    // The renderer gets the command by address and the command gets pointers to the vertices and
    // indices, so these are members: locals would be gone by the time render() reads them. The
    // node itself must also live until the frame has been rendered.
    void draw(Renderer* r, const Mat4& transform, uint32_t flags) override {
        const Color4B c(200, 100, 50, 255);
        _verts[0] = {Vec3(0, 0, 0), c, Tex2F(0, 1)};
        _verts[1] = {Vec3(9, 0, 0), c, Tex2F(1, 1)};
        _verts[2] = {Vec3(0, 9, 0), c, Tex2F(0, 0)};
        TrianglesCommand::Triangles t;
        t.verts = _verts;
        t.vertCount = 3;
        t.indices = _indices;
        t.indexCount = 3;
        _cmd.init(_globalZOrder, _texture.get(), nullptr, BlendFunc::ALPHA_PREMULTIPLIED, t, transform, flags);
        r->addCommand(&_cmd);
    }

private:
    RefPtr<Texture2D> _texture;
    V3F_C4B_T2F _verts[3];
    uint16_t _indices[3] = {0, 1, 2};
    TrianglesCommand _cmd;
};

// What a frame drew.
struct Frame {
    // Copies of what the observer was shown, so that one frame can still be compared after another
    // has been drawn.
    struct Batch {
        // Raw bytes make the comparison exact: 0.f and -0.f differ here though they are equal as
        // floats.
        std::vector<unsigned char> vertexBytes;
        std::vector<uint16_t> indices;
        RenderMaterial material;
    };
    std::vector<Batch> batches;
    std::vector<size_t> breaks;
    // queued is read between visiting and rendering, the other three after rendering.
    size_t drawn = 0, vertices = 0, executed = 0, queued = 0;
    std::vector<Color4B> pixels;  // empty without GL
};

// A w x h texture of one colour (autoreleased).
Texture2D* solidTexture(int w, int h, const Color4B& c, bool premultiplied = true) {
    // The cast comes first so that the whole product is worked out in size_t and not in int.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) std::memcpy(&px[i], &c, 4);
    Image img;
    // EXPECT and not ASSERT: the ASSERT macros return without a value and do not compile in a
    // function that returns one. A failure is recorded and the function goes on.
    EXPECT_TRUE(img.initWithRawData(px.data(), px.size(), w, h, 8, premultiplied));
    auto* t = new Texture2D();
    EXPECT_TRUE(t->initWithImage(&img));
    t->autorelease();
    return t;
}

// Puts the counters in a fixed order so that one EXPECT_EQ compares them together. A mismatch is
// reported by index: element 4, for instance, is the count of full batches. A counter missing from
// this list would go uncompared.
std::vector<size_t> breaksOf(const Renderer::BatchBreaks& b) {
    return {b.texture, b.blend, b.program, b.programState, b.full, b.customCommand, b.group, b.stateChange,
            b.frameEnd};
}

// Draws a scene with either setting and records the outcome. The batch observer appends to _frame
// while the renderer draws, drawFrame() clears _frame beforehand and adds the counters and pixels
// afterwards, and expectSameBothWays() compares two such records of one tree.
class SpriteBatchingTest : public nodes::NodesTest {
protected:
    void SetUp() override {
        nodes::NodesTest::SetUp();
        texA = solidTexture(8, 8, Color4B(255, 0, 0, 255));
        texB = solidTexture(8, 8, Color4B(0, 0, 255, 255));
        straight = solidTexture(8, 8, Color4B(0, 255, 0, 128), false);
        // The observer runs inside render(), once for a batch, so the batches are stored in the
        // order in which they are reported. It captures this, which is why TearDown() takes it
        // away again before the fixture is destroyed.
        renderer.setBatchObserverForTesting([this](const Renderer::BatchView& b) {
            Frame::Batch got;
            const auto* bytes = reinterpret_cast<const unsigned char*>(b.vertices);
            got.vertexBytes.assign(bytes, bytes + b.vertexCount * sizeof(V3F_C4B_T2F));
            got.indices.assign(b.indices, b.indices + b.indexCount);
            got.material = b.material;
            _frame.batches.push_back(std::move(got));
        });
    }
    void TearDown() override {
        renderer.setBatchObserverForTesting(nullptr);
        nodes::NodesTest::TearDown();
    }

    // The position is the sprite's middle: an 8 x 8 texture at (10, 10) covers 6 to 14 on both
    // axes. The scenes and the expected corners below are worked out from that.
    Sprite* sprite(Texture2D* t, float x, float y, float rotation = 0) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setPosition(x, y);
        s->setRotation(rotation);
        return s;
    }

    // One frame of `root` (visited by `visit`, when given) either way.
    Frame drawFrame(Node* root, bool taking, const Mat4& rootTransform = Mat4::IDENTITY,
                    const std::function<void()>& visit = nullptr) {
        nodes::backend();
        // The observer only appends, so without this reset the batches of the frame before would
        // be counted again.
        _frame = Frame();
        // Has to be set before the visit, because it is during the visit that a sprite either
        // hands over its quad or queues a command.
        renderer.setTakesQuadsWhileVisiting(taking);
        // With a visit function, root and rootTransform are not used at all, so root may then be
        // null.
        if (visit) visit();
        else root->visit(&renderer, rootTransform, 0);
        // Taken before render() works through the queue: this is what the visit alone left
        // waiting.
        _frame.queued = renderer.getQueuedCommandCount();
        renderer.render();
        _frame.breaks = breaksOf(renderer.getBatchBreaks());
        _frame.drawn = renderer.getDrawnBatches();
        _frame.vertices = renderer.getDrawnVertices();
        _frame.executed = renderer.getExecutedCommands();
        // Without GL the pixels stay empty in both frames, and comparing them passes without
        // saying anything.
        if (nodes::hasGL()) _frame.pixels = surface();
        renderer.setTakesQuadsWhileVisiting(true);
        return _frame;
    }

    // Both ways draw `root` alike.
    void expectSameBothWays(const std::string& what, Node* root, const Mat4& rootTransform = Mat4::IDENTITY,
                            const std::function<void()>& visit = nullptr) {
        // The same tree is drawn twice, first by commands as the reference. A visit function
        // therefore runs twice as well and must leave the scene as it found it.
        const Frame byCommands = drawFrame(root, false, rootTransform, visit);
        const Frame taken = drawFrame(root, true, rootTransform, visit);
        // The loop indexes both lists with one i, so different sizes must stop here. ASSERT leaves
        // only this function; the calling test goes on.
        ASSERT_EQ(taken.batches.size(), byCommands.batches.size()) << what;
        for (size_t i = 0; i < taken.batches.size(); ++i) {
            const Frame::Batch &a = taken.batches[i], &b = byCommands.batches[i];
            EXPECT_TRUE(a.vertexBytes == b.vertexBytes) << what << ": vertices of batch " << i;
            EXPECT_EQ(a.indices, b.indices) << what << ": batch " << i;
            EXPECT_TRUE(a.material == b.material) << what << ": batch " << i;
        }
        EXPECT_EQ(taken.breaks, byCommands.breaks) << what;
        EXPECT_EQ(taken.drawn, byCommands.drawn) << what;
        EXPECT_EQ(taken.vertices, byCommands.vertices) << what;
        EXPECT_EQ(taken.executed, byCommands.executed) << what;
        EXPECT_EQ(taken.queued, byCommands.queued) << what;
        EXPECT_TRUE(taken.pixels == byCommands.pixels) << what << ": pixels";
        // Two frames that drew nothing would agree on everything above, so a scene that shows
        // nothing has to fail here.
        EXPECT_GT(taken.drawn, 0u) << what;
    }

    // Built before SetUp() runs and destroyed after TearDown(). The texture pointers below own no
    // reference.
    AutoreleasePool pool;
    Texture2D* texA = nullptr;
    Texture2D* texB = nullptr;
    Texture2D* straight = nullptr;  // straight alpha: the other blend function

private:
    Frame _frame;
};

TEST_F(SpriteBatchingTest, ScenesDrawTheSameEitherWay) {
    struct Case {
        std::string what;
        std::function<Node*()> build;
        Mat4 rootTransform = Mat4::IDENTITY;
    };
    const std::vector<Case> cases = {
        {"local z ties and negative z, children around their sprite",
         [&] {
             Node* root = Node::create();
             // With ties kept in the order of adding, the sprites come as 1, 3, 0, 4, then the
             // parent at z 1, then 2, 5. Sprites 0 and 3 carry texB, so 1, 3, 0, 4 changes texture
             // as A, B, B, A, and a swapped tie shows in the batches.
             const int zs[] = {0, -1, 2, -1, 0, 2};
             for (int i = 0; i < 6; ++i) root->addChild(sprite(i % 3 ? texA : texB, 5.f + 9 * i, 20, 10.f * i), zs[i]);
             Sprite* parent = sprite(texA, 30, 30);
             // Two children at -1 come before the parent's own quad and the one at 1 after it, so
             // the parent's quad must be handed over in the middle of its children, not first or
             // last.
             parent->addChild(sprite(texB, 2, 2), -1);
             parent->addChild(sprite(texA, 6, 6), 1);
             parent->addChild(sprite(texA, 4, 4), -1);
             root->addChild(parent, 1);
             return root;
         }},
        {"global z: ties, negative, sorted in among others of the same texture",
         [&] {
             Node* root = Node::create();
             // Sorted with ties in visiting order this is 1, 4, 0, 2, 6, 7, 3, 5. Sprite 7 has
             // -0.f, which equals 0 and so ties with 0, 2 and 6 and must not land among the
             // negative ones.
             const float zs[] = {0, -2, 0, 1, -2, 1, 0, -0.f};
             for (int i = 0; i < 8; ++i) {
                 Sprite* s = sprite(i == 3 ? texB : texA, 4.f + 7 * i, 10.f + 3 * i, 33.f * i);
                 s->setGlobalZOrder(zs[i]);
                 root->addChild(s);
             }
             return root;
         }},
        {"textures, blend functions, programs and plain rectangles change",
         [&] {
             Node* root = Node::create();
             root->addChild(sprite(texA, 8, 8));
             root->addChild(sprite(texA, 16, 8));
             root->addChild(sprite(texB, 24, 8));
             Sprite* additive = sprite(texB, 32, 8);
             // Same texture as the sprite before it, so the blend function alone has to end the
             // batch.
             additive->setBlendFunc(BlendFunc::ADDITIVE);
             root->addChild(additive);
             root->addChild(sprite(straight, 40, 8));
             Sprite* plain = Sprite::create();
             plain->setTextureRect(Rect(0, 0, 6, 5));
             plain->setPosition(48, 8);
             plain->setColor(Color3B(10, 200, 30));
             root->addChild(plain);
             Sprite* programmed = sprite(texA, 56, 8);
             // If the cache returns no program the sprite keeps the one it has, and both frames
             // still show the same scene.
             if (GLProgram* p = GLProgramCache::getInstance()->getGLProgram(
                     GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP))
                 programmed->setGLProgram(p);
             root->addChild(programmed);
             root->addChild(sprite(texA, 56, 20));
             Sprite* faint = sprite(texA, 12, 30);
             faint->setOpacity(90);
             root->addChild(faint);
             return root;
         }},
        {"a clipping node, a draw node and a filled layer between sprites",
         [&] {
             Node* root = Node::create();
             root->addChild(sprite(texA, 6, 6));
             ClippingNode* clip = ClippingNode::create(sprite(texA, 20, 20));
             clip->setAlphaThreshold(0.5f);
             // Turned by 45 degrees, it reaches about 5.7 from its middle, from x 12.3 to 23.7,
             // while the stencil begins at x 16. Clipping therefore changes the pixels.
             clip->addChild(sprite(texA, 18, 18, 45));
             clip->addChild(sprite(texB, 22, 22));
             root->addChild(clip);
             root->addChild(sprite(texA, 30, 6));
             DrawNode* dn = DrawNode::create();
             dn->drawSolidRect(Vec2(40, 2), Vec2(50, 12), Color4F(1, 1, 0, 1));
             root->addChild(dn);
             root->addChild(sprite(texA, 44, 30));
             root->addChild(LayerColor::create(Color4B(0, 80, 0, 100), 10, 10));
             root->addChild(sprite(texA, 5, 40));
             return root;
         }},
        {"other geometry of the same texture between sprites",
         [&] {
             Node* root = Node::create();
             root->addChild(sprite(texA, 6, 6));
             Scale9Sprite* nine =
                 Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texA, Rect(0, 0, 8, 8)),
                                                     Rect(2, 2, 4, 4));
             // The 4 x 4 centre at (2, 2) leaves borders of 2 on each side of the 8 x 8 frame, so
             // at 20 x 12 the centre is stretched to 16 x 8.
             nine->setContentSize(Size(20, 12));
             nine->setPosition(30, 20);
             root->addChild(nine);
             root->addChild(sprite(texA, 14, 6));
             // Three vertices and not four: if this shares a batch with its neighbours, the quads
             // after it no longer start where counting sprites by four would put them, and their
             // indices must allow for that.
             TrianglesNode* tri = TrianglesNode::create(texA);
             tri->setPosition(40, 30);
             root->addChild(tri);
             root->addChild(sprite(texA, 22, 6));
             root->addChild(sprite(texA, 50, 6));
             return root;
         }},
        {"a 3D transform over everything, sprites off the plane",
         [&] {
             Node* root = Node::create();
             for (int i = 0; i < 5; ++i) {
                 Sprite* s = sprite(i == 2 ? texB : texA, 8.f + 10 * i, 24, 20.f * i);
                 s->setPositionZ(-3.f * i);
                 root->addChild(s);
             }
             return root;
         },
         Mat4::translation(2, 1, 0) * Mat4::rotation(Quaternion::fromAxisAngle(Vec3(1, 0.3f, 0), 0.4f))},
        {"hidden, empty and unsortable sprites",
         [&] {
             Node* root = Node::create();
             root->addChild(sprite(texA, 6, 6));
             // It has the other texture and stands between sprites of texA, so if it were handed
             // over in spite of being hidden it would split their batch.
             Sprite* hidden = sprite(texB, 12, 6);
             hidden->setVisible(false);
             root->addChild(hidden);
             root->addChild(Sprite::create());  // nothing to show
             Sprite* nan = sprite(texA, 20, 6);
             // NaN compares false with every number, itself included, so sorting by it has no
             // defined place for this sprite. Both ways must still put it in the same one.
             nan->setGlobalZOrder(std::numeric_limits<float>::quiet_NaN());
             root->addChild(nan);
             root->addChild(sprite(texA, 28, 6));
             return root;
         }},
    };
    for (const Case& c : cases) {
        Node* root = c.build();
        expectSameBothWays(c.what, root, c.rootTransform);
    }
}

TEST_F(SpriteBatchingTest, MoreSpritesThanABatchHoldsBreakWhereTheyDidAndGroupsKeepTheirPlace) {
    // Past Renderer::VBO_SIZE vertices a batch is full; a render texture's
    // group between the sprites has its own queue.
    Node* root = Node::create();
    // A sprite has four vertices, so VBO_SIZE / 4 of them fill a batch and the 300 more add 1200
    // vertices that cannot fit in it.
    const int n = int(Renderer::VBO_SIZE / 4) + 300;
    for (int i = 0; i < n; ++i) {
        Sprite* s = sprite(i == n / 2 ? texB : texA, float(i % 60), float(i % 40), float(i % 7));
        // Sprites 999, 1999 and so on move behind those at global z 0, so the order of drawing is
        // not the order of visiting.
        if (i % 1000 == 999) s->setGlobalZOrder(1);
        root->addChild(s);
    }
    expectSameBothWays("a full batch", root);

    RenderTexture* target = RenderTexture::create(16, 16);
    ASSERT_NE(target, nullptr);
    // The target's group goes through the fixture's renderer, so its batches reach the same
    // observer and counters.
    target->setRenderer(&renderer);
    Node* inside = Node::create();
    inside->addChild(sprite(texB, 4, 4));
    inside->addChild(sprite(texB, 9, 9, 30));
    Node* small = Node::create();
    small->addChild(sprite(texA, 5, 5));
    small->addChild(sprite(texA, 15, 5));
    Sprite* shown = Sprite::createWithTexture(target->getTexture());
    shown->setPosition(40, 30);
    small->addChild(shown);
    small->addChild(sprite(texA, 25, 5));
    const auto frame = [&] {
        small->visit(&renderer, Mat4::IDENTITY, 0);
        target->beginWithClear(0, 0, 0, 0);
        target->visitNode(inside);
        target->end();
        // This sprite is in no tree. It is autoreleased, and the pool keeps it alive until
        // render() has read it. Coming after end(), it belongs to the outer queue again.
        sprite(texA, 35, 5)->visit(&renderer, Mat4::IDENTITY, 0);
    };
    // The target is shown before it is drawn into: a first frame fills it,
    // so that both frames compared show the same picture of it.
    drawFrame(small, true, Mat4::IDENTITY, frame);
    expectSameBothWays("a render texture's group between sprites", small, Mat4::IDENTITY, frame);
}

// The vertices' positions of every batch of a frame, as (x, y) pairs.
std::vector<Vec2> positionsOf(const Frame& f) {
    std::vector<Vec2> out;
    for (const Frame::Batch& b : f.batches) {
        // Four vertices belong to a sprite, so in a frame of sprites alone the vertices of sprite
        // k start at element 4 * k of the result.
        const size_t n = b.vertexBytes.size() / sizeof(V3F_C4B_T2F);
        for (size_t i = 0; i < n; ++i) {
            V3F_C4B_T2F v;
            std::memcpy(&v, b.vertexBytes.data() + i * sizeof v, sizeof v);
            out.push_back(Vec2(v.vertices.x, v.vertices.y));
        }
    }
    return out;
}

TEST_F(SpriteBatchingTest, ASpriteDrawsAsItWasWhenVisited) {
    // Taken while visited, a sprite changed afterwards in the same frame
    // draws as it was. A queued command read the quad when the frame was
    // rendered: the new colour at the old place.
    struct Case {
        bool taking;
        Color4B colour;
    };
    // The sprite is white when visited and black when rendered, so the colour tells which moment
    // the quad was read. The place is expected to be the same in both cases.
    const Case cases[] = {{true, Color4B(255, 255, 255, 255)}, {false, Color4B(0, 0, 0, 255)}};
    for (const Case& c : cases) {
        Node* root = Node::create();
        Sprite* s = sprite(texA, 10, 10);
        root->addChild(s);
        const Frame f = drawFrame(root, c.taking, Mat4::IDENTITY, [&] {
            root->visit(&renderer, Mat4::IDENTITY, 0);
            s->setColor(Color3B::BLACK);
            s->setPosition(40, 40);
        });
        ASSERT_EQ(f.batches.size(), 1u);
        const std::vector<Vec2> at = positionsOf(f);
        ASSERT_EQ(at.size(), 4u);
        EXPECT_EQ(at[1], Vec2(6, 6)) << c.taking;  // bottom left, where it was visited
        V3F_C4B_T2F first;
        std::memcpy(&first, f.batches[0].vertexBytes.data(), sizeof first);
        EXPECT_EQ(first.colors, c.colour) << c.taking;
    }
}

TEST_F(SpriteBatchingTest, ABrushStampedTwiceIntoARenderTextureLeavesBothStamps) {
    // One sprite visited at two places before one render: taken, each visit
    // draws; one command queued twice drew the last place twice.
    RenderTexture* target = RenderTexture::create(32, 16);
    ASSERT_NE(target, nullptr);
    target->setRenderer(&renderer);
    Sprite* brush = sprite(texA, 6, 8);
    struct Case {
        bool taking;
        float firstStampX;
    };
    // The left edge is the middle less 4: 2 for the stamp at 6 and 22 for the one at 26. When
    // queued, the second visit sets up the sprite's single command anew, so both draws use 22.
    const Case cases[] = {{true, 2}, {false, 22}};
    for (const Case& c : cases) {
        const Frame f = drawFrame(nullptr, c.taking, Mat4::IDENTITY, [&] {
            // Both cases use one target. Without the clear, the first case's left stamp would
            // still be there when the second case expects none.
            target->beginWithClear(0, 0, 0, 0);
            brush->setPosition(6, 8);
            target->visitNode(brush);
            brush->setPosition(26, 8);
            target->visitNode(brush);
            target->end();
        });
        const std::vector<Vec2> at = positionsOf(f);
        ASSERT_EQ(at.size(), 8u) << c.taking;
        EXPECT_EQ(at[0].x, c.firstStampX) << c.taking;
        EXPECT_EQ(at[4].x, 22.f) << c.taking;
        if (nodes::hasGL()) {
            Image* img = target->newImage(false);
            ASSERT_NE(img, nullptr);
            // Pixel (5, 8) of a 32 wide picture with 4 bytes a pixel. The first stamp covers x 2
            // to 10 and y 4 to 12, and counted from the other end row 8 is row 7, so the test does
            // not depend on which row comes first.
            const unsigned char* px = img->getData() + (8 * 32 + 5) * 4;  // inside the first stamp
            EXPECT_EQ(px[0] == 255, c.taking) << c.taking;
            img->release();
        }
    }
}

TEST_F(SpriteBatchingTest, SpritesVisitedWhileRenderingKeepTheirCommands) {
    // A custom command that visits a sprite into the renderer drawing it: as
    // before, what is queued during rendering waits for no frame and breaks
    // nothing; the next frame draws normally.
    Node* root = Node::create();
    root->addChild(sprite(texA, 6, 6));
    Sprite* late = sprite(texB, 20, 20);
    // Late is in no tree, so this reference keeps it alive through both frames; it is given back
    // at the end.
    late->retain();
    CustomCommand visitLate;
    visitLate.init(0);
    visitLate.func = [&] { late->visit(&renderer, Mat4::IDENTITY, 0); };
    const Frame f = drawFrame(root, true, Mat4::IDENTITY, [&] {
        root->visit(&renderer, Mat4::IDENTITY, 0);
        // The renderer holds the address of a local command. That works because drawFrame() also
        // renders before it returns, while visitLate still exists.
        renderer.addCommand(&visitLate);
    });
    // One batch of four vertices is the texA sprite alone: late, visited in the middle of
    // rendering, adds nothing to this frame.
    EXPECT_EQ(f.drawn, 1u);
    EXPECT_EQ(f.vertices, 4u);
    EXPECT_EQ(renderer.getQueuedCommandCount(), 0u);
    const Frame next = drawFrame(root, true);
    // Late has the other texture, so if it had been carried over there would be a second batch.
    EXPECT_EQ(next.drawn, 1u);
    late->release();
}

} // namespace
