// Drawing particles: the quads, their colours and blend, the pixels, and
// batching with the rest of the frame.
#include <gtest/gtest.h>

#include <cmath>

#include "ParticlesFixture.h"
#include "engine/render/Sprite.h"
#include "support/ColourMatch.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"

using namespace eng;
using particles::plainList;
using particles::set;
using particles::setText;

namespace {

// Puts out one motionless particle per system and checks it as the quad the system builds, the
// blend and batches the renderer gets, and the pixels read back. one() writes the picture, fills
// in the list and runs a single frame, so the particle is already out when it returns. Tests then
// call draw() before they read quads, batch counts or pixels. Systems stay in the fixture's scene
// until removed, so a further one() adds to what draw() visits. Without GL the pixel tests skip
// and the others still run.
class ParticleDrawTest : public particles::ParticlesTest {
protected:
    // One motionless particle of `size` in `colour`, on a white 8 x 8 picture.
    ParticleSystemQuad* one(float x, float y, float size, const Color4F& colour, int src = 1, int dst = 771) {
        // The picture has to be on disk before add() builds the system, since the list names it by
        // a bare file name found through the search path.
        writePng("white.png", 8, 8, {255, 255, 255, 255});
        ValueMap list = plainList();
        setText(list, "textureFileName", "white.png");
        set(list, "maxParticles", 1);
        set(list, "emissionRate", 64);
        set(list, "startParticleSize", size);
        set(list, "finishParticleSize", -1);
        set(list, "blendFuncSource", src);
        set(list, "blendFuncDestination", dst);
        const char* channels[] = {"Red", "Green", "Blue", "Alpha"};
        const float values[] = {colour.r, colour.g, colour.b, colour.a};
        for (int i = 0; i < 4; ++i) {
            set(list, (std::string("startColor") + channels[i]).c_str(), values[i]);
            set(list, (std::string("finishColor") + channels[i]).c_str(), values[i]);
        }
        // The frame below makes 64 * 1/16 = 4 particles due, and maxParticles holds that to
        // exactly one. A refused list gives null and runs no frame, so callers check the pointer
        // first.
        ParticleSystemQuad* ps = add(list, x, y);
        if (ps) frames(1, 1.0f / 16);
        return ps;
    }
};

TEST_F(ParticleDrawTest, QuadsAreTheParticlesSquaresTurnedClockwise) {
    ParticleSystemQuad* ps = one(50, 40, 20, {1, 1, 1, 1});
    ASSERT_NE(ps, nullptr);
    draw();
    ASSERT_EQ(ps->getQuads().size(), 1u);
    const V3F_C4B_T2F_Quad& q = ps->getQuads()[0];
    // Corners are relative to the system, not the scene: the node sits at (50, 40), yet size 20
    // gives -10 to 10.
    EXPECT_EQ(q.bl.vertices, Vec3(-10, -10, 0));
    EXPECT_EQ(q.tr.vertices, Vec3(10, 10, 0));
    // The whole picture, v = 0 at the top.
    EXPECT_EQ(q.tl.texCoords.v, 0.0f);
    EXPECT_EQ(q.bl.texCoords.v, 1.0f);
    EXPECT_EQ(q.br.texCoords.u, 1.0f);

    // Equal start and end spin keep the angle fixed over the particle's life. The reset and the
    // new frame replace the unturned particle with one born at 45 degrees.
    ps->setStartSpin(45);
    ps->setEndSpin(45);
    ps->resetSystem();
    frames(1, 1.0f / 16);
    draw();
    const V3F_C4B_T2F_Quad& t = ps->getQuads()[0];
    // Half the diagonal of the 20-unit square, about 14.14. Clockwise by 45 degrees, (-10, 10)
    // goes to (0, d), (10, 10) to (d, 0) and (10, -10) to (0, -d).
    const float d = 10 * std::sqrt(2.0f);
    // Turned 45 degrees clockwise the top-left corner points straight up.
    EXPECT_NEAR(t.tl.vertices.x, 0, 1e-4f);
    EXPECT_NEAR(t.tl.vertices.y, d, 1e-4f);
    EXPECT_NEAR(t.tr.vertices.x, d, 1e-4f);
    EXPECT_NEAR(t.br.vertices.y, -d, 1e-4f);
}

TEST_F(ParticleDrawTest, ColoursFollowTheNodeAndThePremultipliedTexture) {
    // Expected bytes are colour times alpha times the node's share. Half alpha gives 1 * 0.5 * 255
    // = 127.5, so 128, and 0.5 * 0.5 * 255 = 63.75, so 64. Node opacity 51 is a fifth of 255 and
    // scales all four channels, while the node's colour leaves alpha alone.
    struct Case {
        const char* what;
        Color4F particle;
        uint8_t nodeOpacity;
        Color3B nodeColour;
        Color4B expected;
    } cases[] = {
        {"white", {1, 1, 1, 1}, 255, Color3B::WHITE, {255, 255, 255, 255}},
        {"half alpha is premultiplied", {1, 0.5f, 0, 0.5f}, 255, Color3B::WHITE, {128, 64, 0, 128}},
        {"the node's opacity", {1, 1, 1, 1}, 51, Color3B::WHITE, {51, 51, 51, 51}},
        {"the node's colour", {1, 1, 1, 1}, 255, Color3B(255, 0, 102), {255, 0, 102, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystemQuad* ps = one(50, 40, 20, c.particle);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(ps->isOpacityModifyRGB());
        // No frame runs between these setters and the check, so the quad must take on the node's
        // colour without the clock moving.
        ps->setOpacity(c.nodeOpacity);
        ps->setColor(c.nodeColour);
        draw();
        EXPECT_EQ(ps->getQuads()[0].tl.colors, c.expected);
        ps->removeFromParent();
    }
}

TEST_F(ParticleDrawTest, SourceAlphaBlendIsDrawnAsOneOnPremultipliedPictures) {
    // Premultiplied colours already carry their alpha. Multiplying by source alpha again would
    // turn half-transparent red from 0.5 into 0.25, so that source factor becomes one; the
    // destination factor is kept.
    struct Case {
        const char* what;
        BlendFunc asked, drawn;
    } cases[] = {
        {"alpha", {770, 771}, {1, 771}},
        {"additive", {770, 1}, {1, 1}},
        {"premultiplied already", {1, 771}, {1, 771}},
        {"other factors stay", {774, 0}, {774, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystemQuad* ps = one(0, 0, 4, {1, 1, 1, 1}, int(c.asked.src), int(c.asked.dst));
        ASSERT_NE(ps, nullptr);
        // The requested blend stays readable as it was set; the change shows only in the drawn
        // one.
        EXPECT_EQ(ps->getBlendFunc(), c.asked);
        EXPECT_EQ(ps->getDrawnBlendFunc(), c.drawn);
        ps->removeFromParent();
    }
}

TEST_F(ParticleDrawTest, PixelsShowTheParticleWhereItIs) {
    REQUIRE_GL();
    ParticleSystemQuad* ps = one(40, 30, 20, {1, 0, 0, 1});
    ASSERT_NE(ps, nullptr);
    draw();
    // Size 20 at (40, 30) covers x 30 to 50 and y 20 to 40. The second probe is just inside the
    // lower-left corner; the last two lie 2 units past the right and top edges.
    EXPECT_TRUE(testsupport::coloursNear(pixel(40, 30), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(testsupport::coloursNear(pixel(31, 21), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(testsupport::coloursNear(pixel(52, 30), {0, 0, 0, 255}, 2));
    EXPECT_TRUE(testsupport::coloursNear(pixel(40, 42), {0, 0, 0, 255}, 2));
}

TEST_F(ParticleDrawTest, AdditiveParticlesAddUp) {
    REQUIRE_GL();
    // The squares cover x 30 to 50 and 40 to 60, so x = 45 gets 0.5 + 0.5 = 1 and the other two
    // probes get one layer each.
    ParticleSystemQuad* a = one(40, 30, 20, {0.5f, 0, 0, 1}, 770, 1);
    ParticleSystemQuad* b = one(50, 30, 20, {0.5f, 0, 0, 1}, 770, 1);
    ASSERT_TRUE(a && b);
    draw();
    EXPECT_TRUE(testsupport::coloursNear(pixel(35, 30), {128, 0, 0, 255}, 3));
    EXPECT_TRUE(testsupport::coloursNear(pixel(45, 30), {255, 0, 0, 255}, 3));  // overlap
    EXPECT_TRUE(testsupport::coloursNear(pixel(55, 30), {128, 0, 0, 255}, 3));
}

TEST_F(ParticleDrawTest, SystemsOfOneTextureAndBlendShareADrawCall) {
    ParticleSystemQuad* a = one(20, 20, 8, {1, 1, 1, 1});
    ParticleSystemQuad* b = one(40, 20, 8, {1, 1, 1, 1});
    ParticleSystemQuad* c = one(60, 20, 8, {1, 1, 1, 1});
    ASSERT_TRUE(a && b && c);
    draw();
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    EXPECT_EQ(renderer.getDrawnVertices(), 12u);
    // A sprite of the same picture between them joins the batch; another blend does not.
    Sprite* s = Sprite::create("white.png");
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    b->setBlendFunc(BlendFunc{770, 1});
    draw();
    // In child order a stands alone, b breaks the run with its own blend, and c and the sprite
    // share the third batch. Four quads of 4 vertices make 16.
    EXPECT_EQ(renderer.getDrawnBatches(), 3u);
    EXPECT_EQ(renderer.getDrawnVertices(), 16u);
    // A system with no particles out queues nothing.
    a->stopSystem();
    a->resetSystem();
    a->stopSystem();
    // No frame follows the reset, so a has nothing out and its 4 vertices drop from the 16.
    draw();
    EXPECT_EQ(renderer.getDrawnVertices(), 12u);
}

} // namespace
