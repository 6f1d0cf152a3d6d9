#pragma once
// Filled layers: a rectangle of one colour and a two-colour gradient, drawn in
// the renderer's pass.
#include "engine/base/Types.h"
#include "engine/render/RenderCommand.h"
#include "engine/scene/Layer.h"

namespace eng {

// A rectangle filled with one colour; its opacity is the node's opacity.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    [[nodiscard]] bool init() override;
    [[nodiscard]] bool initWithColor(const Color4B& color);
    [[nodiscard]] bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w) { setContentSize(Size(w, _contentSize.height)); }
    void changeHeight(float h) { setContentSize(Size(_contentSize.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& f) { _blendFunc = f; }

    // Corner colours with the displayed colour and opacity applied, in the order
    // lower left, lower right, upper left, upper right (what a renderer draws).
    const Color4F* getQuadColors() const { return _quadColors; }

    // Fills the content rectangle with the corner colours (drawn with the
    // position-colour program in the renderer's pass).
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    void updateColor() override;
    void onDraw(const Mat4& transform);
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Color4F _quadColors[4];
    CustomCommand _customCommand;
};

// A rectangle shaded from a start colour to an end colour along a vector
// (default (0, -1): start at the top, end at the bottom). The start colour and
// opacity are the node's colour and opacity.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& v);

    [[nodiscard]] bool init() override;
    [[nodiscard]] bool initWithColor(const Color4B& start, const Color4B& end);
    [[nodiscard]] bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& v);

    void setStartColor(const Color3B& c) { setColor(c); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& c);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t o) { setOpacity(o); }
    uint8_t getStartOpacity() const { return _realOpacity; }
    void setEndOpacity(uint8_t o);
    uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& v);
    const Vec2& getVector() const { return _alongVector; }
    // With compressed interpolation (the default) the full colour range spans
    // the rectangle whatever the vector's direction.
    void setCompressedInterpolation(bool on);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    void updateColor() override;
    Color3B _endColor = Color3B::BLACK;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector{0, -1};
    bool _compressedInterpolation = true;
};

} // namespace eng
