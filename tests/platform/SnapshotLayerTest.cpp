// The snapshot layer: where the frame, photo and buttons go for upright and
// wide windows, the camera flash and its timing, BACK and the close button.
#include "UiFixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "nodes/YKLayer.h"
#include "platform/QMSnapshotLayer.h"
#include "support/TestFiles.h"

using bridgetest::UiTest;

namespace {
// What the layer's callback was given: the tag of the reported node, or -1 for a null node, and
// whether a touch event came along. BACK reports without an event and a tap with one, which is how
// the tests tell the two apart.
struct Click {
    int tag;
    bool hadEvent;
};
} // namespace

class SnapshotLayerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The expected numbers in the tests derive from these sizes: a 400 x 300 frame, a 600 x
        // 400 photo (1.5 to 1) and a 2000 x 400 one (5 to 1) whose frame outgrows the window.
        // Changing a size means working those numbers out again.
        picture(QMSnapshotLayer::FRAME_PICTURE, 400, 300, {250, 240, 220, 255});
        picture(QMSnapshotLayer::FLASH_PICTURE, 4, 4, {255, 255, 255, 255});
        picture("ui/photo.png", 600, 400, {40, 120, 200, 255});
        picture("ui/wide.png", 2000, 400, {40, 120, 200, 255});
        picture("ui/round.png", 100, 40);
        picture("ui/close.png", 80, 60);
    }

    // Must run before layer(), since a new layer already has its scales to the window before the
    // first show. Frame and design size are equal, so NO_BORDER crops nothing and all of 768 x
    // 1363 is visible.
    void upright() {
        director()->setFrameSize(768, 1363);
        director()->setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NO_BORDER);
    }

    // Makes a hidden layer with a close button and buttonCount round ones tagged 102, 104, 106 and
    // so on. The close button is kept apart from getButtons(), so index 0 there is tag 102
    // although the close button was added first. The callback captures the fixture and appends to
    // _clicks.
    QMSnapshotLayer* layer(int buttonCount) {
        QMSnapshotLayer* s = QMSnapshotLayer::create([this](eng::Node* n, YKTouchEvent* e) {
            _clicks.push_back({n ? n->getTag() : -1, e != nullptr});
        });
        EXPECT_NE(s, nullptr);
        s->addButton("ui/close.png", QMSnapshotLayer::TAG_CLOSE, 1, 0, 0, nullptr, nullptr, 0);
        for (int i = 0; i < buttonCount; ++i) s->addButton("ui/round.png", 102 + 2 * i, 1, 0, 0, nullptr, nullptr, 0);
        director()->getRunningScene()->addChild(s, 20);
        return s;
    }

    // Positions come out of several float multiplications, so they are compared to a hundredth of
    // a point.
    static void expectAt(eng::Node* n, float x, float y) {
        EXPECT_NEAR(n->getPositionX(), x, 0.01f);
        EXPECT_NEAR(n->getPositionY(), y, 0.01f);
    }

    std::vector<Click> _clicks;
};

TEST_F(SnapshotLayerTest, AWideWindowPutsTheFrameThePhotoAndTheButtonsByTheirFormulas) {
    QMSnapshotLayer* s = layer(3);
    EXPECT_FALSE(s->isVisible());
    EXPECT_FLOAT_EQ(s->getScaleToWidth(), 1363.0f / 400);
    EXPECT_FLOAT_EQ(s->getScaleToHeight(), 768.0f / 300);
    s->snapShow("ui/photo.png", false);
    ASSERT_TRUE(s->isVisible());

    // The frame fills the visible height and takes the photo's proportions, 20 points short.
    EXPECT_FLOAT_EQ(s->getFrameSprite()->getScaleY(), 2.56f);
    // At full height the photo's 600:400 gives 768 * 1.5 = 1152 points, less 20 is 1132, and 1132
    // / 400 = 2.83.
    EXPECT_FLOAT_EQ(s->getFrameSprite()->getScaleX(), 2.83f);
    expectAt(s->getFrameSprite(), 681.5f, 384);
    // The photo: 0.775 of the visible height, its top 40% of the spare height below the frame's top.
    eng::Sprite* photo = s->getSnapshotSprite();
    ASSERT_NE(photo, nullptr);
    // 0.775 * 768 is 595.2 points of height, and 595.2 / 400 = 1.488. The spare height is 172.8
    // and 40% of it 69.12, so the photo's top lies at 768 - 69.12 = 698.88. Its anchor is the
    // middle of the top edge, which makes that its position.
    EXPECT_FLOAT_EQ(photo->getScale(), 1.488f);
    expectAt(photo, 681.5f, 698.88f);
    EXPECT_EQ(photo->getAnchorPoint(), eng::Vec2(0.5f, 1));
    // The close button 66 and 42 scaled points inside the frame's top right corner.
    expectAt(s->getCloseButton(), 1247.5f - 66 * 2.83f, 768 - 42 * 2.56f);
    // Three buttons: four equal gaps between the photo's edges and the buttons.
    const float gap = (892.8f - 300) / 4;
    // The photo is 892.8 wide, so its left edge is 681.5 - 446.4 = 235.1. With a gap of 148.2 the
    // first button, 100 wide, is centred at 433.3.
    for (int i = 0; i < 3; ++i) expectAt(s->getButtons()[i], 235.1f + gap * (i + 1) + 100 * i + 50, 95.36f);
    EXPECT_FLOAT_EQ(s->getScale(), 1.0f);
    EXPECT_TRUE(s->getButtons()[0]->isVisible());
    EXPECT_TRUE(s->getButtons()[0]->isEnabled());
}

TEST_F(SnapshotLayerTest, AnUprightWindowPutsOneButton20PointsInsideThePhotosRightEdge) {
    upright();
    QMSnapshotLayer* s = layer(1);
    s->snapShow("ui/photo.png", false);
    // Upright, the width leads: 768 / 400 = 1.92. The height follows the photo, 768 * 400 / 600 =
    // 512, less 15 points.
    EXPECT_FLOAT_EQ(s->getFrameSprite()->getScaleX(), 1.92f);
    EXPECT_NEAR(s->getFrameSprite()->getScaleY(), (512.0f - 15) / 300, 1e-5f);
    eng::Sprite* photo = s->getSnapshotSprite();
    EXPECT_FLOAT_EQ(photo->getScale(), 1.024f);
    expectAt(photo, 384, 868.56f);
    EXPECT_EQ(s->getCloseButton()->getAnchorPoint(), eng::Vec2(1, 1));
    // The button hangs by its top right corner, 5 points in from the window's right edge and level
    // with the frame's top at 681.5 + 497 / 2 = 930.
    expectAt(s->getCloseButton(), 763, 930);
    YKButton* b = s->getButtons()[0];
    expectAt(b, 691.2f - 50 - 20, 474.143f);
    EXPECT_NEAR(b->getBoundingBox().getMaxX(), photo->getBoundingBox().getMaxX() - 20, 0.01f);
}

TEST_F(SnapshotLayerTest, AFrameWiderThanTheVisibleAreaShrinksTheWholeLayer) {
    QMSnapshotLayer* s = layer(0);
    s->snapShow("ui/wide.png", false);
    EXPECT_FLOAT_EQ(s->getFrameSprite()->getScaleX(), 9.55f);
    // The frame wants 768 * 5 - 20 = 3820 points against 1363 visible, so the layer shrinks to
    // about 0.357. The scale is worked out anew on each show; otherwise the next photo would stay
    // small.
    EXPECT_NEAR(s->getScale(), 1363.0f / 3820, 1e-5f);
    s->snapShow("ui/photo.png", false);  // fits again
    EXPECT_FLOAT_EQ(s->getScale(), 1.0f);
}

TEST_F(SnapshotLayerTest, TheFlashHidesTheControlsForAQuarterSecondFadeAndAPauseAndLetsTouchesThrough) {
    int below = 0;
    auto* ground = YKLayer::create();
    ground->setContentSize(eng::Size(1363, 768));
    ground->setOnClick([&below](eng::Node*, YKTouchEvent*) { ++below; });
    director()->getRunningScene()->addChild(ground);
    QMSnapshotLayer* s = layer(1);
    s->snapShow("ui/photo.png", true);
    ASSERT_NE(s->getFlashSprite(), nullptr);
    EXPECT_TRUE(s->getFlashSprite()->isVisible());
    EXPECT_EQ(s->getFlashSprite()->getLocalZOrder(), QMSnapshotLayer::FLASH_Z_ORDER);
    EXPECT_FALSE(s->getSnapshotSprite()->isVisible());
    EXPECT_FALSE(s->getCloseButton()->isVisible());
    tap({50, 50});
    EXPECT_EQ(below, 1);
    // One frame beyond the quarter second, because the actions only start in the first frame.
    play(0.25 + kFrame + 1e-4);
    EXPECT_FALSE(s->getFlashSprite()->isVisible());
    EXPECT_FALSE(s->getButtons()[0]->isVisible());
    // About 0.53 s in, the flash is gone but the pause still runs, so the controls have to be
    // hidden yet.
    play(0.28);
    EXPECT_FALSE(s->getButtons()[0]->isVisible());
    play(0.04);  // 0.55 s and the first frame's start
    EXPECT_TRUE(s->getButtons()[0]->isVisible());
    EXPECT_TRUE(s->getSnapshotSprite()->isVisible());
    EXPECT_TRUE(s->getCloseButton()->isEnabled());
    tap({50, 50});  // now swallowed
    EXPECT_EQ(below, 1);
    EXPECT_TRUE(_clicks.empty());
}

TEST_F(SnapshotLayerTest, AButtonHiddenBeforeTheFirstEntryStaysHiddenOnEveryShow) {
    QMSnapshotLayer* s = QMSnapshotLayer::create(nullptr);
    s->addButton("ui/round.png", 102, 1, 0, 0, nullptr, nullptr, 0);
    YKButton* hidden = s->addButton("ui/round.png", 110, 1, 0, 0, nullptr, nullptr, 0);
    // Showing and hiding the layer switches its buttons too, so it has to remember which one was
    // hidden beforehand. The second round shows that a hide in between does not lose this.
    hidden->setVisible(false);
    director()->getRunningScene()->addChild(s);
    for (int i = 0; i < 2; ++i) {
        s->snapShow("ui/photo.png", false);
        EXPECT_TRUE(s->getButtons()[0]->isVisible());
        EXPECT_FALSE(hidden->isVisible());
        s->hide(false);
    }
}

TEST_F(SnapshotLayerTest, BackAndTheCloseButtonHideTheLayerAndReportTheClose) {
    QMSnapshotLayer* s = layer(1);
    back();  // hidden: the catcher is inside the hidden layer
    EXPECT_TRUE(_clicks.empty());

    s->snapShow("ui/photo.png", false);
    // BACK acts once per 800 ms, so one millisecond more rules out an earlier press holding this
    // one back.
    waitMs(801);
    back();
    EXPECT_FALSE(s->isVisible());
    ASSERT_EQ(_clicks.size(), 1u);
    EXPECT_EQ(_clicks[0].tag, QMSnapshotLayer::TAG_CLOSE);
    EXPECT_FALSE(_clicks[0].hadEvent);

    s->snapShow("ui/photo.png", false);
    // The position is in the layer's own space; it serves as a tap point because this photo leaves
    // the layer's scale at 1.
    tap(s->getCloseButton()->getPosition());
    EXPECT_FALSE(s->isVisible());
    ASSERT_EQ(_clicks.size(), 2u);
    EXPECT_TRUE(_clicks[1].hadEvent);

    // Another button reports its click and leaves the layer shown.
    s->snapShow("ui/photo.png", false);
    play(0.5);
    tap(s->getButtons()[0]->getPosition());
    EXPECT_TRUE(s->isVisible());
    ASSERT_EQ(_clicks.size(), 3u);
    EXPECT_EQ(_clicks[2].tag, 102);
}

TEST_F(SnapshotLayerTest, WithoutItsPicturesTheLayerIsNotMadeOrShowsNoFlash) {
    QMSnapshotLayer* s = layer(1);
    s->snapShow("ui/no-such-photo.png", true);  // a file that cannot load: the frame alone
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->getSnapshotSprite(), nullptr);
    const testsupport::TempFolder empty("snapshot-pictures");  // a folder without the layer's pictures
    // This replaces the search paths for whatever loads afterwards, so it comes last. Without its
    // pictures create returns null instead of a half-built layer.
    eng::FileUtils::getInstance()->setSearchPaths({empty.path()});
    EXPECT_EQ(QMSnapshotLayer::create(nullptr), nullptr);
}
