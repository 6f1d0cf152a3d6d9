// The game scene base's geometry helpers: moving a node to another parent in
// place, content rectangles in the scene layout's space and the hit tests on
// them, a sprite's picture as an image, and marked rectangles.
#include "core/PBase.h"

#include "core/ScreenScale.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTag = "YKUtils";
constexpr int kMarkZOrder = 9999;
constexpr uint8_t kMarkOpacity = 50;
}  // namespace

// Keeps the node's place on screen by carrying its position through world space into the new
// parent's space. Only the position is converted: rotation and scale stay as set, so under a
// parent with another scale or rotation the node looks different. Null arguments, or a node given
// as its own parent, change nothing.
void PBase::layerChange(eng::Node* node, eng::Node* parent) {
    if (!node || !parent || node == parent) return;
    eng::Node* old = node->getParent();
    // A node without a parent has its position taken as a world position already.
    const eng::Vec2 world = old ? old->convertToWorldSpace(node->getPosition()) : node->getPosition();
    const eng::Vec2 local = parent->convertToNodeSpace(world);
    // The old parent may hold the last reference, so this one keeps the node alive between removal
    // and addChild.
    node->retain();
    // No cleanup, so the node's running actions survive the move.
    node->removeFromParentAndCleanup(false);
    node->setPosition(local);
    parent->addChild(node, node->getLocalZOrder());
    node->release();
}

// The scene runs the delay, and the position is measured when the move happens, so movement during
// the wait counts. A node equal to its parent passes here and is turned away by the immediate
// overload.
void PBase::layerChange(eng::Node* node, eng::Node* parent, float delay) {
    if (!node || !parent) return;
    // The pair is held until the move has run, whatever happens to them meanwhile.
    node->retain();
    parent->retain();
    runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create([this, node, parent] {
                                        layerChange(node, parent);
                                        node->release();
                                        parent->release();
                                    }),
                                    nullptr));
}

// Gives the node's content rectangle in layout space, shrunk or grown about its centre. With w =
// 100 and scaleX = 0.5 the left edge moves by 100 * 0.5 * 0.5 = 25 and the width becomes 50. A
// factor of 1 leaves that axis unchanged. Null and node kinds other than the three tested give
// Rect::ZERO.
eng::Rect PBase::getContentRectInJson(eng::Node* node, float scaleX, float scaleY) {
    if (!node) return eng::Rect::ZERO;
    eng::Rect world;
    if (auto* sprite = dynamic_cast<YKSprite*>(node)) world = sprite->getContentRectInWorld();
    else if (auto* layer = dynamic_cast<YKLayer*>(node)) world = layer->getContentRectInWorld();
    else if (auto* skeleton = dynamic_cast<YKSkeletonAnimation*>(node)) world = skeleton->getContentRectInWorld();
    else return eng::Rect::ZERO;
    eng::Node* space = _sceneJson ? static_cast<eng::Node*>(_sceneJson) : this;
    const eng::Vec2 origin = space->convertToNodeSpace(world.origin);
    // Only the origin goes through convertToNodeSpace; the size is brought down separately, with
    // the height scale on both axes.
    const float w = world.size.width / TO_SCALE_HEIGHT;
    const float h = world.size.height / TO_SCALE_HEIGHT;
    return eng::Rect(origin.x + w * (1 - scaleX) * 0.5f, origin.y + h * (1 - scaleY) * 0.5f, w * scaleX, h * scaleY);
}

// Mode 0 asks whether the node's point lies in the other's rectangle, mode 1 whether the two
// rectangles overlap; any other mode answers false. The factors resize only the other node's
// rectangle, so values above 1 make the target more forgiving.
bool PBase::isNodeInOtherNode(eng::Node* node, eng::Node* other, float scaleX, float scaleY, int mode) {
    if (!node || !other) return false;
    if (mode == 0) return getContentRectInJson(other, scaleX, scaleY).containsPoint(getPositionFromNode(node));
    if (mode == 1) return getContentRectInJson(node, 1, 1).intersectsRect(getContentRectInJson(other, scaleX, scaleY));
    return false;
}

eng::Image* PBase::createImageFromSprite(YKSprite* sprite) {
    if (!sprite) return nullptr;
    auto* copy = dynamic_cast<YKSprite*>(sprite->clone(false, true));
    if (!copy) return nullptr;
    // With position and anchor at zero the copy's lower left corner falls on the target's origin,
    // so the picture fills the target.
    copy->setPosition(eng::Vec2(0, 0));
    copy->setAnchorPoint(eng::Vec2(0, 0));
    const eng::Size size = copy->getContentScaleSize();
    // Fractions are cut off: 100.7 becomes 100, and a side below 1 becomes 0 and ends in no image.
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    if (width <= 0 || height <= 0) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "createImageFromSprite", "empty sprite; no image");
        return nullptr;
    }
    eng::RenderTexture* target = eng::RenderTexture::create(width, height);
    if (!target) return nullptr;
    target->setIgnoreAnchorPointForPosition(true);
    target->setAnchorPoint(eng::Vec2(0, 0));
    target->beginWithClear(0, 0, 0, 0);
    target->visitNode(copy);
    target->end();
    // Drawing has to be carried out before newImage reads the pixels back.
    if (eng::Renderer* renderer = target->getRenderer()) renderer->render();
    return target->newImage(true);
}

// A tag stands for one rectangle: the first call creates it in a random colour of three, later
// calls with that tag move, resize and turn the same layer and keep its colour.
eng::LayerColor* PBase::createLayerColor(const eng::Rect& rect, int tag, float rotation) {
    if (!_sceneJson) return nullptr;
    auto* layer = dynamic_cast<eng::LayerColor*>(_sceneJson->getChildByTag(tag));
    if (!layer) {
        static const eng::Color4B kColours[] = {{255, 0, 0, kMarkOpacity}, {0, 255, 0, kMarkOpacity},
                                                {0, 0, 255, kMarkOpacity}};
        layer = eng::LayerColor::create(kColours[YKUtils::randomInt(3)]);
        if (!layer) return nullptr;
        _sceneJson->addChild(layer, kMarkZOrder, tag);
    }
    layer->setContentSize(rect.size);
    layer->setPosition(rect.origin);
    layer->setRotation(rotation);
    return layer;
}
