#pragma once
// Sources of the standard programs (GLSL ES 1.00).
//
// Names every program can rely on:
//   attributes  a_position (location 0), a_color (1), a_texCoord (2)
//   varyings    v_color (vertex colour, lowp vec4), v_texCoord (mediump vec2)
//   uniforms    u_PMatrix, u_MVMatrix, u_MVPMatrix (mat4), u_texture (sampler2D,
//               unit 0), u_alphaValue (float, alpha-test threshold)
// A fragment program written against the "no MVP" vertex program below gets
// v_color and v_texCoord and samples u_texture.
namespace eng::shaders {

// Position, texture, colour; vertices already in world space (sprite batches).
extern const char* const positionTextureColor_noMVP_vert;
// Position, texture, colour with the model-view-projection matrix.
extern const char* const positionTextureColor_vert;
extern const char* const positionTextureColor_frag;
// Discards fragments whose texture alpha is not above u_alphaValue.
extern const char* const positionTextureColorAlphaTest_frag;
// Colour from the vertex (premultiplied) scaled by the alpha of an A8 texture
// (glyph atlases).
extern const char* const positionTextureA8Color_frag;
// Position and colour, no texture.
extern const char* const positionColor_vert;
extern const char* const positionColor_noMVP_vert;
extern const char* const positionColor_frag;

} // namespace eng::shaders
