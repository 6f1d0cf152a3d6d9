// Drawing of colour and gradient layers: the content rectangle as two
// triangles with the corner colours, in the renderer's pass.
#include <GLES2/gl2.h>

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

namespace eng {

// The transform is fixed when the command is queued, while the size and corner colours are read
// when it runs.
void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || _contentSize.width <= 0 || _contentSize.height <= 0) return;
    _customCommand.init(_globalZOrder, transform, flags);
    _customCommand.func = [this, transform] { onDraw(transform); };
    renderer->addCommand(&_customCommand);
}

void LayerColor::onDraw(const Mat4& transform) {
    if (!RenderBackend::isGLCurrent()) return;
    GLProgramState* state = _glProgramState;
    // A node without its own program state borrows the one for the position-colour program. It is
    // not stored in the node, so the lookup is repeated on each draw.
    if (!state) state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR);
    if (!state) return;
    Renderer* r = Renderer::getActive();
    // With no active renderer the projection is the identity, so the transform alone has to bring
    // the vertices into clip space.
    state->apply(r ? r->getCurrentProjection() : Mat4::IDENTITY, transform);
    // GL keeps its blend state between draws, so both cases set it explicitly.
    if (_blendFunc == BlendFunc::DISABLE) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(_blendFunc.src, _blendFunc.dst);
    }
    const float w = _contentSize.width, h = _contentSize.height;
    // Lower left, lower right, upper left, upper right: a triangle strip.
    const GLfloat positions[8] = {0, 0, w, 0, 0, h, w, h};
    GLfloat colors[16];
    for (int i = 0; i < 4; ++i) {
        colors[i * 4 + 0] = _quadColors[i].r;
        colors[i * 4 + 1] = _quadColors[i].g;
        colors[i * 4 + 2] = _quadColors[i].b;
        colors[i * 4 + 3] = _quadColors[i].a;
    }
    // Unbinding makes the attribute pointers below refer to client memory. The arrays are locals,
    // which is enough because glDrawArrays reads them before it returns.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
    // The strip forms its two triangles from vertices 0, 1, 2 and 1, 2, 3, sharing the diagonal.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace eng
