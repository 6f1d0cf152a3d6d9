/*
 * Loads a map skeleton from its name and tests whether a touch hits its "box"; both report failure
 * by value, null or false.
 */
#include "map/MapSkeletons.h"

#include "core/Base.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKTouchEvent.h"

YKSkeletonAnimation* createMapSkeleton(const std::string& name) {
    const std::string base = "game/skeleton/map/" + name;
    YKSkeletonAnimation* skeleton = YKSkeletonAnimation::createWithFile(base + ".json", base + ".atlas", 1);
    // An object without skeleton data counts as missing too, so callers need only test for null.
    if (skeleton && skeleton->getSkeleton()) return skeleton;
    eng::logPrint(eng::LOG_DEBUG, "YKUtils", "%s: %s", name.c_str(), "map skeleton missing");
    return nullptr;
}

bool isTouchInSkeletonBox(YKSkeletonAnimation* skeleton, YKTouchEvent* event) {
    if (!skeleton || !event || !event->touch) return false;
    return Base::isClickInSkeleton(skeleton, skeleton->convertToNodeSpace(event->touch->getLocation()), "box");
}
