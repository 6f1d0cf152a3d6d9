// Scroll layers: setting up, page counts, page positions, paging and wrapping,
// the page-change event and the page-dot bar, lazy page loading.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "ScrollFixture.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "nodes/YKSprite.h"
#include "nodes/YKTrackBar.h"

namespace scrolltest {
namespace {

// --- setting up ---------------------------------------------------------------------

struct PageCountCase {
    // The tests multiply this by a rectangle of 400, so 1.06 becomes one item 424 long.
    float contentInViews;  // content length in scroll-rectangle lengths
    float expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// PageCountCase. Without it a failing parameter would be printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const PageCountCase& c) { return os << c.contentInViews << " rectangles"; }

class PageCountTest : public ScrollTest, public ::testing::WithParamInterface<PageCountCase> {};

// A single item makes the content length exactly the parameter times 400, with no spacing
// involved. At 1.05 the item is 420 long and the 20 left over is just 5 percent of 400, so one
// page remains; at 1.06 the 24 left over opens a second. The same numbers are run on both axes,
// because each direction has its own layer class.
TEST_P(PageCountTest, ALastPageCountsOnlyWhenMoreThanFivePercentOfARectangleIsLeft) {
    const PageCountCase c = GetParam();
    YKHScrollLayer* h = hStrip({400 * c.contentInViews}, 400);
    EXPECT_EQ(h->getPageCount(), c.expected) << "horizontal " << c.contentInViews;
    YKVScrollLayer* v = vStrip({400 * c.contentInViews}, 400);
    EXPECT_EQ(v->getPageCount(), c.expected) << "vertical " << c.contentInViews;
}

// The values close in on the limit from both sides: 1.04 and 1.05 stay at one page, 1.06 gives
// two. Content shorter than the rectangle still counts as one page, and an exact 2.0 does not gain
// an empty third.
INSTANTIATE_TEST_SUITE_P(Boundary, PageCountTest,
                         ::testing::Values(PageCountCase{0.5f, 1}, PageCountCase{1.0f, 1}, PageCountCase{1.04f, 1},
                                           PageCountCase{1.05f, 1}, PageCountCase{1.06f, 2},
                                           PageCountCase{2.0f, 2}, PageCountCase{2.5f, 3}));

TEST_F(ScrollTest, SpacingAndTheLayersScaleCountInTheContentLength) {
    // Three items of 100 with 40 between: 420 long, so 1.05 rectangles of 400.
    YKHScrollLayer* spaced = hStrip({100, 100, 100}, 400, 40);
    // Two gaps of 40 lie between three items, and none follows the last one. The 20 beyond the
    // first rectangle is exactly on the limit and adds no page.
    EXPECT_EQ(spaced->getPageCount(), 1);
    // The same strip at scale 2 is 840 long on screen: 2.1 rectangles.
    YKHScrollLayer* scaled = YKHScrollLayer::create();
    // The scale is set before the items are handed over, so it is already in place when their
    // length is measured against the unscaled rectangle of 400.
    scaled->setScale(2);
    scaled->initWithItems(recordingItems({100, 100, 100}, true), Rect(0, 0, 400, 200), nullptr, false, 255,
                          eng::Color3B(255, 255, 255), false, false, false, 40, 0);
    // Two full pages take 800 of the 840; the remaining 40 is a tenth of the rectangle, above the
    // 5 percent limit, so a third page counts.
    EXPECT_EQ(scaled->getPageCount(), 3);
}

TEST_F(ScrollTest, ItemsAreLaidOutFromTheStartOfTheScrollRectangle) {
    // The layer is filled directly instead of through hStrip, because the anchor and position of
    // the nodes must be changed between creating the items and laying them out.
    YKHScrollLayer* layer = YKHScrollLayer::create();
    auto items = recordingItems({100, 50, 80}, true, &nodes);
    nodes[1]->setAnchorPoint(Vec2(0.5f, 0.5f));
    nodes[2]->setPosition(Vec2(0, 33));
    // The rectangle starts at x = 10 and the last argument adds 5 before the first item, so the
    // strip begins at 15. Item 1 then starts at 15 + 100 = 115 and item 2 at 115 + 50 = 165.
    layer->initWithItems(items, Rect(10, 0, 400, 200), nullptr, false, 255, eng::Color3B(255, 255, 255), false,
                         false, false, 0, 5);
    // Without spacing the anchor stays and the node is offset by width x anchor.
    EXPECT_EQ(nodes[0]->getPosition(), Vec2(15, 0));
    // Half of the width of 50 is added so that the item's left edge still lands on 115. The
    // anchor's y part moves nothing, since the layout works along the scroll axis alone.
    EXPECT_EQ(nodes[1]->getPosition(), Vec2(115 + 25, 0));
    EXPECT_EQ(nodes[2]->getPosition(), Vec2(165, 33));  // the other coordinate is kept
    for (int i = 0; i < 3; ++i) {
        // The tag is the item's index in the strip. The saved position must match the laid-out
        // one, and touches are not swallowed, so a touch on an item can still reach the layer
        // under it.
        EXPECT_EQ(nodes[i]->getTag(), i);
        EXPECT_EQ(nodes[i]->getParent(), layer);
        EXPECT_EQ(nodes[i]->getSavedPosition(), nodes[i]->getPosition());
        EXPECT_FALSE(nodes[i]->isTouchSwallowsTouches());
    }

    // With spacing the anchor moves to the edge and the node sits on it.
    YKVScrollLayer* v = YKVScrollLayer::create();
    // A separate list keeps these nodes out of the fixture's nodes, whose indices 0 to 2 belong to
    // the horizontal strip above.
    std::vector<RecordingNode*> vnodes;
    auto vitems = recordingItems({100, 50}, false, &vnodes);
    vnodes[1]->setAnchorPoint(Vec2(0.25f, 0.5f));
    v->initWithItems(vitems, Rect(0, 0, 200, 300), nullptr, false, 255, eng::Color3B(255, 255, 255), false, false,
                     false, 10, 0);
    // A vertical strip is laid out downwards from the top of the rectangle, at 300. The second
    // item's top edge is at 300 - 100 - 10 = 190, and its anchor changes in y only, keeping 0.25
    // in x.
    EXPECT_EQ(vnodes[0]->getPosition(), Vec2(0, 300));
    EXPECT_EQ(vnodes[0]->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(vnodes[1]->getPosition(), Vec2(0, 190));
    EXPECT_EQ(vnodes[1]->getAnchorPoint(), Vec2(0.25f, 1));
}

TEST_F(ScrollTest, AnEmptyListLeavesNoChildrenAndKeepsThePageCount) {
    YKHScrollLayer* layer = hStrip({400, 400, 400}, 400);
    ASSERT_EQ(layer->getPageCount(), 3);
    // The layer is set up a second time with no items. The old children and items go, but the page
    // count of 3 stays, so callers can't take a page count above zero as proof that there are
    // items.
    layer->initWithItems(eng::Vector<YKScrollItem*>(), Rect(0, 0, 400, 200), nullptr, false, 255,
                         eng::Color3B(255, 255, 255), false, false, false, 0, 0);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_EQ(layer->getItemCount(), 0);
    EXPECT_EQ(layer->getPageCount(), 3);
    // Page 1 is within the kept page count although no item backs it, so this call exercises the
    // path where a valid page number finds an empty list.
    layer->showPage(1, false, false);  // nothing to scroll to, nothing to crash on
    EXPECT_EQ(layer->getCurrentPageFirstItem(), nullptr);
}

TEST_F(ScrollTest, InitialisingAgainWithItsOwnItemsKeepsTheNodes) {
    YKHScrollLayer* layer = hStrip({100, 100}, 400);
    // The frame drains the autorelease pool, leaving the layer and its items as the holders of the
    // nodes. Before that the pool would keep the nodes alive and hide a premature release.
    frame();  // the layer and its items hold the nodes from here on
    // The list passed in is the layer's own. Setting up must take hold of the new items before it
    // drops the old ones, or the nodes would be destroyed halfway through. The changed spacing of
    // 10 shows in the second node's position, 100 + 10, which proves that a new layout really ran.
    layer->initWithItems(layer->getItems(), Rect(0, 0, 400, 200), nullptr, false, 255,
                         eng::Color3B(255, 255, 255), false, false, false, 10, 0);
    ASSERT_EQ(layer->getItemCount(), 2);
    EXPECT_EQ(layer->getChildrenCount(), 2u);
    EXPECT_EQ(nodes[1]->getPosition(), Vec2(110, 0));
}

TEST_F(ScrollTest, ItemsFromPictureFilesTakeTheSpritesScaledSize) {
    // The picture names below are relative, so they resolve through this search path.
    eng::FileUtils::getInstance()->setSearchPaths({ZELLY_ASSETS_DIR});
    auto items = YKScrollItem::create({"base/none.png", "base/none.png"}, 7, 9, 2.5f);
    ASSERT_EQ(items.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        YKScrollItem* item = items.at(i);
        auto* sprite = dynamic_cast<YKSprite*>(item->getContentNode());
        ASSERT_NE(sprite, nullptr);
        // The item hands out one sprite through two pointer types. The cast brings the sprite
        // pointer to YKBase before the comparison, so both sides name the same base object.
        EXPECT_EQ(item->getContentBase(), static_cast<YKBase*>(sprite));
        EXPECT_EQ(sprite->getTag(), i);
        EXPECT_EQ(sprite->getPosition(), Vec2(7, 9));
        EXPECT_EQ(sprite->getScale(), 2.5f);
        EXPECT_EQ(item->getWidth(), 10);  // the 4 x 4 picture scaled
        EXPECT_EQ(item->getHeight(), 10);
    }
}

// --- strips made from a layout's children --------------------------------------------

TEST_F(ScrollTest, ChildrenBecomeItemsReachingToTheMiddleOfTheGaps) {
    YKHScrollLayer* layer = YKHScrollLayer::create();
    layer->setContentSize(Size(500, 120));
    // The position and content size of the layer become the scroll rectangle, so they have to be
    // set before initWithSubNodes is called.
    layer->setPosition(Vec2(30, 40));
    // Added out of order: the strip sorts by x. A plain node takes no item but
    // is still the neighbour of the child before it.
    RecordingNode* c = RecordingNode::create(Size(50, 50));
    c->setPosition(Vec2(300, 10));
    RecordingNode* a = RecordingNode::create(Size(60, 50));
    a->setPosition(Vec2(20, 10));
    eng::Node* plain = eng::Node::create();
    plain->setContentSize(Size(40, 40));
    plain->setPosition(Vec2(200, 10));
    RecordingNode* b = RecordingNode::create(Size(80, 50));
    b->setPosition(Vec2(100, 10));
    // The left edges come in as 300, 20, 200 and 100, while the items come out by x as a, b, c.
    // Their tags follow that sorted order and skip the plain node.
    layer->addChild(c);
    layer->addChild(a);
    layer->addChild(plain);
    layer->addChild(b);
    layer->initWithSubNodes(false);

    ASSERT_EQ(layer->getItemCount(), 3);
    EXPECT_EQ(layer->getItem(0)->getContentNode(), a);
    EXPECT_EQ(layer->getItem(1)->getContentNode(), b);
    EXPECT_EQ(layer->getItem(2)->getContentNode(), c);
    // a: from 0 to the middle of 80 and 100; b: from there to the middle of
    // 180 and the plain node's 200; c: from the middle of 180 and 300 to its right edge.
    EXPECT_FLOAT_EQ(layer->getItem(0)->getWidth(), 90);
    EXPECT_FLOAT_EQ(layer->getItem(1)->getWidth(), 100);
    // The stretch from 190 to 240, around the plain node, belongs to no item: b stops before the
    // node and c starts after it. The item widths therefore add up to 300 although the content
    // ends at 350.
    EXPECT_FLOAT_EQ(layer->getItem(2)->getWidth(), 350 - 240);
    EXPECT_FLOAT_EQ(layer->getItem(0)->getHeight(), 120);
    EXPECT_EQ(a->getTag(), 0);
    EXPECT_EQ(c->getTag(), 2);
    EXPECT_EQ(layer->getScrollRect(), Rect(30, 40, 500, 120));
    // Rectangles are given in the parent's space, so they start at the layer's own position (30,
    // 40), which is also where the first page rests.
    EXPECT_EQ(layer->getTouchRect(), layer->getScrollRect());
    EXPECT_EQ(layer->getFirstPagePosition(), Vec2(30, 40));
    EXPECT_EQ(layer->getPageCount(), 1);  // the content ends at 350
    EXPECT_FALSE(layer->isClipAreaEnabled());

    // The argument switches clipping on. The layer is set up again from children that are already
    // its items, and the clip area comes out equal to the scroll rectangle.
    layer->initWithSubNodes(true);
    EXPECT_TRUE(layer->isClipAreaEnabled());
    EXPECT_EQ(layer->getClipRect(), Rect(30, 40, 500, 120));
}

TEST_F(ScrollTest, VerticalChildrenAreSortedTopFirst) {
    YKVScrollLayer* layer = YKVScrollLayer::create();
    layer->setContentSize(Size(200, 300));
    RecordingNode* low = RecordingNode::create(Size(50, 40));
    // The node spans -150 to -110, below the layer's own box of 0 to 300, which is what makes the
    // content longer than one page.
    low->setPosition(Vec2(0, -150));
    RecordingNode* high = RecordingNode::create(Size(50, 60));
    high->setPosition(Vec2(0, 200));
    layer->addChild(low);
    layer->addChild(high);
    layer->initWithSubNodes(false);
    ASSERT_EQ(layer->getItemCount(), 2);
    EXPECT_EQ(layer->getItem(0)->getContentNode(), high);
    // high: from the top (300) to the middle of 200 and -110; low: from there to its bottom.
    EXPECT_FLOAT_EQ(layer->getItem(0)->getHeight(), 300 - 45);
    EXPECT_FLOAT_EQ(layer->getItem(1)->getHeight(), 45 + 150);
    // Across the axis an item takes the layer's width of 200 and not the node's 50.
    EXPECT_FLOAT_EQ(layer->getItem(1)->getWidth(), 200);
    // Content: the rectangle's height less the lowest bottom edge.
    EXPECT_EQ(layer->getPageCount(), 2);  // 450 / 300
}

// --- pages -----------------------------------------------------------------------------

TEST_F(ScrollTest, PagesStartAtTheFirstItemWhoseMiddleIsOnThem) {
    // Five items of 200 in a rectangle of 400: pages at 0, 400 and 800.
    YKHScrollLayer* layer = hStrip({200, 200, 200, 200, 200}, 400);
    layer->setPaged(true);
    const int firsts[] = {0, 2, 4};
    const int lasts[] = {1, 3, 4};
    for (int page = 0; page < 3; ++page) {
        // No item has index -9, so an output that getPageItems leaves unset makes the checks fail.
        int first = -9, last = -9;
        float position = 0;
        layer->getPageItems(static_cast<float>(page), first, last, position);
        EXPECT_EQ(first, firsts[page]) << page;
        EXPECT_EQ(last, lasts[page]) << page;
        EXPECT_EQ(position, 400.0f * page) << page;
        layer->showPage(page, false, false);
        // Page 2 rests at -800, where half of the rectangle is empty. A paged layer goes to the
        // page's start here, past the -600 that the same strip reports as its minimum when it
        // isn't paged.
        EXPECT_EQ(layer->getPositionX(), -400.0f * page);
        EXPECT_EQ(layer->getCurrentPage(), page);
        EXPECT_EQ(layer->getCurrentPageFirstItem(), layer->getItem(firsts[page]));
    }
}

TEST_F(ScrollTest, AShortLastPageBelongsToItsLastItem) {
    // Content 300 in a rectangle of 140: three pages, the last one starting at
    // 280, behind the middle of the last item (200 to 300).
    YKHScrollLayer* layer = hStrip({100, 100, 100}, 140);
    layer->setPaged(true);
    ASSERT_EQ(layer->getPageCount(), 3);
    int first = -9, last = -9;
    float position = -1;
    layer->getPageItems(2, first, last, position);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    // The position falls back to the start of the last item, 200, instead of the nominal page
    // start of 280. The layer then moves to -200 and the item is shown from its left edge.
    EXPECT_EQ(position, 200);
    layer->showPage(2, false, false);
    EXPECT_EQ(layer->getPositionX(), -200);
    EXPECT_EQ(layer->getCurrentPageFirstItem(), layer->getItem(2));

    // Wide spacing ends a page before any item's middle reaches it.
    YKHScrollLayer* spaced = hStrip({100, 100}, 400, 300);
    spaced->getPageItems(1, first, last, position);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(position, 400);
}

TEST_F(ScrollTest, AScrollRectangleWithoutLengthHoldsOnePage) {
    // A page number is a distance divided by the rectangle's length, so a length of zero needs its
    // own answer: one page, and page 0 for any position asked here.
    YKHScrollLayer* layer = hStrip({100, 100}, 0);
    EXPECT_EQ(layer->getPageCount(), 1);
    EXPECT_EQ(layer->getPageFromPosition(-150), 0);
    EXPECT_EQ(layer->getCurrentPage(), 0);
    layer->showNextPage();
    EXPECT_EQ(layer->getCurrentPage(), 0);
    // A strip that never had items reports no pages. This differs from a layer emptied later,
    // which keeps its former count.
    YKHScrollLayer* empty = hStrip({}, 0);
    EXPECT_EQ(empty->getPageCount(), 0);
}

TEST_F(ScrollTest, VerticalPagesMoveTheLayerUp) {
    YKVScrollLayer* layer = vStrip({200, 200, 200, 200}, 400);
    layer->setPaged(true);
    // Items hang down from the top of the rectangle.
    EXPECT_EQ(nodes[0]->getPosition(), Vec2(0, 400 - 200));
    EXPECT_EQ(nodes[3]->getPosition(), Vec2(0, -400));
    layer->showPage(1, false, false);
    // Going to later pages raises y, the opposite sign to a horizontal strip. The range runs from
    // 0 to content minus rectangle, 800 - 400 = 400.
    EXPECT_EQ(layer->getPositionY(), 400);
    EXPECT_EQ(layer->getMinPosition(), 0);
    EXPECT_EQ(layer->getMaxPosition(), 400);
    EXPECT_EQ(layer->getPageFromPosition(200), 0.5f);
    EXPECT_EQ(layer->getLastPagePosition(), Vec2(0, 400));
    // An item's scroll position is measured at its far edge: item 0 ends 200 down the strip. Item
    // 3 ends at 800 and is held at the maximum of 400.
    EXPECT_EQ(layer->getItemScrollPosition(0), 200);
    EXPECT_EQ(layer->getItemScrollPosition(3), 400);  // not above the maximum
}

TEST_F(ScrollTest, HorizontalScrollPositionsAndTheEnds) {
    YKHScrollLayer* layer = hStrip({200, 200, 200, 200, 200}, 400);
    EXPECT_EQ(layer->getMaxPosition(), 0);
    // The lowest position is rectangle minus content, 400 - 1000, which puts the strip's right end
    // on the rectangle's right edge.
    EXPECT_EQ(layer->getMinPosition(), -600);
    // Index -1 stands before the first item and gives the start of the strip. Item 1 gives -400,
    // its far edge.
    EXPECT_EQ(layer->getItemScrollPosition(-1), 0);
    EXPECT_EQ(layer->getItemScrollPosition(1), -400);
    EXPECT_EQ(layer->getItemScrollPosition(4), -600);  // not below the minimum
    // The result is fractional, 500 / 400 = 1.25, so callers that need a whole page must round it.
    // The unclamped value for -5000 would be 12.5.
    EXPECT_EQ(layer->getPageFromPosition(-500), 1.25f);
    EXPECT_EQ(layer->getPageFromPosition(-5000), 2);  // at most the last page
    // The first space lets the strip move 30 past its start and the last one 70 past its end: 0 +
    // 30 and -600 - 70. Both showLast and the last page position respect the widened limit.
    layer->setScrollFirstLastSpace(30, 70);
    EXPECT_EQ(layer->getMaxPosition(), 30);
    EXPECT_EQ(layer->getMinPosition(), -670);
    layer->showLast(false, false);
    EXPECT_EQ(layer->getPositionX(), -670);
    EXPECT_EQ(layer->getLastPagePosition(), Vec2(-670, 0));
}

// --- paging, wrapping, page events ------------------------------------------------------

TEST_F(ScrollTest, PageNumbersStopAtTheEndsWhileScrollingAndWrapWithout) {
    YKHScrollLayer* layer = hStrip({400, 400, 400}, 400);
    layer->setPaged(true);
    std::vector<std::pair<int, int>> changes;
    layer->setOnPageChange([&](eng::Node* n, int now, int before) {
        EXPECT_EQ(n, layer);
        changes.emplace_back(now, before);
    });
    layer->showPage(2, false, false);
    // With page scrolling on, stepping past the last page stays on it and fires no event, so this
    // call adds nothing to the list of changes.
    layer->showNextPage();
    EXPECT_EQ(layer->getCurrentPage(), 2);
    // A negative page number is held at 0, which is recorded as the change from 2 to 0.
    layer->showPage(-3, false, false);
    EXPECT_EQ(layer->getCurrentPage(), 0);

    // Switching page scrolling off also makes the layer immovable, and from here on stepping
    // beyond an end wraps round: back from 0 gives 2, and on from 2 gives 0.
    layer->setIsPageScrollAni(false);
    EXPECT_FALSE(layer->isMoveAble());
    layer->showPrevPage();
    EXPECT_EQ(layer->getCurrentPage(), 2);
    EXPECT_EQ(layer->getPositionX(), -800);  // jumps, no animation
    EXPECT_EQ(layer->getActionByTag(YKScrollLayer::SCROLL_ACTION_TAG), nullptr);
    layer->showNextPage();
    EXPECT_EQ(layer->getCurrentPage(), 0);
    // The same page again calls nothing.
    layer->showCurrPage(false);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 0}, {0, 2}, {2, 0}, {0, 2}}));
}

TEST_F(ScrollTest, AnAnimatedPageSlidesInAThirdOfASecondAndThenStops) {
    YKHScrollLayer* layer = hStrip({400, 400, 400}, 400);
    layer->setPaged(true);
    countStops(layer);
    layer->showNextPage();
    EXPECT_EQ(stops, 0);
    // Starting the page change only queues the action. The layer stays where it was until frames
    // are run.
    EXPECT_EQ(layer->getPositionX(), 0);
    // The first frame of a new action measures no time, so this one uses it up and the steps after
    // it count in full towards the slide of 0.3 s.
    frame(0);
    frame(0.15f);  // sine ease-out halfway: sin(pi / 4) of the way
    // The sine of 45 degrees is about 0.707, so the layer is near -283 at half time, well past the
    // middle of its way.
    EXPECT_NEAR(layer->getPositionX(), -400 * std::sin(3.14159265f / 4), 0.01);
    // The total is now 0.299 s, a thousandth short of the end. The stop event must not have fired
    // yet, and the next step completes the slide and fires it once.
    frame(0.149f);
    EXPECT_EQ(stops, 0);
    frame(0.001f);
    EXPECT_EQ(layer->getPositionX(), -400);
    EXPECT_EQ(stops, 1);
}

TEST_F(ScrollTest, ThePageDotBarFollowsThePagesAndHidesForOnePage) {
    eng::FileUtils::getInstance()->setSearchPaths({ZELLY_ASSETS_DIR});
    YKHScrollLayer* layer = hStrip({400, 400, 400}, 400);
    layer->setPaged(true);
    YKTrackBar* bar = YKTrackBar::create();
    bar->setSpriteFile("base/none.png", "base/none.png", 1, 2);
    layer->setPageChangedTrackbar(bar);
    // Draining the autorelease pool here means that the reads below work only if the layer keeps
    // its own reference to the bar.
    frame();  // the layer alone holds the bar now
    EXPECT_EQ(bar->getCount(), 3);
    EXPECT_EQ(bar->getSelectedIndex(), 0);
    EXPECT_TRUE(bar->isVisible());
    layer->showPage(2, false, false);
    EXPECT_EQ(bar->getSelectedIndex(), 2);

    YKHScrollLayer* single = hStrip({300}, 400);
    YKTrackBar* one = YKTrackBar::create();
    one->setSpriteFile("base/none.png", "base/none.png", 1, 2);
    single->setPageChangedTrackbar(one);
    // Content of 300 in 400 is one page, so the layer hides the bar but still hands it out.
    EXPECT_FALSE(one->isVisible());
    EXPECT_EQ(single->getPageChangedTrackbar(), one);
}

// --- lazy loading ----------------------------------------------------------------------------

std::vector<int> visibleItems(YKScrollLayer* layer) {
    std::vector<int> out;
    for (int i = 0; i < layer->getItemCount(); ++i)
        if (layer->getItem(i)->getContentNode()->isVisible()) out.push_back(i);
    return out;
}

TEST_F(ScrollTest, LazyLoadingKeepsThePageAndItsNeighboursOnly) {
    // Ten items of 200 in a rectangle of 400: five pages of two items.
    YKHScrollLayer* layer = hStrip(std::vector<float>(10, 200), 400, 0, true);
    layer->setPaged(true);
    // The first page came with entering the scene, with asynchronous loads.
    EXPECT_TRUE(layer->isFirstPageLoaded());
    // Page 0 has no page before it, so its own items 0 and 1 are joined by items 2 and 3 of page
    // 1. Node 4, on page 2, has not been asked to load.
    EXPECT_EQ(visibleItems(layer), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(nodes[3]->calls, (nodestest::Calls{"load-async"}));
    EXPECT_TRUE(nodes[4]->calls.empty());

    layer->showPage(2, false, false);
    // Pages 1 to 3 are kept, which is items 2 to 7. Item 3 was loaded on entering and is asked
    // again, this time synchronously, so a content node must cope with repeated load calls.
    EXPECT_EQ(visibleItems(layer), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(nodes[7]->calls, (nodestest::Calls{"load"}));
    EXPECT_EQ(nodes[3]->calls, (nodestest::Calls{"load-async", "load"}));
    layer->showPage(4, true, false);
    // The last page has a neighbour on one side only: page 3 gives items 6 and 7, page 4 gives 8
    // and 9.
    EXPECT_EQ(visibleItems(layer), (std::vector<int>{6, 7, 8, 9}));
    // Hidden items keep their pictures.
    EXPECT_EQ(nodes[2]->calls, (nodestest::Calls{"load-async", "load"}));

    // This variant keeps no neighbours, so page 0 leaves just its own two items visible.
    layer->showPageAndHideOther(0);
    EXPECT_EQ(visibleItems(layer), (std::vector<int>{0, 1}));
}

TEST_F(ScrollTest, AFirstPageMarkedLoadedIsNotShownOnEntering) {
    // The last argument keeps the layer out of the scene, because entering is what triggers the
    // first-page load and the flag has to be set before that.
    YKHScrollLayer* layer = hStrip(std::vector<float>(6, 200), 400, 0, true, false);
    layer->setFirstPageLoaded(true);
    scene->addChild(layer);
    // Nothing has hidden the items yet: lazy hiding happens when a page is loaded, not when the
    // strip is set up.
    EXPECT_EQ(visibleItems(layer).size(), 6u);
    EXPECT_TRUE(nodes[0]->calls.empty());
    layer->setFirstPageLoaded(false);
    layer->loadFirstPageOnce(false, false);
    EXPECT_EQ(visibleItems(layer), (std::vector<int>{0, 1, 2, 3}));
    // The first call sets the loaded flag again, so the second returns without work and node 0
    // records a single load.
    layer->loadFirstPageOnce(false, false);  // once only
    EXPECT_EQ(nodes[0]->calls, (nodestest::Calls{"load"}));
}

// --- the layout background ---------------------------------------------------------------

TEST_F(ScrollTest, TheLayoutBackgroundStaysCentredOnTheScrollRectangle) {
    YKHScrollLayer* layer = hStrip({400, 400, 400}, 400);
    eng::Node* back = eng::Node::create();
    // The tag is what marks this child as the background. The other child, with tag 5, must stay
    // where it is.
    layer->getProtectedNode()->addChild(back, 0, YKLayer::BACKGROUND_TAG);
    eng::Node* other = eng::Node::create();
    layer->getProtectedNode()->addChild(other, 0, 5);
    layer->lockLayerJsonBackground();
    frame();
    // The middle of the rectangle (0, 0, 400, 200) is (200, 100). With the layer at -300 the same
    // point on screen is 500 in the layer's own space, and the correction is made during a frame,
    // not in setPositionX.
    EXPECT_EQ(back->getPosition(), Vec2(200, 100));
    layer->setPositionX(-300);
    frame();
    EXPECT_EQ(back->getPosition(), Vec2(500, 100));
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
}

TEST_F(ScrollTest, ABackgroundScrollsWithTheItemsAndIsReplaced) {
    YKHScrollLayer* layer = hStrip({400, 400}, 400);
    RecordingNode* first = RecordingNode::create(Size(10, 10));
    layer->setBackground(first, 5, 6);
    EXPECT_EQ(first->getParent(), layer);
    // The low order draws the background behind the items, which share the same parent.
    EXPECT_EQ(first->getLocalZOrder(), -1000);
    EXPECT_EQ(first->getPosition(), Vec2(5, 6));
    RecordingNode* second = RecordingNode::create(Size(10, 10));
    // The test holds its own reference so that second can still be read after the layer drops it.
    // The release at the end pairs with this call.
    second->retain();
    layer->setBackground(second, 1, 2);
    EXPECT_EQ(layer->getBackground(), second);
    EXPECT_EQ(second->getParent(), layer);
    // Passing null removes the current background from the layer and leaves none in its place.
    layer->setBackground(nullptr, 0, 0);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(layer->getBackground(), nullptr);
    second->release();
}

} // namespace
} // namespace scrolltest
