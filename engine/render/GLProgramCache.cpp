/*
 * Owns the named programs through one reference each and fills itself with the standard set when
 * constructed. getInstance() compares the stored context id with the current one and rebuilds the
 * cache on a mismatch, so pointers from it should not be held across a context change without a
 * reference. The shared GLProgramState objects hold programs too, and are therefore purged
 * whenever the cache is destroyed or reloaded.
 */
#include "engine/render/GLProgramCache.h"

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Shaders.h"

namespace eng {
namespace {
GLProgramCache* g_cache = nullptr;
} // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (g_cache && g_cache->_contextId != RenderBackend::getCurrentContextId()) destroyInstance();
    if (!g_cache) g_cache = new GLProgramCache();
    return g_cache;
}

// States go first, since each retains its program and would keep it alive past the cache. Works
// without an instance as well: the states are still purged.
void GLProgramCache::destroyInstance() {
    GLProgramState::purgeSharedStates();
    delete g_cache;
    g_cache = nullptr;
}

// `g_cache` is not assigned yet while this runs, so nothing called from the loading may use
// getInstance(); it would construct another cache.
GLProgramCache::GLProgramCache() : _contextId(RenderBackend::getCurrentContextId()) { loadDefaultGLPrograms(); }

GLProgramCache::~GLProgramCache() { clear(); }

void GLProgramCache::clear() {
    for (auto& kv : _programs) kv.second->release();
    _programs.clear();
}

GLProgram* GLProgramCache::getGLProgram(const std::string& name) const {
    auto it = _programs.find(name);
    return it == _programs.end() ? nullptr : it->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& name) {
    if (!program) return;
    // Retained before the old entry is released, so storing the same program again under its name
    // cannot destroy it.
    program->retain();
    auto it = _programs.find(name);
    if (it != _programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        _programs.emplace(name, program);
    }
}

void GLProgramCache::removeGLProgram(const std::string& name) {
    auto it = _programs.find(name);
    if (it == _programs.end()) return;
    it->second->release();
    _programs.erase(it);
}

void GLProgramCache::loadDefaultGLPrograms() {
    struct Def {
        const char* name;
        const char* vert;
        const char* frag;
    };
    const Def defs[] = {
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, shaders::positionTextureColor_vert,
         shaders::positionTextureColor_frag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, shaders::positionTextureColor_noMVP_vert,
         shaders::positionTextureColor_frag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, shaders::positionTextureColor_vert,
         shaders::positionTextureColorAlphaTest_frag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP, shaders::positionTextureColor_noMVP_vert,
         shaders::positionTextureColorAlphaTest_frag},
        {GLProgram::SHADER_NAME_POSITION_COLOR, shaders::positionColor_vert, shaders::positionColor_frag},
        {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, shaders::positionColor_noMVP_vert, shaders::positionColor_frag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, shaders::positionTextureColor_noMVP_vert,
         shaders::positionTextureA8Color_frag},
    };
    for (const Def& d : defs) {
        auto* p = new GLProgram();
        // A program that fails is logged and stored all the same; its isLinked() is false.
        if (!p->initWithByteArrays(d.vert, d.frag))
            logPrint(LOG_ERROR, "GLProgram", "standard program %s failed", d.name);
        addGLProgram(p, d.name);
        // Gives up the reference from `new`; the map's own remains.
        p->release();
    }
}

// Replaces the standard names only; programs added under other names stay in the map.
void GLProgramCache::reloadDefaultGLPrograms() {
    GLProgramState::purgeSharedStates();
    _contextId = RenderBackend::getCurrentContextId();
    loadDefaultGLPrograms();
}

} // namespace eng
