#pragma once
// Dropping what the picture caches hold and nothing else uses, in the order
// that frees the most: glyph atlases and bitmap fonts (which hold their page
// textures), then sprite frames nothing but the frame cache holds, then
// textures nothing but the texture cache holds. Meant for the director's
// purge of cached data (Director::setPurgeCachedDataHook) when a scene leaves.
namespace eng {

void purgeUnusedRenderCaches();

} // namespace eng
