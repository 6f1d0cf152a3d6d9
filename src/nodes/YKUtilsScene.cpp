// YKUtils: scene replacement.
#include "engine/scene/Director.h"
#include "engine/render/TransitionFade.h"
#include "nodes/YKUtils.h"

void YKUtils::showScene(eng::Scene* scene, float duration) {
    if (!scene) return;
    eng::Director* director = eng::Director::getInstance();
    // Only exactly 0 skips the fade; any other duration, a negative one included, tries it. When
    // create gives no fade, control falls through and the scene is shown without one.
    if (duration != 0) {
        if (eng::TransitionFade* fade = eng::TransitionFade::create(duration, scene)) {
            director->replaceScene(fade);
            return;
        }
    }
    director->replaceScene(scene);
}

void YKUtils::showScene(eng::Scene* transition) {
    if (transition) eng::Director::getInstance()->replaceScene(transition);
}
