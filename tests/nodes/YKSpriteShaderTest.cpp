// The grey program and greyed subtrees, blend equations and their reset, the
// shader kinds' programs, masks and parameters.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <string>

#include "support/PicturesFixture.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSprite.h"
#include "nodes/YKSpriteBlendEquation.h"
#include "nodes/YKSpriteImageView.h"
#include "nodes/YKSpriteShader.h"

using namespace pictest;
using eng::Color4B;
using eng::Vec2;

namespace {

// Rounds to the nearest integer: (200, 100, 50) gives 59.8 + 58.7 + 5.7 = 124.2, so 124. Alpha
// plays no part, so a translucent colour has to be passed as it appears over black.
int weightedGrey(const Color4B& c) { return int(std::lround(0.299 * c.r + 0.587 * c.g + 0.114 * c.b)); }

// The result is opaque because it is compared with window pixels, where the picture already lies
// over an opaque background.
Color4B greyOf(const Color4B& c) {
    const uint8_t g = uint8_t(weightedGrey(c));
    return Color4B(g, g, g, 255);
}

// Puts the node's lower left corner at the given point, so probes can be worked out by adding
// picture pixels to it. It returns the node in its own type, to wrap a create call; the node must
// not be null.
template <typename T>
T* placed(T* node, const Vec2& at) {
    node->setAnchorPoint(Vec2(0, 0));
    node->setPosition(at);
    return node;
}

class GreyTest : public PicturesTest {};

TEST_F(GreyTest, GreyProgramGivesTheWeightedGrey) {
    REQUIRE_GL();
    struct Case {
        Color4B picture;       // straight colours as stored
        eng::Color3B tint;     // the sprite's colour (vertex colour)
        Color4B seen;          // v * c as drawn without grey (premultiplied, over black)
    };
    // Grey is worked out from the tinted, premultiplied colour. White tinted (255, 128, 0) gives
    // 76.2 + 75.1, about 151, not 255; the half-transparent picture is seen as (100, 50, 25) and
    // gives 62, not 124.
    const Case cases[] = {
        {{200, 100, 50, 255}, {255, 255, 255}, {200, 100, 50, 255}},
        {{255, 0, 0, 255}, {255, 255, 255}, {255, 0, 0, 255}},
        {{0, 255, 0, 255}, {255, 255, 255}, {0, 255, 0, 255}},
        {{0, 0, 255, 255}, {255, 255, 255}, {0, 0, 255, 255}},
        {{255, 255, 255, 255}, {255, 128, 0}, {255, 128, 0, 255}},
        {{200, 100, 50, 128}, {255, 255, 255}, {100, 50, 25, 255}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        // A new file name per case keeps the texture cache from returning an earlier picture. The
        // counter moves on here, after the trace line has used it.
        const std::string file = writeSolid("grey/p" + std::to_string(i++) + ".png", 8, 8, c.picture);
        YKSprite* s = placed(YKSprite::create(file.c_str()), Vec2(10, 10));
        s->setColor(c.tint);
        scene->addChild(s);
        draw();
        // The colour is checked without grey first, so a wrong tint or blend shows up here and is
        // not mistaken for a fault of the grey program.
        EXPECT_TRUE(near(pixel(13, 13), c.seen, 2));
        s->setGrayEnabled(true, false);
        EXPECT_EQ(s->getGLProgram(), YKSpriteShaderGray::getShader());
        draw();
        EXPECT_TRUE(near(pixel(13, 13), greyOf(c.seen), 2));
        s->removeFromParent();
    }
}

TEST_F(GreyTest, GreyedNodeAndItsChildren) {
    REQUIRE_GL();
    const Color4B red(255, 0, 0, 255), green(0, 200, 0, 255), blue(30, 60, 250, 255), pink(250, 120, 180, 255);
    YKLayer* layer = YKLayer::create();
    scene->addChild(layer);
    YKSprite* a = placed(YKSprite::create(writeSolid("grey/a.png", 10, 10, red).c_str()), Vec2(0, 0));
    // A plain engine sprite has no grey switch of its own, so its parent's recursive call must
    // change its program directly; that is why the program is checked for it below.
    eng::Sprite* plain = eng::Sprite::create(writeSolid("grey/b.png", 10, 10, green));
    placed(plain, Vec2(20, 0));
    YKSprite* c = placed(YKSprite::create(writeSolid("grey/c.png", 10, 10, blue).c_str()), Vec2(20, 0));
    YKSprite* grandchild = placed(YKSprite::create(writeSolid("grey/d.png", 10, 10, pink).c_str()), Vec2(20, 0));
    layer->addChild(a);
    layer->addChild(plain);
    layer->addChild(c);
    c->setPosition(Vec2(40, 0));
    // Positions are relative to the parent: 40 + 20 puts the grandchild at x 60. The five pictures
    // are 10 wide and start 20 apart, so a probe 5 pixels in hits exactly one of them.
    c->addChild(grandchild);  // at (60, 0)
    const Color4B yellow(250, 230, 40, 255);
    // The image view draws through an inner sprite, so it covers a third way for grey to reach the
    // screen.
    YKSpriteImageView* view = YKSpriteImageView::create(writeSolid("grey/e.png", 10, 10, yellow).c_str());
    placed(view, Vec2(80, 0));
    layer->addChild(view);

    struct Probe {
        int x;
        Color4B colour;
    };
    const Probe probes[] = {{5, red}, {25, green}, {45, blue}, {65, pink}, {85, yellow}};
    // Draws before probing, so that the pixels reflect the grey state set just before the call.
    auto expectAll = [&](bool grey) {
        draw();
        for (const Probe& p : probes)
            EXPECT_TRUE(near(pixel(p.x, 5), grey ? greyOf(p.colour) : p.colour, 2)) << "at " << p.x;
    };

    expectAll(false);
    layer->setGrayEnabled(true, true);
    EXPECT_TRUE(layer->isGrayEnabled());
    EXPECT_TRUE(grandchild->isGrayEnabled());
    EXPECT_EQ(plain->getGLProgram(), YKSpriteShaderGray::getShader());
    expectAll(true);

    layer->setGrayEnabled(false, true);
    expectAll(false);
    // Switching grey off must restore the engine's stock sprite program, not merely give the right
    // colours.
    EXPECT_EQ(a->getGLProgram(),
              eng::GLProgramCache::getInstance()->getGLProgram(eng::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));

    // Without recursion only the node itself.
    c->setGrayEnabled(true, false);
    draw();
    EXPECT_TRUE(near(pixel(45, 5), greyOf(blue), 2));
    EXPECT_TRUE(near(pixel(65, 5), pink, 2));
}

TEST_F(GreyTest, GreySpriteIsGreyFromCreationOn) {
    REQUIRE_GL();
    const Color4B orange(240, 140, 20, 255), teal(20, 160, 150, 255);
    // A missing file gives null here, unlike the blend equation sprite further down, which comes
    // back empty.
    EXPECT_EQ(YKSpriteShaderGray::create("grey/nowhere.png"), nullptr);
    YKSpriteShaderGray* s = YKSpriteShaderGray::create(writeSolid("grey/o.png", 10, 10, orange).c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isGrayEnabled());
    placed(s, Vec2(0, 0));
    YKSprite* child = placed(YKSprite::create(writeSolid("grey/t.png", 10, 10, teal).c_str()), Vec2(20, 0));
    // The child is added after the sprite became grey and is never greyed itself, yet it must be
    // drawn grey.
    s->addChild(child);
    scene->addChild(s);
    draw();
    EXPECT_TRUE(near(pixel(5, 5), greyOf(orange), 2));
    EXPECT_TRUE(near(pixel(25, 5), greyOf(teal), 2));
    // A new picture keeps the grey program.
    s->loadSpriteTexture(writeSolid("grey/t2.png", 10, 10, teal).c_str(), false, true);
    draw();
    EXPECT_TRUE(near(pixel(5, 5), greyOf(teal), 2));
}

// --- blend equations ------------------------------------------------------------------

class BlendEquationTest : public PicturesTest {};

TEST_F(BlendEquationTest, SubtractAndReverseSubtractThenAddAgain) {
    REQUIRE_GL();
    const Color4B src(200, 160, 64, 255);
    const std::string file = writeSolid("blend/src.png", 16, 16, src);
    // With both factors ONE the result is the bare sum or difference of source and background, so
    // the expected bytes can be worked out by hand.
    const eng::BlendFunc oneOne{eng::blend::ONE, eng::blend::ONE};
    auto add = [&](eng::Sprite* s, float x) {
        placed(s, Vec2(x, 10));
        s->setBlendFunc(oneOne);
        scene->addChild(s);
        return s;
    };
    auto* subtract = YKSpriteBlendEquation::create(file.c_str());
    subtract->setBlendGlFuncSubtract();
    add(subtract, 0);
    // The sprites share one depth and are drawn in the order added, so each plain sprite follows
    // one with a special equation and would show it if it leaked.
    add(YKSprite::create(file.c_str()), 20);  // drawn after it: plain add
    auto* reverse = YKSpriteBlendEquation::create(file.c_str());
    reverse->setBlendGlFuncReverseSutract();
    add(reverse, 40);
    // No mode is set on this one: the default must already be addition.
    auto* addMode = YKSpriteBlendEquation::create(file.c_str());
    add(addMode, 60);
    add(YKSprite::create(file.c_str()), 80);
    // A child of the subtracting sprite is drawn with its equation too.
    auto* child = YKSprite::create(file.c_str());
    // Relative to the parent at y 10 the child covers y 40 to 55, clear of the parent's own 10 to
    // 25, so the probe at (8, 48) sees the child alone.
    placed(child, Vec2(0, 30));
    child->setBlendFunc(oneOne);
    subtract->addChild(child);

    // A background of 128 lies between the source's channels (200 and 160 above, 64 below), so
    // both differences have a channel that goes negative and is cut off at 0.
    const eng::Color4F background(128 / 255.f, 128 / 255.f, 128 / 255.f, 1);
    draw(nullptr, background);
    // The equation applies to alpha as well, which therefore differs between the modes; it is
    // zeroed on both sides so that the colours alone are compared.
    auto rgb = [](const Color4B& c) { return Color4B(c.r, c.g, c.b, 0); };
    // Subtract is source minus background: 200 - 128 = 72, 160 - 128 = 32, 64 - 128 cut to 0.
    // Reverse swaps the operands: 0, 0 and 128 - 64 = 64. Adding gives 328 and 288, cut to 255,
    // and 192.
    const Color4B added(255, 255, 192, 0), subtracted(72, 32, 0, 0), reversed(0, 0, 64, 0);
    EXPECT_TRUE(near(rgb(pixel(8, 18)), subtracted));
    EXPECT_TRUE(near(rgb(pixel(8, 48)), subtracted));
    EXPECT_TRUE(near(rgb(pixel(28, 18)), added));
    EXPECT_TRUE(near(rgb(pixel(48, 18)), reversed));
    EXPECT_TRUE(near(rgb(pixel(68, 18)), added));
    EXPECT_TRUE(near(rgb(pixel(88, 18)), added));
    // Column 110 lies beyond the last sprite, which ends at 95, and shows that the background
    // itself was cleared to 128.
    EXPECT_TRUE(near(rgb(pixel(110, 18)), Color4B(128, 128, 128, 0)));
    GLint equation = 0;
    // Reads the equation from GL after the frame: the drawing must leave addition set for whatever
    // is drawn next.
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);
}

TEST_F(BlendEquationTest, ModesAndAMissingPicture) {
    auto* s = YKSpriteBlendEquation::create("blend/nowhere.png");
    ASSERT_NE(s, nullptr);  // an empty sprite, not null
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getBlendMode(), YKSpriteBlendEquation::BLEND_ADD);
    s->setBlendGlFuncSubtract();
    EXPECT_EQ(s->getBlendMode(), YKSpriteBlendEquation::BLEND_SUBTRACT);
    s->setBlendGlFuncReverseSutract();
    EXPECT_EQ(s->getBlendMode(), YKSpriteBlendEquation::BLEND_REVERSE_SUBTRACT);
    s->setBlendGlFuncAdd();
    EXPECT_EQ(s->getBlendMode(), YKSpriteBlendEquation::BLEND_ADD);
    scene->addChild(s);
    draw();  // nothing to draw, nothing breaks
}

// --- shader kinds ----------------------------------------------------------------------------

class ShaderSpriteTest : public PicturesTest {};

TEST_F(ShaderSpriteTest, ProgramsAreCachedByNameAndShared) {
    // The name must not have been registered before, or this first lookup would find a program.
    EXPECT_EQ(YKSpriteShader::getShader("test-only-program"), nullptr);
    eng::GLProgram* p = YKSpriteShader::addShader("test-only-program", ykshader_sprite_gray_frag);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(YKSpriteShader::getShader("test-only-program"), p);
    // When the name is taken the cached program is returned and the new source is ignored, so two
    // different sources must never share a name.
    EXPECT_EQ(YKSpriteShader::addShader("test-only-program", "not even a program"), p);
    EXPECT_EQ(YKSpriteShader::getShader(nullptr), nullptr);

    const std::string file = writeSolid("shader/w.png", 8, 8, kWhite);
    auto* a = YKSpriteShaderBlur::create(file.c_str());
    auto* b = YKSpriteShaderBlur::create(file.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getGLProgram(), b->getGLProgram());
    // Uniform values live in the program state. If two sprites shared one, setting the blur of the
    // first would change the second as well.
    EXPECT_NE(a->getGLProgramState(), b->getGLProgramState());  // parameters of their own
    EXPECT_EQ(YKSpriteShader::getShader("blur"), a->getGLProgram());
    EXPECT_EQ(YKSpriteShaderBlur::getShader(), a->getGLProgram());
    eng::GLProgram* gray = YKSpriteShaderGray::getShader();
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(YKSpriteShader::getShader("gray"), gray);

    // A program that does not compile is cached and used all the same.
    eng::GLProgram* broken = YKSpriteShader::addShader("test-broken", "void main() { this is not glsl }");
    EXPECT_NE(broken, nullptr);
    EXPECT_EQ(YKSpriteShader::getShader("test-broken"), broken);

    EXPECT_EQ(YKSpriteShaderHue::create("shader/nowhere.png"), nullptr);
}

TEST_F(ShaderSpriteTest, ParameterSettersKeepOnlySensibleValues) {
    const std::string file = writeSolid("shader/w.png", 8, 8, kWhite);
    auto* blur = YKSpriteShaderBlur::create(file.c_str());
    EXPECT_EQ(blur->getBlurRadius(), 5);
    EXPECT_EQ(blur->getBlurSampleNum(), 3);
    // Zero and negative radii are refused and the old value stays in place; nothing is clamped to
    // a minimum.
    for (float r : {0.f, -2.f}) blur->setBlurRadius(r);
    EXPECT_EQ(blur->getBlurRadius(), 5);
    blur->setBlurRadius(7.5f);
    EXPECT_EQ(blur->getBlurRadius(), 7.5f);
    // One sample is refused too, so an accepted count is greater than 1.
    for (float n : {1.f, 0.5f}) blur->setBlurSampleNum(n);
    EXPECT_EQ(blur->getBlurSampleNum(), 3);
    blur->setBlurSampleNum(4);
    EXPECT_EQ(blur->getBlurSampleNum(), 4);

    auto* mosaic = YKSpriteShaderMosaic::create(file.c_str());
    EXPECT_EQ(mosaic->getMosaic(), 12);
    mosaic->setMosaic(0);
    EXPECT_EQ(mosaic->getMosaic(), 12);
    mosaic->setMosaic(6);
    EXPECT_EQ(mosaic->getMosaic(), 6);

    auto* hsl = YKSpriteShaderColorHSL::create(file.c_str());
    EXPECT_EQ(hsl->getSaturationScale(), 1);
    EXPECT_EQ(hsl->getLuminosityScale(), 1);
    // Bytes are stored as fractions of 255, the range a shader works in: 51 / 255 = 0.2.
    hsl->setMaskColor(eng::Color3B(255, 51, 0));
    EXPECT_FLOAT_EQ(hsl->getMaskColor().x, 1.0f);
    EXPECT_FLOAT_EQ(hsl->getMaskColor().y, 0.2f);
    EXPECT_FLOAT_EQ(hsl->getMaskColor().z, 0.0f);
}

TEST_F(ShaderSpriteTest, MaskIsBoundOnlyWhenHeld) {
    REQUIRE_GL();
    const std::string file = writeSolid("shader/w.png", 8, 8, kWhite);
    auto* s = YKSpriteShaderScreen::create(file.c_str());
    ASSERT_NE(s, nullptr);
    // GL answers -1 for a uniform the program does not have, so any other value means this kind
    // can take a mask.
    EXPECT_NE(s->getMaskLocation(), -1);
    scene->addChild(s);
    draw();
    // The frame drawn without a mask must leave the state empty. The count is read after draw
    // because the mask is bound while drawing, not when it is set.
    EXPECT_EQ(s->getGLProgramState()->getUniformCount(), 0u);

    eng::Texture2D* mask = eng::TextureCache::getInstance()->addImage(writeSolid("shader/m.png", 8, 8, kRed));
    // Read before the mask is handed over, so the next check shows that the sprite takes exactly
    // one reference of its own.
    const unsigned refs = mask->getReferenceCount();
    s->setMaskTexture(mask);
    EXPECT_EQ(mask->getReferenceCount(), refs + 1);
    // Passing null does not clear the mask: the sprite goes on holding the old texture, and the
    // next frame binds it.
    s->setMaskTexture(nullptr);  // not accepted
    EXPECT_EQ(s->getMaskTexture(), mask);
    draw();
    EXPECT_EQ(s->getGLProgramState()->getUniformCount(), 1u);

    // Kinds without a mask uniform bind nothing for it.
    auto* blur = YKSpriteShaderBlurQuick::create(file.c_str());
    EXPECT_EQ(blur->getMaskLocation(), -1);
}

TEST_F(ShaderSpriteTest, KindsComputeTheirMixes) {
    REQUIRE_GL();
    const Color4B c(200, 100, 50, 255), m(128, 128, 255, 255);
    const std::string picture = writeSolid("shader/c.png", 8, 8, c);
    eng::Texture2D* mask = eng::TextureCache::getInstance()->addImage(writeSolid("shader/mask.png", 8, 8, m));
    struct Case {
        const char* what;
        YKSpriteShader* sprite;
        Color4B want;
    };
    // This kind multiplies saturation and lightness of the mask colour with the picture's. Red has
    // 1 and 0.5, the picture 0.6 and 0.49, giving 0.6 and 0.245 at hue red, which is (100, 25,
    // 25). Doubling the lightness to 0.49 gives (200, 50, 50).
    auto* hsl = YKSpriteShaderColorHSL::create(picture.c_str());
    hsl->setMaskColor(eng::Color3B(255, 0, 0));
    auto* hslScaled = YKSpriteShaderColorHSL::create(picture.c_str());
    hslScaled->setMaskColor(eng::Color3B(255, 0, 0));
    hslScaled->setLuminosityScale(2);
    // Per channel, multiplying gives 200 x 128 / 255 = 100 and screening 200 + 128 - 100 = 228.
    // Overlay picks by the picture's channel: 200 is bright and is screened, 100 and 50 are dark
    // and give twice the product, 100 each. Taking the mask's blue hue keeps the picture's
    // extremes of 200 and 50 and moves the high one to blue.
    const Case cases[] = {
        {"screen multiplies", YKSpriteShaderScreen::create(picture.c_str()), {100, 50, 50, 255}},
        {"multiply screens", YKSpriteShaderMultiply::create(picture.c_str()), {228, 178, 255, 255}},
        {"overlay", YKSpriteShaderOverlay::create(picture.c_str()), {200, 100, 100, 255}},
        {"hue of the mask", YKSpriteShaderHue::create(picture.c_str()), {50, 50, 200, 255}},
        {"lightness of the mask", YKSpriteShaderLuminosity::create(picture.c_str()), {230, 179, 153, 255}},
        {"saturation of the mask", YKSpriteShaderSaturation::create(picture.c_str()), {250, 83, 0, 255}},
        {"hue and saturation of the mask", YKSpriteShaderColor::create(picture.c_str()), {0, 0, 250, 255}},
        {"colour-HSL", hsl, {100, 25, 25, 255}},
        {"colour-HSL, lightness doubled", hslScaled, {200, 50, 50, 255}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NE(k.sprite, nullptr);
        // One mask serves all the sprites. It differs from the picture in hue, saturation and
        // lightness, so a kind that took the wrong part from it would give another colour.
        k.sprite->setMaskTexture(mask);
        placed(k.sprite, Vec2(10, 10));
        scene->addChild(k.sprite);
        draw();
        EXPECT_TRUE(near(pixel(14, 14), k.want, 3));
        k.sprite->removeFromParent();
    }
}

TEST_F(ShaderSpriteTest, BlursAndMosaicKeepAPlainPictureAndSoftenAnEdge) {
    REQUIRE_GL();
    const Color4B c(40, 120, 200, 255);
    const std::string plain = writeSolid("shader/plain.png", 32, 32, c);
    // Black left half, white right half.
    const std::string edge =
        writePicture("shader/edge.png", 32, 32, [](int x, int) { return x < 16 ? kBlack : kWhite; });
    // Nearest sampling makes the texels hard, so softness at the edge can come only from the
    // shaders. The parameters belong to the cached texture and so hold for the sprites created
    // from it afterwards.
    eng::TextureCache::getInstance()->addImage(plain)->setAliasTexParameters();
    eng::TextureCache::getInstance()->addImage(edge)->setAliasTexParameters();

    YKSpriteShader* kinds[] = {YKSpriteShaderBlur::create(plain.c_str()), YKSpriteShaderBlurQuick::create(plain.c_str()),
                               YKSpriteShaderMosaic::create(plain.c_str())};
    for (YKSpriteShader* s : kinds) {
        SCOPED_TRACE(s->getShaderName());
        placed(s, Vec2(40, 30));
        scene->addChild(s);
        draw();
        // The middle of the 32 x 32 picture, far enough from its border that the samples stay
        // inside; averaging equal texels must give the same colour back.
        EXPECT_TRUE(near(pixel(56, 46), c, 3));
        s->removeFromParent();
    }
    // The casts give both elements one type, which the braced list needs for its element type to
    // be deduced.
    for (YKSpriteShader* s : {static_cast<YKSpriteShader*>(YKSpriteShaderBlur::create(edge.c_str())),
                              static_cast<YKSpriteShader*>(YKSpriteShaderBlurQuick::create(edge.c_str()))}) {
        SCOPED_TRACE(s->getShaderName());
        placed(s, Vec2(40, 30));
        scene->addChild(s);
        draw();
        // The edge runs between picture columns 15 and 16, so these are the last black and the
        // first white pixel.
        const Color4B left = pixel(40 + 15, 46), right = pixel(40 + 16, 46);
        EXPECT_GT(left.r, 20);     // no longer black next to the edge
        EXPECT_LT(right.r, 235);   // nor white
        EXPECT_LT(left.r, right.r);
        // Column 2 is 14 columns from the white half, well beyond the default radius of 5.
        EXPECT_TRUE(near(pixel(40 + 2, 46), kBlack, 3));  // far from it nothing changes
        s->removeFromParent();
    }
}

} // namespace

namespace {

class ShaderSampleTest : public PicturesTest {};

// The tent weights are symmetric about the fragment, whatever the sample
// count: across a black | white edge the two pixels next to it add up to white.
// (Sample counts chosen so that no offset falls on a texel border.)
TEST_F(ShaderSampleTest, BlurStaysSymmetricForLargeSampleCounts) {
    REQUIRE_GL();
    const std::string edge =
        writePicture("sample/edge.png", 32, 16, [](int x, int) { return x < 16 ? kBlack : kWhite; });
    eng::TextureCache::getInstance()->addImage(edge)->setAliasTexParameters();
    // From few samples to many: an error in stepping through the offsets that adds up over the
    // loop would show most at the large counts.
    for (float samples : {3.f, 7.f, 45.f, 95.f}) {
        SCOPED_TRACE(samples);
        auto* blur = YKSpriteShaderBlur::create(edge.c_str());
        ASSERT_NE(blur, nullptr);
        blur->setBlurSampleNum(samples);
        placed(blur, Vec2(40, 30));
        scene->addChild(blur);
        draw();
        const Color4B left = pixel(40 + 15, 38), right = pixel(40 + 16, 38);
        // The sum alone is not enough: an unblurred edge gives 0 + 255 and would pass it too. This
        // check makes sure that white has really spread to the left.
        EXPECT_GT(left.r, 60);
        EXPECT_NEAR(int(left.r) + int(right.r), 255, 8);
        blur->removeFromParent();
    }
}

// Where picture or mask is transparent, the HSL kinds show the picture as it is.
TEST_F(ShaderSampleTest, HslKindsPassThroughWhereTheMaskIsClear) {
    REQUIRE_GL();
    const Color4B c(200, 100, 50, 255);
    const std::string picture = writeSolid("sample/hc.png", 8, 8, c);
    eng::Texture2D* clear =
        eng::TextureCache::getInstance()->addImage(writeSolid("sample/clear.png", 8, 8, Color4B(0, 0, 255, 0)));
    YKSpriteShader* kinds[] = {YKSpriteShaderHue::create(picture.c_str()), YKSpriteShaderSaturation::create(picture.c_str()),
                               YKSpriteShaderLuminosity::create(picture.c_str()), YKSpriteShaderColor::create(picture.c_str())};
    for (YKSpriteShader* s : kinds) {
        SCOPED_TRACE(s->getShaderName());
        // Only the mask is transparent here; the picture is opaque. A kind that ignored the mask's
        // alpha would mix in its hue, saturation or lightness and change the colour.
        s->setMaskTexture(clear);
        placed(s, Vec2(10, 10));
        scene->addChild(s);
        draw();
        EXPECT_TRUE(near(pixel(14, 14), c, 2));
        s->removeFromParent();
    }
}

// Both blurs weigh their samples by the tent: with radius 5 and 3 samples the
// plain blur takes the quick blur's offsets, so across a black | white edge the
// pixels next to it are a third and two thirds white.
TEST_F(ShaderSampleTest, BlurWeightsAcrossAnEdge) {
    REQUIRE_GL();
    const std::string edge =
        writePicture("sample/edge2.png", 32, 16, [](int x, int) { return x < 16 ? kBlack : kWhite; });
    eng::TextureCache::getInstance()->addImage(edge)->setAliasTexParameters();
    YKSpriteShader* kinds[] = {YKSpriteShaderBlur::create(edge.c_str()), YKSpriteShaderBlurQuick::create(edge.c_str())};
    for (YKSpriteShader* s : kinds) {
        SCOPED_TRACE(s->getShaderName());
        placed(s, Vec2(40, 30));
        scene->addChild(s);
        draw();
        // The weight falls with distance: 5 at the centre, then 10/3 and 5/3 on either side, 15 in
        // total. The last black pixel has two white samples on its right, (10/3 + 5/3) / 15 = 1/3,
        // so 85; the first white one has the two matching black samples on its left, so 170.
        EXPECT_NEAR(int(pixel(40 + 15, 38).r), 85, 3);
        EXPECT_NEAR(int(pixel(40 + 16, 38).r), 170, 3);
        EXPECT_NEAR(int(pixel(40 + 13, 38).r), 28, 3);  // only the farthest column is white: (5/3) / 15
        s->removeFromParent();
    }
}

// The mosaic averages all n x n texels of a cell, also for large cells.
TEST_F(ShaderSampleTest, MosaicAveragesWholeLargeCells) {
    REQUIRE_GL();
    // Columns 0 to 30 black, the rest white; uniform down the columns.
    const std::string bars =
        writePicture("sample/bars.png", 100, 8, [](int x, int) { return x <= 30 ? kBlack : kWhite; });
    // With nearest sampling a sample is either black or white, so the average is a plain share of
    // white texels.
    eng::TextureCache::getInstance()->addImage(bars)->setAliasTexParameters();
    struct Case {
        float cell;
        // The sprite stands at the window's origin, so window columns and picture columns are the
        // same.
        int x;       // window column probed
        int white;   // expected grey level: the cell's share of white texels
    };
    // A fragment in the cell from column c samples the n texels c - n + 1 ... c
    // (clamped at column 0).
    const Case cases[] = {
        {8, 36, 255 * 1 / 8},   // cell 32..39: texels 25..32, two white
        {80, 90, 255 * 50 / 80},  // cell 80..159: texels 1..80, fifty white
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell);
        auto* mosaic = YKSpriteShaderMosaic::create(bars.c_str());
        ASSERT_NE(mosaic, nullptr);
        mosaic->setMosaic(k.cell);
        // A tint of pure red would bring green and blue to 0 if it were applied, which is why the
        // green channel is the one probed below.
        mosaic->setColor(eng::Color3B(255, 0, 0));  // the vertex colour is not applied
        placed(mosaic, Vec2(0, 0));
        scene->addChild(mosaic);
        draw();
        const Color4B got = pixel(k.x, 4);
        EXPECT_NEAR(int(got.g), k.white, 10);
        EXPECT_EQ(got.g, got.b);
        mosaic->removeFromParent();
    }
}

// Saturation and lightness are plain products of the scales: nothing holds
// them to 0..1 before the conversion back to RGB.
TEST_F(ShaderSampleTest, ColorHslScalesAreNotClamped) {
    REQUIRE_GL();
    const std::string picture = writeSolid("sample/c.png", 8, 8, Color4B(200, 100, 50, 255));
    auto* hsl = YKSpriteShaderColorHSL::create(picture.c_str());
    ASSERT_NE(hsl, nullptr);
    hsl->setMaskColor(eng::Color3B(255, 0, 0));
    // With saturation 1.8 the channels spread by 0.49 x 1.8 = 0.882 around 0.245: the top is
    // 0.686, or 175, and the bottom is negative and shows as 0. Held to 1, saturation would give a
    // red of only 125.
    hsl->setSaturationScale(3);  // saturation 1 x 0.6 x 3 = 1.8, lightness 0.245
    placed(hsl, Vec2(10, 10));
    scene->addChild(hsl);
    draw();
    EXPECT_TRUE(near(pixel(14, 14), Color4B(175, 0, 0, 255), 3));
}

} // namespace
