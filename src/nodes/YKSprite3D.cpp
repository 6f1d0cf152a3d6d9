/*
 * Implements a 3D model node that fits the library's sprite interface, with animation playback,
 * touch tests and a debug box. The file names kept from creation serve later as the default
 * animation source and as the recipe for clones, which load the model again. Touches are tested by
 * sending a ray from a camera through a box around the model, either set by the caller or
 * computed. The debug drawing shows that same box, redrawn on each update.
 */
#include "nodes/YKSprite3D.h"

#include "engine/3d/Animation3D.h"
#include "engine/scene/Camera.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "nodes/DrawNode3D.h"

namespace {
constexpr const char* kTag = "YKSprite3D";
const eng::Color4F kDebugGreen(0, 1, 0, 1);
} // namespace

// --- creation --------------------------------------------------------------------------

YKSprite3D* YKSprite3D::create(const std::string& model, eng::Camera* camera) {
    // A model that does not load frees the sprite again (nothing is left behind).
    return eng::createInitialisedBy<YKSprite3D>([&](YKSprite3D* s) {
        if (!s->initWithFile(model, camera)) return false;
        // Taken from the freshly loaded model, so the content size is a snapshot that later
        // animation or scaling does not refresh.
        const eng::Rect box = s->getBoundingBox();
        s->setContentSize(box.size);
        return true;
    });
}

YKSprite3D* YKSprite3D::create(const std::string& model, const std::string& texture, eng::Camera* camera) {
    YKSprite3D* s = create(model, camera);
    if (!s) return nullptr;
    // A texture that fails to load is not fatal. textureFileName is then left as it was, so
    // clone() does not ask for that texture again.
    if (s->setTexture(texture)) {
        s->textureFileName = texture;
    } else {
        eng::logPrint(eng::LOG_WARN, kTag, "%s: texture %s not loaded, the model's own is kept", model.c_str(),
                      texture.c_str());
    }
    return s;
}

YKSprite3D::~YKSprite3D() {
    if (camera) camera->release();
}

bool YKSprite3D::initWithFile(const std::string& model, eng::Camera* c) {
    // Set before the load; if the load fails, the destructor still gives back the camera's
    // reference.
    setCamera3d(c);
    if (!eng::Sprite3D::initWithFile(model)) return false;
    // Stored only after success; playAnimation() and clone() read the model's file name from here.
    modelFileName = model;
    return true;
}

void YKSprite3D::setCamera3d(eng::Camera* c) {
    if (c == camera) return;
    // The new camera is retained before the old one is released, so it survives even if the old
    // one held its last reference.
    if (c) c->retain();
    if (camera) camera->release();
    camera = c;
}

// --- animations -------------------------------------------------------------------------

eng::Action* YKSprite3D::playAnimation(float fromTime, float duration, int repeat, bool stopOthers) {
    return playAnimation("", "", fromTime, duration, repeat, stopOthers);
}

eng::Action* YKSprite3D::playAnimation(const std::string& animationFile, const std::string& animationName,
                                       float fromTime, float duration, int repeat, bool stopOthers) {
    // An empty file name means the animation stored in the model's own file.
    const std::string& file = animationFile.empty() ? modelFileName : animationFile;
    eng::Animation3D* animation = eng::Animation3D::create(file, animationName);
    if (!animation) return nullptr;
    eng::Animate3D* animate = eng::Animate3D::create(animation, fromTime, duration);
    if (!animate) return nullptr;
    // Any repeat below 1, such as 0 or -1, loops forever, while 3 plays three times. The test also
    // keeps negative numbers away from the unsigned cast.
    eng::ActionInterval* action = repeat < 1 ? static_cast<eng::ActionInterval*>(eng::RepeatForever::create(animate))
                                             : eng::Repeat::create(animate, static_cast<unsigned int>(repeat));
    if (!action) return nullptr;
    // Done only once the new action exists, so a failed call leaves the running ones going. It
    // stops all actions of this node, not just animations.
    if (stopOthers) stopAllActions();
    runAction(action);
    return action;
}

// --- touch ---------------------------------------------------------------------------------

void YKSprite3D::setCustomizeTouchAABB(const eng::AABB& box) {
    customTouchBox = box;
    // A separate flag, because an empty box is a valid choice too: containsTouchLocation() then
    // reports no hit.
    customTouchBoxUsed = true;
}

eng::AABB YKSprite3D::getTouchAABB() {
    if (customTouchBoxUsed) return customTouchBox;
    // Computed again on each call, so the box follows the model's current state.
    computedTouchBox = getModelAABB();
    return computedTouchBox;
}

bool YKSprite3D::containsTouchLocation(eng::Touch* touch) {
    if (!touch) return false;
    eng::Camera* c = camera;
    // Without its own camera the sprite is tested through the running scene's default one; with
    // neither, nothing is hit.
    if (!c) {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        c = running ? running->getDefaultCamera() : nullptr;
    }
    if (!c) return false;
    // The touch in window coordinates (y down) over the window size.
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Vec2 at = touch->getLocation();
    eng::Ray ray;
    // The touch's y is turned over for the ray: in a window 720 high, y = 100 becomes 620. No ray
    // means no hit.
    if (!c->rayThrough(win, eng::Vec2(at.x, win.height - at.y), &ray)) return false;
    const eng::AABB box = getTouchAABB();
    if (box.isEmpty()) return false;
    // The box is in the node's own space and the ray in world space. Turning the box with the node
    // keeps the test tighter than an axis-aligned world box would for a rotated model.
    eng::OBB obb(box);
    obb.transform(getNodeToWorldTransform());
    return ray.intersects(obb);
}

// --- a model has no picture to swap ------------------------------------------------------------

void YKSprite3D::loadSpriteTexture(bool) {}
void YKSprite3D::unloadSpriteTexture() {}
void YKSprite3D::loadSpriteTextureAddSuffix(const char*, const char*, bool) {}
void YKSprite3D::loadSpriteTextureRemoveSuffix(const char*, bool) {}

// --- geometry ---------------------------------------------------------------------------------

eng::Size YKSprite3D::getContentScaleSize() { return getBoundingBox().size; }

eng::Rect YKSprite3D::getContentRectInWorld() {
    const eng::Rect box = getBoundingBox();
    eng::Node* parent = getParent();
    // The bounding box already includes this node's own transform and is in the parent's space, so
    // only the parent's transform is applied. Using the node's own would count it twice.
    return parent ? parent->getNodeToWorldAffineTransform().applyRect(box) : box;
}

eng::Rect YKSprite3D::getContentRectInNode() {
    // Goes back from the world box, so for a rotated node the result can be larger than the
    // model's own box: it is a box around a box.
    return getWorldToNodeAffineTransform().applyRect(getContentRectInWorld());
}

YKBase* YKSprite3D::clone(bool withTouch, bool withPlainNodes) {
    // The copy is created with a null camera, with which its touch test falls back to the scene's
    // default camera.
    YKSprite3D* copy = textureFileName.empty() ? create(modelFileName, nullptr)
                                               : create(modelFileName, textureFileName, nullptr);
    if (!copy) return nullptr;
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    cloneSubNodes(this, copy, withTouch, withPlainNodes);
    return copy;
}

// --- debug box --------------------------------------------------------------------------------

void YKSprite3D::setDebugDrawEnabled(bool on) {
    if (on == debugDraw) return;
    debugDraw = on;
    if (on) {
        // Made on demand as a child, so it follows the sprite's transform and can take corners in
        // the sprite's own space. Switching off drops it, and the next switch on makes a new one.
        if (!debugNode) {
            debugNode = DrawNode3D::create();
            if (debugNode) addChild(debugNode.get());
        }
        scheduleUpdate();
    } else if (debugNode) {
        debugNode->removeFromParent();
        debugNode.reset();  // the update stays scheduled and does nothing more
    }
}

void YKSprite3D::update(float dt) {
    eng::Sprite3D::update(dt);
    if (!debugDraw || !debugNode) return;
    // Without this, the boxes of earlier frames would pile up in the draw node.
    debugNode->clear();
    eng::Vec3 corners[8];
    // Asks the same function as the touch test, so a custom box is what gets drawn when one is
    // set.
    getTouchAABB().getCorners(corners);
    debugNode->drawCube(corners, kDebugGreen);
}

// --- lifecycle ---------------------------------------------------------------------------------

void YKSprite3D::onEnter() {
    doOnEnter();
    eng::Sprite3D::onEnter();
}

void YKSprite3D::onExit() {
    // Runs ahead of the engine's exit, as doOnEnter() does on entry; the order is not mirrored
    // between the two.
    doOnExit();
    eng::Sprite3D::onExit();
}
