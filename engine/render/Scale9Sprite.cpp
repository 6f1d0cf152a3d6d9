/*
 * Draws one picture stretched to any size, cut into up to nine slices so that its corners keep
 * their size while the edges and centre stretch. The init and update methods end in setPicture(),
 * which stores the source sprite, its rectangle and the cap insets, then calls layout(). That
 * turns them and the content size into quads, and updateColor() tints those; draw() just queues
 * the finished quads as one command. Setters that change geometry therefore have to run layout()
 * again, while colour changes need updateColor() alone. The source sprite serves for its texture,
 * trim offset and flips, and is not drawn itself.
 */
#include "engine/render/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

namespace eng {
namespace {

// The tint is applied before the colour is reduced to grey. The weights add up to 1, so white
// stays white, while opaque pure red becomes a grey of 0.299. Alpha passes through unchanged.
const char* const kGrayFrag = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(g, g, g, c.a);
}
)";

} // namespace

const char* Scale9Sprite::grayFragmentSource() { return kGrayFrag; }

// Builds the program on first use and finds it in the cache by name afterwards. A failed build is
// not remembered: it returns null, and the next call tries again.
GLProgram* Scale9Sprite::getGrayProgram() {
    GLProgramCache* cache = GLProgramCache::getInstance();
    if (GLProgram* p = cache->getGLProgram(GRAY_PROGRAM_NAME)) return p;
    GLProgram* p = GLProgram::createWithByteArrays(shaders::positionTextureColor_noMVP_vert, kGrayFrag);
    if (!p) {
        logPrint(LOG_WARN, "Scale9Sprite", "the grey program cannot be built");
        return nullptr;
    }
    cache->addGLProgram(p, GRAY_PROGRAM_NAME);
    return p;
}

Scale9Sprite* Scale9Sprite::create() {
    return createInitialisedBy<Scale9Sprite>([](Scale9Sprite* s) { return s->init(); });
}
Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return createInitialisedBy<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file); });
}
Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return createInitialisedBy<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}
Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return createInitialisedBy<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}
Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createInitialisedBy<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}
Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createInitialisedBy<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

Scale9Sprite::Scale9Sprite() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

// Gives back the reference that setPicture() took.
Scale9Sprite::~Scale9Sprite() {
    if (_picture) _picture->release();
}

// Returns the node to having no picture, also when it had one before. With no texture, layout()
// leaves zero quads, and draw() then queues nothing.
bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    if (_picture) _picture->release();
    _picture = nullptr;
    _rect = Rect::ZERO;
    _rotated = false;
    _capInsets = Rect::ZERO;
    _sizeSet = false;
    // The base version is called on purpose: this class's own setContentSize() would set _sizeSet
    // and make the zero size count as chosen by the caller.
    Node::setContentSize(Size::ZERO);
    layout();
    return true;
}

// Passes on the cap insets the node already holds; the zero rectangle stands for the whole file.
bool Scale9Sprite::initWithFile(const std::string& file) { return initWithFile(file, Rect::ZERO, _capInsets); }

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    // A rectangle without a positive width and height selects the whole file.
    Sprite* s = rect.size.width > 0 && rect.size.height > 0 ? Sprite::create(file, rect) : Sprite::create(file);
    if (!s) return false;
    return initWithSprite(s, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return false;
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    if (!s) return false;
    return initWithSprite(s, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        logPrint(LOG_WARN, "Scale9Sprite", "no sprite frame named %s", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

// Starts afresh: clearing _sizeSet and passing keepSize as false makes the node take the picture's
// original size. The texture check has to come first because setPicture() uses the texture without
// testing it.
bool Scale9Sprite::initWithSprite(Sprite* sprite, const Rect& capInsets) {
    if (!sprite || !sprite->getTexture()) return false;
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _sizeSet = false;
    return setPicture(sprite, sprite->getTextureRect(), sprite->isTextureRectRotated(), capInsets, false);
}

// Swaps the picture without running Node::init() again. A size given through setContentSize() is
// kept; otherwise the node takes the size of the new picture. `rect` may differ from the sprite's
// own texture rectangle, which getOriginalSize() and layout() allow for.
bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    if (!sprite || !sprite->getTexture()) return false;
    return setPicture(sprite, rect, rotated, capInsets, _sizeSet);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return;
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    if (!s) return;
    setPicture(s, s->getTextureRect(), s->isTextureRectRotated(), capInsets, _sizeSet);
}

bool Scale9Sprite::setPicture(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets, bool keepSize) {
    // Must be read before _picture is replaced, since getTexture() goes through it.
    Texture2D* oldTexture = getTexture();
    // Retained before the old picture is released, because both may be the same sprite and the
    // release could otherwise drop its last reference.
    sprite->retain();
    if (_picture) _picture->release();
    _picture = sprite;
    _rect = rect;
    _rotated = rotated;
    _capInsets = capInsets;
    // The blend function and opacity mode are reset when the texture changes, so values set by the
    // caller survive a swap between two pictures of one texture.
    if (oldTexture != sprite->getTexture() || !oldTexture) {
        bool premultiplied = sprite->getTexture()->hasPremultipliedAlpha();
        _blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
        _opacityModifyRGB = premultiplied;
    }
    if (!keepSize) Node::setContentSize(getOriginalSize());
    layout();
    return true;
}

Texture2D* Scale9Sprite::getTexture() const { return _picture ? _picture->getTexture() : nullptr; }

// A rectangle other than the sprite's own has no trim data that applies to it, so its plain size
// is the answer.
Size Scale9Sprite::getOriginalSize() const {
    if (!_picture) return Size::ZERO;
    // The untrimmed size when the picture is the inner sprite's own rectangle.
    if (_picture->getTextureRect() == _rect) return _picture->getContentSize();
    return _rect.size;
}

// --- slicing -----------------------------------------------------------------

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    // Stored as given; effectiveInsets() clamps on each use, against whatever picture is then set.
    _capInsets = capInsets;
    layout();
}

// Turns the centre rectangle into four margins. In a picture 90 wide, a centre from x 20 with
// width 40 gives left 20 and right 90 - 60 = 30.
Scale9Sprite::Insets Scale9Sprite::effectiveInsets() const {
    float w = _rect.size.width, h = _rect.size.height;
    Insets in{};
    // An all-zero rectangle means equal thirds: 90 by 60 gives margins of 30 and 20. A zero size
    // at another origin is taken literally and leaves no centre.
    if (_capInsets.size.width == 0 && _capInsets.size.height == 0 && _capInsets.origin.isZero()) {
        in = {w / 3, h / 3, w / 3, h / 3};
        return in;
    }
    float x0 = clampf(_capInsets.getMinX(), 0.f, w), x1 = clampf(_capInsets.getMaxX(), 0.f, w);
    float y0 = clampf(_capInsets.getMinY(), 0.f, h), y1 = clampf(_capInsets.getMaxY(), 0.f, h);
    // A negative width would put the right edge before the left one; the centre collapses to
    // nothing instead.
    if (x1 < x0) x1 = x0;
    if (y1 < y0) y1 = y0;
    in.left = x0;
    in.right = w - x1;
    in.top = y0;
    in.bottom = h - y1;
    return in;
}

float Scale9Sprite::getInsetLeft() const { return effectiveInsets().left; }
float Scale9Sprite::getInsetTop() const { return effectiveInsets().top; }
float Scale9Sprite::getInsetRight() const { return effectiveInsets().right; }
float Scale9Sprite::getInsetBottom() const { return effectiveInsets().bottom; }

namespace {
// The reverse of effectiveInsets(). Margins too large for the picture give a centre of zero size,
// and the left and top ones win: with width 90 and left 20, asking for right 80 reads back as 70.
Rect insetsToRect(float l, float t, float r, float b, const Size& picture) {
    return Rect(l, t, std::max(0.f, picture.width - l - r), std::max(0.f, picture.height - t - b));
}
} // namespace

// Starting from the effective insets fixes the other three sides at their present values. With
// default thirds of a width of 90, setting left to 10 stores a centre 50 wide, and right stays 30.
void Scale9Sprite::setInsetLeft(float v) {
    Insets in = effectiveInsets();
    setCapInsets(insetsToRect(v, in.top, in.right, in.bottom, _rect.size));
}
void Scale9Sprite::setInsetTop(float v) {
    Insets in = effectiveInsets();
    setCapInsets(insetsToRect(in.left, v, in.right, in.bottom, _rect.size));
}
void Scale9Sprite::setInsetRight(float v) {
    Insets in = effectiveInsets();
    setCapInsets(insetsToRect(in.left, in.top, v, in.bottom, _rect.size));
}
void Scale9Sprite::setInsetBottom(float v) {
    Insets in = effectiveInsets();
    setCapInsets(insetsToRect(in.left, in.top, in.right, v, _rect.size));
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    _scale9Enabled = enabled;
    layout();
}

// Marks the size as chosen, so that later picture swaps keep it. The base call comes before
// layout(), which works from the content size.
void Scale9Sprite::setContentSize(const Size& size) {
    _sizeSet = true;
    Node::setContentSize(size);
    layout();
}

// --- state, flips, colour ----------------------------------------------------

void Scale9Sprite::setState(State state) {
    _state = state;
    if (state == State::GRAY) {
        GLProgram* p = getGrayProgram();
        // If the grey program cannot be built, the node falls back to a null program state, though
        // _state still says GRAY.
        setGLProgramState(p ? GLProgramState::getOrCreateWithGLProgram(p) : nullptr);
    } else {
        setGLProgramState(nullptr);
    }
}

void Scale9Sprite::setFlippedX(bool flipped) {
    _flippedX = flipped;
    layout();
}

void Scale9Sprite::setFlippedY(bool flipped) {
    _flippedY = flipped;
    layout();
}

void Scale9Sprite::setOpacityModifyRGB(bool modify) {
    _opacityModifyRGB = modify;
    updateColor();
}

// Gives every current quad the same colour. With premultiplied textures the channels are scaled by
// opacity, rounding down: 200 at opacity 128 becomes 100. Quads past _quadCount are left alone, so
// this has to follow any change in their number.
void Scale9Sprite::updateColor() {
    Color4B c(_displayedColor, _displayedOpacity);
    if (_opacityModifyRGB) {
        c.r = static_cast<uint8_t>(c.r * c.a / 255);
        c.g = static_cast<uint8_t>(c.g * c.a / 255);
        c.b = static_cast<uint8_t>(c.b * c.a / 255);
    }
    for (size_t i = 0; i < _quadCount; ++i) _quads[i].tl.colors = _quads[i].bl.colors = _quads[i].tr.colors = _quads[i].br.colors = c;
}

// --- layout ------------------------------------------------------------------

Tex2F Scale9Sprite::texAt(float px, float py) const {
    // Without a usable texture size the divisor is 1, which avoids dividing by zero.
    Texture2D* t = getTexture();
    float W = t ? float(t->getPixelsWide()) : 1.f, H = t ? float(t->getPixelsHigh()) : 1.f;
    if (W <= 0) W = 1;
    if (H <= 0) H = 1;
    // _rect.size is the upright picture's size even when it is stored turned. With origin (100,
    // 50) and height 20, picture point (10, 5) reads texel (115, 60).
    if (_rotated) {
        // Stored turned 90 degrees clockwise: picture (px, py) lies at
        // region (height - py, px).
        return Tex2F((_rect.origin.x + _rect.size.height - py) / W, (_rect.origin.y + px) / H);
    }
    return Tex2F((_rect.origin.x + px) / W, (_rect.origin.y + py) / H);
}

void Scale9Sprite::layout() {
    // Reset first, so that each early return below leaves nothing to draw.
    _quadCount = 0;
    const Size S = _contentSize;
    if (!getTexture() || S.width <= 0 || S.height <= 0 || _rect.size.width <= 0 || _rect.size.height <= 0) return;
    const float w = _rect.size.width, h = _rect.size.height;

    // A slice: target rectangle (x0, y0)-(x1, y1), y up; source (sx0, sy0)-(sx1, sy1), y down.
    auto addQuad = [&](float x0, float y0, float x1, float y1, float sx0, float sy0, float sx1, float sy1) {
        // Empty slices take no quad. The test comes before the flips, which reverse the order of
        // the edges.
        if (x1 - x0 <= 0 || y1 - y0 <= 0) return;
        // Mirrors the target positions and leaves the texture coordinates alone, so the image
        // turns with them: at width 100, the slice from 0 to 20 runs from 100 to 80.
        if (_flippedX) {
            x0 = S.width - x0;
            x1 = S.width - x1;
        }
        if (_flippedY) {
            y0 = S.height - y0;
            y1 = S.height - y1;
        }
        V3F_C4B_T2F_Quad& q = _quads[_quadCount++];
        q.tl.vertices = Vec3(x0, y1, 0);
        q.tr.vertices = Vec3(x1, y1, 0);
        q.bl.vertices = Vec3(x0, y0, 0);
        q.br.vertices = Vec3(x1, y0, 0);
        q.tl.texCoords = texAt(sx0, sy0);
        q.tr.texCoords = texAt(sx1, sy0);
        q.bl.texCoords = texAt(sx0, sy1);
        q.br.texCoords = texAt(sx1, sy1);
    };

    if (!_scale9Enabled) {
        Size O = getOriginalSize();
        if (O.width <= 0 || O.height <= 0) return;
        Vec2 offset = _picture && _picture->getTextureRect() == _rect
                          ? _picture->getOffsetPosition()
                          : Vec2((O.width - w) * 0.5f, (O.height - h) * 0.5f);
        // The inner sprite's offset already includes its own flips: undo them.
        if (_picture && _picture->isFlippedX()) offset.x = O.width - w - offset.x;
        if (_picture && _picture->isFlippedY()) offset.y = O.height - h - offset.y;
        // Trimmed margins scale along with the picture. An original width of 100 with 80 visible
        // from offset 10, shown at 200, gives a quad from 20 to 180.
        float kx = S.width / O.width, ky = S.height / O.height;
        addQuad(offset.x * kx, offset.y * ky, (offset.x + w) * kx, (offset.y + h) * ky, 0, 0, w, h);
        updateColor();
        return;
    }

    Insets in = effectiveInsets();
    // Target column widths and row heights; corners shrink in proportion when
    // the size cannot hold both.
    float l = in.left, r = in.right, t = in.top, b = in.bottom;
    // Margins of 30 and 30 in a width of 40 become 20 each, leaving the centre column no width.
    // The divisor cannot be zero here, as S.width is positive and smaller than it.
    if (S.width < l + r) {
        float k = S.width / (l + r);
        l *= k;
        r *= k;
    }
    if (S.height < t + b) {
        float k = S.height / (t + b);
        t *= k;
        b *= k;
    }
    const float tx[4] = {0, l, S.width - r, S.width};
    const float ty[4] = {S.height, S.height - t, b, 0};  // row edges from the top, y up
    // Source edges use the unshrunk insets, so a shrunken corner still shows its whole piece of
    // the picture.
    const float sx[4] = {0, in.left, w - in.right, w};
    const float sy[4] = {0, in.top, h - in.bottom, h};  // from the top, y down
    // Row 0 is the top one. Target y falls as the row index grows, so ty[row + 1] is the lower
    // edge, while source y rises.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            addQuad(tx[col], ty[row + 1], tx[col + 1], ty[row], sx[col], sy[row], sx[col + 1], sy[row + 1]);
    // The quads may be slots not used before, so their colours have to be written after each
    // layout.
    updateColor();
}

// --- drawing -----------------------------------------------------------------

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || _quadCount == 0) return;
    // The slices share one texture and blend function, so a single command carries them all. The
    // queue holds a pointer to _command, so this node has to stay alive until the renderer has run
    // or dropped its queue.
    _command.init(_globalZOrder, getTexture(), _glProgramState, _blendFunc, _quads, _quadCount, transform, flags);
    renderer->addCommand(&_command);
}

} // namespace eng
