/*
 * Wraps one skeleton in a node and gives it a rest loop, touch handling and a tap cycle.
 * initObject loads the skeleton by key and hooks its click and completion callbacks; a click goes
 * to the subclass, which can play a reaction, and the completion callback brings the rest loop
 * back. The playback helpers work on track 0 and do nothing while there is no skeleton.
 */
#include "map/MapObject.h"

#include "core/GameManager.h"
#include "engine/base/Log.h"
#include "map/MapSkeletons.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKTouchEvent.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTag = "YKUtils";
} // namespace

MapObject::~MapObject() = default;

bool MapObject::initObject(P000* scene, const std::string& key) {
    if (!eng::Node::init()) return false;
    _scene = scene;
    _key = key;
    if (key.empty()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "MapObject", "a placeholder without a key makes no object");
        return false;
    }
    YKSkeletonAnimation* made = createMapSkeleton(key);
    if (!made) return false;  // logged
    replaceSkeleton(made);
    _skeleton->setTouchPriority(kTouchPriority);
    _skeleton->setClickAble(true);
    _skeleton->noClickMoveEffect();
    _skeleton->setOnClick([this](eng::Node* node, YKTouchEvent* event) { onSkeletonClick(node, event); });
    playLooped("aniIdle");
    _skeleton->setCompleteListener([this](int track, int loopCount) { onSkeletonCompleted(track, loopCount); });
    return true;
}

// Takes the old skeleton off the node before storing the new one: the pointer holds no reference
// of its own, the child list does. Passing the current skeleton changes nothing; passing null just
// removes it.
void MapObject::replaceSkeleton(YKSkeletonAnimation* skeleton) {
    if (skeleton == _skeleton) return;
    if (_skeleton) _skeleton->removeFromParentAndCleanup(true);
    _skeleton = skeleton;
    if (!_skeleton) return;
    if (_skeleton->getParent()) _skeleton->removeFromParentAndCleanup(false);
    _skeleton->setPosition(eng::Vec2(0, 0));
    addChild(_skeleton);
}

void MapObject::onSkeletonCompleted(int track, int) {
    if (!_skeleton || track != 0) return;
    if (GameManager::getInstance()->getThemeMode()) return;
    // The rest loop's own completions can arrive here too, but the playing animation is then
    // "aniIdle", so the loop is not restarted on each pass.
    if (reactionEnded("aniTap")) playLooped("aniIdle");
}

bool MapObject::isTouchInBox(YKTouchEvent* event) const { return isTouchInSkeletonBox(_skeleton, event); }

bool MapObject::canClick() const { return YKUtils::canClick(_key.c_str(), kDebounceMs); }

void MapObject::playOnce(const char* animation) {
    if (_skeleton) _skeleton->playAnimation(animation, false, 0);
}

void MapObject::playLooped(const char* animation) {
    if (_skeleton) _skeleton->playAnimation(animation, true, 0);
}

bool MapObject::reactionEnded(const char* animation) const {
    return _skeleton && playingAnimation() == animation && _skeleton->isSkeletonAniCompleted(0);
}

std::string MapObject::playingAnimation() const { return _skeleton ? _skeleton->getPlayingAnimationName(0) : ""; }
