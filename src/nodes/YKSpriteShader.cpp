/*
 * Gives sprites their own fragment programs. addShader() compiles a program the first time its
 * name is asked for and keeps it in a static cache tied to one GL context. The three-argument
 * initWithTexture() gets name and source from the kind, makes a program state for this sprite and
 * calls onInitShaderEnded(); draw() then binds mask and parameters to that state before the base
 * draws. The last part hands YKBase two functions, one to switch a node's grey look and one to
 * copy plain nodes.
 */
#include "nodes/YKSpriteShader.h"

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Shaders.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

YKSpriteShader::ProgramCache* YKSpriteShader::s_glProgramCache = nullptr;

namespace {
// The GL context the cached programs belong to.
uint32_t& cacheContext() {
    static uint32_t id = 0;
    return id;
}
} // namespace

// --- program cache ------------------------------------------------------------

YKSpriteShader::ProgramCache& YKSpriteShader::programCache() {
    if (!s_glProgramCache) {
        s_glProgramCache = new ProgramCache();
        s_glProgramCache->reserve(10);
        // Recorded at creation, so that the comparison below does not take the new cache for one
        // of another context.
        cacheContext() = eng::RenderBackend::getCurrentContextId();
    }
    // Programs of another context cannot draw here: start afresh.
    const uint32_t now = eng::RenderBackend::getCurrentContextId();
    if (now != cacheContext()) {
        // The map holds plain pointers, so each reference is given back before clear(). A program
        // taken from the cache and not retained must not be used after this.
        for (auto& entry : *s_glProgramCache) entry.second->release();
        s_glProgramCache->clear();
        cacheContext() = now;
    }
    return *s_glProgramCache;
}

void YKSpriteShader::releaseProgramCache() {
    if (s_glProgramCache) {
        for (auto& entry : *s_glProgramCache) entry.second->release();
        delete s_glProgramCache;
        s_glProgramCache = nullptr;
    }
    cacheContext() = 0;
}

eng::GLProgram* YKSpriteShader::addShader(const char* name, const char* fragmentSource) {
    if (!name) return nullptr;
    ProgramCache& cache = programCache();
    auto it = cache.find(name);
    // The name alone decides: a second call with the same name and another source gets the first
    // program, so each source needs its own name.
    if (it != cache.end()) return it->second;
    auto* program = new eng::GLProgram();
    // A program that fails is kept all the same (its log line tells why).
    if (program->compile(eng::shaders::positionTextureColor_noMVP_vert, fragmentSource)) {
        // GL applies attribute bindings at link time, so they must precede link(); uniform
        // locations exist after it, hence updateUniforms() last.
        program->bindAttribLocation(eng::GLProgram::ATTRIBUTE_NAME_POSITION, eng::GLProgram::VERTEX_ATTRIB_POSITION);
        program->bindAttribLocation(eng::GLProgram::ATTRIBUTE_NAME_COLOR, eng::GLProgram::VERTEX_ATTRIB_COLOR);
        program->bindAttribLocation(eng::GLProgram::ATTRIBUTE_NAME_TEX_COORD,
                                    eng::GLProgram::VERTEX_ATTRIB_TEX_COORD);
        program->link();
        program->updateUniforms();
    } else {
        // The failed program stays cached, so later calls neither compile nor log it again; a
        // non-null result is no proof that it compiled.
        eng::logPrint(eng::LOG_ERROR, "YKSpriteShader", "program %s did not compile", name);
    }
    cache.emplace(name, program);  // the cache holds the one reference
    return program;
}

eng::GLProgram* YKSpriteShader::getShader(const char* name) {
    if (!name) return nullptr;
    ProgramCache& cache = programCache();
    auto it = cache.find(name);
    return it == cache.end() ? nullptr : it->second;
}

// --- shader sprite ----------------------------------------------------------------

YKSpriteShader::~YKSpriteShader() {
    if (_maskTexture) _maskTexture->release();
}

void YKSpriteShader::setMaskTexture(eng::Texture2D* texture) {
    // Null is ignored, so a mask can be replaced but not taken away. The new one is retained
    // before the old is released: for the same texture, held by this sprite alone, the count goes
    // 1, 2, 1 instead of reaching 0.
    if (!texture) return;
    texture->retain();
    if (_maskTexture) _maskTexture->release();
    _maskTexture = texture;
}

bool YKSpriteShader::initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) {
    if (!YKSpriteBlendEquation::initWithTexture(texture, rect, rotated)) return false;
    eng::GLProgram* program = addShader(getShaderName(), getShaderFrag());
    _maskLocation = program ? program->getUniformLocation("u_mask") : -1;
    // A state of its own: the kind's parameters are this sprite's.
    setGLProgramState(program ? eng::GLProgramState::create(program) : nullptr);
    // Called after the state is set, because a kind may read getGLProgram() here, as the
    // colour-HSL one does. Kinds that set defaults in it overwrite values given before this init.
    onInitShaderEnded();
    return true;
}

bool YKSpriteShader::initWithTexture(eng::Texture2D* texture, const eng::Rect& rect) {
    return YKSpriteBlendEquation::initWithTexture(texture, rect);
}

bool YKSpriteShader::initWithTexture(eng::Texture2D* texture) { return YKSpriteBlendEquation::initWithTexture(texture); }

void YKSpriteShader::draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) {
    // The sprite's program state is its own and is applied with its quad when
    // the renderer draws the batch: the values bound now are the ones drawn.
    onDraw(transform, flags);
    YKSpriteBlendEquation::draw(renderer, transform, flags);
}

void YKSpriteShader::onDraw(const eng::Mat4&, uint32_t) {
    eng::GLProgramState* state = getGLProgramState();
    if (!state) return;
    if (_maskTexture && _maskLocation != -1) state->setUniformTexture(_maskLocation, _maskTexture);
    onDrawBindParameters(state);
}

// --- colour-HSL -------------------------------------------------------------------------

const char* YKSpriteShaderColorHSL::getShaderFrag() { return ykshader_sprite_color_hsl_frag; }

void YKSpriteShaderColorHSL::setMaskColor(const eng::Color3B& c) {
    // Bytes become 0 to 1: the colour 255, 51, 0 gives 1, 0.2, 0.
    _maskColor = eng::Vec3(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
}

void YKSpriteShaderColorHSL::onInitShaderEnded() {
    eng::GLProgram* program = getGLProgram();
    // Looked up once per init rather than by name at each draw; -1 makes onDrawBindParameters()
    // skip the value.
    _locSScale = program ? program->getUniformLocation("s_scale") : -1;
    _locLScale = program ? program->getUniformLocation("l_scale") : -1;
    _locCMask = program ? program->getUniformLocation("c_mask") : -1;
}

void YKSpriteShaderColorHSL::onDrawBindParameters(eng::GLProgramState* state) {
    if (_locSScale != -1) state->setUniformFloat(_locSScale, _saturationScale);
    if (_locLScale != -1) state->setUniformFloat(_locLScale, _luminosityScale);
    if (_locCMask != -1) state->setUniformVec3(_locCMask, _maskColor);
}

// --- blur -----------------------------------------------------------------------------------

namespace {
eng::Vec2 pictureSize(eng::Texture2D* t) {
    // A missing or empty texture counts as 1 x 1, so callers can divide by either side.
    if (!t || t->getPixelsWide() <= 0 || t->getPixelsHigh() <= 0) return eng::Vec2(1, 1);
    return eng::Vec2(static_cast<float>(t->getPixelsWide()), static_cast<float>(t->getPixelsHigh()));
}
} // namespace

eng::GLProgram* YKSpriteShaderBlur::getShader() { return addShader("blur", ykshader_sprite_blur_frag); }
const char* YKSpriteShaderBlur::getShaderFrag() { return ykshader_sprite_blur_frag; }

void YKSpriteShaderBlur::onInitShaderEnded() {
    // Set at each shader init, so a radius or sample count must be given afterwards to last.
    _blurRadius = 5;
    _sampleNum = 3;
}

void YKSpriteShaderBlur::setBlurRadius(float r) {
    if (r > 0) _blurRadius = r;
}

void YKSpriteShaderBlur::setBlurSampleNum(float n) {
    // Counts of 1 or less are ignored, which also keeps the division in onDrawBindParameters()
    // away from zero.
    if (n > 1) _sampleNum = n;
}

void YKSpriteShaderBlur::onDrawBindParameters(eng::GLProgramState* state) {
    const eng::Vec2 size = pictureSize(getTexture());
    // One pixel's size in texture coordinates: 200 x 100 pixels give 0.005 and 0.01.
    state->setUniformVec2("resolution", eng::Vec2(1 / size.x, 1 / size.y));
    state->setUniformFloat("blurRadius", _blurRadius);
    state->setUniformFloat("sampleNum", _sampleNum);
    // The radius shared out among the samples: radius 6 with 3 samples gives a step of 2.
    state->setUniformFloat("sampleStep", _blurRadius / _sampleNum);
}

eng::GLProgram* YKSpriteShaderBlurQuick::getShader() { return addShader("blurQuick", ykshader_sprite_blurquick_frag); }
const char* YKSpriteShaderBlurQuick::getShaderFrag() { return ykshader_sprite_blurquick_frag; }

void YKSpriteShaderBlurQuick::onDrawBindParameters(eng::GLProgramState* state) {
    const eng::Vec2 size = pictureSize(getTexture());
    state->setUniformVec2("resolution", eng::Vec2(1 / size.x, 1 / size.y));
}

// --- mosaic -----------------------------------------------------------------------------------

eng::GLProgram* YKSpriteShaderMosaic::getShader() { return addShader("mosaic", ykshader_sprite_mosaic_frag); }
const char* YKSpriteShaderMosaic::getShaderFrag() { return ykshader_sprite_mosaic_frag; }

void YKSpriteShaderMosaic::onInitShaderEnded() { _mosaic = 12; }

void YKSpriteShaderMosaic::setMosaic(float cell) {
    if (cell > 0) _mosaic = cell;
}

void YKSpriteShaderMosaic::onDrawBindParameters(eng::GLProgramState* state) {
    // The full pixel size here, 200 and 100 for a 200 x 100 picture, where the blur programs get
    // its reciprocal.
    state->setUniformVec2("resolution", pictureSize(getTexture()));
    state->setUniformFloat("mosaic", _mosaic);
}

// --- grey ---------------------------------------------------------------------------------------

eng::GLProgram* YKSpriteShaderGray::getShader() { return YKSpriteShader::addShader("gray", ykshader_sprite_gray_frag); }

// Null when initWithFile() fails; the grey look is put on afterwards, on the finished sprite.
YKSpriteShaderGray* YKSpriteShaderGray::create(const char* file) {
    auto* s = eng::createInitialisedBy<YKSpriteShaderGray>(
        [&](YKSpriteShaderGray* g) { return g->initWithFile(file, true); });
    if (s) s->onInit();
    return s;
}

void YKSpriteShaderGray::onInit() { setGrayEnabled(true, true); }

void YKSpriteShaderGray::addChild(eng::Node* child, int localZOrder, const std::string& name) {
    YKSprite::addChild(child, localZOrder, name);
    // The base call may not have made it a child, so the parent is checked before its look is
    // changed. While this node is not grey, children keep their own program.
    if (!child || child->getParent() != this || !isGrayEnabled()) return;
    // Library nodes turn grey through their own method, with their children; a plain sprite just
    // gets the program, and its children are not visited.
    if (YKBase* yk = convertToYKBase(child))
        yk->setGrayEnabled(true, true);
    else if (dynamic_cast<eng::Sprite*>(child))
        child->setGLProgram(getShader());
}

// --- the library's picture hooks in YKBase ------------------------------------------------------

void YKSprite::installLibraryHooks() {
    // Grey on: the shared grey program; grey off: the standard program of
    // textured, coloured drawing without model-view matrix. Only sprites draw
    // pictures; other nodes are left alone.
    YKBase::setGrayProgramHandler([](eng::Node* node, bool gray) {
        if (!dynamic_cast<eng::Sprite*>(node)) return;
        if (gray)
            node->setGLProgram(YKSpriteShaderGray::getShader());
        else
            node->setGLProgramState(eng::GLProgramState::getOrCreateWithGLProgramName(
                eng::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    });

    // Plain sprites are copied with what they show and their blend function;
    // nine-slice sprites with their picture, cap insets, size and slicing flag.
    YKBase::setPlainNodeCloner([](eng::Node* child) -> eng::Node* {
        // Asked before the plain sprite cast, because these nodes need insets, slicing flag and
        // size copied too.
        if (auto* nine = dynamic_cast<eng::Scale9Sprite*>(child)) {
            eng::Scale9Sprite* copy = eng::Scale9Sprite::create();
            if (!copy) return nullptr;
            // Without an inner picture the copy stays empty but still gets insets, flag and size.
            // The size is set after the picture, so that the original's stretched size is what
            // remains.
            if (nine->getSprite()) (void)copy->initWithSprite(nine->getSprite(), nine->getCapInsets());
            copy->setCapInsets(nine->getCapInsets());
            copy->setScale9Enabled(nine->isScale9Enabled());
            copy->setContentSize(nine->getContentSize());
            return copy;
        }
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        if (!sprite) return nullptr;
        eng::Sprite* copy = nullptr;
        // The frame brings the texture and its rectangle along; position, colour and the like are
        // not set here.
        if (eng::SpriteFrame* frame = sprite->getSpriteFrame())
            copy = eng::Sprite::createWithSpriteFrame(frame);
        else
            copy = eng::Sprite::create();
        if (copy) copy->setBlendFunc(sprite->getBlendFunc());
        return copy;
    });
}
