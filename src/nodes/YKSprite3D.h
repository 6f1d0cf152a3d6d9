#pragma once
// YKSprite3D: the engine's 3D sprite joined with YKBase, so that a 3D model
// is tapped and dragged like every other node of the library. Its hit test
// casts a ray from the touch through a camera and meets it with the model's
// touch box turned and moved like the node; it plays the model's animations
// by name and can show its touch box as a green wire cube (DrawNode3D).
//
// Camera: the one given (retained), else the running scene's default camera;
// with neither no touch is taken. Touch box: a custom box when one is set,
// else the visible meshes' boxes merged, recomputed on every call (so it
// follows the animations). A model has no picture to swap: the picture
// operations of YKBase do nothing.
//
// Main thread only.
#include <string>

#include "engine/3d/Sprite3D.h"
#include "engine/base/Ref.h"
#include "engine/math/Geometry3D.h"
#include "nodes/DrawNode3D.h"
#include "nodes/YKBase.h"

namespace eng {
class Action;
class Camera;
} // namespace eng

class YKSprite3D : public eng::Sprite3D, public YKBase {
public:
    // Null when the model cannot be read. The content size is the size of the
    // bounding box.
    static YKSprite3D* create(const std::string& model, eng::Camera* camera);
    // The same, painted with the picture of `texture`.
    static YKSprite3D* create(const std::string& model, const std::string& texture, eng::Camera* camera);
    YKSprite3D() = default;
    ~YKSprite3D() override;

    using eng::Sprite3D::initWithFile;
    // Holds the camera, then reads the model; the file name is kept on success.
    [[nodiscard]] virtual bool initWithFile(const std::string& model, eng::Camera* camera);
    virtual eng::Camera* getCamera3d() const { return camera; }
    // Retains the new camera (null allowed) and releases the old one.
    virtual void setCamera3d(eng::Camera* c);

    // Runs the model's first animation; see the next one.
    virtual eng::Action* playAnimation(float fromTime, float duration, int repeat, bool stopOthers);
    // The animation of that name from `animationFile` (the model file when
    // empty) from fromTime for duration, `repeat` times, or forever when repeat
    // is below 1; with stopOthers every action of the node is stopped first.
    // Null, and nothing changed, when the file has no such animation.
    virtual eng::Action* playAnimation(const std::string& animationFile, const std::string& animationName,
                                       float fromTime, float duration, int repeat, bool stopOthers);
    bool containsTouchLocation(eng::Touch* touch) override;

    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    void loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* separator, bool async) override;
    // The size of the bounding box.
    eng::Size getContentScaleSize() override;
    // The bounding box (parent space) through the parent's node-to-world transform.
    eng::Rect getContentRectInWorld() override;
    // The world rectangle through the node's world-to-node transform.
    eng::Rect getContentRectInNode() override;
    // A new sprite of the same model (and texture file), without camera, with
    // this one's properties, opacity, colour and sub-nodes.
    YKBase* clone(bool withTouch, bool withPlainNodes) override;

    const std::string& getModelFileName() const { return modelFileName; }
    const std::string& getModelTextureFileName() const { return textureFileName; }

    void setCustomizeTouchAABB(const eng::AABB& box);
    void cancelCustomizeTouchAABB() { customTouchBoxUsed = false; }
    bool isCustomizeTouchAABB() const { return customTouchBoxUsed; }
    // In model space.
    eng::AABB getTouchAABB();

    // On: a DrawNode3D child shows the touch box in green, redrawn every frame.
    void setDebugDrawEnabled(bool on);
    bool isDebugDrawEnabled() const { return debugDraw; }
    DrawNode3D* getDebugNode() const { return debugNode.get(); }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

protected:
    int ykInstanceKind() const override { return 4; }

private:
    bool debugDraw = false;
    eng::RefPtr<DrawNode3D> debugNode;  // a child while debug drawing is on
    std::string modelFileName;
    std::string textureFileName;
    eng::AABB computedTouchBox;
    eng::AABB customTouchBox;
    bool customTouchBoxUsed = false;
    eng::Camera* camera = nullptr;  // retained
};
