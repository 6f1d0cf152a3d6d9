#pragma once
// Render commands: what nodes queue while they are visited and the renderer
// executes, in order of global z (stable: equal z keeps visit order).
//
// Commands are owned by the nodes that queue them (usually a member) and
// must stay alive, with the data they point to, until Renderer::render()
// has run. Re-initialising a command each visit is the normal pattern.
// Nodes that draw quads may hand them to Renderer::addQuads instead, which
// takes them at once when it can (see there) and queues the command when not.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/base/Types.h"
#include "engine/math/Math.h"
#include "engine/render/VertexTypes.h"

namespace eng {

class GLProgram;
class GLProgramState;
class Texture2D;

class RenderCommand {
public:
    // RUN: quads the renderer took while the scene was visited (its own
    // commands, see Renderer::addQuads).
    enum class Type { UNKNOWN, QUAD, TRIANGLES, CUSTOM, GROUP, RUN };
    virtual ~RenderCommand() = default;
    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    uint32_t getFlags() const { return _flags; }

protected:
    explicit RenderCommand(Type t) : _type(t) {}
    Type _type;
    float _globalOrder = 0;
    uint32_t _flags = 0;
};

// What decides whether two geometry commands can share one draw call.
struct RenderMaterial {
    unsigned int texture = 0;
    GLProgram* program = nullptr;
    // Set only when the state carries uniforms of its own.
    GLProgramState* state = nullptr;
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    bool operator==(const RenderMaterial& o) const {
        return texture == o.texture && program == o.program && state == o.state && blend == o.blend;
    }
    bool operator!=(const RenderMaterial& o) const { return !(*this == o); }
};

// Geometry drawn through the batch: base of quads and triangles.
class GeometryCommand : public RenderCommand {
public:
    unsigned int getTextureName() const { return _material.texture; }
    GLProgramState* getGLProgramState() const { return _state; }
    const BlendFunc& getBlendFunc() const { return _material.blend; }
    const Mat4& getModelView() const { return _mv; }
    const RenderMaterial& getMaterial() const { return _material; }

    // What a command of this texture, program state and blend function
    // batches by.
    static RenderMaterial materialOf(unsigned int textureName, GLProgramState* state, const BlendFunc& blend);

protected:
    explicit GeometryCommand(Type t) : RenderCommand(t) {}
    void setup(float globalOrder, unsigned int textureName, GLProgramState* state, const BlendFunc& blend,
               const Mat4& mv, uint32_t flags);
    GLProgramState* _state = nullptr;
    RenderMaterial _material;
    Mat4 _mv;
};

// Sprite quads in the node's local space. The renderer multiplies them by
// `mv` on the CPU and batches consecutive quad and triangle commands with the
// same texture, program (state) and blend function into one draw call.
// The program should be a "no MVP" one (vertices arrive in world space); a
// null state means the standard position-texture-colour program.
class QuadCommand : public GeometryCommand {
public:
    QuadCommand() : GeometryCommand(Type::QUAD) {}
    void init(float globalOrder, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
              const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& mv, uint32_t flags = 0);
    void init(float globalOrder, unsigned int textureName, GLProgramState* state, const BlendFunc& blend,
              const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& mv, uint32_t flags = 0);
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    size_t getQuadCount() const { return _quadCount; }

private:
    const V3F_C4B_T2F_Quad* _quads = nullptr;
    size_t _quadCount = 0;
};

// Indexed triangles in the node's local space (skeleton attachments, meshes);
// batched like quads. At most 65535 vertices per command.
class TrianglesCommand : public GeometryCommand {
public:
    struct Triangles {
        const V3F_C4B_T2F* verts = nullptr;
        const uint16_t* indices = nullptr;
        size_t vertCount = 0;
        size_t indexCount = 0;
    };
    TrianglesCommand() : GeometryCommand(Type::TRIANGLES) {}
    void init(float globalOrder, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
              const Triangles& triangles, const Mat4& mv, uint32_t flags = 0);
    void init(float globalOrder, unsigned int textureName, GLProgramState* state, const BlendFunc& blend,
              const Triangles& triangles, const Mat4& mv, uint32_t flags = 0);
    const Triangles& getTriangles() const { return _triangles; }

private:
    Triangles _triangles;
};

// Runs `func` at its place in the order, after the pending batch is drawn.
// The function may issue any GL calls; the renderer resets its cached GL
// state afterwards. The renderer's execution-time state (projection,
// viewport, scissor) is available through Renderer::getActive().
class CustomCommand : public RenderCommand {
public:
    CustomCommand() : RenderCommand(Type::CUSTOM) {}
    void init(float globalOrder, const Mat4& transform, uint32_t flags = 0);
    void init(float globalOrder);
    const Mat4& getTransform() const { return _transform; }
    std::function<void()> func;

private:
    Mat4 _transform;
};

// A nested queue: commands added between Renderer::pushGroup(id) and
// popGroup() are sorted among themselves and drawn where the group stands.
// The renderer gives the group its queue when the group is added.
class GroupCommand : public RenderCommand {
public:
    GroupCommand() : RenderCommand(Type::GROUP) {}
    void init(float globalOrder);
    int getRenderQueueID() const { return _queueId; }

private:
    friend class Renderer;
    int _queueId = -1;
};

} // namespace eng
