#pragma once
// Shader sprites: YKSpriteShader draws its picture with a named fragment
// program from a program cache shared by the whole family, optionally with a
// second "mask" picture (uniform u_mask), and has eleven kinds: hue,
// saturation, luminosity, colour, screen, multiply, overlay, colour-HSL,
// blur, quick blur and mosaic. YKSpriteShaderGray stands apart: a YKSprite
// greyed through the YKBase grey state; its program "gray" is the one every
// greyed node draws with.
//
// Every program pairs the engine's position-texture-colour vertex program
// without model-view-projection matrix with a fragment program of
// nodes/YKShaderSources.h. Programs live in the cache for the life of the
// process (of its GL context: a new context starts the cache afresh); a
// program that fails to compile or link is still cached and used.
//
// A shader kind must be initialised from a picture (file or texture) for its
// program to be attached; the create functions below do so.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/render/RenderCommand.h"
#include "nodes/YKShaderSources.h"
#include "nodes/YKSpriteBlendEquation.h"

namespace eng {
class GLProgram;
class GLProgramState;
class Texture2D;
} // namespace eng

class YKSpriteShader : public YKSpriteBlendEquation {
public:
    using ProgramCache = std::unordered_map<std::string, eng::GLProgram*>;

    // The cached program of that name; made from `fragmentSource` when there
    // is none (the text is ignored when the name is cached already).
    static eng::GLProgram* addShader(const char* name, const char* fragmentSource);
    // The cached program of that name or null; never makes one.
    static eng::GLProgram* getShader(const char* name);
    // The cache itself (made empty on first use).
    static ProgramCache& programCache();
    // Gives back every cached program (while their GL context is current).
    static void releaseProgramCache();

    ~YKSpriteShader() override;

    // Retains the new texture and releases the old one; null is not accepted.
    void setMaskTexture(eng::Texture2D* texture);
    eng::Texture2D* getMaskTexture() const { return _maskTexture; }
    // Location of "u_mask" in the program, -1 when it has none.
    int getMaskLocation() const { return _maskLocation; }

    virtual const char* getShaderFrag() = 0;
    virtual const char* getShaderName() = 0;
    virtual void onInit() {}
    virtual void onDrawBindParameters(eng::GLProgramState*) {}
    virtual void onInitShaderEnded() {}
    // Binds the mask and the kind's parameters into the node's program state
    // at each draw, before the sprite's quad is queued.
    virtual void onDraw(const eng::Mat4& transform, uint32_t flags);

    void draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) override;
    [[nodiscard]] bool initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) override;
    [[nodiscard]] bool initWithTexture(eng::Texture2D* texture, const eng::Rect& rect) override;
    [[nodiscard]] bool initWithTexture(eng::Texture2D* texture) override;

protected:
    YKSpriteShader() = default;
    // Constructs a kind, initialises it from the file (attaching its program),
    // autoreleases it and calls onInit(); null when the picture cannot be loaded.
    template <typename T>
    static T* createFromFile(const char* file) {
        T* s = eng::createInitialisedBy<T>([&](T* t) { return t->initWithFile(file, true); });
        if (s) s->onInit();
        return s;
    }

    eng::Texture2D* _maskTexture = nullptr;
    int _maskLocation = -1;

    static ProgramCache* s_glProgramCache;
};

#define YK_SHADER_KIND(Kind, programName, fragment)                                 \
    class Kind : public YKSpriteShader {                                            \
    public:                                                                         \
        static Kind* create(const char* file) { return createFromFile<Kind>(file); } \
        const char* getShaderFrag() override { return fragment; }                   \
        const char* getShaderName() override { return programName; }               \
    };

YK_SHADER_KIND(YKSpriteShaderHue, "hue", ykshader_sprite_hue_frag)
YK_SHADER_KIND(YKSpriteShaderSaturation, "saturation", ykshader_sprite_saturation_frag)
YK_SHADER_KIND(YKSpriteShaderLuminosity, "luminosity", ykshader_sprite_luminosity_frag)
YK_SHADER_KIND(YKSpriteShaderColor, "color", ykshader_sprite_color_frag)
YK_SHADER_KIND(YKSpriteShaderScreen, "screen", ykshader_sprite_screen_frag)
YK_SHADER_KIND(YKSpriteShaderMultiply, "multiply", ykshader_sprite_multiply_frag)
YK_SHADER_KIND(YKSpriteShaderOverlay, "overlay", ykshader_sprite_overlay_frag)

#undef YK_SHADER_KIND

class YKSpriteShaderColorHSL : public YKSpriteShader {
public:
    static YKSpriteShaderColorHSL* create(const char* file) { return createFromFile<YKSpriteShaderColorHSL>(file); }
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "colorhsl"; }
    void onInitShaderEnded() override;
    void onDrawBindParameters(eng::GLProgramState* state) override;

    void setSaturationScale(float s) { _saturationScale = s; }
    float getSaturationScale() const { return _saturationScale; }
    void setLuminosityScale(float l) { _luminosityScale = l; }
    float getLuminosityScale() const { return _luminosityScale; }
    // Stored as three floats, each channel / 255.
    void setMaskColor(const eng::Color3B& c);
    const eng::Vec3& getMaskColor() const { return _maskColor; }

protected:
    float _saturationScale = 1;
    float _luminosityScale = 1;
    eng::Vec3 _maskColor{0, 0, 0};
    int _locSScale = -1, _locLScale = -1, _locCMask = -1;
};

class YKSpriteShaderBlur : public YKSpriteShader {
public:
    static YKSpriteShaderBlur* create(const char* file) { return createFromFile<YKSpriteShaderBlur>(file); }
    static eng::GLProgram* getShader();
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "blur"; }
    void onInitShaderEnded() override;
    void onDrawBindParameters(eng::GLProgramState* state) override;

    // Kept only when above 0.
    void setBlurRadius(float r);
    float getBlurRadius() const { return _blurRadius; }
    // Kept only when above 1.
    void setBlurSampleNum(float n);
    float getBlurSampleNum() const { return _sampleNum; }

protected:
    float _blurRadius = 5;
    float _sampleNum = 3;
};

class YKSpriteShaderBlurQuick : public YKSpriteShader {
public:
    static YKSpriteShaderBlurQuick* create(const char* file) { return createFromFile<YKSpriteShaderBlurQuick>(file); }
    static eng::GLProgram* getShader();
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "blurQuick"; }
    void onDrawBindParameters(eng::GLProgramState* state) override;
};

class YKSpriteShaderMosaic : public YKSpriteShader {
public:
    static YKSpriteShaderMosaic* create(const char* file) { return createFromFile<YKSpriteShaderMosaic>(file); }
    static eng::GLProgram* getShader();
    const char* getShaderFrag() override;
    const char* getShaderName() override { return "mosaic"; }
    void onInitShaderEnded() override;
    void onDrawBindParameters(eng::GLProgramState* state) override;

    // Kept only when above 0.
    void setMosaic(float cell);
    float getMosaic() const { return _mosaic; }

protected:
    float _mosaic = 12;
};

// A YKSprite shown grey, with its children, from creation on: children added
// while it is grey are greyed as they come.
class YKSpriteShaderGray : public YKSprite {
public:
    using YKSprite::addChild;
    void addChild(eng::Node* child, int localZOrder, const std::string& name) override;
    // Null when the picture cannot be loaded.
    static YKSpriteShaderGray* create(const char* file);
    // The shared grey program ("gray"), made on first call.
    static eng::GLProgram* getShader();
    virtual void onInit();
};
