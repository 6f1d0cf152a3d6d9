/*
 * Turns queued commands into GL draw calls, joining neighbouring geometry of one material into
 * batches. While a scene is visited, commands go into queues, and quads may be transformed at once
 * into a shared vertex store where a run stands for them. render() then executes the main queue,
 * descends into groups and fills the batch, which is drawn when the material changes, the batch is
 * full, or a custom command, group border or state change comes. Queues hold plain pointers, so a
 * queued command must live until render() has run.
 */
#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture2D.h"

namespace eng {
namespace {
Renderer* g_active = nullptr;
unsigned int readGLError() { return glGetError(); }
unsigned int (*g_errorSource)() = readGLError;

// The indices of `count` quads of four vertices each from vertex `base`:
// tl, bl, tr and tr, bl, br.
void writeQuadIndices(uint16_t* idx, size_t base, size_t count) {
    // With base 8 the second quad starts at vertex 12 and gets the indices 12, 13, 14, 14, 13, 15.
    // The order relies on a quad's vertices lying in memory as tl, bl, tr, br.
    for (size_t q = 0; q < count; ++q) {
        const auto v = static_cast<uint16_t>(base + q * 4);
        uint16_t* six = idx + q * 6;
        six[0] = v;
        six[1] = static_cast<uint16_t>(v + 1);
        six[2] = static_cast<uint16_t>(v + 2);
        six[3] = static_cast<uint16_t>(v + 2);
        six[4] = static_cast<uint16_t>(v + 1);
        six[5] = static_cast<uint16_t>(v + 3);
    }
}

// Those of a whole batch of quads.
const uint16_t* quadIndexPattern() {
    // Built once, on first use. Any front part of it is a valid index list for fewer quads: two
    // quads use the first 12 entries. The vertices must start at the batch's vertex 0 for that.
    static const std::vector<uint16_t> pattern = [] {
        std::vector<uint16_t> p(Renderer::VBO_SIZE / 4 * 6);
        writeQuadIndices(p.data(), 0, Renderer::VBO_SIZE / 4);
        return p;
    }();
    return pattern.data();
}
} // namespace

// Null puts glGetError back.
void Renderer::setGLErrorSourceForTesting(unsigned int (*source)()) { g_errorSource = source ? source : readGLError; }

// --- commands ------------------------------------------------------------------

RenderMaterial GeometryCommand::materialOf(unsigned int textureName, GLProgramState* state, const BlendFunc& blend) {
    RenderMaterial m;
    m.texture = textureName;
    m.blend = blend;
    m.program = state ? state->getGLProgram() : nullptr;
    // The state enters the material only when it has uniforms of its own. Two states that merely
    // share a program thus give equal materials, and their geometry can share a batch.
    m.state = (state && state->hasOwnUniforms()) ? state : nullptr;
    return m;
}

void GeometryCommand::setup(float globalOrder, unsigned int textureName, GLProgramState* state,
                            const BlendFunc& blend, const Mat4& mv, uint32_t flags) {
    _globalOrder = globalOrder;
    _flags = flags;
    _state = state;
    _material = materialOf(textureName, state, blend);
    _mv = mv;
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
                       const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& mv, uint32_t flags) {
    setup(globalOrder, texture ? texture->getName() : 0u, state, blend, mv, flags);
    _quads = quads;
    // Null quads count as none, so later loops over the count never touch the pointer. The command
    // still takes part in batching by its material.
    _quadCount = quads ? quadCount : 0;
}

void QuadCommand::init(float globalOrder, unsigned int textureName, GLProgramState* state, const BlendFunc& blend,
                       const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& mv, uint32_t flags) {
    setup(globalOrder, textureName, state, blend, mv, flags);
    _quads = quads;
    _quadCount = quads ? quadCount : 0;
}

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
                            const Triangles& triangles, const Mat4& mv, uint32_t flags) {
    init(globalOrder, texture ? texture->getName() : 0u, state, blend, triangles, mv, flags);
}

void TrianglesCommand::init(float globalOrder, unsigned int textureName, GLProgramState* state,
                            const BlendFunc& blend, const Triangles& triangles, const Mat4& mv, uint32_t flags) {
    setup(globalOrder, textureName, state, blend, mv, flags);
    _triangles = triangles;
    if (!_triangles.verts || !_triangles.indices) _triangles.vertCount = _triangles.indexCount = 0;
}

void CustomCommand::init(float globalOrder, const Mat4& transform, uint32_t flags) {
    _globalOrder = globalOrder;
    _transform = transform;
    _flags = flags;
}

void CustomCommand::init(float globalOrder) { init(globalOrder, Mat4::IDENTITY, 0); }

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    // -1 marks a group that has no queue yet; addCommand gives it one, and executeQueue skips a
    // group still without.
    _queueId = -1;
}

// --- renderer ------------------------------------------------------------------

Renderer::Renderer() {
    // Queue 0 is the main queue, and the 0 at the bottom of the group stack points to it. popGroup
    // keeps that bottom entry, so there is a current queue at any time.
    _queues.emplace_back();
    _groupStack.push_back(0);
    _verts.reserve(VBO_SIZE);
    _indices.reserve(VBO_SIZE * 6 / 4);
    // The first renderer made becomes the active one; a later one takes over when it renders.
    if (!g_active) g_active = this;
}

Renderer::~Renderer() {
    // GL names mean something only in the context that made them. In another context the same
    // numbers could belong to other buffers, so they are deleted only when their own context is
    // current.
    if (_contextId != 0 && RenderBackend::getCurrentContextId() == _contextId) {
        if (_vbo) glDeleteBuffers(1, &_vbo);
        if (_ibo) glDeleteBuffers(1, &_ibo);
        if (_quadIbo) glDeleteBuffers(1, &_quadIbo);
    }
    if (g_active == this) g_active = nullptr;
}

Renderer* Renderer::getActive() { return g_active; }

void Renderer::addCommand(RenderCommand* command, int id) {
    if (!command) return;
    // Quads taken after this command must not join a run queued before it, or they would be drawn
    // too early.
    _openRun = nullptr;
    if (id < 0 || static_cast<size_t>(id) >= _queues.size()) {
        logPrint(LOG_WARN, "Renderer", "command for unknown render queue %d", id);
        return;
    }
    if (command->getType() == RenderCommand::Type::GROUP) {
        auto* g = static_cast<GroupCommand*>(command);
        // The id is the index of the queue appended next: the first group of a frame gets 1, since
        // only the main queue exists then. Adding the same group again gives it a new, empty
        // queue.
        g->_queueId = static_cast<int>(_queues.size());
        _queues.emplace_back();
    }
    _queues[static_cast<size_t>(id)].push_back(command);
}

void Renderer::pushGroup(int id) {
    if (id < 0 || static_cast<size_t>(id) >= _queues.size()) {
        logPrint(LOG_WARN, "Renderer", "pushGroup of unknown render queue %d", id);
        // The current queue is pushed once more instead, so that the caller's popGroup still finds
        // an entry of its own to remove.
        id = _groupStack.back();
    }
    _groupStack.push_back(id);
    _openRun = nullptr;
}

void Renderer::popGroup() {
    if (_groupStack.size() > 1) _groupStack.pop_back();
    _openRun = nullptr;
}

size_t Renderer::getQueuedCommandCount() const {
    // A draw merged into an open run adds no queue entry. Three draws in one run are one entry and
    // two merged draws, counted here as three.
    size_t n = _mergedDraws;
    for (const auto& q : _queues) n += q.size();
    return n;
}

void Renderer::clearQueues() {
    // The group queues go, so the id a group got from addCommand holds for this frame only.
    _queues.resize(1);  // the main queue keeps its storage for the next frame
    _queues[0].clear();
    _groupStack.assign(1, 0);
    // The vertex store and the runs serve the next frame.
    _takenCount = 0;
    _runsUsed = 0;
    _openRun = nullptr;
    _mergedDraws = 0;
}

void Renderer::clear() {
    if (!RenderBackend::isGLCurrent()) return;
    RenderBackend::getCurrent()->bindDefaultFramebuffer();
    // glClear obeys the scissor and the write masks. Left as some earlier drawing set them, they
    // could keep parts of the old picture, depth or stencil.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepthf(1.f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::render() {
    // The batch, the state stacks and the vertex store serve a single pass at a time, so a custom
    // command cannot start a second one on the same renderer.
    if (_rendering) {
        logPrint(LOG_WARN, "Renderer", "render() while rendering is ignored");
        return;
    }
    // Restored at the end: a capture rendering from inside another renderer's
    // custom command must hand the outer renderer back.
    Renderer* outer = g_active;
    // Only a different renderer that is in the middle of its own render() counts as outer. One
    // that is active but idle is simply replaced, and this renderer stays active afterwards.
    const bool nested = outer && outer != this && outer->_rendering;
    g_active = this;
    _rendering = true;
    _openRun = nullptr;
    _drawnBatches = _drawnVertices = _executedCommands = 0;
    _breaks = BatchBreaks();
    _standardProgram = _alphaTestProgram = nullptr;
    _frameFailed = false;
    bool gl = RenderBackend::isGLCurrent();
    // Nested inside another renderer's command: give its GL state back afterwards.
    GLint savedFbo = 0, savedViewport[4] = {0, 0, 0, 0}, savedScissorBox[4] = {0, 0, 0, 0};
    GLboolean savedScissor = GL_FALSE, savedStencil = GL_FALSE;
    if (gl && nested) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFbo);
        glGetIntegerv(GL_VIEWPORT, savedViewport);
        glGetIntegerv(GL_SCISSOR_BOX, savedScissorBox);
        savedScissor = glIsEnabled(GL_SCISSOR_TEST);
        savedStencil = glIsEnabled(GL_STENCIL_TEST);
    }
    // An empty viewport stands for the whole surface, or for one pixel when there is no backend.
    Rect vp = _viewport;
    if (vp.size.width <= 0 || vp.size.height <= 0) {
        RenderBackend* b = RenderBackend::getCurrent();
        vp = b ? Rect(0, 0, float(b->getWidth()), float(b->getHeight())) : Rect(0, 0, 1, 1);
    }
    // The stacks start afresh for each render(), so a push left without its pop in one frame does
    // not reach the next.
    _projectionStack.assign(1, _projection);
    _viewportStack.assign(1, vp);
    _scissorStack.clear();
    _scissorEnabled = false;
    _alphaTest = false;
    _stencilDepth = 0;
    // Other code may have used GL since the last frame, so nothing is assumed about bound
    // textures, programs or blending.
    invalidateStateCache();
    if (gl) {
        if (_autoClear) clear();
        // clear() binds this framebuffer too, but it is skipped when _autoClear is off.
        RenderBackend::getCurrent()->bindDefaultFramebuffer();
        glViewport(int(vp.origin.x), int(vp.origin.y), int(vp.size.width), int(vp.size.height));
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlendEquation(GL_FUNC_ADD);
    }
    executeQueue(0);
    // The last batch is still pending after the queue ends. It has to be drawn before the errors
    // are read, so that its own are among them, and before clearQueues resets the store's
    // counters.
    flushBecause(&BatchBreaks::frameEnd);
    if (gl) {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        takeFrameErrors();
    }
    _scissorEnabled = false;
    clearQueues();
    _rendering = false;
    // Texture, program and blend function are not put back: after a custom command the outer
    // renderer forgets what it had cached and sets them again.
    if (gl && nested) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFbo));
        glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
        glScissor(savedScissorBox[0], savedScissorBox[1], savedScissorBox[2], savedScissorBox[3]);
        if (savedScissor) glEnable(GL_SCISSOR_TEST);
        if (savedStencil) glEnable(GL_STENCIL_TEST);
        glBlendEquation(GL_FUNC_ADD);
    }
    if (nested) {
        // The errors read here were raised in the outer frame too.
        if (_frameFailed) outer->_frameFailed = true;
        g_active = outer;
    }
}

void Renderer::takeFrameErrors() {
    // GL keeps one flag per kind of error; a handful of reads clears them all.
    for (int i = 0; i < 8; ++i) {
        // The fixed number of reads also ends the loop when the source keeps reporting errors.
        // Only running out of memory fails the frame; other errors are read and dropped, so they
        // do not show up in a later frame's check.
        unsigned int e = g_errorSource();
        if (e == GL_NO_ERROR) break;
        if (e == GL_OUT_OF_MEMORY && !_frameFailed) {
            _frameFailed = true;
            logPrint(LOG_ERROR, "Renderer", "GL ran out of memory: the frame is not drawn");
        }
    }
}

void Renderer::executeQueue(int id) {
    // Execution may add queues (a custom command queueing a group is unusual
    // but allowed), so the queue is taken out; what is queued to it meanwhile
    // is not drawn in this frame.
    std::vector<RenderCommand*> queue = std::move(_queues[static_cast<size_t>(id)]);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly before anything
    // is queued to it.
    _queues[static_cast<size_t>(id)].clear();
    // The sort is stable, so commands of equal order keep the order in which they were queued:
    // orders 0, -1, 0 are drawn as -1, then the first 0, then the second. Sorting stays within one
    // queue; a group's commands are drawn at the group's place whatever their own order.
    auto byGlobalOrder = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    // Mostly every command has the same global order: nothing to sort then.
    if (!std::is_sorted(queue.begin(), queue.end(), byGlobalOrder))
        std::stable_sort(queue.begin(), queue.end(), byGlobalOrder);
    for (size_t i = 0; i < queue.size(); ++i) {
        RenderCommand* cmd = queue[i];
        prefetchAhead(queue, i);
        ++_executedCommands;
        switch (cmd->getType()) {
            case RenderCommand::Type::QUAD:
            case RenderCommand::Type::TRIANGLES:
                appendGeometry(static_cast<GeometryCommand*>(cmd));
                break;
            case RenderCommand::Type::CUSTOM: {
                // Geometry queued earlier must be on the target before the function draws or
                // changes GL state.
                flushBecause(&BatchBreaks::customCommand);
                auto* c = static_cast<CustomCommand*>(cmd);
                if (c->func) c->func();
                // The function may call GL directly, so what was cached about its state no longer
                // holds.
                invalidateStateCache();
                break;
            }
            case RenderCommand::Type::GROUP: {
                flushBecause(&BatchBreaks::group);
                int q = static_cast<GroupCommand*>(cmd)->getRenderQueueID();
                // Zero is left out because it is the main queue, which a group never owns; -1 is a
                // group not added to a queue.
                if (q > 0 && static_cast<size_t>(q) < _queues.size()) executeQueue(q);
                flushBecause(&BatchBreaks::group);
                break;
            }
            case RenderCommand::Type::RUN: {
                auto* run = static_cast<const QuadRun*>(cmd);
                // One was counted above for the queue entry, so a run of 5 draws adds 4 more.
                _executedCommands += run->draws - 1;  // a run stands for the draws in it
                appendRun(run);
                break;
            }
            case RenderCommand::Type::UNKNOWN:
                break;
        }
    }
    // The queue's storage serves the next frame.
    queue.clear();
    // If something was queued here during execution, the queue keeps it and the old storage is let
    // go; clearQueues discards those commands at the end of render().
    if (static_cast<size_t>(id) < _queues.size() && _queues[static_cast<size_t>(id)].empty())
        _queues[static_cast<size_t>(id)].swap(queue);
}

// The standard programs are looked up once a frame, when first needed.
GLProgram* Renderer::lookUpStandardProgram() {
    // render() resets the pointer at its start, so a program replaced in the cache is found in the
    // next frame.
    _standardProgram = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    return _standardProgram;
}

GLProgram* Renderer::lookUpAlphaTestProgram() {
    _alphaTestProgram =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP);
    return _alphaTestProgram;
}


namespace {
// Vertices moved by a model-view matrix, colours and texture coordinates
// copied. A flat matrix (the 2D transforms of most nodes: no z terms) moves x
// and y alone and keeps z; any other computes the x, y and z rows side by
// side in the lanes of one vector. Both give the numbers of
// x' = ((m0 x + m4 y) + m8 z) + m12 and so on (a zero may differ in sign).
void transformFull(const float* M, const V3F_C4B_T2F* src, V3F_C4B_T2F* dst, size_t n) {
    typedef float Lanes __attribute__((vector_size(16)));
    const Lanes c0 = {M[0], M[1], M[2], 0}, c1 = {M[4], M[5], M[6], 0};
    const Lanes c2 = {M[8], M[9], M[10], 0}, c3 = {M[12], M[13], M[14], 0};
    for (size_t i = 0; i < n; ++i) {
        const V3F_C4B_T2F& in = src[i];
        // With m0 = 2, m12 = 10 and the other x terms zero, x = 3 becomes 16. The fourth lane is
        // only padding.
        const Lanes p = ((c0 * in.vertices.x + c1 * in.vertices.y) + c2 * in.vertices.z) + c3;
        V3F_C4B_T2F out;
        out.vertices = Vec3(p[0], p[1], p[2]);
        out.colors = in.colors;
        out.texCoords = in.texCoords;
        dst[i] = out;
    }
}

} // namespace

void Renderer::transformVertices(const Mat4& mv, const V3F_C4B_T2F* src, V3F_C4B_T2F* dst, size_t n) {
    if (isFlat(mv.m)) transformFlat(mv.m, src, dst, n);
    else transformFull(mv.m, src, dst, n);
}

// The batch's buffers keep their size from frame to frame; the counts say how
// much of them the pending batch uses.
inline V3F_C4B_T2F* Renderer::takeVertices(size_t n) {
    // The resize may move the array, so the returned pointer holds only until the next call.
    // Vertices already in the batch are kept.
    if (_vertCount + n > _verts.size()) _verts.resize(_vertCount + n);
    V3F_C4B_T2F* p = _verts.data() + _vertCount;
    _vertCount += n;
    return p;
}

inline uint16_t* Renderer::takeIndices(size_t n) {
    // Growing to at least double keeps a batch of many small commands from reallocating for each
    // of them.
    if (_indexCount + n > _indices.size()) _indices.resize(std::max(_indexCount + n, _indices.size() * 2));
    uint16_t* p = _indices.data() + _indexCount;
    _indexCount += n;
    return p;
}

inline void Renderer::appendQuads(const QuadCommand* cmd, size_t first, size_t count) {
    // Read before takeVertices raises the count: it is the position of the first new vertex, which
    // the new indices count from.
    const size_t base = _vertCount;
    // A quad is read as four vertices in a row, so the quad struct must hold nothing but its
    // corners.
    const V3F_C4B_T2F* src = reinterpret_cast<const V3F_C4B_T2F*>(cmd->getQuads() + first);
    transformVertices(cmd->getModelView(), src, takeVertices(count * 4), count * 4);
    writeQuadIndices(takeIndices(count * 6), base, count);
}

void Renderer::appendTriangles(const TrianglesCommand* cmd) {
    const auto& tri = cmd->getTriangles();
    const size_t base = _vertCount;
    transformVertices(cmd->getModelView(), tri.verts, takeVertices(tri.vertCount), tri.vertCount);
    uint16_t* idx = takeIndices(tri.indexCount);
    for (size_t i = 0; i < tri.indexCount; ++i) {
        uint16_t ix = tri.indices[i];
        if (ix >= tri.vertCount) ix = 0;  // out-of-range index: clamp rather than read past the vertices
        // The command's indices count from its own first vertex: with 100 vertices in the batch,
        // index 2 becomes 102. appendGeometry has made room before, so the sum stays below
        // VBO_SIZE.
        idx[i] = static_cast<uint16_t>(base + ix);
    }
}

void Renderer::openBatch(const RenderMaterial& m) {
    _batchMaterial = m;
    _batchState = m.state;
    _batchOpen = true;
}

void Renderer::batchFor(const RenderMaterial& m) {
    if (_batchOpen && m != _batchMaterial) {
        // The order of the tests only decides which counter goes up. When texture and blend both
        // differ, the break counts as one of texture.
        if (m.texture != _batchMaterial.texture) flushBecause(&BatchBreaks::texture);
        else if (m.blend != _batchMaterial.blend) flushBecause(&BatchBreaks::blend);
        else if (m.program != _batchMaterial.program) flushBecause(&BatchBreaks::program);
        else flushBecause(&BatchBreaks::programState);
    }
    if (!_batchOpen) openBatch(m);
}

void Renderer::appendGeometry(GeometryCommand* cmd) {
    const RenderMaterial m = resolveMaterial(cmd->getMaterial());
    // Done before looking at the amount of geometry, so a command without quads also ends a batch
    // of another material.
    batchFor(m);
    // The pending batch may still lie in the store of taken quads. It is moved to _verts first,
    // because the new vertices are written behind it there.
    copyTakenBatch();
    if (cmd->getType() == RenderCommand::Type::QUAD) {
        auto* q = static_cast<QuadCommand*>(cmd);
        size_t done = 0, total = q->getQuadCount();
        while (done < total) {
            // Quads can be split between batches: with room for 10 left, a command of 25 puts 10
            // into this batch and carries on with 15 in the next.
            size_t room = (VBO_SIZE - _vertCount) / 4;
            if (room == 0) {
                flushBecause(&BatchBreaks::full);
                // The flush closed the batch. Without opening it again the next flush would return
                // at once, leaving the geometry undrawn and the loop without room.
                openBatch(m);
                continue;
            }
            size_t n = std::min(room, total - done);
            appendQuads(q, done, n);
            done += n;
        }
    } else {
        auto* t = static_cast<TrianglesCommand*>(cmd);
        const auto& tri = t->getTriangles();
        // Triangles share vertices freely, so a command is not split: it has to fit into one batch
        // whole. When it does not fit behind the pending vertices, that batch is drawn first.
        if (tri.vertCount > VBO_SIZE - 1) {
            logPrint(LOG_WARN, "Renderer", "triangles command with %zu vertices dropped", tri.vertCount);
            return;
        }
        if (_vertCount + tri.vertCount > VBO_SIZE - 1) {
            flushBecause(&BatchBreaks::full);
            openBatch(m);
        }
        appendTriangles(t);
    }
}

// --- quads taken while visiting ------------------------------------------------

bool Renderer::growTakenStore(size_t vertices) {
    const size_t need = _takenCount + vertices;
    // The caller then queues an ordinary command instead, so quads beyond the limit are still
    // drawn.
    if (need > kMaxTakenVertices) return false;
    // From an empty store a need of 8 vertices gives 4096, and a need of 4100 then gives 8192, the
    // upper limit permitting. Runs refer to the store by quad number and not by pointer, so moving
    // it does not disturb them.
    _taken.resize(std::min(kMaxTakenVertices, std::max({need, _taken.size() * 2, size_t(4096)})));
    _takenSize = _taken.size();
    return true;
}

void Renderer::addQuads(QuadCommand& command, float globalOrder, Texture2D* texture, GLProgramState* state,
                        const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& mv,
                        uint32_t flags) {
    addQuads(command, globalOrder, texture ? texture->getName() : 0u, state, blend, quads, quadCount, mv, flags);
}

void Renderer::takeQuads(QuadCommand& command, float globalOrder, unsigned int name, GLProgramState* state,
                         const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& mv,
                         uint32_t flags) {
    const auto id = static_cast<size_t>(_groupStack.back());
    const size_t vertices = quadCount * 4;
    // An empty command still ends a batch of another material, and a z that
    // is not a number sorts as it likes: those keep their command.
    if (!_takeQuads || _rendering || !quads || quadCount == 0 || globalOrder != globalOrder ||
        id >= _queues.size() || (_takenCount + vertices > _takenSize && !growTakenStore(vertices))) {
        // This way the command keeps only a pointer to the quads, which must then stay valid until
        // render(). Quads taken below are copied at once, and the command object is left
        // untouched.
        command.init(globalOrder, name, state, blend, quads, quadCount, mv, flags);
        addCommand(&command);
        return;
    }
    const RenderMaterial m = GeometryCommand::materialOf(name, state, blend);
    std::vector<RenderCommand*>& queue = _queues[id];
    QuadRun* run = _openRun;
    // An open run was also the last to take vertices, so the new quads land directly behind its
    // own and the run stays one unbroken range.
    if (run && run->getGlobalOrder() == globalOrder && run->material == m) {
        ++_mergedDraws;
    } else {
        // Runs of earlier frames are used again before new ones are made. The queue holds their
        // addresses, so _runs must not move its elements when it grows.
        if (_runsUsed == _runs.size()) _runs.emplace_back();
        run = &_runs[_runsUsed++];
        // The store receives whole quads only, so the division is exact: after 12 vertices the run
        // begins at quad 3.
        run->reset(globalOrder, m, _takenCount / 4);
        queue.push_back(run);
        _openRun = run;
    }
    V3F_C4B_T2F* dst = _taken.data() + _takenCount;
    if (!isFlat(mv.m)) transformFull(mv.m, &quads->tl, dst, vertices);
    else if (quadCount == 1) transformFlat(mv.m, &quads->tl, dst, 4);  // a sprite: unrolled
    else transformFlat(mv.m, &quads->tl, dst, vertices);
    _takenCount += vertices;
    run->quadCount += quadCount;
    ++run->draws;
}

void Renderer::copyTakenBatch() {
    if (!_batchTaken) return;
    _batchTaken = false;
    if (_verts.size() < _vertCount) _verts.resize(_vertCount);
    if (_indices.size() < _indexCount) _indices.resize(std::max(_indexCount, _indices.size() * 2));
    std::memcpy(_verts.data(), _taken.data() + _batchTakenStart, _vertCount * sizeof(V3F_C4B_T2F));
    // The pattern counts from vertex 0, which fits because the batch now begins at the front of
    // _verts, wherever it lay in the store.
    std::memcpy(_indices.data(), quadIndexPattern(), _indexCount * sizeof(uint16_t));
}

void Renderer::appendRun(const QuadRun* run) {
    const RenderMaterial m = resolveMaterial(run->material);
    batchFor(m);
    size_t done = 0;
    const size_t total = run->quadCount;
    while (done < total) {
        const size_t room = (VBO_SIZE - _vertCount) / 4;
        if (room == 0) {
            flushBecause(&BatchBreaks::full);
            openBatch(m);
            continue;
        }
        const size_t n = std::min(room, total - done);
        const size_t start = (run->firstQuad + done) * 4;
        // An empty batch can be drawn straight from the store; only its starting place is noted
        // and no vertex is copied.
        if (_vertCount == 0) {
            _batchTaken = true;
            _batchTakenStart = start;
        } else if (!_batchTaken || _batchTakenStart + _vertCount != start) {
            // Not next to the batch in the store (sorted in from elsewhere,
            // or after other geometry): copied.
            copyTakenBatch();
            const size_t base = _vertCount;
            std::memcpy(takeVertices(n * 4), _taken.data() + start, n * 4 * sizeof(V3F_C4B_T2F));
            writeQuadIndices(takeIndices(n * 6), base, n);
            done += n;
            continue;
        }
        // The vertices are already in place behind the batch and the fixed pattern supplies the
        // indices, so raising the counts is enough.
        _vertCount += n * 4;
        _indexCount += n * 6;
        done += n;
    }
}

void Renderer::ensureBuffers() {
    uint32_t ctx = RenderBackend::getCurrentContextId();
    // Buffers of a former context are forgotten, not deleted, as their names mean nothing in the
    // present one. This also makes bindQuadIndices fill its buffer anew.
    if (_contextId != ctx) {
        _vbo = _ibo = _quadIbo = 0;
        _contextId = ctx;
    }
    if (!_vbo) glGenBuffers(1, &_vbo);
    if (!_ibo) glGenBuffers(1, &_ibo);
}

void Renderer::bindQuadIndices() {
    // The indices are uploaded once per context; later calls only bind the buffer.
    if (!_quadIbo) {
        glGenBuffers(1, &_quadIbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(VBO_SIZE / 4 * 6 * sizeof(uint16_t)),
                     quadIndexPattern(), GL_STATIC_DRAW);
        return;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIbo);
}

void Renderer::flush() { flushBecause(&BatchBreaks::stateChange); }

void Renderer::flushBecause(size_t BatchBreaks::*reason) {
    if (!_batchOpen) return;
    // A batch without indices is dropped without a draw or a counted break.
    if (_indexCount > 0) {
        ++(_breaks.*reason);
        drawBatch();
    }
    // Reset after drawBatch, which reads the counts, and also when it returned early, so that
    // undrawn geometry does not leak into the next batch.
    _vertCount = _indexCount = 0;
    _batchOpen = false;
    _batchTaken = false;
    _batchState = nullptr;
}

void Renderer::drawBatch() {
    // Counting and the observer come before the GL check, so batching can be watched without a GL
    // context.
    ++_drawnBatches;
    _drawnVertices += _vertCount;
    const V3F_C4B_T2F* verts = _batchTaken ? _taken.data() + _batchTakenStart : _verts.data();
    if (_batchObserver)
        _batchObserver({verts, _vertCount, _batchTaken ? quadIndexPattern() : _indices.data(), _indexCount,
                        _batchMaterial});
    if (!RenderBackend::isGLCurrent()) return;
    ensureBuffers();
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertCount * sizeof(V3F_C4B_T2F)), verts,
                 GL_STREAM_DRAW);
    if (_batchTaken) {
        bindQuadIndices();
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indexCount * sizeof(uint16_t)),
                     _indices.data(), GL_STREAM_DRAW);
    }
    // Enabling lasts until the state cache is invalidated, while the pointers below are set for
    // each batch.
    if (!_attribsReady) {
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        _attribsReady = true;
    }
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    // GL_TRUE scales the bytes to 0..1: 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
    GLProgram* program = _batchMaterial.program;
    // A program that failed to compile or link draws nothing (and breaks nothing).
    if (!program || !program->isLinked() || program->getProgram() == 0) return;
    const Mat4& P = getCurrentProjection();
    // The model-view is the identity because the vertices were transformed when they were put into
    // the batch. That is what lets nodes with different transforms share one draw call.
    if (_batchState) {
        _batchState->apply(P, Mat4::IDENTITY);
        // apply() does not go through useProgram, so the cache is told here which program is in
        // use.
        _usedProgram = program ? program->getProgram() : 0;
    } else if (program) {
        useProgram(program->getProgram());
        program->setUniformsForBuiltins(P, Mat4::IDENTITY);
    }
    // glUniform calls write to the program in use, so this has to follow the selection above.
    if (_alphaTest && program) program->setUniformLocationWith1f(program->getBuiltinLocationAlphaValue(), _alphaThreshold);
    bindTexture(_batchMaterial.texture);
    setBlendFunc(_batchMaterial.blend);
    // Null is the offset 0 into the bound index buffer, not a missing array.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_indexCount), GL_UNSIGNED_SHORT, nullptr);
}

void Renderer::invalidateStateCache() {
    // Zero would not do as the unknown value: it is what a command without a texture binds, and
    // that bind would be skipped.
    _boundTexture = 0xFFFFFFFFu;
    _usedProgram = 0xFFFFFFFFu;
    _blendKnown = false;
    _attribsReady = false;
}

void Renderer::bindTexture(unsigned int name) {
    if (!RenderBackend::isGLCurrent() || name == _boundTexture) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    _boundTexture = name;
}

void Renderer::useProgram(unsigned int program) {
    if (!RenderBackend::isGLCurrent() || program == _usedProgram) return;
    glUseProgram(program);
    _usedProgram = program;
}

void Renderer::setBlendFunc(const BlendFunc& blend) {
    if (!RenderBackend::isGLCurrent()) return;
    // _blend means something only once it was set after the last invalidation; before that an
    // equal value may not be what GL has.
    if (_blendKnown && blend == _blend) return;
    if (blend == BlendFunc::DISABLE) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(blend.src, blend.dst);
    }
    _blend = blend;
    _blendKnown = true;
}

void Renderer::pushProjection(const Mat4& p) {
    // drawBatch reads the projection when it draws, so pending geometry must go out under the old
    // one. The other state changes below flush first for the same reason.
    flush();
    _projectionStack.push_back(p);
}

void Renderer::popProjection() {
    flush();
    if (_projectionStack.size() > 1) _projectionStack.pop_back();
}

void Renderer::pushViewport(const Rect& r) {
    flush();
    _viewportStack.push_back(r);
    if (RenderBackend::isGLCurrent())
        glViewport(int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height));
}

void Renderer::popViewport() {
    flush();
    // The frame's own viewport at the bottom stays, so back() below has an entry even after a pop
    // too many.
    if (_viewportStack.size() > 1) _viewportStack.pop_back();
    const Rect& r = _viewportStack.back();
    if (RenderBackend::isGLCurrent())
        glViewport(int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height));
}

void Renderer::applyScissorState() {
    if (!RenderBackend::isGLCurrent()) return;
    if (_scissorEnabled) {
        glEnable(GL_SCISSOR_TEST);
        // glScissor takes whole pixels and refuses negative sizes: x 10.5 and width 20.2 become 10
        // and 21, and a width of -3 becomes 0.
        glScissor(int(std::floor(_scissorRect.origin.x)), int(std::floor(_scissorRect.origin.y)),
                  int(std::ceil(std::max(0.f, _scissorRect.size.width))),
                  int(std::ceil(std::max(0.f, _scissorRect.size.height))));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void Renderer::setScissor(bool enabled, const Rect& pixels) {
    flush();
    _scissorEnabled = enabled;
    _scissorRect = enabled ? pixels : Rect();
    applyScissorState();
}

void Renderer::pushScissor(const Rect& pixels) {
    _scissorStack.push_back({_scissorEnabled, _scissorRect});
    Rect r = pixels;
    if (_scissorEnabled) {
        // Nested scissors can only narrow: with 0..100 in force, pushing 50..150 leaves 50..100.
        // Rectangles that do not meet give a size of 0, which lets nothing through.
        float x0 = std::max(r.getMinX(), _scissorRect.getMinX()), y0 = std::max(r.getMinY(), _scissorRect.getMinY());
        float x1 = std::min(r.getMaxX(), _scissorRect.getMaxX()), y1 = std::min(r.getMaxY(), _scissorRect.getMaxY());
        r = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    setScissor(true, r);
}

void Renderer::popScissor() {
    // A pop without a push turns the scissor off.
    if (_scissorStack.empty()) {
        setScissor(false, Rect());
        return;
    }
    // Copied, as a reference into the stack would be invalid after pop_back.
    ScissorState s = _scissorStack.back();
    _scissorStack.pop_back();
    setScissor(s.enabled, s.rect);
}

void Renderer::setAlphaTest(bool on, float threshold) {
    flush();
    _alphaTest = on;
    _alphaThreshold = threshold;
}

} // namespace eng
