/*
 * Finds the vertex-array entry points with eglGetProcAddress and forwards calls to them. The
 * wrappers fetch one static table through vertexArrays(), which refills it when the current
 * context id differs from the one it was filled under. A null pointer in the table turns its
 * wrapper into a no-op.
 */
#include "engine/render/GLExtensions.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "engine/render/RenderBackend.h"

namespace eng::gl {
namespace {

struct VertexArrayFunctions {
    uint32_t context = 0;
    PFNGLGENVERTEXARRAYSOESPROC gen = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bind = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC del = nullptr;
};

// Matches whole space-separated names only: "GL_OES_vertex_array" is not found in
// "GL_OES_vertex_array_object", as the next character is '_'.
bool listed(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// The functions of the current context (all null without GL or the extension).
const VertexArrayFunctions& vertexArrays() {
    static VertexArrayFunctions f;
    const uint32_t ctx = RenderBackend::getCurrentContextId();
    if (f.context == ctx) return f;
    f = VertexArrayFunctions();
    // Set before the early returns, so a context without the extension is remembered too and its
    // string is not searched on every call.
    f.context = ctx;
    if (ctx == 0) return f;
    if (!listed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), "GL_OES_vertex_array_object")) return f;
    f.gen = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
    f.bind = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
    f.del = reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
    // All three or none: hasVertexArrayObjects() tests `gen` alone.
    if (!f.gen || !f.bind || !f.del) {
        f.gen = nullptr;
        f.bind = nullptr;
        f.del = nullptr;
    }
    return f;
}

} // namespace

bool hasVertexArrayObjects() { return vertexArrays().gen != nullptr; }

void genVertexArrays(int n, unsigned int* arrays) {
    if (const auto& f = vertexArrays(); f.gen) f.gen(n, arrays);
}

void bindVertexArray(unsigned int array) {
    if (const auto& f = vertexArrays(); f.bind) f.bind(array);
}

void deleteVertexArrays(int n, const unsigned int* arrays) {
    if (const auto& f = vertexArrays(); f.del) f.del(n, arrays);
}

} // namespace eng::gl
