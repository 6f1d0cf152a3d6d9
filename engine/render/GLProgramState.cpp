/*
 * Stores uniform values for a program and sends them to GL when a draw applies the state. Setters
 * only record into `_uniforms`, one slot per location; apply() then selects the program, sets the
 * built-in matrices and uploads the slots. A state retains its program and its texture objects.
 * States from getOrCreateWithGLProgram() are shared by all users of a program, so a value set
 * through one pointer shows up in every draw with that state; create() gives a separate one.
 */
#include "engine/render/GLProgramState.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <unordered_map>

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {
namespace {
std::unordered_map<GLProgram*, GLProgramState*>& sharedStates() {
    // Never destroyed: states still in it at exit stay reachable.
    static auto* m = new std::unordered_map<GLProgram*, GLProgramState*>();
    return *m;
}
} // namespace

GLProgramState* GLProgramState::create(GLProgram* program) {
    if (!program) return nullptr;
    return createInitialisedBy<GLProgramState>([&](GLProgramState* s) {
        s->setGLProgram(program);
        return true;
    });
}

// The result belongs to the map: a caller that needs it beyond purgeSharedStates() must retain it.
// The state's own reference to the program keeps the key's address from being reused by another
// program.
GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    if (!program) return nullptr;
    auto& m = sharedStates();
    auto it = m.find(program);
    if (it != m.end()) return it->second;
    auto* s = new GLProgramState();
    s->setGLProgram(program);
    m.emplace(program, s);  // the map keeps the first reference
    return s;
}

// Null when the cache has no program of that name. Fetching the cache can itself purge the shared
// states if the context has changed.
GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name) {
    return getOrCreateWithGLProgram(GLProgramCache::getInstance()->getGLProgram(name));
}

void GLProgramState::purgeSharedStates() {
    auto& m = sharedStates();
    // Copies pointers, not references. The map is emptied before the releases, so code run by a
    // destructor finds no state that is about to go.
    auto copy = m;
    m.clear();
    for (auto& kv : copy) kv.second->release();
}

GLProgramState::~GLProgramState() {
    for (auto& u : _uniforms)
        if (u.textureObject) u.textureObject->release();
    if (_program) _program->release();
}

// Locations mean nothing in another program, so a change drops all stored values and their
// textures. Setting the same program again keeps them.
void GLProgramState::setGLProgram(GLProgram* program) {
    if (program == _program) return;
    if (program) program->retain();
    if (_program) _program->release();
    _program = program;
    for (auto& u : _uniforms)
        if (u.textureObject) u.textureObject->release();
    _uniforms.clear();
}

// Returns the slot of a location, making it when needed. The reference points into the vector, so
// it holds only until the next slot is added.
GLProgramState::Uniform& GLProgramState::slot(int location, Kind kind) {
    for (auto& u : _uniforms) {
        if (u.location == location) {
            // A slot that stops being a texture gives up its object; otherwise the setters for
            // plain values would leave it retained.
            if (u.kind == Kind::TEXTURE && kind != Kind::TEXTURE && u.textureObject) {
                u.textureObject->release();
                u.textureObject = nullptr;
            }
            // Chosen while the slot still has its old kind, so its own former unit is not counted.
            // A slot that already is a texture keeps its unit.
            if (kind == Kind::TEXTURE && u.kind != Kind::TEXTURE) u.unit = nextTextureUnit();
            u.kind = kind;
            return u;
        }
    }
    Uniform u;
    u.location = location;
    u.kind = kind;
    if (kind == Kind::TEXTURE) u.unit = nextTextureUnit();
    _uniforms.push_back(u);
    return _uniforms.back();
}

// One above the highest unit in use, starting at 1 because unit 0 is for u_texture. With units 1
// and 2 taken the result is 3; if the slot on 1 then changes kind, the result is still 3, as gaps
// are not filled.
int GLProgramState::nextTextureUnit() const {
    int unit = 1;
    for (const auto& u : _uniforms)
        if (u.kind == Kind::TEXTURE && u.unit >= unit) unit = u.unit + 1;
    return unit;
}

void GLProgramState::setUniformInt(int loc, int v) {
    if (loc < 0) return;
    slot(loc, Kind::INT).i = v;
}
void GLProgramState::setUniformFloat(int loc, float v) {
    if (loc < 0) return;
    slot(loc, Kind::FLOAT).f[0] = v;
}
void GLProgramState::setUniformVec2(int loc, const Vec2& v) {
    if (loc < 0) return;
    auto& u = slot(loc, Kind::VEC2);
    u.f[0] = v.x;
    u.f[1] = v.y;
}
void GLProgramState::setUniformVec3(int loc, const Vec3& v) {
    if (loc < 0) return;
    auto& u = slot(loc, Kind::VEC3);
    u.f[0] = v.x;
    u.f[1] = v.y;
    u.f[2] = v.z;
}
void GLProgramState::setUniformVec4(int loc, const Vec4& v) {
    if (loc < 0) return;
    auto& u = slot(loc, Kind::VEC4);
    u.f[0] = v.x;
    u.f[1] = v.y;
    u.f[2] = v.z;
    u.f[3] = v.w;
}
void GLProgramState::setUniformMat4(int loc, const Mat4& m) {
    if (loc < 0) return;
    std::memcpy(slot(loc, Kind::MAT4).f, m.m, sizeof(m.m));
}
void GLProgramState::setUniformTexture(int loc, Texture2D* texture) {
    if (loc < 0) return;
    auto& u = slot(loc, Kind::TEXTURE);
    // Retain before release, so setting the texture already held cannot destroy it.
    if (texture) texture->retain();
    if (u.textureObject) u.textureObject->release();
    u.textureObject = texture;
    u.texture = texture ? texture->getName() : 0;
}
// Takes a bare GL name without any ownership: the caller keeps the texture alive for as long as
// the state is applied.
void GLProgramState::setUniformTexture(int loc, unsigned int name) {
    if (loc < 0) return;
    auto& u = slot(loc, Kind::TEXTURE);
    if (u.textureObject) u.textureObject->release();
    u.textureObject = nullptr;
    u.texture = name;
}

// Body of the setters by name: looks the location up and calls the overload taking a location.
// False when there is no program or no such active uniform, hence also for programs made without
// GL. It expects a parameter called `name` and ends in a return, so nothing can follow it.
#define ENG_BY_NAME(call)                                             \
    int loc = _program ? _program->getUniformLocation(name) : -1;     \
    if (loc < 0) return false;                                        \
    call;                                                             \
    return true

bool GLProgramState::setUniformInt(const std::string& name, int v) { ENG_BY_NAME(setUniformInt(loc, v)); }
bool GLProgramState::setUniformFloat(const std::string& name, float v) { ENG_BY_NAME(setUniformFloat(loc, v)); }
bool GLProgramState::setUniformVec2(const std::string& name, const Vec2& v) { ENG_BY_NAME(setUniformVec2(loc, v)); }
bool GLProgramState::setUniformVec3(const std::string& name, const Vec3& v) { ENG_BY_NAME(setUniformVec3(loc, v)); }
bool GLProgramState::setUniformVec4(const std::string& name, const Vec4& v) { ENG_BY_NAME(setUniformVec4(loc, v)); }
bool GLProgramState::setUniformMat4(const std::string& name, const Mat4& m) { ENG_BY_NAME(setUniformMat4(loc, m)); }
bool GLProgramState::setUniformTexture(const std::string& name, Texture2D* t) {
    ENG_BY_NAME(setUniformTexture(loc, t));
}
bool GLProgramState::setUniformTexture(const std::string& name, unsigned int t) {
    ENG_BY_NAME(setUniformTexture(loc, t));
}
#undef ENG_BY_NAME

// Reads the recorded value, not GL's. A location last set as another kind gives false and leaves
// `out` untouched.
bool GLProgramState::getUniformFloat(int location, float* out) const {
    for (const auto& u : _uniforms) {
        if (u.location == location && u.kind == Kind::FLOAT) {
            if (out) *out = u.f[0];
            return true;
        }
    }
    return false;
}

// Takes the projection of the active renderer, or the identity when there is none.
void GLProgramState::apply(const Mat4& modelView) {
    Renderer* r = Renderer::getActive();
    apply(r ? r->getCurrentProjection() : Mat4::IDENTITY, modelView);
}

// The order matters: uniforms go to the program in use, so it is selected first. Stored values
// follow the built-in matrices and win where both set the same location.
void GLProgramState::apply(const Mat4& projection, const Mat4& modelView) {
    applyGLProgram(projection, modelView);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& projection, const Mat4& modelView) {
    if (!_program) return;
    _program->use();
    _program->setUniformsForBuiltins(projection, modelView);
}

void GLProgramState::applyUniforms() {
    if (!_program || !RenderBackend::isGLCurrent()) return;
    bool touchedUnits = false;
    for (const auto& u : _uniforms) {
        switch (u.kind) {
            case Kind::INT: glUniform1i(u.location, u.i); break;
            case Kind::FLOAT: glUniform1f(u.location, u.f[0]); break;
            case Kind::VEC2: glUniform2fv(u.location, 1, u.f); break;
            case Kind::VEC3: glUniform3fv(u.location, 1, u.f); break;
            case Kind::VEC4: glUniform4fv(u.location, 1, u.f); break;
            case Kind::MAT4: glUniformMatrix4fv(u.location, 1, GL_FALSE, u.f); break;
            case Kind::TEXTURE: {
                // The object is asked for its name at each draw, so a texture whose GL name has
                // changed since it was set is still bound correctly.
                unsigned int name = u.textureObject ? u.textureObject->getName() : u.texture;
                glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u.unit));
                glBindTexture(GL_TEXTURE_2D, name);
                glUniform1i(u.location, u.unit);
                touchedUnits = true;
                break;
            }
        }
    }
    // Later texture binds expect unit 0 to be active; without this they would land on the last
    // unit used here.
    if (touchedUnits) glActiveTexture(GL_TEXTURE0);
}

// Prepares a draw of coloured geometry: applies the given state, or the shared one of the
// position-colour program when it is null, then sets blending. On false, for want of any state,
// neither uniforms nor blending have been touched.
bool applyColourDrawState(GLProgramState* state, const Mat4& transform, const BlendFunc& blend) {
    if (!state) state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR);
    if (!state) return false;
    Renderer* r = Renderer::getActive();
    state->apply(r ? r->getCurrentProjection() : Mat4::IDENTITY, transform);
    if (blend == BlendFunc::DISABLE) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(blend.src, blend.dst);
    }
    return true;
}

} // namespace eng
