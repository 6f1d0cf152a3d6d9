#pragma once
// Tree: a tree of the town map ("tree", "tree02", "tree03"). See MapObject.h
// for what all map objects share. The user tag of the tree's skeleton is its
// state: 0 plain, 1 burning (today's fire event is bound to it; the event
// sets and clears the tag).
//
// A tap inside the "box", outside the theme-music show: "AI:tree"; a plain
// tree plays "aniTap", a burning one "aniFire_tap" and opens its fire event
// when the event's townsperson stands within 200 points of Zelly. A burning
// tree's tap reaction ends in "aniFire" looped (outside the show).
#include <string>

#include "map/MapObject.h"

class Tree : public MapObject {
public:
    static constexpr float kStatePlain = 0;
    static constexpr float kStateBurning = 1;
    static constexpr float kEventReachSquared = 40000;

    // Null for an empty key or a skeleton that cannot be loaded (logged).
    static Tree* create(P000* scene, const std::string& key);

    virtual YKSkeletonAnimation* getSkTree() const { return skeleton(); }
    virtual void setSkTree(YKSkeletonAnimation* skeleton) { replaceSkeleton(skeleton); }

    void onTreeClick(eng::Node* node, YKTouchEvent* event);

protected:
    void onSkeletonClick(eng::Node* node, YKTouchEvent* event) override { onTreeClick(node, event); }
    void onSkeletonCompleted(int track, int loopCount) override;

private:
    template <typename T, typename Init>
    friend T* eng::createInitialisedBy(Init&& init);
    Tree() = default;
    [[nodiscard]] bool initWith(P000* scene, const std::string& key);
};
