#pragma once
// What the map objects of the crossings and building plots share: their
// skeletons, loaded by name from "game/skeleton/map/<name>.json" and ".atlas",
// and the tap test against a skeleton's bounding box "box".
#include <string>

class YKSkeletonAnimation;
class YKTouchEvent;

// An autoreleased skeleton of the map; null (logged) when its data is missing.
YKSkeletonAnimation* createMapSkeleton(const std::string& name);
// The touch lies inside the skeleton's "box"; false for a missing skeleton or touch.
bool isTouchInSkeletonBox(YKSkeletonAnimation* skeleton, YKTouchEvent* event);
