#pragma once
// DrawNode3D: coloured 3D line segments (debug boxes and the like), drawn as
// GL lines with depth testing from a vertex buffer of its own, with a
// vertex-array object where the context offers them.
//
// Vertices: 16 bytes each, the position (three floats) and the colour (four
// bytes); the buffer in memory starts with room for 512 and grows by at least
// its size when full. Lines stay until clear(). The node draws through the
// scene's default camera (the renderer's projection outside a scene) with the
// transform of its place in the tree, so lines given in a 3D sprite's model
// space follow the sprite.
//
// GL objects: made by init in the current context and made again by init
// when the app comes back to the foreground ("event_come_to_foreground"; one
// listener, registered by the first init); an init frees the objects of the
// earlier one when their context is still current, and a draw in another
// context makes new ones. Without GL nothing is drawn; draws are still counted.
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/RenderCommand.h"
#include "engine/scene/Node.h"

namespace eng {
class EventListenerCustom;
}

class DrawNode3D : public eng::Node {
public:
    struct Vertex {
        eng::Vec3 position;
        eng::Color4B colour;
    };
    static constexpr int kInitialCapacity = 512;

    static DrawNode3D* create();
    DrawNode3D() = default;
    ~DrawNode3D() override;
    [[nodiscard]] bool init() override;

    void drawLine(const eng::Vec3& from, const eng::Vec3& to, const eng::Color4F& colour);
    // Twelve lines: 0-1, 1-2, 2-3, 3-0, 4-5, 5-6, 6-7, 7-4, 0-7, 1-6, 2-5, 3-4
    // (corners as eng::AABB::getCorners gives them).
    void drawCube(const eng::Vec3 corners[8], const eng::Color4F& colour);
    void clear();
    // Room for n more vertices: when the count plus n exceeds the capacity,
    // the capacity grows by the larger of n and itself.
    void ensureCapacity(int n);

    const eng::BlendFunc& getBlendFunc() const { return blendFunc; }
    void setBlendFunc(const eng::BlendFunc& b) { blendFunc = b; }

    int getVertexCount() const { return count; }
    int getCapacity() const { return static_cast<int>(buffer.size()); }
    const Vertex* getVertices() const { return buffer.data(); }
    bool isDirty() const { return dirty; }
    unsigned int getVertexArrayObject() const { return vao; }
    unsigned int getVertexBufferObject() const { return vbo; }

    void draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) override;

private:
    void makeGLObjects();
    void releaseGLObjects();
    void setAttributes();
    void onDraw(const eng::Mat4& viewProjection, const eng::Mat4& transform);

    unsigned int vao = 0, vbo = 0;
    uint32_t glContext = 0;  // the context vao and vbo belong to
    std::vector<Vertex> buffer;  // its size is the capacity
    int count = 0;
    bool dirty = false;
    eng::BlendFunc blendFunc = eng::BlendFunc::ALPHA_PREMULTIPLIED;
    eng::CustomCommand command;
    eng::EventListenerCustom* foregroundListener = nullptr;
};
static_assert(sizeof(DrawNode3D::Vertex) == 16, "a line vertex is 16 bytes");
