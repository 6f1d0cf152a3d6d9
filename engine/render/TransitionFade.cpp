/*
 * Covers the outgoing scene with a coloured layer, swaps the scenes while it is opaque, then
 * uncovers the incoming one. Creation stores the colour, onEnter builds the layer and its action
 * sequence, and onExit takes the layer away.
 */
#include "engine/render/TransitionFade.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Director.h"

namespace eng {

// --- TransitionFade ----------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return createInitialisedBy<TransitionFade>([&](TransitionFade* t) { return t->initWithDuration(duration, scene, color); });
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    _fadeColor = color;
    return true;
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(Color4B(_fadeColor, 0));
    // Hidden until hideOutShowIn, or the incoming scene would show through the still transparent
    // layer.
    _inScene->setVisible(false);
    addChild(layer, 2, kFadeLayerTag);
    // The two callbacks take no time, so a duration of 1.2 is 0.6 of covering and 0.6 of
    // uncovering.
    const float half = _duration / 2;
    layer->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                      FadeOut::create(half), CallFunc::create([this] { finish(); }), nullptr));
}

void TransitionFade::onExit() {
    TransitionScene::onExit();
    // Found by tag, as no pointer to the layer is kept.
    removeChildByTag(kFadeLayerTag, true);
}

} // namespace eng
