/*
 * Purges holders before what they hold: a cached font still alive would keep its page textures in
 * use.
 */
#include "engine/render/RenderCaches.h"

#include "engine/render/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {

void purgeUnusedRenderCaches() {
    Label::purgeCachedFonts();
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    TextureCache::getInstance()->removeUnusedTextures();
}

} // namespace eng
