/*
 * Chooses at compile time, by whether a header can be found, between working scroll-layer and
 * particle functions and replacements with the same signatures. Callers therefore need no
 * conditionals of their own: with a kind absent, its cast answers null and its setters do nothing.
 */
#include "layout/LayoutOptionalKinds.h"

#include "engine/base/Log.h"
#include "nodes/YKLayer.h"

#if __has_include("nodes/YKScrollLayer.h")
#include "nodes/YKScrollLayer.h"
#define ZELLY_HAS_SCROLL_LAYERS 1
#endif
#if __has_include("engine/render/ParticleSystem.h")
#include "engine/render/ParticleSystem.h"
#define ZELLY_HAS_PARTICLES 1
#endif

namespace layoutkinds {

YKLayerJson* newLayout2x() { return nullptr; }

#ifdef ZELLY_HAS_SCROLL_LAYERS
eng::Node* newScrollLayer(bool horizontal) {
    if (horizontal) return YKHScrollLayer::create();
    return YKVScrollLayer::create();
}
YKScrollLayer* asScrollLayer(eng::Node* node) { return dynamic_cast<YKScrollLayer*>(node); }
// False also for a node that is no scroll layer, so it does not prove a horizontal one.
bool isVerticalScrollLayer(eng::Node* node) {
    YKScrollLayer* s = asScrollLayer(node);
    return s && !s->isHScrollbox();
}
void setPaged(eng::Node* node, bool paged) {
    if (YKScrollLayer* s = asScrollLayer(node)) s->setPaged(paged);
}
void makeStrip(eng::Node* node) {
    // Passes on the clip setting the layer has now, so set that before calling this.
    if (YKScrollLayer* s = asScrollLayer(node)) s->initWithSubNodes(s->isClipAreaEnabled());
}
#else
eng::Node* newScrollLayer(bool horizontal) {
    eng::logPrint(eng::LOG_INFO, "YKLayerJson", "scroll layers are not built in: a plain %s layer stands in",
                  horizontal ? "horizontal" : "vertical");
    return YKLayer::create();
}
YKScrollLayer* asScrollLayer(eng::Node*) { return nullptr; }
bool isVerticalScrollLayer(eng::Node*) { return false; }
void setPaged(eng::Node*, bool) {}
void makeStrip(eng::Node*) {}
#endif

#ifdef ZELLY_HAS_PARTICLES
eng::ParticleSystemQuad* asParticle(eng::Node* node) { return dynamic_cast<eng::ParticleSystemQuad*>(node); }
#else
eng::ParticleSystemQuad* asParticle(eng::Node*) { return nullptr; }
#endif

} // namespace layoutkinds
