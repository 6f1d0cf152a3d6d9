#pragma once
// MapObject: what the town map's fixed scenery shares (its buildings, props
// and trees). A plain engine node that wraps one skeletal animation,
// "game/skeleton/map/<key>.json" with its ".atlas", the node's child at
// (0, 0). The map puts each object in the place of a placeholder of its
// layout, so the node carries the placeholder's position, scale, rotation,
// opacity, colour, z-order and tag.
//
// The skeleton rests in "aniIdle" (looped), takes touches at priority 3 with
// no press effect and sends its clicks to the kind's handler. When a tap
// reaction ("aniTap") ends outside the theme-music show, "aniIdle" loops
// again; during the show the show keeps its own loops running.
//
// A tap counts only when the touch, in the skeleton's space, lies inside its
// bounding box "box" (the kinds say which taps also need it) and
// YKUtils::canClick(key, 150) accepts it: objects of one key share one
// debounce.
//
// Each object holds its key; the skeleton is the node's child; the map's
// lists hold one reference to each object. The map is not retained: it
// outlives the objects it builds. Main thread only.
#include <string>

#include "engine/scene/Node.h"

class P000;
class YKSkeletonAnimation;
struct YKTouchEvent;

class MapObject : public eng::Node {
public:
    static constexpr int kTouchPriority = 3;
    static constexpr long kDebounceMs = 150;

    P000* getMapScene() const { return _scene; }
    const std::string& getKey() const { return _key; }

protected:
    MapObject() = default;
    ~MapObject() override;

    // The node's init, the skeleton of the key with its touches and rest
    // animation. False for an empty key or a skeleton that cannot be loaded
    // (logged).
    [[nodiscard]] bool initObject(P000* scene, const std::string& key);
    virtual void onSkeletonClick(eng::Node* node, YKTouchEvent* event) = 0;
    // "aniTap" over, outside the show: back to "aniIdle".
    virtual void onSkeletonCompleted(int track, int loopCount);

    YKSkeletonAnimation* skeleton() const { return _skeleton; }
    void replaceSkeleton(YKSkeletonAnimation* skeleton);
    // The touch lies inside the skeleton's "box".
    bool isTouchInBox(YKTouchEvent* event) const;
    // The object's debounce accepts the tap.
    bool canClick() const;
    // One reaction on track 0.
    void playOnce(const char* animation);
    void playLooped(const char* animation);
    // The one-off reaction on track 0 has played to its end (a completion
    // reported for the animation it replaced does not count).
    bool reactionEnded(const char* animation) const;
    // The current animation on track 0 ("" when none).
    std::string playingAnimation() const;

private:
    P000* _scene = nullptr;
    std::string _key;
    YKSkeletonAnimation* _skeleton = nullptr;  // the node's child
};
