#pragma once
// The renderer: a queue of render commands that nodes fill while visited and
// render() executes.
//
// A frame:
//     renderer->setProjection(ortho over the design size);   // or pass it
//     renderer->setViewport(director->getViewportRect());    // as the root
//     scene->visit(renderer, Mat4::IDENTITY, 0);             // transform
//     renderer->render();
// render() binds the backend's default framebuffer, sets the viewport, clears
// it with the clear colour (unless auto-clear is off), then executes the
// queue: commands sorted by global z, stably; consecutive quad and triangle
// commands of one material go into one draw call; custom commands run in
// between; groups execute their own queue in place. The queues are empty
// afterwards. Without GL the same work is done and counted, but nothing is
// drawn.
//
// Counters: getDrawnBatches() and getDrawnVertices() tell the draw calls and
// vertices of the last render().
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Types.h"
#include "engine/math/Math.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/VertexTypes.h"

namespace eng {

class GLProgram;

class Renderer {
public:
    static constexpr size_t VBO_SIZE = 65536;  // vertices per batch (16-bit indices)

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // --- queueing (during visit) -----------------------------------------
    // Adds to the queue of the innermost pushed group (or the main queue).
    void addCommand(RenderCommand* command) {
        const auto id = static_cast<size_t>(_groupStack.back());
        if (command && command->getType() != RenderCommand::Type::GROUP && id < _queues.size())
            _queues[id].push_back(command);
        else
            addCommand(command, _groupStack.back());
    }
    void addCommand(RenderCommand* command, int renderQueueID);
    void pushGroup(int renderQueueID);
    void popGroup();
    int getCurrentRenderQueueID() const { return _groupStack.back(); }
    // Commands queued and not yet rendered (all queues).
    size_t getQueuedCommandCount() const;

    // --- frame -----------------------------------------------------------
    void render();
    // Drops every queued command without drawing.
    void clearQueues();
    // Clears the default framebuffer now (colour, depth, stencil).
    void clear();

    void setClearColor(const Color4F& c) { _clearColor = c; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setAutoClear(bool on) { _autoClear = on; }
    bool isAutoClear() const { return _autoClear; }
    // Viewport of the default framebuffer in pixels; an empty rectangle (the
    // default) means the whole backend surface.
    void setViewport(const Rect& pixels) { _viewport = pixels; }
    const Rect& getViewport() const { return _viewport; }
    // Projection for the frame (identity by default: a caller that passes the
    // projection as the root transform leaves it so).
    void setProjection(const Mat4& p) { _projection = p; }
    const Mat4& getProjection() const { return _projection; }

    // --- statistics of the last render() --------------------------------
    size_t getDrawnBatches() const { return _drawnBatches; }
    size_t getDrawnVertices() const { return _drawnVertices; }
    size_t getExecutedCommands() const { return _executedCommands; }
    // Why each draw call of the last render() ended where it did: the next
    // geometry had another texture, blend function, program or program state;
    // the batch was full (VBO_SIZE vertices); a custom command or a group came
    // in between; a change of execution state (projection, viewport, scissor,
    // alpha test, or a custom command's own flush()); or the frame ended. The
    // counts add up to the draw calls of the renderer's own batches (those
    // custom commands count with countDraw() are not among them).
    struct BatchBreaks {
        size_t texture = 0, blend = 0, program = 0, programState = 0;
        size_t full = 0, customCommand = 0, group = 0, stateChange = 0, frameEnd = 0;
    };
    const BatchBreaks& getBatchBreaks() const { return _breaks; }
    // True when GL ran out of memory during the last render(): the frame is
    // not what the scene asked for and must not be shown as drawn.
    bool lastFrameFailed() const { return _frameFailed; }
    // Tests only: reads GL errors through `source` instead of glGetError
    // (null puts glGetError back).
    static void setGLErrorSourceForTesting(unsigned int (*source)());
    // Custom commands that draw by themselves count their draw calls here.
    void countDraw(size_t vertices) {
        ++_drawnBatches;
        _drawnVertices += vertices;
    }

    // --- execution-time state (custom commands) --------------------------
    // The renderer executing commands right now (else the last one made).
    static Renderer* getActive();
    bool isRendering() const { return _rendering; }
    // Draws the pending batch.
    void flush();
    const Mat4& getCurrentProjection() const { return _projectionStack.back(); }
    void pushProjection(const Mat4& p);
    void popProjection();
    // Current viewport in pixels of the bound framebuffer.
    const Rect& getCurrentViewport() const { return _viewportStack.back(); }
    void pushViewport(const Rect& pixels);
    void popViewport();
    // Scissor in pixels of the bound framebuffer.
    void setScissor(bool enabled, const Rect& pixels);
    bool isScissorEnabled() const { return _scissorEnabled; }
    const Rect& getScissorRect() const { return _scissorRect; }
    // Saves the scissor and narrows it to `pixels` (intersected with the
    // current one when enabled); popScissor restores it.
    void pushScissor(const Rect& pixels);
    void popScissor();
    // While on, textured batches are drawn with the alpha-test program and
    // this threshold (stencil drawing of clipping nodes).
    void setAlphaTest(bool on, float threshold = 0.f);
    bool isAlphaTestOn() const { return _alphaTest; }
    // The stencil bits taken by nested clipping nodes.
    int& stencilDepth() { return _stencilDepth; }
    // Custom commands that touched GL call this (the renderer calls it after
    // each custom command anyway).
    void invalidateStateCache();

    // GL helpers with the renderer's state cache.
    void bindTexture(unsigned int name);
    void useProgram(unsigned int program);
    void setBlendFunc(const BlendFunc& blend);

private:
    struct QueueEntry {
        RenderCommand* command;
    };
    void executeQueue(int id);
    // Draws the pending batch, counting why it ends here.
    void flushBecause(size_t BatchBreaks::*reason);
    void openBatch(const RenderMaterial& m);
    void appendGeometry(GeometryCommand* cmd);
    void appendQuads(const QuadCommand* cmd, size_t first, size_t count);
    void appendTriangles(const TrianglesCommand* cmd);
    // The command's material with the standard program filled in (or the
    // alpha-test one while alpha testing).
    RenderMaterial resolveMaterial(const GeometryCommand* cmd) {
        RenderMaterial m = cmd->getMaterial();
        if (_alphaTest) {
            m.program = _alphaTestProgram ? _alphaTestProgram : lookUpAlphaTestProgram();
            m.state = nullptr;
        } else if (!m.program) {
            m.program = _standardProgram ? _standardProgram : lookUpStandardProgram();
        }
        return m;
    }
    GLProgram* lookUpStandardProgram();
    GLProgram* lookUpAlphaTestProgram();
    // Asks early for the commands a few places ahead in a queue and their quads.
    static void prefetchAhead(const std::vector<RenderCommand*>& queue, size_t i);
    V3F_C4B_T2F* takeVertices(size_t n);
    uint16_t* takeIndices(size_t n);
    void ensureBuffers();
    void drawBatch();
    void applyScissorState();
    void takeFrameErrors();

    std::vector<std::vector<RenderCommand*>> _queues;
    std::vector<int> _groupStack;

    Color4F _clearColor{0, 0, 0, 1};
    bool _autoClear = true;
    Rect _viewport;
    Mat4 _projection;

    // execution state
    bool _rendering = false;
    std::vector<Mat4> _projectionStack;
    std::vector<Rect> _viewportStack;
    bool _scissorEnabled = false;
    Rect _scissorRect;
    struct ScissorState {
        bool enabled;
        Rect rect;
    };
    std::vector<ScissorState> _scissorStack;
    bool _alphaTest = false;
    float _alphaThreshold = 0;
    int _stencilDepth = 0;

    // batch
    std::vector<V3F_C4B_T2F> _verts;  // sized once; _vertCount of them are the pending batch's
    std::vector<uint16_t> _indices;
    size_t _vertCount = 0, _indexCount = 0;
    GLProgram* _standardProgram = nullptr;   // looked up once a frame
    GLProgram* _alphaTestProgram = nullptr;
    RenderMaterial _batchMaterial;
    GLProgramState* _batchState = nullptr;
    bool _batchOpen = false;

    // GL objects and cache
    unsigned int _vbo = 0, _ibo = 0;
    uint32_t _contextId = 0;
    unsigned int _boundTexture = 0, _usedProgram = 0;
    BlendFunc _blend{};
    bool _blendKnown = false, _blendEnabled = false;
    bool _attribsReady = false;

    size_t _drawnBatches = 0, _drawnVertices = 0, _executedCommands = 0;
    BatchBreaks _breaks;
    bool _frameFailed = false;
};

} // namespace eng
