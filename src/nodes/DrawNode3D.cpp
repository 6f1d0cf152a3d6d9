/*
 * Collects coloured line vertices in memory and draws them from a GL buffer through a custom
 * render command. Adding lines or clearing changes only the array side and sets the dirty flag;
 * the upload waits until onDraw() runs with a current context and a linked program. draw() merely
 * queues the command, and the renderer calls onDraw() later. The GL names are kept with the id of
 * their context, so the foreground listener and onDraw() can both rebuild the objects from the
 * array.
 */
#include "nodes/DrawNode3D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/3d/DrawProjection.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Application.h"
#include "engine/render/GLExtensions.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

namespace {
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(eng::clampf(v, 0.f, 1.f) * 255.f)); }
} // namespace

DrawNode3D* DrawNode3D::create() {
    return eng::createInitialisedBy<DrawNode3D>([](DrawNode3D* n) { return n->init(); });
}

DrawNode3D::~DrawNode3D() { releaseGLObjects(); }

bool DrawNode3D::init() {
    if (!eng::Node::init()) return false;
    blendFunc = eng::BlendFunc::ALPHA_PREMULTIPLIED;
    // A repeated init finds the array filled and leaves it and the count alone, so lines drawn
    // earlier survive the return to the foreground.
    if (buffer.empty()) ensureCapacity(kInitialCapacity);
    // Coming back to the foreground: the objects of the first init are
    // freed (in their context) before new ones are made.
    releaseGLObjects();
    makeGLObjects();
    dirty = true;
    // The listener itself calls init(), so without this test each return to the foreground would
    // register one more.
    if (!foregroundListener) {
        foregroundListener = eng::EventListenerCustom::create(eng::Application::EVENT_COME_TO_FOREGROUND,
                                                              [this](eng::EventCustom*) { (void)init(); });
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(foregroundListener, this);
    }
    return true;
}

void DrawNode3D::releaseGLObjects() {
    // GL names mean something only in the context that made them. Deleting them in another could
    // free unrelated objects there, so in that case they are just forgotten.
    if (glContext != 0 && eng::RenderBackend::getCurrentContextId() == glContext) {
        if (vao) eng::gl::deleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
    }
    vao = vbo = 0;
    glContext = 0;
}

void DrawNode3D::setAttributes() {
    glEnableVertexAttribArray(eng::GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(eng::GLProgram::VERTEX_ATTRIB_COLOR);
    glDisableVertexAttribArray(eng::GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glVertexAttribPointer(eng::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    // GL_TRUE scales the bytes to 0..1 for the shader, so 128 arrives as about 0.502.
    glVertexAttribPointer(eng::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, colour)));
}

void DrawNode3D::makeGLObjects() {
    if (!eng::RenderBackend::isGLCurrent()) return;
    glContext = eng::RenderBackend::getCurrentContextId();
    const bool useVao = eng::gl::hasVertexArrayObjects();
    if (useVao) {
        eng::gl::genVertexArrays(1, &vao);
        eng::gl::bindVertexArray(vao);
    }
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Uploads the whole capacity, not just the vertices in use: at first 512 x 16 = 8192 bytes.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.size() * sizeof(Vertex)), buffer.data(),
                 GL_STREAM_DRAW);
    // The vertex array object records the attribute layout together with the buffer bound at that
    // moment, so this has to follow the binding of vbo.
    if (useVao) {
        setAttributes();
        eng::gl::bindVertexArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawNode3D::ensureCapacity(int n) {
    if (n <= 0) return;
    const size_t capacity = buffer.size();
    if (static_cast<size_t>(count) + static_cast<size_t>(n) <= capacity) return;
    // With 512 slots and 511 in use, two more vertices need 513, so the size becomes 512 + max(2,
    // 512) = 1024. The resize can move the array, so a pointer from getVertices() must not be kept
    // across it.
    buffer.resize(capacity + std::max(static_cast<size_t>(n), capacity));
}

void DrawNode3D::drawLine(const eng::Vec3& from, const eng::Vec3& to, const eng::Color4F& c) {
    // Room is made first because the two writes below index the array without a bounds check.
    ensureCapacity(2);
    const eng::Color4B colour(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
    buffer[static_cast<size_t>(count++)] = {from, colour};
    buffer[static_cast<size_t>(count++)] = {to, colour};
    dirty = true;
}

void DrawNode3D::drawCube(const eng::Vec3 corners[8], const eng::Color4F& colour) {
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    // Corners are not shared between edges: each edge stores its own two ends, so one cube adds 24
    // vertices.
    for (const auto& e : kEdges) drawLine(corners[e[0]], corners[e[1]], colour);
}

void DrawNode3D::clear() {
    // Only the count drops; the array keeps its size for the next lines.
    count = 0;
    dirty = true;
}

void DrawNode3D::draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) {
    if (count == 0 || !renderer) return;
    const eng::DrawProjection projection = eng::DrawProjection::of(this);
    command.init(_globalZOrder, transform, flags);
    // Projection and transform are copied because the callback runs after draw() has returned. The
    // vertices and the count are read through this at that later time, so the node must still
    // exist then.
    command.func = [this, projection, transform] { onDraw(projection.resolve(), transform); };
    renderer->addCommand(&command);
}

void DrawNode3D::onDraw(const eng::Mat4& viewProjection, const eng::Mat4& transform) {
    eng::Renderer* r = eng::Renderer::getActive();
    if (eng::RenderBackend::isGLCurrent()) {
        eng::GLProgram* program =
            eng::GLProgramCache::getInstance()->getGLProgram(eng::GLProgram::SHADER_NAME_POSITION_COLOR);
        if (!program || !program->isLinked()) return;
        // Also catches a node initialised without GL: its glContext is still 0, so the first draw
        // in a context makes the objects.
        if (glContext != eng::RenderBackend::getCurrentContextId()) {
            vao = vbo = 0;  // names of another context
            makeGLObjects();
            dirty = true;
        }
        program->use();
        program->setUniformsForBuiltins(viewProjection, transform);
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal lets a line lying at exactly the depth of a surface already drawn pass the
        // test.
        glDepthFunc(GL_LEQUAL);
        if (blendFunc == eng::BlendFunc::DISABLE) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(blendFunc.src, blendFunc.dst);
        }
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Unchanged lines are drawn from the buffer as last uploaded.
        if (dirty) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.size() * sizeof(Vertex)), buffer.data(),
                         GL_STREAM_DRAW);
            dirty = false;
        }
        if (vao) {
            eng::gl::bindVertexArray(vao);
        } else {
            // With no vertex array object to restore the layout, it is set again for each draw,
            // while vbo is bound.
            setAttributes();
        }
        glDrawArrays(GL_LINES, 0, count);
        if (vao) eng::gl::bindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisable(GL_DEPTH_TEST);
    }
    if (r) r->countDraw(static_cast<size_t>(count));
}
