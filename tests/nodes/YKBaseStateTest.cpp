// Node state of YKBase: enabled and grey states, opacity and colour over a
// subtree, canned actions, saved properties, user data, following, node-space
// conversions and cloning. Timed parts run on the virtual clock.
#include <gtest/gtest.h>

#include "support/NodesFixture.h"
#include "engine/render/Sprite.h"
#include "nodes/YKUtils.h"

namespace nodestest {
namespace {

// Builds small trees of touch nodes, layers and plain engine nodes, calls a state method on one of
// them, and checks which nodes changed and when. How far a call reaches depends on whether a child
// is a YKBase, whether a node cascades its opacity, and the depth or recursion argument. Timed
// tests start an action, step the clock with runFor to points inside and past its delay and
// duration, and read the node there. Handlers set on YKBase itself outlive a single test, so the
// tests that install one put nullptr back at the end.
class YKBaseStateTest : public NodesFixture {
protected:
    // A plain node kind that does not cascade opacity or colour (like a sprite).
    RecordingNode* addRecording(const Vec2& pos, eng::Node* parent = nullptr) {
        // The caller gets a plain pointer. The parent, or the scene when parent is null, keeps the
        // node alive once it is added.
        RecordingNode* n = RecordingNode::create(Size(40, 40));
        n->setPosition(pos);
        (parent ? parent : scene)->addChild(n);
        return n;
    }
    // Unlike addRecording, this needs a parent that is not null, because there is no fall-back to
    // the scene.
    eng::Node* addPlain(eng::Node* parent, bool visible = true) {
        eng::Node* n = eng::Node::create();
        n->setVisible(visible);
        parent->addChild(n);
        return n;
    }
};

// --- enabled, grey, opacity and colour ------------------------------------------------

TEST_F(YKBaseStateTest, SetEnabledRecursiveReachesTheYKBaseSubtreeOnly) {
    RecordingNode* root = addRecording(Vec2(0, 0));
    RecordingNode* child = addRecording(Vec2(0, 0), root);
    eng::Node* plain = addPlain(root);
    RecordingNode* underPlain = addRecording(Vec2(0, 0), plain);
    RecordingNode* grandchild = addRecording(Vec2(0, 0), child);
    // The walk goes from YKBase to YKBase child. It does not look below a plain node, so
    // underPlain stays enabled although it is a YKBase itself.
    root->setEnabled(false, true);
    EXPECT_FALSE(root->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    EXPECT_FALSE(grandchild->isEnabled());
    EXPECT_TRUE(underPlain->isEnabled());
    // Without recursion the child keeps the false it got from the earlier call. Enabling a parent
    // does not bring back its subtree.
    root->setEnabled(true, false);
    EXPECT_TRUE(root->isEnabled());
    EXPECT_FALSE(child->isEnabled());
}

TEST_F(YKBaseStateTest, GreyGoesThroughTheProgramHandler) {
    std::vector<std::pair<eng::Node*, bool>> applied;
    // The lambda records each node the handler is asked to change, in call order, so the checks
    // below can tell both who was reached and in what sequence.
    YKBase::setGrayProgramHandler([&](eng::Node* n, bool gray) { applied.emplace_back(n, gray); });
    RecordingNode* root = addRecording(Vec2(0, 0));
    RecordingNode* child = addRecording(Vec2(0, 0), root);
    eng::Node* plain = addPlain(root);
    eng::Sprite* plainSprite = eng::Sprite::create();
    root->addChild(plainSprite);
    root->setGrayEnabled(true, false);
    EXPECT_TRUE(root->isGrayEnabled());
    EXPECT_FALSE(child->isGrayEnabled());
    // One entry only: the root's own flag changed and recursion was off.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].first, root);
    applied.clear();
    // The flag does not change for the root, but the children are still walked:
    // YKBase children and plain sprites; other plain children are skipped.
    root->setGrayEnabled(true, true);
    EXPECT_TRUE(child->isGrayEnabled());
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].first, child);
    EXPECT_EQ(applied[1].first, plainSprite);
    for (auto& a : applied) EXPECT_NE(a.first, plain);
    applied.clear();
    root->setGrayEnabled(false, true);
    // All three flags or sprites change this time: the root, its YKBase child and the plain
    // sprite.
    EXPECT_EQ(applied.size(), 3u);
    for (auto& a : applied) EXPECT_FALSE(a.second);
    // The handler holds a reference to the local vector, so it must be gone before this test
    // returns and the vector with it.
    YKBase::setGrayProgramHandler(nullptr);
    root->setGrayEnabled(true, true);  // without a handler nothing is drawn grey, nothing breaks
    EXPECT_TRUE(root->isGrayEnabled());
}

TEST_F(YKBaseStateTest, OpacityAndColourStopAtACascadingNode) {
    RecordingNode* root = addRecording(Vec2(0, 0));
    YKLayer* layer = YKLayer::create();  // cascades
    root->addChild(layer);
    RecordingNode* inLayer = addRecording(Vec2(0, 0), layer);
    eng::Node* plain = addPlain(root);
    eng::Node* plainGrandchild = addPlain(plain);
    // The root does not cascade, so the value has to be written into its children one by one. The
    // walk writes to the layer and stops there, because writing 100 below it as well would dim
    // inLayer twice.
    root->setOpacityAndChildren(100);
    root->setColorAndChildren(Color3B(1, 2, 3));
    EXPECT_EQ(root->getOpacity(), 100);
    EXPECT_EQ(layer->getOpacity(), 100);
    EXPECT_EQ(inLayer->getOpacity(), 255);          // the layer's cascade carries it
    EXPECT_EQ(inLayer->getDisplayedOpacity(), 100);
    EXPECT_EQ(plain->getOpacity(), 100);
    EXPECT_EQ(plainGrandchild->getOpacity(), 255);  // plain children do not pass it on
    EXPECT_EQ(plain->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(inLayer->getColor(), Color3B(255, 255, 255));
}

// --- fades -------------------------------------------------------------------------------

TEST_F(YKBaseStateTest, FadeInShowsTheNodeButDepthZeroLeavesChildrenHidden) {
    RecordingNode* sprite = addRecording(Vec2(0, 0));
    sprite->setVisible(false);
    eng::Node* child = addPlain(sprite, false);
    RecordingNode* ykChild = addRecording(Vec2(0, 0), sprite);
    ykChild->setVisible(false);
    // The arguments are the duration, the delay, whether to show the node, the depth for its
    // children, and whether to stop running actions first. Opacity drops to 0 within the call,
    // before any frame runs, so the node cannot flash at full strength when it is shown.
    sprite->runActionFadeIn(0.5f, 0, true, 0, false);
    EXPECT_EQ(sprite->getOpacity(), 0);
    EXPECT_EQ(child->getOpacity(), 0);
    runFor(0.25);
    EXPECT_TRUE(sprite->isVisible());
    // Halfway through the 0.5 seconds the opacity should be near 127. The wide range leaves room
    // for frame steps.
    EXPECT_GT(sprite->getOpacity(), 60);
    EXPECT_LT(sprite->getOpacity(), 200);
    runFor(0.4);
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_EQ(child->getOpacity(), 255);
    EXPECT_EQ(ykChild->getOpacity(), 255);
    // Depth limits only the showing. The opacity of both children went to 255 all the same, yet
    // they stay invisible.
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(ykChild->isVisible());
}

TEST_F(YKBaseStateTest, FadeInDepthOneShowsTheChildrenToo) {
    RecordingNode* sprite = addRecording(Vec2(0, 0));
    RecordingNode* ykChild = addRecording(Vec2(0, 0), sprite);
    ykChild->setVisible(false);
    RecordingNode* ykGrandchild = addRecording(Vec2(0, 0), ykChild);
    ykGrandchild->setVisible(false);
    // Depth 1 reaches ykChild and is used up there, so ykGrandchild stays hidden.
    sprite->runActionFadeIn(0.2f, 0, true, 1, false);
    runFor(0.3);
    EXPECT_TRUE(ykChild->isVisible());
    EXPECT_FALSE(ykGrandchild->isVisible());
}

TEST_F(YKBaseStateTest, FadeToSavedOpacityGoesToTheSavedValueAndPlainChildrenToFull) {
    RecordingNode* sprite = addRecording(Vec2(0, 0));
    eng::Node* plain = addPlain(sprite);
    plain->setOpacity(40);
    sprite->setSavedOpacity(128);
    // A plain node has no saved opacity to go to, so its own 40 is lost and it ends at 255. The
    // touch node goes to its saved 128.
    sprite->runActionFadeInSavedOpacity(0.2f, 0.1f, false, 0, false);
    EXPECT_EQ(sprite->getOpacity(), 0);
    EXPECT_EQ(plain->getOpacity(), 0);
    runFor(0.5);
    EXPECT_EQ(sprite->getOpacity(), 128);
    EXPECT_EQ(plain->getOpacity(), 255);
}

TEST_F(YKBaseStateTest, FadeBackToPresentOpacity) {
    RecordingNode* sprite = addRecording(Vec2(0, 0));
    sprite->setOpacity(77);
    eng::Node* plain = addPlain(sprite);
    plain->setOpacity(33);
    // The present values have to be read before the opacities are set to 0. That is how the node
    // finds its way back to 77 and the plain child to 33.
    sprite->runActionFadeInCurrentOpacity(0.2f, 0, false, 0, false);
    EXPECT_EQ(sprite->getOpacity(), 0);
    runFor(0.3);
    EXPECT_EQ(sprite->getOpacity(), 77);
    EXPECT_EQ(plain->getOpacity(), 33);
}

// One row: the requested target, the opacity before the call, the opacity straight after it and
// the opacity once the fade is over.
struct FadeTargetCase {
    int target;
    int startOpacity;
    int expectedStart;
    int expectedEnd;
};

// GoogleTest picks this up by its name and argument types, and prints the target instead of the
// raw bytes of the struct.
void PrintTo(const FadeTargetCase& c, std::ostream* os) { *os << "target " << c.target; }

class FadeTargetTest : public YKBaseStateTest, public ::testing::WithParamInterface<FadeTargetCase> {};

TEST_P(FadeTargetTest, TargetTakesItsLowEightBitsAndNegativeOnesStartFromZero) {
    RecordingNode* sprite = addRecording(Vec2(0, 0));
    sprite->setOpacity(static_cast<uint8_t>(GetParam().startOpacity));
    // The target is cut to 8 bits: 300 becomes 300 - 256 = 44, and -3 becomes 256 - 3 = 253. A
    // negative target also sets the opacity to 0 first, so that row starts from 0 and not from its
    // 90.
    sprite->runActionFadeTo(0.1f, GetParam().target, 0, false, 0, false);
    EXPECT_EQ(sprite->getOpacity(), GetParam().expectedStart);
    runFor(0.2);
    EXPECT_EQ(sprite->getOpacity(), GetParam().expectedEnd);
}

INSTANTIATE_TEST_SUITE_P(Targets, FadeTargetTest,
                         ::testing::Values(FadeTargetCase{100, 200, 200, 100}, FadeTargetCase{300, 0, 0, 44},
                                           FadeTargetCase{-3, 90, 0, 253}, FadeTargetCase{255, 10, 10, 255}));

TEST_F(YKBaseStateTest, NonCascadingLayerIsOnlyShownWhileItsChildrenFade) {
    YKLayer* layer = YKLayer::create();
    layer->setCascadeOpacityEnabled(false);
    layer->setVisible(false);
    layer->setOpacity(90);
    scene->addChild(layer);
    RecordingNode* child = addRecording(Vec2(0, 0), layer);
    // The layer would not pass its opacity on, so fading it would not be seen in the children. It
    // is made visible, keeps its 90, and the fade runs on the children instead.
    layer->runActionFadeTo(0.2f, 255, 0.1f, true, 1, false);
    runFor(0.4);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->getOpacity(), 90);
    EXPECT_EQ(child->getOpacity(), 255);
}

TEST_F(YKBaseStateTest, CascadingLayerFadesAsAWhole) {
    YKLayer* layer = YKLayer::create();
    scene->addChild(layer);
    RecordingNode* child = addRecording(Vec2(0, 0), layer);
    // Here the layer's own fade is enough. The child keeps its 255 and its visible flag even with
    // depth 5, and only its displayed opacity follows the layer down to 0.
    layer->runActionFadeOut(0.2f, 0, true, 5, false);
    runFor(0.3);
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(child->getOpacity(), 255);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    EXPECT_TRUE(child->isVisible());
}

TEST_F(YKBaseStateTest, FadeOutHidesYKBaseChildrenByDepthAndVisiblePlainChildrenAlways) {
    RecordingNode* sprite = addRecording(Vec2(0, 0));
    RecordingNode* ykChild = addRecording(Vec2(0, 0), sprite);
    eng::Node* plainVisible = addPlain(sprite, true);
    eng::Node* plainHidden = addPlain(sprite, false);
    plainHidden->setOpacity(200);
    // The fade starts after 0.1 and ends at 0.3 seconds, so the checks at 0.2 and 0.4 fall inside
    // it and after it.
    sprite->runActionFadeOut(0.2f, 0.1f, true, 0, false);
    runFor(0.2);
    EXPECT_TRUE(sprite->isVisible());  // still fading
    runFor(0.2);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(sprite->getOpacity(), 0);
    EXPECT_EQ(ykChild->getOpacity(), 0);
    EXPECT_TRUE(ykChild->isVisible());   // depth 0: not hidden
    EXPECT_FALSE(plainVisible->isVisible());
    // A hidden plain child is not touched at all, so its 200 is still there for whoever shows it
    // later.
    EXPECT_EQ(plainHidden->getOpacity(), 200);  // invisible ones are left alone
}

TEST_F(YKBaseStateTest, NonCascadingLayerFadeOutHidesAfterDelayPlusDuration) {
    YKLayer* layer = YKLayer::create();
    layer->setCascadeOpacityEnabled(false);
    scene->addChild(layer);
    // The layer's own opacity does not change, so hiding it is a matter of time alone: 0.2 delay +
    // 0.2 duration = 0.4 seconds. The checks at 0.3 and 0.5 lie on either side.
    layer->runActionFadeOut(0.2f, 0.2f, true, 0, false);
    runFor(0.3);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->getOpacity(), 255);
    runFor(0.2);
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(YKBaseStateTest, StopFirstStopsRunningActions) {
    RecordingNode* sprite = addRecording(Vec2(0, 0));
    sprite->runActionMoveTo(1.0f, Vec2(100, 0), 0);
    frame();
    // The last argument stops the move that is already running. Half a second more of it would
    // have carried the node about halfway to x 100.
    sprite->runActionFadeOut(0.1f, 0, false, 0, true);
    runFor(0.5);
    EXPECT_LT(sprite->getPosition().x, 50);
    EXPECT_EQ(sprite->getOpacity(), 0);
}

// --- moves, delays, repeats ---------------------------------------------------------------

TEST_F(YKBaseStateTest, MoveInStartsHiddenAtTheOffsetAndArrivesHome) {
    RecordingNode* n = addRecording(Vec2(100, 100));
    n->runActionMoveIn(0.2f, Vec2(0, -300), 0.1f);
    // The offset is added to the home position at once, (100, 100) + (0, -300), before the delay
    // has passed. The node stays hidden until the 0.1 seconds are over.
    EXPECT_EQ(n->getPosition(), Vec2(100, -200));
    EXPECT_FALSE(n->isVisible());
    runFor(0.05);
    EXPECT_FALSE(n->isVisible());
    runFor(0.4);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(100, 100));
}

TEST_F(YKBaseStateTest, MoveOutEndsHiddenAtItsOldPlace) {
    RecordingNode* n = addRecording(Vec2(100, 100));
    n->runActionMoveOut(0.2f, Vec2(500, 0), 0);
    runFor(0.1);
    EXPECT_GT(n->getPosition().x, 100);
    runFor(0.3);
    EXPECT_FALSE(n->isVisible());
    // The jump back happens when the node is already hidden, so it is ready to be shown again in
    // its old place.
    EXPECT_EQ(n->getPosition(), Vec2(100, 100));
}

TEST_F(YKBaseStateTest, MoveToWithAndWithoutDelay) {
    RecordingNode* a = addRecording(Vec2(0, 0));
    RecordingNode* b = addRecording(Vec2(0, 0));
    a->runActionMoveTo(0.2f, Vec2(10, 20), 0);
    // This move runs from 0.5 to 0.7 seconds. It has not begun at the 0.3 check and is over at the
    // 0.8 check.
    b->runActionMoveTo(0.2f, Vec2(10, 20), 0.5f);
    runFor(0.3);
    EXPECT_EQ(a->getPosition(), Vec2(10, 20));
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
    runFor(0.5);
    EXPECT_EQ(b->getPosition(), Vec2(10, 20));
}

TEST_F(YKBaseStateTest, DelayRepeatAndRemoveSelf) {
    RecordingNode* n = addRecording(Vec2(0, 0));
    int delayed = 0, repeated = 0, forever = 0;
    n->runActionDelay(0.3f, [&] { ++delayed; });
    n->runActionRepeat(0.1f, 3, [&] { ++repeated; });
    n->runActionRepeatForever(0.25f, [&] { ++forever; });
    runFor(0.2);
    EXPECT_EQ(delayed, 0);
    runFor(0.9);
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(repeated, 3);
    // By now 1.1 seconds have passed, with calls at 0.25, 0.5, 0.75 and 1.0. The limited repeat
    // ended after its third call, at about 0.3.
    EXPECT_EQ(forever, 4);
    n->runActionDelayRemoveSelf(0.2f);
    runFor(0.1);
    EXPECT_EQ(n->getParent(), scene);
    runFor(0.2);
    // The node was the only child of the scene, so the count falls to zero.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// --- saved properties ------------------------------------------------------------------------

TEST_F(YKBaseStateTest, SavedGlobalZOrderIsTheWholeNumberPart) {
    RecordingNode* n = addRecording(Vec2(0, 0));
    n->setGlobalZOrder(2.7f);
    n->saveCurrentGlobalZOrder();
    EXPECT_EQ(n->getSavedGlobalZOrder(), 2);
    n->setGlobalZOrder(-2.7f);
    n->saveCurrentGlobalZOrder();
    // The fraction is dropped towards zero. Rounding down would have given -3.
    EXPECT_EQ(n->getSavedGlobalZOrder(), -2);
    n->restoreSavedGlobalZOrder();
    // Saving loses the fraction for good, so the restored value is -2 and not the original -2.7.
    EXPECT_FLOAT_EQ(n->getGlobalZOrder(), -2.0f);
}

TEST_F(YKBaseStateTest, SavedEnabledOneLevelOrAllLevels) {
    RecordingNode* root = addRecording(Vec2(0, 0));
    RecordingNode* child = addRecording(Vec2(0, 0), root);
    RecordingNode* grandchild = addRecording(Vec2(0, 0), child);
    // The flag here reaches direct children only, so the grandchild keeps its default of true. The
    // recursive save and restore further down go through all levels.
    root->setSavedEnabled(false, true);
    EXPECT_FALSE(root->getSavedEnabled());
    EXPECT_FALSE(child->getSavedEnabled());
    EXPECT_TRUE(grandchild->getSavedEnabled());

    grandchild->setEnabled(false, false);
    root->saveCurrentEnabled(true);  // all levels
    EXPECT_TRUE(root->getSavedEnabled());
    EXPECT_TRUE(child->getSavedEnabled());
    EXPECT_FALSE(grandchild->getSavedEnabled());
    // Disables the whole tree, so that whatever is enabled afterwards can only come from the
    // restore. Each node takes its own saved value, which is why the grandchild stays disabled.
    root->setEnabled(false, true);
    root->restoreSavedEnabled(true);
    EXPECT_TRUE(root->isEnabled());
    EXPECT_TRUE(child->isEnabled());
    EXPECT_FALSE(grandchild->isEnabled());
}

TEST_F(YKBaseStateTest, RestoreSavedPositionDisablesWaitsMovesEnablesAndCalls) {
    RecordingNode* n = addRecording(Vec2(0, 0));
    n->setSavedPosition(Vec2(300, 0));
    int called = 0;
    // The arguments are the duration, the enabled state while moving, the enabled state
    // afterwards, whether children take part, the delay, and the function to call. The node is
    // enabled again before the function runs, so the function may rely on it.
    n->restoreSavedPosition(0.3f, false, true, false, 0.2f, [&] {
        EXPECT_TRUE(n->isEnabled());
        ++called;
    });
    frame();
    runFor(0.1);
    EXPECT_FALSE(n->isEnabled());
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    // About 0.35 seconds in, the 0.2 delay is over and the 0.3 move is roughly halfway, so x lies
    // between the two ends.
    runFor(0.25);
    EXPECT_GT(n->getPosition().x, 0);
    EXPECT_LT(n->getPosition().x, 300);
    EXPECT_FALSE(n->isEnabled());
    EXPECT_EQ(called, 0);
    runFor(0.3);
    EXPECT_EQ(n->getPosition(), Vec2(300, 0));
    EXPECT_TRUE(n->isEnabled());
    EXPECT_EQ(called, 1);
}

TEST_F(YKBaseStateTest, RestoreSavedPositionWithoutFunctionAndRecursively) {
    RecordingNode* n = addRecording(Vec2(0, 0));
    RecordingNode* child = addRecording(Vec2(0, 0), n);
    n->setSavedPosition(Vec2(10, 10));
    // Both states are false and children take part, so the child is still disabled at the end. A
    // null function is accepted and simply not called.
    n->restoreSavedPosition(0.1f, false, false, true, 0, nullptr);
    runFor(0.2);
    EXPECT_EQ(n->getPosition(), Vec2(10, 10));
    EXPECT_FALSE(child->isEnabled());
}

TEST_F(YKBaseStateTest, SaveAllPropertiesAndRestoreEach) {
    RecordingNode* n = addRecording(Vec2(5, 6));
    n->setRotation(30);
    n->setScaleX(2);
    n->setScaleY(3);
    n->setLocalZOrder(4);
    n->setGlobalZOrder(1.5f);
    n->setOpacity(120);
    n->setEnabled(false, false);
    n->saveCurrentProperties();
    // Every saved property is now given a different value, so a restore that did nothing would be
    // noticed.
    n->setPosition(Vec2(0, 0));
    n->setRotation(0);
    n->setScale(1);
    n->setLocalZOrder(0);
    n->setGlobalZOrder(0);
    n->setVisible(false);
    n->setOpacity(255);
    n->setEnabled(true, false);

    // A duration of 0 sets the value within the call. No frame runs between these lines and the
    // checks.
    n->restoreSavedPosition(0);
    n->restoreSavedRotation(0);
    n->restoreSavedScale(0);
    n->restoreSavedZOrder();
    n->restoreSavedGlobalZOrder();
    n->restoreSavedVisible();
    n->restoreSavedEnabled(false);
    n->restoreSavedOpacity(0);
    EXPECT_EQ(n->getPosition(), Vec2(5, 6));
    EXPECT_FLOAT_EQ(n->getRotation(), 30);
    EXPECT_FLOAT_EQ(n->getScaleX(), 2);
    EXPECT_FLOAT_EQ(n->getScaleY(), 3);
    EXPECT_EQ(n->getLocalZOrder(), 4);
    // Saved as a whole number, so 1.5 comes back as 1.
    EXPECT_FLOAT_EQ(n->getGlobalZOrder(), 1);
    EXPECT_TRUE(n->isVisible());
    EXPECT_FALSE(n->isEnabled());
    EXPECT_EQ(n->getOpacity(), 120);
}

TEST_F(YKBaseStateTest, TimedRestoresAnimate) {
    RecordingNode* n = addRecording(Vec2(0, 0));
    n->setSavedScaleX(2);
    n->setSavedScaleY(4);
    n->setSavedRotation(90);
    n->setSavedOpacity(0);
    // The three restores run at the same time and none stops another. All are halfway at 0.1
    // seconds and done by 0.3.
    n->restoreSavedScale(0.2f);
    n->restoreSavedRotation(0.2f);
    n->restoreSavedOpacity(0.2f);
    runFor(0.1);
    EXPECT_GT(n->getScaleY(), 1);
    EXPECT_LT(n->getScaleY(), 4);
    runFor(0.2);
    EXPECT_FLOAT_EQ(n->getScaleX(), 2);
    EXPECT_FLOAT_EQ(n->getScaleY(), 4);
    EXPECT_FLOAT_EQ(n->getRotation(), 90);
    EXPECT_EQ(n->getOpacity(), 0);
}

TEST_F(YKBaseStateTest, SavedRotationIsTheXRotationSkew) {
    RecordingNode* n = addRecording(Vec2(0, 0));
    n->setRotationSkewX(12);
    n->setRotationSkewY(34);
    n->saveCurrentRotation();
    EXPECT_FLOAT_EQ(n->getSavedRotation(), 12);
    // One number is saved for both axes, so the restore writes 12 to each and the 34 on the Y axis
    // is lost.
    n->restoreSavedRotation(0);
    EXPECT_FLOAT_EQ(n->getRotationSkewY(), 12);
}

// --- user data --------------------------------------------------------------------------------

TEST_F(YKBaseStateTest, UserDataDefaultsAndTheRetainedObject) {
    RecordingNode* n = addRecording(Vec2(0, 0));
    EXPECT_FLOAT_EQ(n->getUserTag(), -1);
    EXPECT_TRUE(n->getUserString().empty());
    eng::Node* held = eng::Node::create();
    // An extra reference of the test's own, so the object outlives the node and its count can
    // still be read at the end.
    held->retain();
    EXPECT_EQ(held->getReferenceCount(), 2u);
    n->setUserRef(held);
    EXPECT_EQ(held->getReferenceCount(), 3u);
    n->setUserRef(held);  // the same object again: still one reference held
    EXPECT_EQ(held->getReferenceCount(), 3u);
    n->removeFromParent();
    frame();  // n is destroyed and lets go
    // The frame drops two of the three references: the one from create and the one held by the
    // destroyed node. The test's own is left.
    EXPECT_EQ(held->getReferenceCount(), 1u);
    held->release();
}

// --- following ------------------------------------------------------------------------------------

TEST_F(YKBaseStateTest, FollowerTakesTheTargetsWorldPositionScaleAndRotation) {
    eng::Node* holder = eng::Node::create();
    holder->setPosition(Vec2(100, 50));
    holder->setScale(2);
    holder->setRotation(10);
    scene->addChild(holder);
    RecordingNode* target = addRecording(Vec2(10, 0), holder);
    target->setRotation(5);
    eng::Node* other = eng::Node::create();
    other->setPosition(Vec2(20, 20));
    scene->addChild(other);
    RecordingNode* follower = addRecording(Vec2(0, 0), other);
    follower->followNode(target, Vec2(1, 2), true, true);
    EXPECT_EQ(follower->getFollowingNode(), target);
    frame();
    // The target's place goes through world space into the space of the follower's parent. The
    // offset is added after that, so it is measured in the parent's units and not in the holder's
    // doubled ones.
    eng::Vec2 expected = other->convertToNodeSpace(holder->convertToWorldSpace(Vec2(10, 0))) + Vec2(1, 2);
    EXPECT_NEAR(follower->getPosition().x, expected.x, 1e-3);
    EXPECT_NEAR(follower->getPosition().y, expected.y, 1e-3);
    EXPECT_FLOAT_EQ(follower->getScaleX(), 2);
    // World rotation adds up along the parents: 10 from the holder and 5 from the target. The
    // follower's parent is not turned, so nothing is taken off.
    EXPECT_FLOAT_EQ(follower->getRotationSkewX(), 15);
    EXPECT_FLOAT_EQ(follower->getRotationSkewY(), 15);
}

TEST_F(YKBaseStateTest, FollowerStandsStillWhileTheTargetIsOutOfTheScene) {
    RecordingNode* target = addRecording(Vec2(10, 10));
    RecordingNode* follower = addRecording(Vec2(0, 0));
    follower->followNode(target, Vec2(0, 0), false, false);
    frame();
    EXPECT_EQ(follower->getPosition(), Vec2(10, 10));
    // The test keeps the target alive while it has no parent. The reference can go once the scene
    // holds it again.
    target->retain();
    target->removeFromParentAndCleanup(false);
    target->setPosition(Vec2(50, 50));
    // The follower still has its target but does not move to (50, 50), since a target outside the
    // scene has no useful world position. It catches up on the first frame after the return.
    frame();
    EXPECT_EQ(follower->getPosition(), Vec2(10, 10));
    scene->addChild(target);
    target->release();
    frame();
    EXPECT_EQ(follower->getPosition(), Vec2(50, 50));
    // A null target ends the following. The follower keeps the place it had last.
    follower->followNode(nullptr, Vec2(0, 0), false, false);
    target->setPosition(Vec2(70, 70));
    frame();
    EXPECT_EQ(follower->getPosition(), Vec2(50, 50));
}

TEST_F(YKBaseStateTest, ADestroyedFollowerStopsFollowing) {
    RecordingNode* target = addRecording(Vec2(10, 10));
    RecordingNode* follower = addRecording(Vec2(0, 0));
    follower->followNode(target, Vec2(0, 0), true, true);
    frame();
    // The scene held the only lasting reference, so the follower is gone after the next frame. The
    // target then moves to give a leftover update something to do.
    follower->removeFromParent();
    frame();
    target->setPosition(Vec2(1, 1));
    frame();  // a dangling update would be caught by the sanitizers
    SUCCEED();
}

// --- geometry ---------------------------------------------------------------------------------------

TEST_F(YKBaseStateTest, PositionsScalesAndRotationsBetweenSpaces) {
    eng::Node* a = eng::Node::create();
    a->setPosition(Vec2(100, 0));
    a->setScale(2);
    a->setRotation(30);
    scene->addChild(a);
    eng::Node* b = eng::Node::create();
    b->setPosition(Vec2(0, 100));
    b->setScaleX(0.5f);
    b->setScaleY(4);
    b->setRotation(-10);
    scene->addChild(b);
    RecordingNode* n = addRecording(Vec2(10, 0), a);
    n->setScale(3);
    n->setRotation(5);
    RecordingNode* m = addRecording(Vec2(0, 0), b);

    const Vec2 world = a->convertToWorldSpace(Vec2(10, 0));
    EXPECT_NEAR(n->getPositionWorld().x, world.x, 1e-4);
    EXPECT_NEAR(n->getPositionWorld().y, world.y, 1e-4);
    // Checked by the way back: the point in b's space, converted to world space again, has to give
    // the same place.
    const Vec2 inB = n->getPositionInNode(b);
    EXPECT_NEAR(b->convertToWorldSpace(inB).x, world.x, 1e-3);
    EXPECT_NEAR(b->convertToWorldSpace(inB).y, world.y, 1e-3);
    EXPECT_NEAR(m->getPositionFromNode(n).x, inB.x, 1e-3);
    m->setPositionFromNode(n);
    EXPECT_NEAR(m->getPositionWorld().x, world.x, 1e-3);
    EXPECT_NEAR(m->getPositionWorld().y, world.y, 1e-3);

    // World scale is 3 * 2 = 6, divided by b's own scale on each axis: 6 / 0.5 = 12 and 6 / 4 =
    // 1.5.
    EXPECT_EQ(n->getScaleInNode(b), Vec2(12, 1.5f));
    EXPECT_EQ(m->getScaleFromNode(n), Vec2(12, 1.5f));
    // World rotation is 5 + 30 = 35, and taking off b's -10 gives 45.
    EXPECT_FLOAT_EQ(n->getRotationInNode(b), 45);
    EXPECT_FLOAT_EQ(m->getRotationFromNode(n), 45);
    EXPECT_EQ(n->getRotationInNodeXY(b), Vec2(45, 45));
    EXPECT_EQ(m->getRotationFromNodeXY(n), Vec2(45, 45));

    m->setPositionWorld(Vec2(7, 8));
    EXPECT_NEAR(m->getPositionWorld().x, 7, 1e-4);
    EXPECT_NEAR(m->getPositionWorld().y, 8, 1e-4);
}

TEST_F(YKBaseStateTest, ParentlessNodesUseTheirRawPosition) {
    RecordingNode* loose = RecordingNode::create(Size(1, 1));
    loose->setPosition(Vec2(3, 4));
    EXPECT_EQ(loose->getPositionWorld(), Vec2(3, 4));
    loose->setPositionWorld(Vec2(9, 9));  // no parent: nothing happens
    EXPECT_EQ(loose->getPosition(), Vec2(3, 4));
    RecordingNode* other = addRecording(Vec2(0, 0));
    other->setPositionFromNode(loose);  // the source has no parent: nothing happens
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
}

// --- cloning ------------------------------------------------------------------------------------------

TEST_F(YKBaseStateTest, CopyPropertiesWithAndWithoutTouch) {
    RecordingNode* from = addRecording(Vec2(11, 12));
    int clicks = 0;
    from->setOnClick([&](eng::Node*, YKTouchEvent*) { ++clicks; });
    // The values set here differ from the defaults that the last part of the test expects, such as
    // true for this flag and 200 for the effect opacity.
    from->setHorizontalMove(false);
    from->setEffectOpacity(99);
    from->setUserString("label");
    from->setUserTag(7);
    from->setRelativeMove(false);
    from->setInvisibleTouchAble(true);
    from->setCustomizeTouchRect(Rect(1, 2, 3, 4), false);
    from->setCustomizeHollowTouchRect(Rect(0, 0, 1, 1));
    from->setSelectedSpriteSuffix("_", "on", true);
    from->setDoubleClickSpeed(999);
    from->setTouchOneNodeOnce(false);
    from->setName("src");
    from->setScaleX(2);
    from->setAnchorPoint(Vec2(0.5f, 0.5f));

    RecordingNode* with = RecordingNode::create(Size(1, 1));
    // The last argument decides about the touch part: click handling, move direction and effect
    // opacity. Custom touch area, sprite suffix, relative move and user data are copied either
    // way.
    YKBase::copyProperties(from, with, true);
    EXPECT_TRUE(with->isClickAble());
    EXPECT_FALSE(with->getHorizontalMove());
    EXPECT_EQ(with->getEffectOpacity(), 99);
    EXPECT_EQ(with->getUserString(), "label");
    EXPECT_FLOAT_EQ(with->getUserTag(), 7);
    EXPECT_FALSE(with->isRelativeMove());
    EXPECT_TRUE(with->isInvisibleTouchAble());
    EXPECT_TRUE(with->isCustomizeTouchRectEnabled());
    EXPECT_EQ(with->getCustomizeTouchRect(), Rect(1, 2, 3, 4));
    EXPECT_STREQ(with->getSelectedSpriteSeparator(), "_");
    EXPECT_EQ(with->getSelectedSpriteSuffix(), "on");
    EXPECT_EQ(with->getName(), "src");
    EXPECT_EQ(with->getPosition(), Vec2(11, 12));
    EXPECT_FLOAT_EQ(with->getScaleX(), 2);
    EXPECT_EQ(with->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Not copied: the hole, the double-click speed, one-node-once.
    EXPECT_EQ(with->getCustomizeHollowTouchRect(), Rect(0, 0, 0, 0));
    EXPECT_EQ(with->getDoubleClickSpeed(), 250);
    EXPECT_TRUE(with->getTouchOneNodeOnce());

    RecordingNode* without = RecordingNode::create(Size(1, 1));
    YKBase::copyProperties(from, without, false);
    EXPECT_FALSE(without->isClickAble());
    EXPECT_TRUE(without->getHorizontalMove());
    EXPECT_EQ(without->getEffectOpacity(), 200);
    EXPECT_TRUE(without->isCustomizeTouchRectEnabled());
    EXPECT_EQ(without->getSelectedSpriteSuffix(), "on");
    EXPECT_FLOAT_EQ(without->getUserTag(), 7);
    EXPECT_FALSE(without->isRelativeMove());
}

TEST_F(YKBaseStateTest, CloneToNodeCoversTheSourceOnScreenWithItsZOrderAndCallbacks) {
    eng::Node* holder = eng::Node::create();
    holder->setPosition(Vec2(200, 100));
    holder->setScale(1.5f);
    scene->addChild(holder);
    RecordingNode* source = RecordingNode::create(Size(40, 40));
    source->setPosition(Vec2(20, 30));
    holder->addChild(source, 7);
    int clicks = 0;
    source->setOnClick([&](eng::Node*, YKTouchEvent*) { ++clicks; });
    RecordingNode* sub = addRecording(Vec2(5, 5), source);
    (void)sub;

    YKLayer* target = addLayer(Vec2(50, 60), Size(10, 10));
    target->setScale(0.5f);
    frame();
    // The clone keeps local z order 7 and covers the same world area, although its new parent is
    // scaled differently. The source is 40 * 1.5 = 60 wide on screen, so under a parent at 0.5 the
    // clone needs scale 3.
    YKBase* copy = source->cloneToNode(target, YKBase::KEEP_Z_ORDER, true, false);
    ASSERT_NE(copy, nullptr);
    eng::Node* cn = copy->nodeInstance();
    EXPECT_EQ(cn->getParent(), target);
    EXPECT_EQ(cn->getLocalZOrder(), 7);
    // The YKBase child is cloned along with its parent even though the last argument, which asks
    // for plain children, is false.
    EXPECT_EQ(cn->getChildrenCount(), 1u);
    const Rect a = YKUtils::calculateAABBInWorld(source);
    const Rect b = YKUtils::calculateAABBInWorld(cn);
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-3);
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-3);
    EXPECT_NEAR(a.size.width, b.size.width, 1e-3);
    EXPECT_NEAR(a.size.height, b.size.height, 1e-3);

    // The clone carries the click callback; it lies on top of the source.
    const Vec2 centre(a.getMidX(), a.getMidY());
    tap(1, centre);
    // The tap hits the area of both nodes, and they share the counter. A count of 1 shows that
    // only one of them took it.
    EXPECT_EQ(clicks, 1);

    // An explicit number replaces the source's z order, and without the touch part the clone has
    // no click callback.
    YKBase* second = source->cloneToNode(target, 3, false, false);
    EXPECT_EQ(second->nodeInstance()->getLocalZOrder(), 3);
    EXPECT_FALSE(second->isClickAble());
}

TEST_F(YKBaseStateTest, PlainChildrenAreClonedOnlyOnRequestAndOnlyKnownKinds) {
    RecordingNode* source = addRecording(Vec2(0, 0));
    eng::Node* plain = addPlain(source);
    plain->setTag(5);
    int asked = 0;
    // Plain nodes have no clone method of their own, so this function makes the copy, or returns
    // nullptr for a kind it does not know.
    YKBase::setPlainNodeCloner([&](eng::Node* child) -> eng::Node* {
        ++asked;
        return child->getTag() == 5 ? eng::Node::create() : nullptr;
    });
    YKBase* a = source->clone(true, false);
    EXPECT_EQ(a->nodeInstance()->getChildrenCount(), 0u);
    YKBase* b = source->clone(true, true);
    ASSERT_EQ(b->nodeInstance()->getChildrenCount(), 1u);
    // The function returns a new node without a tag, so the 5 was copied onto it afterwards by the
    // clone call.
    EXPECT_EQ(b->nodeInstance()->getChildren().at(0)->getTag(), 5);
    // Asked once in total, so the first clone, made without plain children, did not call the
    // function at all.
    EXPECT_EQ(asked, 1);
    // The function refers to the local counter and must not stay installed after this test.
    YKBase::setPlainNodeCloner(nullptr);
}

} // namespace
} // namespace nodestest
