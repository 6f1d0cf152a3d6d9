#pragma once
// Named programs for the whole process, with the standard programs loaded on
// first use (names in GLProgram: SHADER_NAME_...).
//
// Programs belong to a GL context: when the current backend's context is not
// the one the cache was filled under, getInstance() starts afresh.
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace eng {

class GLProgram;

class GLProgramCache {
public:
    static GLProgramCache* getInstance();
    static void destroyInstance();

    // The program of that name, or null.
    GLProgram* getGLProgram(const std::string& name) const;
    // Stores (retains) `program` under `name`, replacing an older one.
    void addGLProgram(GLProgram* program, const std::string& name);
    void removeGLProgram(const std::string& name);
    size_t size() const { return _programs.size(); }

    void loadDefaultGLPrograms();
    void reloadDefaultGLPrograms();

private:
    GLProgramCache();
    ~GLProgramCache();
    void clear();

    std::unordered_map<std::string, GLProgram*> _programs;
    unsigned int _contextId = 0;
};

} // namespace eng
