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
//
// Quads taken while visiting (addQuads): a sprite's quad is moved by its
// model-view transform while the sprite is visited (its fields are in the
// cache then) and written to the frame's vertex store, next to the quads
// visited before it. Consecutive quads of one queue with the same global z,
// texture, program (state) and blend function form one run, a command of the
// renderer's own; anything else queued in between (a custom command, a
// group, other geometry) or a change of z or material starts the next run.
// Runs are sorted and batched like any command; a batch made of runs that lie
// one after another in the store is drawn from the store as it is (its
// indices are the fixed quad pattern), any other is copied as before. The
// picture, the draw calls and their breaks are those of queueing a
// QuadCommand per node. What is taken is what the node showed when visited:
// a node changed later in the frame, or visited twice (a brush stamped twice
// into a render texture), draws each visit as it was.
#include <cstddef>
#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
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
        _openRun = nullptr;  // the next quads taken start a run after it
        const auto id = static_cast<size_t>(_groupStack.back());
        if (command && command->getType() != RenderCommand::Type::GROUP && id < _queues.size())
            _queues[id].push_back(command);
        else
            addCommand(command, _groupStack.back());
    }
    void addCommand(RenderCommand* command, int renderQueueID);
    // Queues quads in the node's local space moved by `mv`: taken now into
    // the frame's vertex store (see above), or, while rendering, with quads
    // taking no part (none, or a z that is not a number) or with taking
    // turned off, through `command` as QuadCommand::init and addCommand would.
    // `quads` must stay alive until render() only in the second case.
    void addQuads(QuadCommand& command, float globalOrder, Texture2D* texture, GLProgramState* state,
                  const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& mv,
                  uint32_t flags = 0);
    void addQuads(QuadCommand& command, float globalOrder, unsigned int textureName, GLProgramState* state,
                  const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& mv,
                  uint32_t flags = 0) {
        // The common case here: one more quad of the standard program for
        // the run the last quads went into.
        QuadRun* run = _openRun;
        if (run && quadCount == 1 && quads && !state && globalOrder == run->getGlobalOrder() &&
            run->material.texture == textureName && !run->material.program && !run->material.state &&
            run->material.blend == blend &&
            _takenCount + 4 <= _takenSize) {
            const float* M = mv.m;
            V3F_C4B_T2F* dst = _taken.data() + _takenCount;
            if (isFlat(M)) {
                transformFlat(M, &quads->tl, dst, 4);
                _takenCount += 4;
                ++run->quadCount;
                ++run->draws;
                ++_mergedDraws;
                return;
            }
        }
        takeQuads(command, globalOrder, textureName, state, blend, quads, quadCount, mv, flags);
    }
    // On by default. Off, addQuads always queues the node's command (the
    // frame is the same; comparisons and measurements use it).
    void setTakesQuadsWhileVisiting(bool on) { _takeQuads = on; }
    bool takesQuadsWhileVisiting() const { return _takeQuads; }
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
    // Tests only: called with every batch as it is drawn (also without GL).
    struct BatchView {
        const V3F_C4B_T2F* vertices;
        size_t vertexCount;
        const uint16_t* indices;
        size_t indexCount;
        RenderMaterial material;
    };
    void setBatchObserverForTesting(std::function<void(const BatchView&)> observer) {
        _batchObserver = std::move(observer);
    }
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
    // Vertices moved by a model-view matrix, colours and texture coordinates
    // copied (any matrix: transformVertices). A flat matrix (the 2D
    // transforms of most nodes: no z terms) moves x and y alone and keeps z.
    static bool isFlat(const float* M) {
        // By the bits, the same answer: a zero of either sign, and 1.
        auto u = [M](int i) { return std::bit_cast<uint32_t>(M[i]); };
        return ((u(2) | u(6) | u(8) | u(9) | u(14)) & 0x7fffffffu) == 0 && u(10) == 0x3f800000u;
    }
    static void transformFlat(const float* M, const V3F_C4B_T2F* src, V3F_C4B_T2F* dst, size_t n) {
        const float a = M[0], b = M[1], c = M[4], d = M[5], tx = M[12], ty = M[13];
#pragma GCC unroll 4
        for (size_t i = 0; i < n; ++i) {
            const V3F_C4B_T2F& in = src[i];
            V3F_C4B_T2F out;
            out.vertices = Vec3(a * in.vertices.x + c * in.vertices.y + tx,
                                b * in.vertices.x + d * in.vertices.y + ty, in.vertices.z);
            out.colors = in.colors;
            out.texCoords = in.texCoords;
            dst[i] = out;
        }
    }

    static void transformVertices(const Mat4& mv, const V3F_C4B_T2F* src, V3F_C4B_T2F* dst, size_t n);
    // Quads taken by addQuads: `quadCount` quads from quad `firstQuad` of the
    // vertex store, standing for `draws` calls of addQuads.
    struct QuadRun : RenderCommand {
        QuadRun() : RenderCommand(Type::RUN) {}
        void reset(float globalOrder, const RenderMaterial& m, size_t first) {
            _globalOrder = globalOrder;
            material = m;
            firstQuad = first;
            quadCount = draws = 0;
        }
        RenderMaterial material;
        size_t firstQuad = 0, quadCount = 0, draws = 0;
    };
    void takeQuads(QuadCommand& command, float globalOrder, unsigned int textureName, GLProgramState* state,
                   const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& mv,
                   uint32_t flags);
    // At most this many vertices are taken in a frame; past it nodes queue
    // their commands (the store stays bounded).
    static constexpr size_t kMaxTakenVertices = VBO_SIZE * 64;
    void executeQueue(int id);
    // Draws the pending batch, counting why it ends here.
    void flushBecause(size_t BatchBreaks::*reason);
    void openBatch(const RenderMaterial& m);
    void appendGeometry(GeometryCommand* cmd);
    void appendQuads(const QuadCommand* cmd, size_t first, size_t count);
    void appendTriangles(const TrianglesCommand* cmd);
    void appendRun(const QuadRun* run);
    // Ends the pending batch when `m` is another material (counting why),
    // and opens one of `m` when none is open.
    void batchFor(const RenderMaterial& m);
    // A batch drawn from the vertex store becomes one of copies, so that
    // other geometry can join it.
    void copyTakenBatch();
    bool growTakenStore(size_t vertices);
    // The material with the standard program filled in (or the alpha-test
    // one while alpha testing).
    RenderMaterial resolveMaterial(const RenderMaterial& material) {
        RenderMaterial m = material;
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
    // Asks early for the commands a few places ahead in a queue and their
    // quads (always inlined, as Node::prefetch).
    [[gnu::always_inline]] static void prefetchAhead(const std::vector<RenderCommand*>& queue, size_t i) {
        // Commands live in their nodes, spread over memory: in a big frame the
        // next ones are not in the cache.
        if (i + 16 < queue.size()) {
            const char* c = reinterpret_cast<const char*>(queue[i + 16]);
            __builtin_prefetch(c);
            __builtin_prefetch(c + 64);
            __builtin_prefetch(c + 128);
        }
        if (i + 8 < queue.size() && queue[i + 8]->getType() == RenderCommand::Type::QUAD) {
            const auto* ahead = static_cast<const QuadCommand*>(queue[i + 8]);
            const char* q = reinterpret_cast<const char*>(ahead->getQuads());
            __builtin_prefetch(q);
            __builtin_prefetch(q + 64);
        }
    }
    V3F_C4B_T2F* takeVertices(size_t n);
    uint16_t* takeIndices(size_t n);
    void ensureBuffers();
    void bindQuadIndices();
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
    // The pending batch is _vertCount vertices of the vertex store from
    // _batchTakenStart (quads only), not in _verts.
    bool _batchTaken = false;
    size_t _batchTakenStart = 0;

    // quads taken while visiting
    bool _takeQuads = true;
    std::vector<V3F_C4B_T2F> _taken;  // sized on growth; _takenCount of them are this frame's
    size_t _takenCount = 0, _takenSize = 0;  // _takenSize: _taken.size(), at hand
    std::deque<QuadRun> _runs;  // kept between frames; _runsUsed of them are this frame's
    size_t _runsUsed = 0;
    QuadRun* _openRun = nullptr;  // the last run made, while it may grow
    size_t _mergedDraws = 0;      // addQuads calls that went into a run made before
    std::function<void(const BatchView&)> _batchObserver;

    // GL objects and cache
    unsigned int _vbo = 0, _ibo = 0;
    unsigned int _quadIbo = 0;  // the quad index pattern, for batches drawn from the vertex store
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
