// Scroll layer edits: removals and inserts with their slides, tags, saved
// positions, timer names and content refreshes.
#include <gtest/gtest.h>

#include <ostream>

#include "ScrollFixture.h"
#include "engine/actions/Actions.h"

namespace scrolltest {
namespace {

// Adds to the scroll fixture a record of finished edits. Callbacks from several edits or layers
// add to the same count, while the remembered layer is that of the latest one.
class ScrollEditsTest : public ScrollTest {
protected:
    // Counts completions and remembers the layer they were given.
    YKScrollLayer::EditCallback counting() {
        return [this](YKScrollLayer* l) {
            ++completions;
            completedLayer = l;
        };
    }
    // A new item whose node is `size` and which takes (w, h) in the strip.
    YKScrollItem* newItem(float w, float h, const Size& size, RecordingNode** node) {
        *node = RecordingNode::create(size);
        // The space an item takes in the strip is given apart from its node's size, so that tests
        // can tell which of the two a position was worked out from.
        return YKScrollItem::create(*node, w, h);
    }
    int completions = 0;
    YKScrollLayer* completedLayer = nullptr;
};

// --- removals ---------------------------------------------------------------------------

TEST_F(ScrollEditsTest, TheItemsBehindARemovedOneSlideOverByItsLengthAndSpacing) {
    YKHScrollLayer* layer = hStrip({100, 110, 120, 130, 140}, 400, 10);
    ASSERT_EQ(nodes[3]->getPositionX(), 360);
    // The spacing is counted behind the last item too: 600 for the items and 5 x 10 make 650.
    ASSERT_EQ(layer->getMinPosition(), -(650 - 400));
    layer->removeItem(2, 0.5f, true, counting());

    EXPECT_EQ(nodes[2]->getParent(), nullptr);
    // The list and the tags change at once, while the nodes are still in their old places; the
    // slide, the refresh and the callback follow later.
    ASSERT_EQ(layer->getItemCount(), 4);
    EXPECT_EQ(layer->getItem(2)->getContentNode(), nodes[3]);
    EXPECT_EQ(nodes[3]->getTag(), 2);
    EXPECT_EQ(nodes[4]->getTag(), 3);
    EXPECT_EQ(nodes[1]->getTag(), 1);
    // The timer's name ends in the number of the edit, so edits that overlap do not replace each
    // other's timers.
    EXPECT_TRUE(layer->isScheduled("scrollRemoveItemKey1"));
    EXPECT_EQ(YKScrollLayer::lastEditNumber(), 1);

    frame(0);
    frame(0.25f);
    // The removed item took 120 and its spacing 10, so those behind move by 130. The slide is
    // even, and half the time gives 65.
    EXPECT_FLOAT_EQ(nodes[3]->getPositionX(), 360 - 65);
    EXPECT_EQ(nodes[1]->getPositionX(), 110);  // the ones before stay
    EXPECT_EQ(completions, 0);
    frame(0.25f);
    EXPECT_FLOAT_EQ(nodes[3]->getPositionX(), 230);
    EXPECT_FLOAT_EQ(nodes[4]->getPositionX(), 500 - 130);
    // The saved position has to follow the slide; otherwise it would still name the place from
    // before the removal.
    EXPECT_EQ(nodes[4]->getSavedPosition(), nodes[4]->getPosition());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedLayer, layer);
    // The refresh: 4 items and their spacing, 520 long.
    EXPECT_EQ(layer->getMinPosition(), -(520 - 400));
    EXPECT_FALSE(layer->isScheduled("scrollRemoveItemKey1"));
}

TEST_F(ScrollEditsTest, RemovingTheLastItemMovesNothingAndStillRefreshes) {
    YKHScrollLayer* layer = hStrip({300, 300, 300}, 400);
    layer->setPositionX(-500);  // at the end
    countStops(layer);
    layer->removeItem(2, 0.2f, false, counting());
    // The false in the call above takes the item out of the list but leaves its node a child of
    // the layer.
    EXPECT_EQ(nodes[2]->getParent(), layer);  // left to the caller
    EXPECT_EQ(nodes[1]->getNumberOfRunningActions(), 0u);
    // Nothing slides, yet the edit still waits out its 0.2 s before the refresh and the callback.
    runFor(0.25);
    EXPECT_EQ(completions, 1);
    // The content is shorter now: the layer springs back onto the new end.
    EXPECT_EQ(layer->getMinPosition(), -200);
    EXPECT_GT(framesUntilStill(layer), 0);
    // Two items of 300 against a view of 400 put the end at -200, and the layer stood 300 points
    // beyond that.
    EXPECT_FLOAT_EQ(layer->getPositionX(), -200);
}

TEST_F(ScrollEditsTest, RemovalsThatFindNoItemDoNothing) {
    YKHScrollLayer* layer = hStrip({100, 100}, 400);
    YKScrollItem* stranger = YKScrollItem::create(RecordingNode::create(Size(5, 5)), 5, 5);
    layer->removeItem(2, 0, true, counting());
    layer->removeItem(-1, 0, true, counting());
    layer->removeItem(stranger, 0, true, counting());
    // The cast picks the overload that takes a node, since a bare null pointer would fit the one
    // for items as well.
    layer->removeItem(static_cast<eng::Node*>(nullptr), 0, true, counting());
    runFor(0.1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(layer->getItemCount(), 2);
    // A removal that finds nothing uses up no edit number, so the names of later timers do not
    // shift.
    EXPECT_EQ(YKScrollLayer::lastEditNumber(), 0);

    // Both remaining overloads are used here, by item and by node. Even with no duration each edit
    // completes through its callback, and the layer may end up empty.
    layer->removeItem(layer->getItem(1), 0, true, counting());
    layer->removeItem(static_cast<eng::Node*>(nodes[0]), 0, true, counting());
    runFor(0.1);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(layer->getItemCount(), 0);
}

TEST_F(ScrollEditsTest, AVerticalRemovalSlidesTheItemsBehindUp) {
    YKVScrollLayer* layer = vStrip({100, 100, 100}, 300, 5);
    const float before = nodes[2]->getPositionY();
    layer->removeItem(0, 0.1f, true, nullptr);
    runFor(0.2);
    // Up is the positive direction, so the item rises by the removed length of 100 and its spacing
    // of 5.
    EXPECT_FLOAT_EQ(nodes[2]->getPositionY(), before + 105);
    EXPECT_EQ(nodes[2]->getTag(), 1);
}

// --- inserts ---------------------------------------------------------------------------------

TEST_F(ScrollEditsTest, AnInsertMakesRoomAfterTheDelayThenPutsTheNewNodeInPlace) {
    YKHScrollLayer* layer = hStrip({100, 100, 100}, 400);
    RecordingNode* added = nullptr;
    YKScrollItem* item = newItem(50, 200, Size(50, 60), &added);
    // The two values show which part survives: the insert works out x itself and keeps the 33
    // across the strip.
    added->setPosition(Vec2(7, 33));
    const Vec2 p = layer->insertItem(1, item, 0.3f, counting(), 0.2f);
    // The returned place is known before anything moves: the 100 in front plus half of the item's
    // 50.
    EXPECT_EQ(p, Vec2(100 + 25, 33));
    // The new item has its index and tag straight away, but its node joins the layer after the
    // delay and the slide, when there is room for it.
    ASSERT_EQ(layer->getItemCount(), 4);
    EXPECT_EQ(layer->getItem(1), item);
    EXPECT_EQ(added->getTag(), 1);
    EXPECT_EQ(nodes[1]->getTag(), 2);
    EXPECT_EQ(nodes[2]->getTag(), 3);
    EXPECT_EQ(added->getParent(), nullptr);
    EXPECT_TRUE(layer->isScheduled("scrollInsertItemKey1"));

    frame();  // the pool lets go of the new node: the layer's edit holds it
    frame(0.19f);
    EXPECT_EQ(nodes[1]->getPositionX(), 100);  // still waiting
    frame(0.16f);
    EXPECT_GT(nodes[1]->getPositionX(), 100);
    EXPECT_EQ(added->getParent(), nullptr);
    runFor(0.2);
    EXPECT_FLOAT_EQ(nodes[1]->getPositionX(), 150);
    EXPECT_FLOAT_EQ(nodes[2]->getPositionX(), 250);
    EXPECT_EQ(nodes[2]->getSavedPosition(), nodes[2]->getPosition());
    EXPECT_EQ(added->getParent(), layer);
    EXPECT_EQ(added->getPosition(), Vec2(125, 33));
    EXPECT_EQ(added->getSavedPosition(), added->getPosition());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(layer->getMinPosition(), 0);  // 350 long: shorter than the rectangle
    // The caller gives the new node its touch settings.
    EXPECT_TRUE(added->isTouchSwallowsTouches());
}

// A requested index, the index it is clamped to and the resulting x in a strip of three items of
// 100.
struct InsertCase {
    int index;
    int expectedIndex;
    float expectedX;
};
std::ostream& operator<<(std::ostream& os, const InsertCase& c) { return os << "at " << c.index; }

class InsertPlaceTest : public ScrollEditsTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertPlaceTest, TheIndexIsClampedAndThePlaceFollowsTheFormulaOfItsCase) {
    const InsertCase c = GetParam();
    YKHScrollLayer* layer = hStrip({100, 100, 100}, 400);
    RecordingNode* added = nullptr;
    // The node is 30 wide and its item 50, so the three formulas give different offsets within the
    // slot: 15 in front, 25 in between and 35 at the end.
    const Vec2 p = layer->insertItem(c.index, newItem(50, 200, Size(30, 60), &added), 0, nullptr, 0);
    EXPECT_EQ(p.x, c.expectedX);
    EXPECT_EQ(layer->getItem(c.expectedIndex)->getContentNode(), added);
    EXPECT_EQ(added->getTag(), c.expectedIndex);
}

INSTANTIATE_TEST_SUITE_P(Places, InsertPlaceTest,
                         ::testing::Values(InsertCase{-4, 0, 15},      // half the node's own width
                                           InsertCase{0, 0, 15},
                                           InsertCase{2, 2, 200 + 25},  // half the item's width
                                           InsertCase{3, 3, 300 + 50 - 15},
                                           InsertCase{99, 3, 300 + 50 - 15}));

TEST_F(ScrollEditsTest, VerticalInsertsHangFromTheTopOfTheRectangle) {
    YKVScrollLayer* layer = vStrip({100, 100}, 300);
    RecordingNode* added = nullptr;
    YKScrollItem* item = newItem(200, 50, Size(200, 40), &added);
    added->setPositionX(12);
    // Measured down from the top at 300: 100 for the item above and half of the new item's 50 give
    // 175.
    EXPECT_EQ(layer->insertItem(1, item, 0.1f, nullptr, 0), Vec2(12, 300 - 100 - 25));
    runFor(0.2);
    // The second item started at 300 - 200 = 100 and moves down by the 50 that the new one takes.
    EXPECT_FLOAT_EQ(nodes[1]->getPositionY(), 100 - 50);
    EXPECT_EQ(added->getPosition(), Vec2(12, 175));

    // Built from its children the top is the layer's own height.
    YKVScrollLayer* built = YKVScrollLayer::create();
    built->setContentSize(Size(200, 500));
    RecordingNode* child = RecordingNode::create(Size(200, 100));
    child->setPosition(Vec2(0, 400));
    built->addChild(child);
    built->initWithSubNodes(false);
    RecordingNode* first = nullptr;
    // In the first place half of the node's own height of 40 counts, not half of the item's 50, so
    // y is 500 - 20 = 480.
    EXPECT_EQ(built->insertItem(0, newItem(200, 50, Size(200, 40), &first), 0, nullptr, 0), Vec2(0, 500 - 20));
}

TEST_F(ScrollEditsTest, EditsInARowGetTheirOwnTimersAcrossLayers) {
    YKHScrollLayer* a = hStrip({100, 100, 100}, 400);
    YKVScrollLayer* b = vStrip({100, 100}, 300);
    RecordingNode* n1 = nullptr;
    RecordingNode* n2 = nullptr;
    // Three edits run at the same time, two of them on one layer. The number in the timer names is
    // shared by the layers, so they read 1, 2 and 3.
    a->removeItem(0, 0.1f, true, counting());
    a->insertItem(0, newItem(40, 200, Size(40, 40), &n1), 0.1f, counting(), 0);
    b->addItem(newItem(200, 40, Size(40, 40), &n2), 0.1f, counting(), 0);
    EXPECT_TRUE(a->isScheduled("scrollRemoveItemKey1"));
    EXPECT_TRUE(a->isScheduled("scrollInsertItemKey2"));
    EXPECT_TRUE(b->isScheduled("scrollInsertItemKey3"));
    runFor(0.2);
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(n1->getParent(), a);
    EXPECT_EQ(n2->getParent(), b);
}

TEST_F(ScrollEditsTest, ANewNodeIsTakenFromItsParentWithItsActions) {
    YKHScrollLayer* layer = hStrip({100}, 400);
    RecordingNode* added = nullptr;
    YKScrollItem* item = newItem(50, 200, Size(50, 50), &added);
    scene->addChild(added);
    added->runAction(eng::RotateBy::create(1, 90));
    layer->addItem(item, 0.1f, nullptr, 0);
    runFor(0.2);
    EXPECT_EQ(added->getParent(), layer);
    // The rotation lasts 1 s and 0.2 s have passed. It is still there, so the change of parent
    // must not clean up the node's actions.
    EXPECT_EQ(added->getNumberOfRunningActions(), 1u);
    // An added item goes to the end, where the node's far edge meets the end of its slot: 100 + 50
    // - 25 = 125.
    EXPECT_EQ(added->getPositionX(), 100 + 50 - 25);
}

TEST_F(ScrollEditsTest, ALayerGoneBeforeItsInsertLetsTheNewNodeGo) {
    YKHScrollLayer* layer = hStrip({100}, 400);
    RecordingNode* added = nullptr;
    YKScrollItem* item = newItem(50, 200, Size(50, 50), &added);
    // The test's own reference keeps the node readable to the end, so the count can show when the
    // others are gone.
    added->retain();
    layer->addItem(item, 0.5f, counting(), 0);
    frame();
    EXPECT_GT(added->getReferenceCount(), 1u);
    // The layer goes while its insert is still waiting. The pending edit must give up its hold on
    // the node and must not call back.
    layer->removeFromParent();
    runFor(1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(added->getReferenceCount(), 1u);
    added->release();
}

TEST_F(ScrollEditsTest, ARefreshMeasuresTheItemsAgainAndSettles) {
    YKHScrollLayer* layer = hStrip({200, 200, 200}, 400);
    layer->getItem(2)->setWidth(400);
    layer->refreshScrollContent();
    // The changed width counts from the refresh on: 200 + 200 + 400 = 800, less the view of 400.
    EXPECT_EQ(layer->getMinPosition(), -400);
    layer->setScrollContentLength(1000);
    EXPECT_EQ(layer->getMinPosition(), -600);
    // Paused, a refresh leaves the layer where it is.
    layer->setPositionX(100);
    layer->pauseScroll();
    layer->refreshScrollContent();
    EXPECT_EQ(layer->getActionByTag(YKScrollLayer::SCROLL_ACTION_TAG), nullptr);
    layer->resumeScroll();
    // This outlasts the delay of a tenth of a second after resuming, so the next refresh finds the
    // layer active and may move it.
    runFor(0.2);
    layer->refreshScrollContent();
    EXPECT_NE(layer->getActionByTag(YKScrollLayer::SCROLL_ACTION_TAG), nullptr);
}

} // namespace
} // namespace scrolltest
