/*
 * Builds a GL program from two shader texts and keeps a table of its active uniforms, so that
 * later lookups by name need no GL call. The steps run in a fixed order: compile() creates the
 * objects, attribute bindings follow, and link() makes them effective and fills the table through
 * updateUniforms(). The context id noted by compile() guards deletion, use() and the built-in
 * matrices. An id of 0 marks a program compiled without GL, for which link() simply succeeds.
 */
#include "engine/render/GLProgram.h"

#include <GLES2/gl2.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/RenderBackend.h"

namespace eng {

GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    return createInitialisedBy<GLProgram>(
        [&](GLProgram* p) { return p->initWithByteArrays(vertexSource, fragmentSource); });
}

GLProgram::~GLProgram() { deleteGLObjects(); }

// Runs from the destructor and at the start of compile(), so one object can be compiled again. The
// names are zeroed even when nothing may be deleted: object names are unique only within a
// context, and a stale number could match an object of the new one.
void GLProgram::deleteGLObjects() {
    // Names of another (or a dead) context are not ours to delete.
    if (RenderBackend::getCurrentContextId() == _contextId && _contextId != 0) {
        if (_vertShader) glDeleteShader(_vertShader);
        if (_fragShader) glDeleteShader(_fragShader);
        if (_program) glDeleteProgram(_program);
    }
    _vertShader = _fragShader = _program = 0;
}

bool GLProgram::compileShader(unsigned int type, const char* source, unsigned int* out) {
    *out = 0;
    if (!source) {
        _compileLog = "no source";
        logPrint(LOG_ERROR, "GLProgram", "%s shader: no source", type == GL_VERTEX_SHADER ? "vertex" : "fragment");
        return false;
    }
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
        // GL counts the terminating zero in the length, so 0 or 1 means an empty log. The buffer
        // then holds a single '\0' and the stored log becomes "".
        std::vector<char> buf(static_cast<size_t>(len > 1 ? len : 1), '\0');
        if (len > 1) glGetShaderInfoLog(shader, len, nullptr, buf.data());
        _compileLog = buf.data();
        logPrint(LOG_ERROR, "GLProgram", "%s shader failed to compile: %s",
                 type == GL_VERTEX_SHADER ? "vertex" : "fragment", _compileLog.c_str());
        glDeleteShader(shader);
        return false;
    }
    *out = shader;
    return true;
}

// Starts from nothing: old objects, uniforms and logs go first. After a failure `_program` stays
// 0, which link() reports as an error.
bool GLProgram::compile(const char* vertexSource, const char* fragmentSource) {
    deleteGLObjects();
    _linked = false;
    _uniforms.clear();
    _compileLog.clear();
    _linkLog.clear();
    // Without GL the result only tells whether both texts were given. The id 0 also keeps link()
    // on its short path if a GL context becomes current later.
    if (!RenderBackend::isGLCurrent()) {
        _contextId = 0;
        return vertexSource != nullptr && fragmentSource != nullptr;
    }
    _contextId = RenderBackend::getCurrentContextId();
    if (!compileShader(GL_VERTEX_SHADER, vertexSource, &_vertShader)) return false;
    if (!compileShader(GL_FRAGMENT_SHADER, fragmentSource, &_fragShader)) {
        // A half-compiled pair is not kept; the fragment name is already 0 here, as
        // compileShader() clears its output first.
        glDeleteShader(_vertShader);
        _vertShader = 0;
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, _vertShader);
    glAttachShader(_program, _fragShader);
    return true;
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    if (!compile(vertexSource, fragmentSource)) return false;
    bindPredefinedVertexAttribs();
    return link();
}

// GL applies a binding at the next link, so calls belong between compile() and link(); later ones
// leave the linked program's locations as they are.
void GLProgram::bindAttribLocation(const std::string& name, unsigned int index) {
    if (_program) glBindAttribLocation(_program, index, name.c_str());
}

void GLProgram::bindPredefinedVertexAttribs() {
    bindAttribLocation(ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION);
    bindAttribLocation(ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR);
    bindAttribLocation(ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD);
}

bool GLProgram::link() {
    if (!RenderBackend::isGLCurrent() || _contextId == 0) {
        _linked = true;
        return true;
    }
    if (!_program) {
        logPrint(LOG_ERROR, "GLProgram", "link without compiled shaders");
        return false;
    }
    glLinkProgram(_program);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> buf(static_cast<size_t>(len > 1 ? len : 1), '\0');
        if (len > 1) glGetProgramInfoLog(_program, len, nullptr, buf.data());
        _linkLog = buf.data();
        logPrint(LOG_ERROR, "GLProgram", "program failed to link: %s", _linkLog.c_str());
        _linked = false;
        return false;
    }
    // Must be set before updateUniforms(), which returns with an empty table while the program is
    // not linked.
    _linked = true;
    updateUniforms();
    return true;
}

// Locations may change with each link, so the table and the built-in locations are reset before
// anything is read. A program without a given built-in uniform keeps -1 for it, and the setters
// skip that.
void GLProgram::updateUniforms() {
    _uniforms.clear();
    _locP = _locMV = _locMVP = _locTexture = _locAlpha = -1;
    if (!_program || !_linked) return;
    GLint count = 0, maxLen = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLen);
    // The reported maximum includes the terminating zero; 64 bytes serve when GL reports 0.
    std::vector<char> name(static_cast<size_t>(maxLen > 0 ? maxLen + 1 : 64));
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), nullptr, &size, &type,
                           name.data());
        std::string n(name.data());
        // Arrays are reported as "name[0]"; keep the plain name too.
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        GLint loc = glGetUniformLocation(_program, n.c_str());
        // Built-in uniforms (names starting with "gl_") can be listed as active but have no
        // location, so they are left out. An array "u_x[0]" of 4 elements is stored as "u_x" with
        // size 4.
        if (loc >= 0) _uniforms[n] = UniformInfo{loc, type, size};
    }
    _locP = getUniformLocation(UNIFORM_NAME_P_MATRIX);
    _locMV = getUniformLocation(UNIFORM_NAME_MV_MATRIX);
    _locMVP = getUniformLocation(UNIFORM_NAME_MVP_MATRIX);
    _locTexture = getUniformLocation(UNIFORM_NAME_TEXTURE);
    _locAlpha = getUniformLocation(UNIFORM_NAME_ALPHA_TEST_VALUE);
    // glUniform1i writes to the program in use, so this one is selected first and stays selected
    // afterwards. Unit 0 is thereby reserved for u_texture; GLProgramState hands out units from 1.
    if (_locTexture >= 0) {
        glUseProgram(_program);
        glUniform1i(_locTexture, 0);
    }
}

int GLProgram::getUniformLocation(const std::string& name) const {
    auto it = _uniforms.find(name);
    return it == _uniforms.end() ? -1 : it->second.location;
}

unsigned int GLProgram::getUniformType(const std::string& name) const {
    auto it = _uniforms.find(name);
    return it == _uniforms.end() ? 0u : it->second.type;
}

// Asks GL on each call, unlike the uniform lookups, which read the table.
int GLProgram::getAttribLocation(const std::string& name) const {
    if (!_program || !RenderBackend::isGLCurrent()) return -1;
    return glGetAttribLocation(_program, name.c_str());
}

void GLProgram::use() {
    // A program of another (dead) context must not select a stranger's program.
    if (_program && RenderBackend::getCurrentContextId() == _contextId) glUseProgram(_program);
}

// Call use() first: the values go to whichever program is selected. The product is computed only
// for programs that have u_MVPMatrix. ES 2 accepts no transposing, hence GL_FALSE.
void GLProgram::setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView) {
    if (!_program || RenderBackend::getCurrentContextId() != _contextId) return;
    if (_locP >= 0) glUniformMatrix4fv(_locP, 1, GL_FALSE, projection.m);
    if (_locMV >= 0) glUniformMatrix4fv(_locMV, 1, GL_FALSE, modelView.m);
    if (_locMVP >= 0) {
        Mat4 mvp = projection * modelView;
        glUniformMatrix4fv(_locMVP, 1, GL_FALSE, mvp.m);
    }
}

// This and the setters below write to the program in use, not necessarily to this object, so use()
// has to come first. A location of -1 is skipped, which lets callers pass the result of a failed
// lookup.
void GLProgram::setUniformLocationWith1i(int loc, int v) {
    if (loc >= 0 && RenderBackend::isGLCurrent()) glUniform1i(loc, v);
}
void GLProgram::setUniformLocationWith1f(int loc, float v) {
    if (loc >= 0 && RenderBackend::isGLCurrent()) glUniform1f(loc, v);
}
void GLProgram::setUniformLocationWith2f(int loc, float a, float b) {
    if (loc >= 0 && RenderBackend::isGLCurrent()) glUniform2f(loc, a, b);
}
void GLProgram::setUniformLocationWith3f(int loc, float a, float b, float c) {
    if (loc >= 0 && RenderBackend::isGLCurrent()) glUniform3f(loc, a, b, c);
}
void GLProgram::setUniformLocationWith4f(int loc, float a, float b, float c, float d) {
    if (loc >= 0 && RenderBackend::isGLCurrent()) glUniform4f(loc, a, b, c, d);
}
// `m` must hold 16 floats for each matrix: a count of 2 reads 32.
void GLProgram::setUniformLocationWithMatrix4fv(int loc, const float* m, int count) {
    if (loc >= 0 && m && RenderBackend::isGLCurrent()) glUniformMatrix4fv(loc, count, GL_FALSE, m);
}

} // namespace eng
