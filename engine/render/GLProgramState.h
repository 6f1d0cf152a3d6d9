#pragma once
// A program together with the values of its own uniforms.
//
// Uniforms are set by name (ignored, returning false, when the program has no
// such active uniform) or by location. apply() uses the program, sets the
// built-in matrices and then every stored value; texture uniforms take units
// 1, 2, ... in the order they were first set (unit 0 is the draw's texture).
//
// Sprites share one state per standard program (getOrCreateWithGLProgramName);
// a state with uniforms of its own breaks batching with other states, a
// shared state without any does not.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/math/Math.h"

namespace eng {

class GLProgram;
class Texture2D;

class GLProgramState : public Ref {
public:
    static GLProgramState* create(GLProgram* program);
    // The process-wide shared state of a program (one per program).
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    // As above for a program of the program cache; null when the name is unknown.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);
    // Forgets the shared states (the program cache calls it when it reloads).
    static void purgeSharedStates();

    ~GLProgramState() override;
    GLProgram* getGLProgram() const { return _program; }
    void setGLProgram(GLProgram* program);

    bool setUniformInt(const std::string& name, int v);
    bool setUniformFloat(const std::string& name, float v);
    bool setUniformVec2(const std::string& name, const Vec2& v);
    bool setUniformVec3(const std::string& name, const Vec3& v);
    bool setUniformVec4(const std::string& name, const Vec4& v);
    bool setUniformMat4(const std::string& name, const Mat4& m);
    bool setUniformTexture(const std::string& name, Texture2D* texture);
    bool setUniformTexture(const std::string& name, unsigned int textureName);

    void setUniformInt(int location, int v);
    void setUniformFloat(int location, float v);
    void setUniformVec2(int location, const Vec2& v);
    void setUniformVec3(int location, const Vec3& v);
    void setUniformVec4(int location, const Vec4& v);
    void setUniformMat4(int location, const Mat4& m);
    void setUniformTexture(int location, Texture2D* texture);
    void setUniformTexture(int location, unsigned int textureName);

    // Number of stored uniform values.
    size_t getUniformCount() const { return _uniforms.size(); }
    bool hasOwnUniforms() const { return !_uniforms.empty(); }
    // The stored float of a location (tests); false when none is stored.
    bool getUniformFloat(int location, float* out) const;

    // Uses the program, sets the built-ins with the renderer's projection (or
    // `projection`) and the model-view, then the stored uniforms.
    void apply(const Mat4& modelView);
    void apply(const Mat4& projection, const Mat4& modelView);
    void applyGLProgram(const Mat4& projection, const Mat4& modelView);
    void applyUniforms();

private:
    GLProgramState() = default;
    // The factories construct through the library's one helper.
    template <typename T, typename Init>
    friend T* createInitialisedBy(Init&& init);
    enum class Kind { INT, FLOAT, VEC2, VEC3, VEC4, MAT4, TEXTURE };
    struct Uniform {
        int location = -1;
        Kind kind = Kind::FLOAT;
        float f[16] = {};
        int i = 0;
        unsigned int texture = 0;
        int unit = 0;
        Texture2D* textureObject = nullptr;  // retained
    };
    Uniform& slot(int location, Kind kind);
    int nextTextureUnit() const;

    GLProgram* _program = nullptr;  // retained
    std::vector<Uniform> _uniforms;
};

// For nodes that draw with GL calls of their own: applies `state` (the
// position-colour program when it is null) with the active renderer's
// projection (identity outside a pass) and `transform`, and sets GL blending
// for `blend`. False when there is no program to draw with.
bool applyColourDrawState(GLProgramState* state, const Mat4& transform, const BlendFunc& blend);

} // namespace eng
