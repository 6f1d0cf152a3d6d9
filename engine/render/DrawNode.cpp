/*
 * Keeps shapes as coloured vertices in the node's own coordinates, in one list for triangles and
 * one for lines. The shape methods reduce to addTriangle() or addLine(), mostly by way of the
 * polygon methods, and convert the colour once per call. Each visit queues a single command that
 * hands both lists to GL when the renderer runs it. The lists survive from frame to frame, so a
 * shape is added once and stays until clear().
 */
#include "engine/render/DrawNode.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

namespace eng {
namespace {
// Channels are clamped after multiplying by alpha, so red 2 at alpha 0.5 still gives 255. The
// colour (1, 0.5, 0, 0.5) is stored as (128, 64, 0, 128).
Color4B premultiplied(const Color4F& c) {
    auto ch = [](float v) { return static_cast<uint8_t>(std::lround(clampf(v, 0.f, 1.f) * 255.f)); };
    float a = clampf(c.a, 0.f, 1.f);
    return Color4B(ch(c.r * a), ch(c.g * a), ch(c.b * a), ch(a));
}
} // namespace

DrawNode* DrawNode::create(float defaultLineWidth) {
    return createInitialisedBy<DrawNode>([&](DrawNode* n) {
        if (!n->init()) return false;
        n->_lineWidth = defaultLineWidth;
        return true;
    });
}

bool DrawNode::init() { return Node::init(); }

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    _triangles.push_back({a, color});
    _triangles.push_back({b, color});
    _triangles.push_back({c, color});
}

void DrawNode::addLine(const Vec2& a, const Vec2& b, const Color4B& color) {
    _lines.push_back({a, color});
    _lines.push_back({b, color});
}

// A point is a filled square around p, at least 1 unit wide: size 4 at (10, 10) covers (8, 8) to
// (12, 12).
void DrawNode::drawPoint(const Vec2& p, float size, const Color4F& color) {
    float h = std::max(size, 1.f) * 0.5f;
    drawSolidRect(Vec2(p.x - h, p.y - h), Vec2(p.x + h, p.y + h), color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    addLine(from, to, premultiplied(color));
}

// The second argument is the opposite corner, not a size.
void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    Vec2 v[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawPoly(v, 4, true, color);
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    Vec2 v[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawSolidPoly(v, 4, color);
}

void DrawNode::drawPoly(const Vec2* v, unsigned int count, bool closePolygon, const Color4F& color) {
    if (!v || count < 2) return;
    Color4B c = premultiplied(color);
    for (unsigned int i = 0; i + 1 < count; ++i) addLine(v[i], v[i + 1], c);
    // Two vertices are already joined by one line, so closing them would draw it twice. Four
    // closed vertices give four lines.
    if (closePolygon && count > 2) addLine(v[count - 1], v[0], c);
}

void DrawNode::drawSolidPoly(const Vec2* v, unsigned int count, const Color4F& color) {
    drawPolygon(v, static_cast<int>(count), color, 0, Color4F(0, 0, 0, 0));
}

void DrawNode::drawPolygon(const Vec2* v, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (!v || count < 3) return;
    Color4B c = premultiplied(fill);
    // The fan shares v[0]: five vertices give the triangles 0-1-2, 0-2-3 and 0-3-4. A fill with
    // alpha 0 adds none, which leaves just the border.
    if (c.a > 0 || fill.a > 0)
        for (int i = 1; i + 1 < count; ++i) addTriangle(v[0], v[i], v[i + 1], c);
    if (borderWidth > 0) {
        // drawSegment() takes a radius, so a border of 4 passes 2 and lies half inside and half
        // outside the edge. The modulo joins the last vertex to the first, and being added after
        // the fill puts the border on top.
        for (int i = 0; i < count; ++i) drawSegment(v[i], v[(i + 1) % count], borderWidth * 0.5f, border);
    }
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, const Color4F& color) {
    // Fewer than three points enclose no area. The angle is in radians and places the first point,
    // where the optional line to the centre starts.
    if (segments < 3) segments = 3;
    std::vector<Vec2> v;
    v.reserve(segments + 1);
    const float step = 2.f * kPi / float(segments);
    for (unsigned int i = 0; i < segments; ++i) {
        float a = angle + step * float(i);
        v.emplace_back(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
    }
    drawPoly(v.data(), segments, true, color);
    if (drawLineToCenter) drawLine(v[0], center, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color) {
    if (segments < 3) segments = 3;
    std::vector<Vec2> v;
    v.reserve(segments);
    const float step = 2.f * kPi / float(segments);
    for (unsigned int i = 0; i < segments; ++i) {
        float a = angle + step * float(i);
        v.emplace_back(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
    }
    drawSolidPoly(v.data(), segments, color);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    // Larger dots get more sides: radius 3 gives 12, radius 10 gives 20 and radius 50 stops at 64.
    unsigned int segments = static_cast<unsigned int>(clampf(radius * 2.f, 12.f, 64.f));
    drawSolidCircle(position, radius, 0, segments, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Vec2 d = to - from;
    float len = d.length();
    // Also keeps the divisions below from dividing by a zero length.
    if (len <= 0 || radius <= 0) return;
    // n points across the line and t along it, both of length radius. From (0, 0) to (10, 0) with
    // radius 1 the corners are (-1, 1), (-1, -1), (11, -1) and (11, 1), so the ends reach past
    // both points by the radius.
    Vec2 n(-d.y / len * radius, d.x / len * radius);
    Vec2 t(d.x / len * radius, d.y / len * radius);
    Vec2 a = from - t + n, b = from - t - n, c = to + t - n, e = to + t + n;
    Color4B col = premultiplied(color);
    addTriangle(a, b, c, col);
    addTriangle(a, c, e, col);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    addTriangle(p1, p2, p3, premultiplied(color));
}

void DrawNode::clear() {
    _triangles.clear();
    _lines.clear();
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_triangles.empty() && _lines.empty()) return;
    _customCommand.init(_globalZOrder, transform, flags);
    // The transform is captured by value because the command runs after this call has returned.
    // The vertex lists are read at that time, not copied here.
    _customCommand.func = [this, transform] { onDraw(transform); };
    renderer->addCommand(&_customCommand);
}

void DrawNode::onDraw(const Mat4& transform) {
    if (!RenderBackend::isGLCurrent()) return;
    if (!applyColourDrawState(_glProgramState, transform, _blendFunc)) return;
    // With no buffer bound, GL takes the attribute pointers below as addresses in our vectors;
    // with one bound they would be offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    // Vertices carry no texture coordinates, and an array left enabled would be read through an
    // old pointer.
    glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    const GLsizei stride = sizeof(Vertex);
    if (!_triangles.empty()) {
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                              &_triangles[0].position);
        // GL_TRUE maps the bytes 0 to 255 onto 0 to 1.
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              &_triangles[0].color);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_triangles.size()));
    }
    // Lines are drawn after the triangles, so outlines cover fills whatever the order of the calls
    // that added them.
    if (!_lines.empty()) {
        glLineWidth(_lineWidth);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride, &_lines[0].position);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              &_lines[0].color);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(_lines.size()));
    }
}

} // namespace eng
