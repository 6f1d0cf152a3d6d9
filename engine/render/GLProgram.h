#pragma once
// A GL program made from vertex and fragment text.
//
// initWithByteArrays compiles both stages, binds the standard attributes
// (a_position 0, a_color 1, a_texCoord 2), links and reads the uniforms. Each
// failing step returns false and writes the GL log as one log line under the
// tag "GLProgram"; the compile and link logs stay readable. Without GL (null
// backend) every step succeeds and no location is known (-1).
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/math/Math.h"

namespace eng {

class GLProgram : public Ref {
public:
    // Standard attribute locations.
    enum : unsigned int { VERTEX_ATTRIB_POSITION = 0, VERTEX_ATTRIB_COLOR = 1, VERTEX_ATTRIB_TEX_COORD = 2 };

    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
    static constexpr const char* UNIFORM_NAME_P_MATRIX = "u_PMatrix";
    static constexpr const char* UNIFORM_NAME_MV_MATRIX = "u_MVMatrix";
    static constexpr const char* UNIFORM_NAME_MVP_MATRIX = "u_MVPMatrix";
    static constexpr const char* UNIFORM_NAME_TEXTURE = "u_texture";
    static constexpr const char* UNIFORM_NAME_ALPHA_TEST_VALUE = "u_alphaValue";

    // Names of the standard programs in the program cache.
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MVP =
        "ShaderPositionTextureColorAlphaTest_noMVP";
    static constexpr const char* SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
    static constexpr const char* SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color_noMVP";

    // Compiled, linked and with its uniforms read; null (and a log line) on failure.
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource);

    GLProgram() = default;
    ~GLProgram() override;

    // Compiles, binds the standard attributes, links and reads the uniforms.
    [[nodiscard]] bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    // For programs that bind more attributes: compile only (no link).
    bool compile(const char* vertexSource, const char* fragmentSource);
    void bindAttribLocation(const std::string& name, unsigned int index);
    void bindPredefinedVertexAttribs();
    bool link();
    // Reads the active uniforms and the built-in locations; link calls it.
    void updateUniforms();

    bool isLinked() const { return _linked; }
    unsigned int getProgram() const { return _program; }
    const std::string& getCompileLog() const { return _compileLog; }
    const std::string& getLinkLog() const { return _linkLog; }

    // -1 when the program has no such active uniform / attribute.
    int getUniformLocation(const std::string& name) const;
    int getAttribLocation(const std::string& name) const;
    bool hasUniform(const std::string& name) const { return getUniformLocation(name) >= 0; }

    void use();
    // Sets u_PMatrix, u_MVMatrix and u_MVPMatrix where the program has them.
    void setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView);

    void setUniformLocationWith1i(int location, int v);
    void setUniformLocationWith1f(int location, float v);
    void setUniformLocationWith2f(int location, float a, float b);
    void setUniformLocationWith3f(int location, float a, float b, float c);
    void setUniformLocationWith4f(int location, float a, float b, float c, float d);
    void setUniformLocationWithMatrix4fv(int location, const float* m, int count = 1);

    int getBuiltinLocationP() const { return _locP; }
    int getBuiltinLocationMV() const { return _locMV; }
    int getBuiltinLocationMVP() const { return _locMVP; }
    int getBuiltinLocationTexture() const { return _locTexture; }
    int getBuiltinLocationAlphaValue() const { return _locAlpha; }

    // The GL type of an active uniform (GL_FLOAT_VEC2 ...), 0 when unknown.
    unsigned int getUniformType(const std::string& name) const;

private:
    bool compileShader(unsigned int type, const char* source, unsigned int* out);
    void deleteGLObjects();

    unsigned int _program = 0;
    unsigned int _vertShader = 0, _fragShader = 0;
    uint32_t _contextId = 0;
    bool _linked = false;
    std::string _compileLog, _linkLog;
    struct UniformInfo {
        int location;
        unsigned int type;
        int size;
    };
    std::unordered_map<std::string, UniformInfo> _uniforms;
    int _locP = -1, _locMV = -1, _locMVP = -1, _locTexture = -1, _locAlpha = -1;
};

} // namespace eng
