#pragma once
// A node that draws shapes given in its own coordinates: lines, rectangles,
// polygons, circles, dots, segments with a radius, triangles and points.
//
// Shapes accumulate until clear(). Filled shapes are triangles, outlines
// are GL lines of the line width. Colours are straight (not premultiplied)
// Color4F values; they are stored premultiplied and drawn with the blend
// function (ONE, ONE_MINUS_SRC_ALPHA by default) through the position-colour
// program, in one custom command per node. Filled polygons are triangle fans:
// convex (or star-shaped around the first vertex) polygons fill correctly.
// The node's opacity and colour are not applied to the shapes.
#include <cstdint>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/RenderCommand.h"
#include "engine/scene/Node.h"

namespace eng {

class DrawNode : public Node {
public:
    static DrawNode* create(float defaultLineWidth = 1.f);
    [[nodiscard]] bool init() override;

    void drawPoint(const Vec2& point, float pointSize, const Color4F& color);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawPoly(const Vec2* vertices, unsigned int count, bool closePolygon, const Color4F& color);
    void drawSolidPoly(const Vec2* vertices, unsigned int count, const Color4F& color);
    // Filled polygon with a border of `borderWidth` (0 for none).
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                         const Color4F& color);
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    // A line of thickness 2 * radius with square ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    void clear();

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& b) { _blendFunc = b; }
    void setLineWidth(float w) { _lineWidth = w; }
    float getLineWidth() const { return _lineWidth; }

    size_t getTriangleVertexCount() const { return _triangles.size(); }
    size_t getLineVertexCount() const { return _lines.size(); }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    struct Vertex {
        Vec2 position;
        Color4B color;
    };

protected:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    void addLine(const Vec2& a, const Vec2& b, const Color4B& color);
    void onDraw(const Mat4& transform);

    std::vector<Vertex> _triangles;
    std::vector<Vertex> _lines;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    float _lineWidth = 1.f;
    CustomCommand _customCommand;
};

} // namespace eng
