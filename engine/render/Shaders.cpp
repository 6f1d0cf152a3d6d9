/*
 * Holds the GLSL text of the standard vertex and fragment programs as constant strings. A vertex
 * program positions the vertex and hands its colour, and its texture coordinates if it has them,
 * to the fragment program through varyings, so a varying renamed on one side must be renamed on
 * the other. The noMVP programs apply only u_PMatrix, so the node's transform must already be in
 * the vertices.
 */
#include "engine/render/Shaders.h"

namespace eng::shaders {

const char* const positionTextureColor_noMVP_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_PMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const positionTextureColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const positionTextureColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// The test reads the texture's alpha before the vertex colour is applied, so fading a sprite does
// not change which fragments are cut. With a threshold of 0.5, an alpha of exactly 0.5 is
// discarded.
const char* const positionTextureColorAlphaTest_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaValue;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    if (texColor.a <= u_alphaValue) discard;
    gl_FragColor = texColor * v_color;
}
)";

// The alpha scales all four channels: colour (1, 0.5, 0, 1) at alpha 0.5 gives (0.5, 0.25, 0,
// 0.5).
const char* const positionTextureA8Color_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord).a;
}
)";

const char* const positionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";

const char* const positionColor_noMVP_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_PMatrix;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_color = a_color;
}
)";

const char* const positionColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

} // namespace eng::shaders
