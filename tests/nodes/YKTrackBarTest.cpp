// The track bar: step layout by the selected picture, selection, rebuilds and clones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PicturesFixture.h"
#include "nodes/YKSprite.h"
#include "nodes/YKTrackBar.h"

using namespace pictest;
using eng::Vec2;

namespace {

// Checks how a bar built from two picture files lays out its steps, moves its selection, rebuilds
// and clones. The two pictures differ in size and colour (10 x 10 and 20 x 12), so an expected
// number shows which of them drove the layout. A test gives the bar its pictures and a count, then
// reads the steps back as children tagged 0 to count - 1 and the selected sprite through its own
// getter.
class YKTrackBarTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        normal = writeSolid("bar/dot.png", 10, 10, kWhite);
        selected = writeSolid("bar/sel.png", 20, 12, kRed);
    }
    // Visible step indices, in tag order.
    static std::vector<int> visibleSteps(YKTrackBar* bar) {
        std::vector<int> out;
        // A tag without a child is skipped just like a hidden step, so the result alone cannot
        // tell the two apart.
        for (int i = 0; i < bar->getCount(); ++i)
            if (eng::Node* n = bar->getChildByTag(i); n && n->isVisible()) out.push_back(i);
        return out;
    }
    std::string normal, selected;
};

TEST_F(YKTrackBarTest, StepsAreLaidOutByTheSelectedPicture) {
    YKTrackBar* bar = YKTrackBar::create();
    EXPECT_FALSE(bar->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bar->getSelectedIndex(), -1);
    // With scale 1 and a gap of 10 the steps stand 20 + 10 = 30 apart, and the bar is 3 * 20 + 2 *
    // 10 = 80 wide and 12 high.
    bar->setSpriteFile(normal.c_str(), selected.c_str(), 1, 10);
    bar->setCount(3);
    EXPECT_EQ(bar->getContentSize(), eng::Size(80, 12));
    const float xs[] = {0, 30, 60};
    for (int i = 0; i < 3; ++i) {
        eng::Node* step = bar->getChildByTag(i);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->getPosition(), Vec2(xs[i], 0));
        EXPECT_EQ(step->getAnchorPoint(), Vec2(0, 0));
        EXPECT_EQ(step->getLocalZOrder(), 0);
    }
    // setCount(3) selects index 1 by itself; no setSelectIndex call came before.
    EXPECT_EQ(bar->getSelectedIndex(), 1);
    YKSprite* sel = bar->getSelectedSprite();
    ASSERT_NE(sel, nullptr);
    // The tag -1 lies outside 0 to count - 1, so looking up a step by its index cannot return the
    // selected sprite.
    EXPECT_EQ(sel->getTag(), -1);
    EXPECT_EQ(sel->getLocalZOrder(), 1);
    EXPECT_TRUE(sel->isVisible());
    EXPECT_EQ(sel->getPosition(), Vec2(30, 0));
    // The step under the selected sprite is hidden rather than covered, so index 1 is absent from
    // the list.
    EXPECT_EQ(visibleSteps(bar), (std::vector<int>{0, 2}));
}

TEST_F(YKTrackBarTest, ScaleAppliesToEveryPicture) {
    YKTrackBar* bar = YKTrackBar::create();
    bar->setSpriteFile(normal.c_str(), selected.c_str(), 0.5f, 4);
    bar->setCount(4);
    // Selected picture 10 x 6 after scaling: 4 * 10 + 3 * 4 wide.
    EXPECT_EQ(bar->getContentSize(), eng::Size(52, 6));
    // The last step starts at 3 * (10 + 4) = 42: the picture width is scaled, while the gap of 4
    // is taken as given.
    EXPECT_EQ(bar->getChildByTag(3)->getPosition(), Vec2(42, 0));
    EXPECT_EQ(bar->getChildByTag(3)->getScale(), 0.5f);
}

TEST_F(YKTrackBarTest, SelectionMovesAndIgnoresBadIndices) {
    YKTrackBar* bar = YKTrackBar::create();
    bar->setSpriteFile(normal.c_str(), selected.c_str(), 1, 10);
    bar->setCount(3);
    bar->setSelectIndex(2);
    EXPECT_EQ(bar->getSelectedIndex(), 2);
    EXPECT_EQ(bar->getSelectedSprite()->getPosition(), Vec2(60, 0));
    EXPECT_EQ(visibleSteps(bar), (std::vector<int>{0, 1}));

    // 3 is one past the last step. -1 is what an unselected bar reports, yet passing it does not
    // clear the selection.
    for (int bad : {3, -1, 99}) bar->setSelectIndex(bad);
    // A count of zero or less is refused, so the three steps and the selection stay as they were.
    bar->setCount(0);
    bar->setCount(-2);
    EXPECT_EQ(bar->getSelectedIndex(), 2);
    EXPECT_EQ(bar->getCount(), 3);
    EXPECT_EQ(visibleSteps(bar), (std::vector<int>{0, 1}));

    // One step: nothing is selected by setCount.
    YKTrackBar* single = YKTrackBar::create();
    single->setSpriteFile(normal.c_str(), selected.c_str(), 1, 10);
    single->setCount(1);
    EXPECT_EQ(single->getSelectedIndex(), -1);
    // The sprite exists here but is hidden, so callers must test its visibility and not just for
    // null.
    EXPECT_FALSE(single->getSelectedSprite()->isVisible());
}

TEST_F(YKTrackBarTest, RebuildsAndMissingPictures) {
    YKTrackBar* bar = YKTrackBar::create();
    bar->setCount(2);  // no pictures yet: nothing made, nothing selected
    EXPECT_EQ(bar->getChildrenCount(), 0u);
    EXPECT_EQ(bar->getSelectedIndex(), -1);
    bar->setSpriteFile(normal.c_str(), selected.c_str(), 1, 0);
    // The count given before the pictures was kept: two steps plus the selected sprite make three
    // children.
    EXPECT_EQ(bar->getChildrenCount(), 3u);
    EXPECT_FALSE(bar->getSelectedSprite()->isVisible());  // shown again with the next selection
    bar->setSelectIndex(0);
    EXPECT_TRUE(bar->getSelectedSprite()->isVisible());

    // The names are copied: the caller's text may go.
    std::string temporary = normal;
    bar->setSpriteFile(temporary.c_str(), selected.c_str(), 1, 0);
    temporary.assign("overwritten");
    // This rebuild has to read the file names again, after the caller's string has been
    // overwritten.
    bar->recreateSprites();
    EXPECT_EQ(bar->getChildrenCount(), 3u);

    bar->setSpriteFile(normal.c_str(), "bar/nowhere.png", 1, 0);
    // One unreadable picture leaves the bar empty, even though the normal picture could still be
    // loaded.
    EXPECT_EQ(bar->getChildrenCount(), 0u);
    bar->setSelectIndex(1);  // no pictures: nothing happens
    EXPECT_EQ(bar->getSelectedSprite(), nullptr);
}

TEST_F(YKTrackBarTest, CloneRemakesThePictures) {
    YKTrackBar* bar = YKTrackBar::create();
    bar->setSpriteFile(normal.c_str(), selected.c_str(), 1, 10);
    bar->setCount(3);
    bar->setSelectIndex(2);
    bar->setOnClick([](eng::Node*, YKTouchEvent*) {});
    bar->setPosition(Vec2(7, 8));
    auto* copy = dynamic_cast<YKTrackBar*>(bar->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isClickAble());  // touch settings always copied
    EXPECT_EQ(copy->getCount(), 3);
    EXPECT_EQ(copy->getSelectedIndex(), 2);
    EXPECT_EQ(copy->getContentSize(), eng::Size(80, 12));
    EXPECT_EQ(copy->getPosition(), Vec2(7, 8));
    // Three steps and one selected sprite. A clone that copied the children and also rebuilt them
    // would hold more than four.
    EXPECT_EQ(copy->getChildrenCount(), 4u);
    EXPECT_NE(copy->getSelectedSprite(), bar->getSelectedSprite());
    EXPECT_EQ(copy->getSelectedSprite()->getPosition(), Vec2(60, 0));
}

} // namespace
