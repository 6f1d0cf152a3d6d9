/*
 * Finds a named animation in a cached model and plays it on a 3D sprite as an interval action.
 * Animation3D keeps the shared model and an index into its animations. Animate3D retains one, maps
 * the model's nodes to the target's when started, and on each update turns progress into a time in
 * the animation for the sprite to pose itself by.
 */
#include "engine/3d/Animation3D.h"

#include <algorithm>
#include <cmath>

#include "engine/3d/Model.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/Log.h"

namespace eng {

Animation3D* Animation3D::create(const std::string& file, const std::string& name) {
    std::shared_ptr<const ModelData> model = ModelCache::getInstance()->get(file);
    if (!model) return nullptr;
    const int index = model->findAnimation(name);
    if (index < 0) {
        logPrint(LOG_WARN, "Model", "%s has no animation %s", file.c_str(),
                 name.empty() ? "at all" : ("named " + name).c_str());
        return nullptr;
    }
    return createInitialisedBy<Animation3D>([&](Animation3D* a) {
        a->_model = model;
        a->_index = index;
        return true;
    });
}

// Relies on create having set both the model and a non-negative index; the reference lives as long
// as the model does.
const ModelAnimation& Animation3D::getAnimation() const { return _model->animations[static_cast<size_t>(_index)]; }
const std::string& Animation3D::getName() const { return getAnimation().name; }
float Animation3D::getDuration() const { return getAnimation().duration; }

// --- Animate3D ----------------------------------------------------------------------

Animate3D* Animate3D::create(Animation3D* animation) { return create(animation, 0, -1); }

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration) {
    return createInitialisedBy<Animate3D>([&](Animate3D* a) { return a->init(animation, fromTime, duration); });
}

bool Animate3D::init(Animation3D* animation, float fromTime, float duration) {
    if (!animation) {
        logPrint(LOG_WARN, "Action", "Animate3D: no animation");
        return false;
    }
    const float length = animation->getDuration();
    const float from = std::isfinite(fromTime) ? std::clamp(fromTime, 0.f, length) : 0.f;
    const float left = length - from;
    // Zero, negative, non-finite or overlong durations all become the rest of the animation. With
    // a length of 2 and a start of 1.5, asking for 1 second gives 0.5, and so does -1.
    const float d = std::isfinite(duration) && duration > 0 && duration < left ? duration : left;
    if (!ActionInterval::init(d)) return false;
    _animation = animation;
    // Retained only once the base init has succeeded, so after a failure _animation is still null
    // and the destructor releases nothing.
    _animation->retain();
    _from = from;
    return true;
}

Animate3D::~Animate3D() {
    if (_animation) _animation->release();
}

// The copy shares the animation but gets its own node map when it is started.
Animate3D* Animate3D::clone() const { return create(_animation, _from, _duration); }
Animate3D* Animate3D::reverse() const {
    logPrint(LOG_WARN, "Action", "Animate3D has no reverse; a copy is played");
    return clone();
}

void Animate3D::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite3D*>(target);
    // Rebuilt at every start, since the map depends on the target's model.
    _nodeMap = sprite ? sprite->mapNodesOf(_animation->getModel()) : std::vector<int>();
    if (!sprite) logPrint(LOG_WARN, "Action", "Animate3D runs on a node that is no 3D sprite: nothing moves");
}

void Animate3D::update(float t) {
    auto* sprite = dynamic_cast<Sprite3D*>(_target);
    if (!sprite) return;
    // The clamp holds the pose at the ends when progress overshoots. Starting at 0.5 with a
    // duration of 2, t = 0.25 poses the sprite at 1.0 second.
    sprite->applyAnimation(_animation, _from + std::clamp(t, 0.f, 1.f) * _duration, _nodeMap);
}

} // namespace eng
