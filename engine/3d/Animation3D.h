#pragma once
// 3D animations by name and the action that plays them on a Sprite3D.
//
// Animation3D: one named animation of a model file (the file's first for an
// empty name), sharing the model read through the model cache. It moves
// nodes (translation, rotation, scale); a skin follows its moving joints.
//
// Animate3D: plays an animation from a start time for a duration; on a
// Sprite3D of another model it moves the nodes of the same names. The pose
// at the end stays when the action ends.
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Ref.h"

namespace eng {

struct ModelAnimation;
struct ModelData;

class Animation3D : public Ref {
public:
    // Null (with a log line) when the file cannot be read or has no such animation.
    static Animation3D* create(const std::string& file, const std::string& name = "");

    const std::string& getName() const;
    float getDuration() const;
    const ModelAnimation& getAnimation() const;
    const ModelData& getModel() const { return *_model; }

    Animation3D() = default;

private:
    std::shared_ptr<const ModelData> _model;
    int _index = -1;
};

class Animate3D : public ActionInterval {
public:
    // The whole animation.
    static Animate3D* create(Animation3D* animation);
    // From fromTime (clamped to the animation) for duration seconds; a
    // duration that is not positive, or longer than what is left, plays to the end.
    static Animate3D* create(Animation3D* animation, float fromTime, float duration);
    ~Animate3D() override;

    Animation3D* getAnimation() const { return _animation; }
    float getStartTime() const { return _from; }

    Animate3D* clone() const override;
    Animate3D* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    Animate3D() = default;

private:
    [[nodiscard]] bool init(Animation3D* animation, float fromTime, float duration);

    Animation3D* _animation = nullptr;  // retained
    float _from = 0;
    std::vector<int> _nodeMap;  // animation model node -> target sprite node
};

} // namespace eng
