#pragma once
// Fragment programs of the shader sprites, written against the engine's
// standard position-texture-colour vertex program without the model-view-
// projection matrix (varyings v_color and v_texCoord, sampler u_texture).
// Programs that mix in a second picture sample it from u_mask.
extern const char* const ykshader_sprite_hue_frag;
extern const char* const ykshader_sprite_saturation_frag;
extern const char* const ykshader_sprite_luminosity_frag;
extern const char* const ykshader_sprite_color_frag;
extern const char* const ykshader_sprite_screen_frag;
extern const char* const ykshader_sprite_multiply_frag;
extern const char* const ykshader_sprite_overlay_frag;
extern const char* const ykshader_sprite_color_hsl_frag;
extern const char* const ykshader_sprite_gray_frag;
extern const char* const ykshader_sprite_blur_frag;
extern const char* const ykshader_sprite_blurquick_frag;
extern const char* const ykshader_sprite_mosaic_frag;
