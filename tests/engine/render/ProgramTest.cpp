// Programs, program states and the program cache.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "support/RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"

using namespace eng;

namespace {

// Checks shader programs from source to pixels: linking and its failures, the cache by name, and
// the uniforms a program state holds. Sources become a GLProgram, a GLProgramState adds uniform
// values to it, and a QuadCommand carries the state to the renderer, after which a pixel is read
// back. The cache and the shared states outlive a single test, so a test that adds a name also
// removes it. Tests that depend on real compilation or pixels need GL and skip without it.
const char* kUniformColourFrag = R"(
precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec4 u_tint;
uniform float u_gain;
uniform sampler2D u_second;
void main() {
    vec4 second = texture2D(u_second, v_texCoord);
    gl_FragColor = u_tint * u_gain * second.a * texture2D(u_texture, v_texCoord).a;
}
)";

// Draws one white 10 x 10 quad at the origin with the given program state.
void drawWhiteQuadWith(GLProgramState* s) {
    // The quad and the command are handed over by address, so they stay in scope until render()
    // has finished.
    Renderer renderer;
    renderer.setProjection(rt::pixelProjection());
    V3F_C4B_T2F_Quad q;
    setQuad(q, Rect(0, 0, 10, 10), 0, 0, 1, 1, Color4B::WHITE);
    QuadCommand cmd;
    // With blending off, the pixel is the shader's output itself, whatever the surface held
    // before.
    cmd.init(0, rt::solidTexture(1, 1, Color4B::WHITE), s, BlendFunc::DISABLE, &q, 1, Mat4::IDENTITY);
    renderer.addCommand(&cmd);
    renderer.render();
}

class ProgramTest : public ::testing::Test {
protected:
    // The backend must be up before a test builds a program, as compiling and linking need a
    // current context.
    void SetUp() override { rt::backend(); }
    // Objects from the create functions, which the tests never release, go when this pool is
    // destroyed after each test.
    AutoreleasePool pool;
};

TEST_F(ProgramTest, StandardProgramsAreCachedByName) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const char* name :
         {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
          GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP,
          GLProgram::SHADER_NAME_POSITION_COLOR, GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP,
          GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR}) {
        GLProgram* p = cache->getGLProgram(name);
        ASSERT_NE(p, nullptr) << name;
        // This also holds without GL, because the early return for a missing context comes only
        // after the loop.
        EXPECT_TRUE(p->isLinked()) << name;
    }
    EXPECT_EQ(cache->getGLProgram("no such program"), nullptr);
    if (!rt::hasGL()) return;
    GLProgram* mvp = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    GLProgram* noMvp = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    // GL answers -1 for a uniform the program lacks, so each pair of checks shows that a program
    // takes either the combined matrix or the projection alone, not both.
    EXPECT_GE(mvp->getBuiltinLocationMVP(), 0);
    EXPECT_EQ(mvp->getBuiltinLocationP(), -1);
    EXPECT_GE(noMvp->getBuiltinLocationP(), 0);
    EXPECT_EQ(noMvp->getBuiltinLocationMVP(), -1);
    EXPECT_GE(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST)->getBuiltinLocationAlphaValue(),
              0);
    // Fixed slots 0, 1 and 2 for position, colour and texture coordinates let one vertex layout
    // serve different programs.
    EXPECT_EQ(noMvp->getAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION), 0);
    EXPECT_EQ(noMvp->getAttribLocation(GLProgram::ATTRIBUTE_NAME_COLOR), 1);
    EXPECT_EQ(noMvp->getAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD), 2);
}

TEST_F(ProgramTest, BrokenSourcesGiveNullAndTheGLLog) {
    REQUIRE_GL();
    struct Case {
        const char* what;
        const char* vert;
        const char* frag;
        const char* logPart;
    };
    // Each case fails at a different stage. In the third, both shaders compile by themselves, but
    // the fragment stage reads a varying the vertex stage never declares, so the error appears
    // only at linking. The last has no vertex source to compile.
    const Case cases[] = {
        {"vertex does not compile", "void main() { gl_Position = nope; }", shaders::positionColor_frag,
         "vertex shader failed to compile"},
        {"fragment does not compile", shaders::positionColor_vert, "void main() { gl_FragColor = 1; }",
         "fragment shader failed to compile"},
        {"varying missing in the vertex stage", shaders::positionColor_vert,
         "precision mediump float; varying vec4 v_other; void main() { gl_FragColor = v_other; }",
         "failed to link"},
        {"no source", nullptr, shaders::positionColor_frag, "no source"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier message from satisfying a later check.
        LogCapture log;
        EXPECT_EQ(GLProgram::createWithByteArrays(c.vert, c.frag), nullptr) << c.what;
        EXPECT_TRUE(log.contains(c.logPart)) << c.what;
    }
    // The failed program object keeps its log for the caller.
    GLProgram p;
    LogCapture log;
    EXPECT_FALSE(p.initWithByteArrays(shaders::positionColor_vert, "void main() { gl_FragColor = 1; }"));
    EXPECT_FALSE(p.getCompileLog().empty());
}

TEST_F(ProgramTest, AFailedProgramDrawsNothingAndBreaksNothing) {
    REQUIRE_GL();
    auto* broken = new GLProgram();
    LogCapture log;
    EXPECT_FALSE(broken->initWithByteArrays(shaders::positionTextureColor_noMVP_vert, "void main() { nope; }"));
    // The state is made before the test gives up its own reference, so the failed program stays
    // alive through the state until it is drawn.
    GLProgramState* state = GLProgramState::create(broken);
    broken->release();
    Renderer renderer;
    renderer.setProjection(rt::pixelProjection());
    V3F_C4B_T2F_Quad q1, q2;
    setQuad(q1, Rect(0, 0, 10, 10), 0, 0, 1, 1, Color4B::WHITE);
    setQuad(q2, Rect(20, 0, 10, 10), 0, 0, 1, 1, Color4B::WHITE);
    QuadCommand bad, good;
    Texture2D* red = rt::solidTexture(1, 1, Color4B(255, 0, 0, 255));
    // Both commands go into one frame, the failing one first, to show that it does not upset the
    // next. The null state on the second leaves the choice of program to the engine.
    bad.init(0, red, state, BlendFunc::ALPHA_PREMULTIPLIED, &q1, 1, Mat4::IDENTITY);
    good.init(0, red, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &q2, 1, Mat4::IDENTITY);
    renderer.addCommand(&bad);
    renderer.addCommand(&good);
    renderer.render();
    // The first quad covers x 0 to 10 and leaves the background black; the second covers x 20 to
    // 30 and comes out red.
    EXPECT_TRUE(rt::near(rt::pixelAt(5, 5), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(25, 5), Color4B(255, 0, 0, 255)));
    EXPECT_EQ(glGetError(), unsigned(GL_NO_ERROR));
}

TEST_F(ProgramTest, UniformsByNameAndLocation) {
    REQUIRE_GL();
    GLProgram* p = GLProgram::createWithByteArrays(shaders::positionTextureColor_noMVP_vert, kUniformColourFrag);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->getUniformLocation("u_tint"), 0);
    EXPECT_GE(p->getUniformLocation("u_gain"), 0);
    EXPECT_EQ(p->getUniformLocation("u_absent"), -1);
    EXPECT_EQ(p->getUniformType("u_tint"), unsigned(GL_FLOAT_VEC4));
    GLProgramState* s = GLProgramState::create(p);
    // A new state holds no values of its own until a setter accepts one.
    EXPECT_FALSE(s->hasOwnUniforms());
    EXPECT_TRUE(s->setUniformVec4("u_tint", Vec4(0.25f, 0.5f, 1, 1)));
    EXPECT_TRUE(s->setUniformFloat("u_gain", 1.f));
    // A name the program does not have is refused and not stored, which is why the count below is
    // 3 after four calls.
    EXPECT_FALSE(s->setUniformFloat("u_absent", 1.f));
    EXPECT_TRUE(s->setUniformTexture("u_second", rt::solidTexture(1, 1, Color4B::WHITE)));
    EXPECT_EQ(s->getUniformCount(), 3u);
    // Setting by location reaches the same entry as setting by name, so the earlier 1 is
    // overwritten.
    s->setUniformFloat(p->getUniformLocation("u_gain"), 0.5f);  // replaces, does not add
    EXPECT_EQ(s->getUniformCount(), 3u);
    float gain = 0;
    EXPECT_TRUE(s->getUniformFloat(p->getUniformLocation("u_gain"), &gain));
    // 0.5 is exact in a float, so plain equality is enough.
    EXPECT_EQ(gain, 0.5f);
}

TEST_F(ProgramTest, AStateDrawsWithItsUniforms) {
    REQUIRE_GL();
    GLProgram* p = GLProgram::createWithByteArrays(shaders::positionTextureColor_noMVP_vert, kUniformColourFrag);
    ASSERT_NE(p, nullptr);
    GLProgramState* s = GLProgramState::create(p);
    // The shader multiplies tint, gain and the alpha of both textures. Both are opaque white, so
    // red is 0.5 * 0.5 * 255 = 63.75, read as 64, and green and alpha are 0.5 * 255 = 127.5, read
    // as 128. If the second texture did not reach its sampler with alpha 1, the result would be
    // off.
    s->setUniformVec4("u_tint", Vec4(0.5f, 1.f, 0.f, 1.f));
    s->setUniformFloat("u_gain", 0.5f);
    s->setUniformTexture("u_second", rt::solidTexture(1, 1, Color4B::WHITE));
    drawWhiteQuadWith(s);
    EXPECT_TRUE(rt::near(rt::pixelAt(5, 5), Color4B(64, 128, 0, 128)));
}

TEST_F(ProgramTest, EveryUniformKindReachesTheProgram) {
    REQUIRE_GL();
    // Each uniform kind feeds its own channel, so a wrong channel points to the setter that
    // failed: vec2 to red, vec3 to green, mat4 to blue and int to alpha.
    const char* frag = R"(
precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform vec2 u_v2;
uniform vec3 u_v3;
uniform mat4 u_m;
uniform int u_i;
void main() {
    vec4 m = u_m * vec4(0.0, 0.0, 1.0, 0.0);
    gl_FragColor = vec4(u_v2.y, u_v3.z, m.x, u_i == 3 ? 1.0 : 0.0);
}
)";
    GLProgram* p = GLProgram::createWithByteArrays(shaders::positionTextureColor_noMVP_vert, frag);
    ASSERT_NE(p, nullptr);
    GLProgramState* s = GLProgramState::create(p);
    EXPECT_TRUE(s->setUniformVec2("u_v2", Vec2(0, 0.25f)));
    EXPECT_TRUE(s->setUniformVec3("u_v3", Vec3(0, 0, 0.5f)));
    Mat4 m;
    // Storage is by column, so column 2, row 0 is index 2 * 4 + 0 = 8. Multiplying by (0, 0, 1, 0)
    // picks out that column, and a transposed upload would put another element in m.x.
    m.m[8] = 0.75f;  // column 2, row 0
    EXPECT_TRUE(s->setUniformMat4("u_m", m));
    EXPECT_TRUE(s->setUniformInt("u_i", 3));
    drawWhiteQuadWith(s);
    // 0.25, 0.5 and 0.75 times 255 give 63.75, 127.5 and 191.25; the integer matches 3, so alpha
    // is full.
    EXPECT_TRUE(rt::near(rt::pixelAt(5, 5), Color4B(64, 128, 191, 255)));
}

TEST_F(ProgramTest, SharedStatesAreOnePerProgram) {
    GLProgramState* a = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    GLProgramState* b = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    GLProgramState* c = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR);
    // Asking twice for one name returns the same object, so uniforms set on it are seen by others
    // who ask for that name.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // An unknown name or a null program gives null instead of a state without a program.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("unknown"), nullptr);
    EXPECT_EQ(GLProgramState::create(nullptr), nullptr);
}

TEST_F(ProgramTest, CacheTakesAndReplacesPrograms) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    auto* p = new GLProgram();
    ASSERT_TRUE(p->initWithByteArrays(shaders::positionColor_vert, shaders::positionColor_frag));
    cache->addGLProgram(p, "mine");
    // One reference from new and one taken by the cache.
    EXPECT_EQ(p->getReferenceCount(), 2u);
    EXPECT_EQ(cache->getGLProgram("mine"), p);
    auto* q = new GLProgram();
    ASSERT_TRUE(q->initWithByteArrays(shaders::positionColor_vert, shaders::positionColor_frag));
    cache->addGLProgram(q, "mine");
    // Adding under a used name drops the cache's reference to the old program, which lives on only
    // through the test's own.
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getGLProgram("mine"), q);
    // Removal also keeps the name from lingering in the shared cache for later tests.
    cache->removeGLProgram("mine");
    EXPECT_EQ(cache->getGLProgram("mine"), nullptr);
    // Both programs came from new, so the test must give back its own references; the cache has
    // already let go of both.
    p->release();
    q->release();
}

} // namespace
