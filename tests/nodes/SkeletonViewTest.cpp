// Skeletons outside the frame's view queue nothing; what lies in it, even a
// corner of it, draws as before, and so does everything drawn through a
// group (a render texture's own projection).
#include "support/SkeletonNodesFixture.h"

#include <vector>

#include "engine/render/Sprite.h"

using namespace skeletonnodes;

namespace {

constexpr float kView = 100;  // the frame's view: 0 .. 100 on both axes

class SkeletonViewTest : public SkeletonNodesTest {
protected:
    // The commands `node` (and its children) queue in one visit of a frame
    // over the view, the projection given to the renderer or, as the
    // director's callers may do, passed as the root transform.
    static size_t queuedBy(eng::Node* node, bool projectionAsRoot = false, bool inGroup = false) {
        eng::Renderer renderer;
        const eng::Mat4 view = eng::Mat4::orthographic(0, kView, 0, kView, -1024, 1024);
        if (!projectionAsRoot) renderer.setProjection(view);
        eng::GroupCommand group;
        if (inGroup) {
            group.init(0);
            renderer.addCommand(&group);
            renderer.pushGroup(group.getRenderQueueID());
        }
        node->visit(&renderer, projectionAsRoot ? view : eng::Mat4::IDENTITY, 0);
        if (inGroup) renderer.popGroup();
        // (the group's own command not counted)
        const size_t queued = renderer.getQueuedCommandCount() - (inGroup ? 1 : 0);
        renderer.clearQueues();
        return queued;
    }
};

TEST_F(SkeletonViewTest, OnlyASkeletonWhollyOutsideTheViewIsLeftOut) {
    YKSkeletonAnimation* puppet = addPuppet();
    const eng::Rect bounds = puppet->getSkeletonBounds();
    ASSERT_GT(bounds.size.width, 0);
    const size_t commands = queuedBy(puppet);
    ASSERT_GT(commands, 0u);
    // Places of the node that put the pictures' bounds at the given spot.
    auto at = [&](float minX, float minY) { return eng::Vec2(minX - bounds.getMinX(), minY - bounds.getMinY()); };
    const float w = bounds.size.width, h = bounds.size.height;
    struct Case {
        const char* what;
        eng::Vec2 position;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"inside", at(10, 10), true},
        {"over the left edge", at(-w + 1, 10), true},
        {"over the top edge", at(10, kView - 1), true},
        {"over the bottom right corner", at(kView - 1, -h + 1), true},
        {"left of the view", at(-w - 1, 10), false},
        {"right of the view", at(kView + 1, 10), false},
        {"below the view", at(10, -h - 1), false},
        {"above the view", at(10, kView + 1), false},
        {"beyond a corner", at(-w - 1, kView + 1), false},
    };
    for (const Case& c : cases) {
        for (bool projectionAsRoot : {false, true}) {
            puppet->setPosition(c.position);
            EXPECT_EQ(queuedBy(puppet, projectionAsRoot), c.drawn ? commands : 0u) << c.what;
            EXPECT_EQ(puppet->wasLastDrawOutsideView(), !c.drawn) << c.what;
        }
    }
}

TEST_F(SkeletonViewTest, TheParentsTransformAndTheAnimationsPoseCount) {
    eng::Node* holder = eng::Node::create();
    scene->addChild(holder);
    YKSkeletonAnimation* puppet = addPuppet(eng::Vec2(0, 0), holder);
    const size_t commands = queuedBy(holder);
    ASSERT_GT(commands, 0u);
    // Turned half round about the view's corner, the pictures lie below and
    // left of it; moved back in, they draw again.
    holder->setRotation(180);
    EXPECT_EQ(queuedBy(holder), 0u);
    holder->setRotation(0);
    holder->setScale(3);
    holder->setPosition(eng::Vec2(-3 * puppet->getSkeletonBounds().getMaxX() - 1, 0));
    EXPECT_EQ(queuedBy(holder), 0u);
    holder->setScale(1);
    holder->setPosition(eng::Vec2(0, 0));
    EXPECT_EQ(queuedBy(holder), commands);
    // The waving arm reaches out of the bounds of the setup pose: a pose
    // outside the view by its setup bounds alone, but not by its own, draws.
    puppet->playAnimation("walk", false);
    runFor(0.5);
    const eng::Rect posed = puppet->getSkeletonBounds();
    holder->setPosition(eng::Vec2(kView - posed.getMinX() - 1, 0));
    EXPECT_GT(queuedBy(holder), 0u);
}

TEST_F(SkeletonViewTest, GroupsAndChildrenAreDrawnWhateverTheSkeletonsPlace) {
    YKSkeletonAnimation* puppet = addPuppet();
    const size_t commands = queuedBy(puppet);
    const eng::Rect bounds = puppet->getSkeletonBounds();
    puppet->setPosition(eng::Vec2(kView + 1 - bounds.getMinX(), 0));
    ASSERT_EQ(queuedBy(puppet), 0u);
    // A group may draw through a projection of its own (a render texture).
    EXPECT_EQ(queuedBy(puppet, false, true), commands);
    // A child that reaches into the view is drawn, its skeleton not.
    eng::Sprite* child = eng::Sprite::create();
    child->setTextureRect(eng::Rect(0, 0, 4, 4));
    child->setPosition(puppet->convertToNodeSpace(eng::Vec2(50, 50)));
    puppet->addChild(child);
    EXPECT_EQ(queuedBy(puppet), 1u);
    EXPECT_TRUE(puppet->wasLastDrawOutsideView());
}

} // namespace
