#pragma once
// Vertex layouts shared by the renderer and every node that draws.
//
// The sprite path: a node fills V3F_C4B_T2F_Quad records in its own (local)
// coordinates, hands them to a QuadCommand with its model-view transform, and
// the renderer transforms them on the CPU, packs consecutive compatible quads
// into one vertex buffer and draws them with one call.
//
// Colours multiply the texel. With a premultiplied texture (every decoded
// picture by default) use the colour (r*o, g*o, b*o, o) for colour c and
// displayed opacity o (each in 0..255, scaled by 1/255) and the blend
// BlendFunc::ALPHA_PREMULTIPLIED; with a straight-alpha texture use (r, g, b, o)
// and BlendFunc::ALPHA_NON_PREMULTIPLIED. A node's program state
// (Node::getGLProgramState, null for the standard one) goes into the command.
//
//     setQuad(_quad, Rect(0, 0, w, h), u0, v0, u1, v1, colour);
//     _cmd.init(_globalZOrder, texture, _glProgramState, blend, &_quad, 1, transform, flags);
//     renderer->addCommand(&_cmd);   // _quad and _cmd are members: alive until render()
#include <cstdint>

#include "engine/base/Types.h"
#include "engine/math/Math.h"

namespace eng {

struct Tex2F {
    float u = 0, v = 0;
    constexpr Tex2F() = default;
    constexpr Tex2F(float u_, float v_) : u(u_), v(v_) {}
};

// Position, colour, texture coordinate: 24 bytes, the layout of every batch.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_T2F) == 24, "vertex layout must stay packed");

// Position and colour, used by the draw node.
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// One sprite quad. Corner order: top-left, bottom-left, top-right,
// bottom-right; drawn as the triangles (tl, bl, tr) and (tr, bl, br).
// Texture coordinates: v = 0 is the first (top) row of the picture.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

// Fills `q` as an axis-aligned quad over `rect` (local coordinates) showing the
// texture rectangle (u0, v0)-(u1, v1), all corners coloured `color`.
inline void setQuad(V3F_C4B_T2F_Quad& q, const Rect& rect, float u0, float v0, float u1, float v1,
                    const Color4B& color) {
    float x0 = rect.getMinX(), y0 = rect.getMinY(), x1 = rect.getMaxX(), y1 = rect.getMaxY();
    q.tl = {Vec3(x0, y1, 0), color, Tex2F(u0, v0)};
    q.bl = {Vec3(x0, y0, 0), color, Tex2F(u0, v1)};
    q.tr = {Vec3(x1, y1, 0), color, Tex2F(u1, v0)};
    q.br = {Vec3(x1, y0, 0), color, Tex2F(u1, v1)};
}

} // namespace eng
