/*
 * Provides GLSL fragment programs as string constants, joined at compile time from macro pieces,
 * so the shared head and the HSL functions exist once in the source and are copied into each
 * program that uses them. The two-picture programs read the mask at the picture's own texture
 * coordinates, so it is stretched over the same area. The unit of `resolution` differs: the blurs
 * multiply texel offsets by it, so they need one over the texture size, while the mosaic divides
 * by it and needs the size itself. The blur draws the plain texel when its step or radius yields
 * no sample.
 */
#include "nodes/YKShaderSources.h"

// Shared head of every program: precision, the vertex program's varyings and
// the picture.
#define YK_FRAG_HEAD                                                                                   \
    "#ifdef GL_ES\n"                                                                                   \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"                                                              \
    "precision highp float;\n"                                                                         \
    "#else\n"                                                                                          \
    "precision mediump float;\n"                                                                       \
    "#endif\n"                                                                                         \
    "#endif\n"                                                                                         \
    "varying vec4 v_color;\n"                                                                          \
    "varying vec2 v_texCoord;\n"                                                                       \
    "uniform sampler2D u_texture;\n"

// Hue, saturation and lightness of channels in 0..1, and back.
#define YK_FRAG_HSL                                                                                    \
    "vec3 rgb2hsl(vec3 c) {\n"                                                                         \
    "    float hi = max(max(c.r, c.g), c.b);\n"                                                        \
    "    float lo = min(min(c.r, c.g), c.b);\n"                                                        \
    "    float l = (hi + lo) * 0.5;\n"                                                                 \
    "    float h = 0.0;\n"                                                                             \
    "    float s = 0.0;\n"                                                                             \
    "    float d = hi - lo;\n"                                                                         \
    "    if (d > 0.0) {\n"                                                                             \
    "        s = l > 0.5 ? d / (2.0 - hi - lo) : d / (hi + lo);\n"                                     \
    "        if (hi == c.r) h = (c.g - c.b) / d + (c.g < c.b ? 6.0 : 0.0);\n"                          \
    "        else if (hi == c.g) h = (c.b - c.r) / d + 2.0;\n"                                         \
    "        else h = (c.r - c.g) / d + 4.0;\n"                                                        \
    "        h /= 6.0;\n"                                                                              \
    "    }\n"                                                                                          \
    "    return vec3(h, s, l);\n"                                                                      \
    "}\n"                                                                                              \
    "float hue2rgb(float p, float q, float t) {\n"                                                     \
    "    if (t < 0.0) t += 1.0;\n"                                                                     \
    "    if (t > 1.0) t -= 1.0;\n"                                                                     \
    "    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;\n"                                           \
    "    if (t < 0.5) return q;\n"                                                                     \
    "    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;\n"                             \
    "    return p;\n"                                                                                  \
    "}\n"                                                                                              \
    "vec3 hsl2rgb(vec3 hsl) {\n"                                                                       \
    "    if (hsl.y <= 0.0) return vec3(hsl.z);\n"                                                      \
    "    float q = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.z * hsl.y;\n"             \
    "    float p = 2.0 * hsl.z - q;\n"                                                                 \
    "    return vec3(hue2rgb(p, q, hsl.x + 1.0 / 3.0), hue2rgb(p, q, hsl.x), hue2rgb(p, q, hsl.x - 1.0 / 3.0));\n" \
    "}\n"

// The four HSL mixes with the mask picture: MIX picks the mixed HSL from
// hc (the picture's) and hm (the mask's).
#define YK_FRAG_HSL_MIX(MIX)                                                                           \
    YK_FRAG_HEAD                                                                                       \
    "uniform sampler2D u_mask;\n" YK_FRAG_HSL                                                          \
    "void main() {\n"                                                                                  \
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"                                                 \
    "    vec4 m = texture2D(u_mask, v_texCoord);\n"                                                    \
    "    if (m.a == 0.0 || c.a == 0.0) {\n"                                                            \
    "        gl_FragColor = v_color * c;\n"                                                            \
    "        return;\n"                                                                                \
    "    }\n"                                                                                          \
    "    vec3 hc = rgb2hsl(c.rgb);\n"                                                                  \
    "    vec3 hm = rgb2hsl(m.rgb);\n"                                                                  \
    "    gl_FragColor = v_color * vec4(hsl2rgb(" MIX "), c.a);\n"                                      \
    "}\n"

// Takes the hue from the mask and keeps the picture's saturation and lightness. Picture (0.5,
// 0.25, 0.25) has HSL (0, 1/3, 0.375); a pure green mask has hue 1/3, and the result is (0.25,
// 0.5, 0.25). A grey mask reports hue 0 and so turns colours towards red, while a grey picture
// stays grey. In all four mixes the mask's alpha is only tested for zero, where the picture is
// drawn unmixed; it does not weight the mix.
const char* const ykshader_sprite_hue_frag = YK_FRAG_HSL_MIX("vec3(hm.x, hc.y, hc.z)");
// Takes the saturation from the mask. The same picture (0.5, 0.25, 0.25) under a pure green mask,
// whose saturation is 1, becomes (0.75, 0, 0). A grey mask drains the picture to grey at its own
// lightness. A grey picture has hue 0, so a saturated mask colours it red rather than leaving it
// grey.
const char* const ykshader_sprite_saturation_frag = YK_FRAG_HSL_MIX("vec3(hc.x, hm.y, hc.z)");
// Takes the lightness from the mask. Picture (0.5, 0.25, 0.25) under pure green, whose lightness
// is 0.5, becomes (2/3, 1/3, 1/3). A white mask gives white and a black one black, whatever the
// picture's hue and saturation.
const char* const ykshader_sprite_luminosity_frag = YK_FRAG_HSL_MIX("vec3(hc.x, hc.y, hm.z)");
// Takes hue and saturation from the mask, so the picture's shading remains under the mask's
// colour: (0.5, 0.25, 0.25) under pure green becomes (0, 0.75, 0). A grey mask leaves a grey
// version of the picture.
const char* const ykshader_sprite_color_frag = YK_FRAG_HSL_MIX("vec3(hm.x, hm.y, hc.z)");

// Named "screen", it multiplies picture and mask.
const char* const ykshader_sprite_screen_frag = YK_FRAG_HEAD
    "uniform sampler2D u_mask;\n"
    "void main() {\n"
    "    gl_FragColor = v_color * texture2D(u_texture, v_texCoord) * texture2D(u_mask, v_texCoord);\n"
    "}\n";

// Named "multiply", it screens: 1 - (1 - c)(1 - m).
const char* const ykshader_sprite_multiply_frag = YK_FRAG_HEAD
    "uniform sampler2D u_mask;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    vec4 m = texture2D(u_mask, v_texCoord);\n"
    "    gl_FragColor = v_color * vec4(vec3(1.0) - (vec3(1.0) - c.rgb) * (vec3(1.0) - m.rgb), c.a);\n"
    "}\n";

const char* const ykshader_sprite_overlay_frag = YK_FRAG_HEAD
    "uniform sampler2D u_mask;\n"
    "float overlay(float b, float s) {\n"
    "    return b < 0.5 ? 2.0 * b * s : 1.0 - 2.0 * (1.0 - b) * (1.0 - s);\n"
    "}\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    vec4 m = texture2D(u_mask, v_texCoord);\n"
    "    vec3 o = vec3(overlay(c.r, m.r), overlay(c.g, m.g), overlay(c.b, m.b));\n"
    "    gl_FragColor = v_color * vec4(o, c.a);\n"
    "}\n";

// Colours the picture with one constant colour, c_mask, given in 0..1. The hue is the constant's
// alone; saturation and lightness are products of both colours and their scale. With c_mask pure
// blue (lightness 0.5), s_scale 1 and l_scale 2, picture (0.5, 0.25, 0.25) becomes (0.25, 0.25,
// 0.5); with l_scale 1 it would come out half as light. The products are not clamped before
// hsl2rgb, and an s_scale of 0 gives plain grey.
const char* const ykshader_sprite_color_hsl_frag = YK_FRAG_HEAD
    "uniform float s_scale;\n"
    "uniform float l_scale;\n"
    "uniform vec3 c_mask;\n" YK_FRAG_HSL
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    vec3 hc = rgb2hsl(c.rgb);\n"
    "    vec3 hk = rgb2hsl(c_mask);\n"
    "    vec3 mixed = vec3(hk.x, hk.y * hc.y * s_scale, hc.z * hk.z * l_scale);\n"
    "    gl_FragColor = v_color * vec4(hsl2rgb(mixed), c.a);\n"
    "}\n";

// The luma weights add up to 1, so white stays white, while pure red gives 0.299 and pure green
// 0.587. The vertex colour is applied before the weighting: a tint changes how bright the grey is
// and never brings colour back. A red vertex colour on a white texel therefore gives 0.299.
const char* const ykshader_sprite_gray_frag = YK_FRAG_HEAD
    "void main() {\n"
    "    vec4 c = v_color * texture2D(u_texture, v_texCoord);\n"
    "    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
    "    gl_FragColor = vec4(g, g, g, c.a);\n"
    "}\n";

// Tent-weighted average over offsets -R + s, -R + 2s, ... below R (texels).
// The loop bounds only satisfy GLSL ES's constant-bound rule; the walks end
// at their break, so any sample count up to 512 is taken whole.
const char* const ykshader_sprite_blur_frag = YK_FRAG_HEAD
    "uniform vec2 resolution;\n"
    "uniform float blurRadius;\n"
    "uniform float sampleNum;\n"
    "uniform float sampleStep;\n"
    "void main() {\n"
    "    vec4 sum = vec4(0.0);\n"
    "    float total = 0.0;\n"
    "    float r = blurRadius;\n"
    "    float s = sampleStep;\n"
    "    if (s > 0.0) {\n"
    "        for (int i = 0; i < 1024; ++i) {\n"
    "            float x = -r + s * float(i + 1);\n"
    "            if (x >= r) break;\n"
    "            for (int j = 0; j < 1024; ++j) {\n"
    "                float y = -r + s * float(j + 1);\n"
    "                if (y >= r) break;\n"
    "                float w = (r - abs(x)) * (r - abs(y));\n"
    "                sum += texture2D(u_texture, v_texCoord + vec2(x, y) * resolution) * w;\n"
    "                total += w;\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "    vec4 c = total > 0.0 ? sum / total : texture2D(u_texture, v_texCoord);\n"
    "    gl_FragColor = c * v_color;\n"
    "}\n";

// A fixed 5 x 5 tent: samples 5/3 texels apart, weights 25 at the centre, 225 in all.
const char* const ykshader_sprite_blurquick_frag = YK_FRAG_HEAD
    "uniform vec2 resolution;\n"
    "void main() {\n"
    "    vec4 sum = vec4(0.0);\n"
    "    for (int i = -2; i <= 2; ++i) {\n"
    "        for (int j = -2; j <= 2; ++j) {\n"
    "            float fi = float(i);\n"
    "            float fj = float(j);\n"
    "            float w = (5.0 - 5.0 * abs(fi) / 3.0) * (5.0 - 5.0 * abs(fj) / 3.0);\n"
    "            sum += texture2D(u_texture, v_texCoord + vec2(fi, fj) * (5.0 / 3.0) * resolution) * w;\n"
    "        }\n"
    "    }\n"
    "    gl_FragColor = sum / 225.0 * v_color;\n"
    "}\n";

// The average of the n x n texels of the fragment's cell (n = mosaic), the
// cell grid laid on window positions (cells up to 1024 wide are taken whole).
// The vertex colour is not applied.
const char* const ykshader_sprite_mosaic_frag = YK_FRAG_HEAD
    "uniform vec2 resolution;\n"
    "uniform float mosaic;\n"
    "void main() {\n"
    "    float n = max(floor(mosaic), 1.0);\n"
    "    vec2 o = mod(gl_FragCoord.xy, n);\n"
    "    vec4 sum = vec4(0.0);\n"
    "    float count = 0.0;\n"
    "    for (int i = 0; i < 1024; ++i) {\n"
    "        if (float(i) >= n) break;\n"
    "        for (int j = 0; j < 1024; ++j) {\n"
    "            if (float(j) >= n) break;\n"
    "            sum += texture2D(u_texture, v_texCoord - (o + vec2(float(i), float(j))) / resolution);\n"
    "            count += 1.0;\n"
    "        }\n"
    "    }\n"
    "    gl_FragColor = sum / count;\n"
    "}\n";
