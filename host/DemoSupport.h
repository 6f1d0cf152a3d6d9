#pragma once
// What the built-in demo scenes share.
#include <string>

#include "engine/base/Types.h"
#include "engine/math/Math.h"

namespace eng {
class Label;
class Scene;
} // namespace eng

namespace host {

// The director set as the game sets it, and a new scene over a gradient.
eng::Scene* newDemoScene(const eng::Color4B& from, const eng::Color4B& to);
// A label in the system font at a point of the scene (null without the font).
eng::Label* addLabel(eng::Scene* scene, const std::string& text, float size, const eng::Vec2& at);

} // namespace host
