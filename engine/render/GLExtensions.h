#pragma once
// GL ES 2 extensions the engine uses where the context offers them, looked up
// once per context (the current backend's).
//
// Vertex-array objects (GL_OES_vertex_array_object): without them the calls
// below do nothing and hasVertexArrayObjects() is false; the caller sets its
// attributes on every draw instead.
namespace eng::gl {

bool hasVertexArrayObjects();
void genVertexArrays(int n, unsigned int* arrays);
void bindVertexArray(unsigned int array);
void deleteVertexArrays(int n, const unsigned int* arrays);

} // namespace eng::gl
