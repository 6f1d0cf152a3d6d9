/*
 * Draws one mesh through GL buffers that are created lazily and tied to a context. Indices are
 * uploaded once per context, vertices again whenever they are marked dirty. The positions come
 * from the owning sprite's pose, which the box calculation refreshes first.
 */
#include "engine/3d/Mesh.h"

#include <GLES2/gl2.h>

#include <cstddef>

#include "engine/3d/Model.h"
#include "engine/3d/Sprite3D.h"
#include "engine/render/GLProgram.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture2D.h"

namespace eng {
namespace {
// What a mesh uploads per vertex.
struct MeshVertex {
    Vec3 position;
    Tex2F texCoord;
};
} // namespace

Mesh::~Mesh() {
    releaseGL();
    if (_texture) _texture->release();
}

void Mesh::releaseGL() {
    // Buffer names are valid only in their own context; deleting them in another could destroy
    // unrelated buffers that have the same numbers. The names are forgotten either way.
    if (_contextId != 0 && RenderBackend::getCurrentContextId() == _contextId) {
        if (_vbo) glDeleteBuffers(1, &_vbo);
        if (_ibo) glDeleteBuffers(1, &_ibo);
    }
    _vbo = _ibo = 0;
    _contextId = 0;
}

size_t Mesh::getIndexCount() const { return _primitive ? _primitive->indices.size() : 0; }

void Mesh::calculateAABB() {
    // Brings _positions up to date before they are measured; with the owner gone, the last
    // positions are used.
    if (_owner) _owner->updatePose();
    _aabb.reset();
    _aabb.updateMinMax(_positions.data(), _positions.size());
}

void Mesh::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    // The new texture is retained before the old one is released, in case the old one held the
    // last reference to it. Null is allowed and makes draw bind texture 0.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

void Mesh::draw() {
    if (!_primitive || _positions.empty() || _primitive->indices.empty()) return;
    const uint32_t ctx = RenderBackend::getCurrentContextId();
    if (_contextId != ctx) {
        // Names of another (or a lost) context mean nothing here.
        _vbo = _ibo = 0;
        _contextId = ctx;
        // The new buffer will be empty, so the vertices must be uploaded even if the pose hasn't
        // changed.
        _verticesDirty = true;
    }
    if (!_ibo) {
        glGenBuffers(1, &_ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_primitive->indices.size() * sizeof(uint16_t)),
                     _primitive->indices.data(), GL_STATIC_DRAW);
    }
    if (!_vbo) glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    if (_verticesDirty) {
        std::vector<MeshVertex> v(_positions.size());
        // Texture coordinates are used only if there is one for each position; otherwise each
        // vertex gets a default Tex2F, and nothing is read out of range.
        const bool uv = _primitive->texCoords.size() == _positions.size();
        for (size_t i = 0; i < v.size(); ++i) v[i] = {_positions[i], uv ? _primitive->texCoords[i] : Tex2F()};
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(),
                     isSkinned() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        _verticesDirty = false;
    }
    // Needed on later draws, when the creation branch above is skipped and another mesh's index
    // buffer may be bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    const GLsizei stride = sizeof(MeshVertex);
    // The pointer is an offset into the buffer bound to GL_ARRAY_BUFFER at this call, so _vbo must
    // be bound before it.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, texCoord)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _texture ? _texture->getName() : 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_primitive->indices.size()), GL_UNSIGNED_SHORT, nullptr);
}

} // namespace eng
