/*
 * Prepares the director's design size and frame interval together with a fresh scene, so
 * newDemoScene has to run before a demo reads the window size or places labels.
 */
#include "DemoSupport.h"

#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace host {

eng::Scene* newDemoScene(const eng::Color4B& from, const eng::Color4B& to) {
    auto* director = eng::Director::getInstance();
    director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
    director->setAnimationInterval(1.0 / 60.0);
    auto* scene = eng::Scene::create();
    scene->addChild(eng::LayerGradient::create(from, to));
    return scene;
}

eng::Label* addLabel(eng::Scene* scene, const std::string& text, float size, const eng::Vec2& at) {
    auto* label = eng::Label::createWithSystemFont(text, "Arial", size);
    // Nothing joins the scene then, so a caller that styles the label tests the result first.
    if (!label) return nullptr;
    label->setPosition(at);
    scene->addChild(label);
    return label;
}

} // namespace host
