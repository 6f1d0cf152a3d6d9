/*
 * Fills a node's content rectangle with one flat colour or a two-colour gradient. Initialising a
 * layer or changing the gradient's end colour, end opacity, vector or interpolation runs
 * updateColor(), which turns the displayed colour and opacity into the four corner colours in
 * _quadColors. draw() only queues a command; when the renderer runs it, onDraw() reads the corners
 * and the content size as they are at that moment. The gradient replaces the corner computation
 * and shares the drawing.
 */
#include "engine/render/LayerColor.h"

#include <GLES2/gl2.h>
#include <cmath>

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace eng {

// --- LayerColor --------------------------------------------------------------

LayerColor* LayerColor::create() { return createWithInit<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    return createInitialisedBy<LayerColor>([&](LayerColor* l) { return l->initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createInitialisedBy<LayerColor>([&](LayerColor* l) { return l->initWithColor(color, width, height); });
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

// Sets the real and displayed values to the same colour, then calls updateColor() once. That call
// is virtual, so a LayerGradient computes its gradient corners here. A width or height of 0 is
// accepted, but draw() then queues nothing.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    setContentSize(Size(width, height));
    updateColor();
    return true;
}

void LayerColor::updateColor() {
    Color4F c(_displayedColor, _displayedOpacity / 255.0f);
    for (auto& q : _quadColors) q = c;
}

// --- LayerGradient -----------------------------------------------------------

LayerGradient* LayerGradient::create() { return createWithInit<LayerGradient>(); }

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& v) {
    return createInitialisedBy<LayerGradient>([&](LayerGradient* l) { return l->initWithColor(start, end, v); });
}

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0, -1));
}

// The end colour, end opacity and vector must be stored before the base call, because that call
// finishes in LayerGradient::updateColor(), which reads all three.
bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& v) {
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _alongVector = v;
    return LayerColor::initWithColor(start);
}

void LayerGradient::setEndColor(const Color3B& c) {
    _endColor = c;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t o) {
    _endOpacity = o;
    updateColor();
}

void LayerGradient::setVector(const Vec2& v) {
    _alongVector = v;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool on) {
    _compressedInterpolation = on;
    updateColor();
}

void LayerGradient::updateColor() {
    // A zero vector has no direction and would divide by zero below, so the rectangle is filled
    // with the start colour alone.
    const float len = _alongVector.length();
    if (len == 0) {
        LayerColor::updateColor();
        return;
    }
    // Corners of the rectangle as (-1..1, -1..1); each takes the start colour in
    // proportion to how far it lies against the vector.
    const float c = std::sqrt(2.0f);
    // Only the direction counts: (0, -5) gives the same shading as (0, -1).
    Vec2 u = _alongVector / len;
    // Stretches u until |x| + |y| equals c, so the largest corner dot product is exactly c and the
    // weights reach 0 and 1. For (0, -1) the top corners get weight 1 and the bottom ones 0;
    // without the stretch they get about 0.854 and 0.146.
    if (_compressedInterpolation) {
        float h = std::fabs(u.x) + std::fabs(u.y);
        if (h > 0) u = u * (c / h);
    }
    // The start takes the displayed opacity; the end its own, scaled by what the
    // parents take away from the node.
    const float parentFactor = _realOpacity > 0 ? static_cast<float>(_displayedOpacity) / _realOpacity : 1.0f;
    const Color4F s(_displayedColor, _displayedOpacity / 255.0f);
    const Color4F e(_endColor, _endOpacity / 255.0f * parentFactor);
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        // The weight of the start colour: 1 where the dot product is -c, 0 where it is c.
        float w = (c - corners[i].dot(u)) / (2 * c);
        _quadColors[i] = Color4F(e.r + (s.r - e.r) * w, e.g + (s.g - e.g) * w, e.b + (s.b - e.b) * w,
                                 e.a + (s.a - e.a) * w);
    }
}

// --- drawing -----------------------------------------------------------------
// The content rectangle as two triangles with the corner colours.

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || _contentSize.width <= 0 || _contentSize.height <= 0) return;
    _customCommand.init(_globalZOrder, transform, flags);
    // The transform is copied but the layer is held as a plain pointer, so the layer has to live
    // until the command has run.
    _customCommand.func = [this, transform] { onDraw(transform); };
    renderer->addCommand(&_customCommand);
}

void LayerColor::onDraw(const Mat4& transform) {
    if (!RenderBackend::isGLCurrent()) return;
    if (!applyColourDrawState(_glProgramState, transform, _blendFunc)) return;
    const float w = _contentSize.width, h = _contentSize.height;
    // Lower left, lower right, upper left, upper right: a triangle strip.
    const GLfloat positions[8] = {0, 0, w, 0, 0, h, w, h};
    GLfloat colors[16];
    for (int i = 0; i < 4; ++i) {
        colors[i * 4 + 0] = _quadColors[i].r;
        colors[i * 4 + 1] = _quadColors[i].g;
        colors[i * 4 + 2] = _quadColors[i].b;
        colors[i * 4 + 3] = _quadColors[i].a;
    }
    // With no buffer bound, GL takes the pointers below as addresses of the local arrays; with one
    // bound it would read them as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    // No texture coordinates are supplied, and an array left enabled by an earlier draw would
    // still be read through its old pointer.
    glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace eng
