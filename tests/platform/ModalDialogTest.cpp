// Modal dialogs on the virtual clock: show and close types with their
// timings, BACK through the content's back and close buttons, touches.
#include "UiFixture.h"
#include "engine/base/Clock.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Layer.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKButton.h"
#include "nodes/YKLayer.h"
#include "platform/QMModalDialog.h"
#include "platform/QMToolbar.h"

using bridgetest::UiTest;

class ModalDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        picture("ui/panel.png", 400, 300);
        picture("ui/button.png", 80, 60);
    }

    // A 400 x 300 content at the window's centre, saved scale 2.
    YKLayer* content() {
        auto* layer = YKLayer::create();
        layer->setContentSize(eng::Size(400, 300));
        layer->setIgnoreAnchorPointForPosition(false);
        layer->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        layer->setPosition(681.5f, 384);
        layer->setScale(2);
        return layer;
    }

    QMModalDialog* open(YKBase* c, bool ex = false, bool autoRemove = true) {
        QMModalDialog* d = ex ? QMModalDialogEx::create(c, autoRemove) : QMModalDialog::create(c, autoRemove);
        director()->getRunningScene()->addChild(d, 10);
        return d;
    }

    YKButton* buttonIn(YKLayer* c, int tag, int* clicks, bool* hadEvent = nullptr) {
        YKButton* b = YKButton::create("ui/button.png");
        b->setTag(tag);
        b->setPosition(200, 150);
        b->setOnClick([clicks, hadEvent](eng::Node*, YKTouchEvent* e) {
            ++*clicks;
            if (hadEvent) *hadEvent = e != nullptr;
        });
        c->addChild(b);
        return b;
    }
};

TEST_F(ModalDialogTest, ShowTypesScaleFromHalfTheSavedScaleAndReportWhenShown) {
    struct Row {
        int type;
        double shownAt;
    } rows[] = {{QMModalDialogAnimationPop, 0.4}, {QMModalDialogAnimationBack, 0.5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        YKLayer* c = content();
        QMModalDialog* d = open(c);
        EXPECT_FALSE(d->isVisible());
        EXPECT_FALSE(c->isEnabled());
        int shownCalls = 0;
        d->setOnDialogShown([&shownCalls](QMModalDialog*) { ++shownCalls; });
        d->show(r.type);
        EXPECT_TRUE(d->isShowing());
        EXPECT_FALSE(d->isShown());
        EXPECT_TRUE(c->isEnabled());
        EXPECT_FLOAT_EQ(c->getScaleX(), 1.0f);  // half the saved scale
        play(r.shownAt - 0.02);
        EXPECT_FALSE(d->isShown());
        play(0.04);
        EXPECT_TRUE(d->isShown());
        EXPECT_EQ(shownCalls, 1);
        EXPECT_FLOAT_EQ(c->getScaleX(), 2.0f);
        play(0.1);
        EXPECT_EQ(d->getMaskLayer()->getOpacity(), 150);  // the mask's 0.5 s fade
        d->show(r.type);  // visible: nothing
        EXPECT_EQ(shownCalls, 1);
        d->removeFromParent();
    }
    // Type 1 passes 1.2 times the saved scale at 0.2 s (actions start counting on the frame after they begin).
    YKLayer* c = content();
    QMModalDialog* d = open(c);
    d->show(1);
    play(0.2 + kFrame + 1e-4);
    EXPECT_NEAR(c->getScaleX(), 2.4f, 0.02f);
    // Other types show the mask alone.
    d->removeFromParent();
    c = content();
    d = open(c);
    d->show(5);
    play(0.6);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(d->getMaskLayer()->getOpacity(), 150);
}

TEST_F(ModalDialogTest, CloseCallsBackAtOnceHidesAfter06AndRemovesAfter07) {
    YKLayer* c = content();
    QMModalDialog* d = open(c);
    d->retain();
    bool contentStillAnimating = false;
    d->setOnDialogClose([&](QMModalDialog* dialog) {
        EXPECT_EQ(dialog, d);
        contentStillAnimating = c->getScaleX() == 2.0f;  // the close animation has not begun
    });
    d->show(2);
    play(0.6);
    d->close(-1);
    EXPECT_TRUE(contentStillAnimating);
    EXPECT_FALSE(c->isEnabled());
    d->close(1);  // a second close while the first runs: nothing
    d->show(1);   // visible for 0.6 s more: ignored
    play(0.55);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FLOAT_EQ(c->getScaleX(), 0.5f);  // close type 2 (the show's): 0.5, not relative to the saved scale
    play(0.1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_NE(d->getParent(), nullptr);
    play(0.1);
    EXPECT_EQ(d->getParent(), nullptr);
    d->release();

    // close(1) after show(2) plays close type 1: 0.1 times the saved scale.
    c = content();
    d = open(c, false, false);
    d->show(2);
    play(0.6);
    d->close(1);
    play(0.5);
    EXPECT_FLOAT_EQ(c->getScaleX(), 0.2f);
    EXPECT_FALSE(c->isVisible());
    play(0.2);
    // Without autoRemove a hidden dialog stays and shows again.
    EXPECT_NE(d->getParent(), nullptr);
    d->show(1);
    EXPECT_TRUE(d->isVisible());
    play(0.5);
    EXPECT_TRUE(d->isShown());
}

TEST_F(ModalDialogTest, BackPressesTheContentsBackOrCloseButtonOrCloses) {
    // A visible, enabled back button: BACK is a click on it, and the dialog stays.
    YKLayer* c = content();
    int backClicks = 0, closeClicks = 0;
    bool hadEvent = true;
    YKButton* backButton = buttonIn(c, QMModalDialog::TAG_BACK, &backClicks, &hadEvent);
    buttonIn(c, QMModalDialog::TAG_CLOSE, &closeClicks);
    QMModalDialog* d = open(c);
    d->show(1);
    play(0.5);
    back();
    EXPECT_EQ(backClicks, 1);
    EXPECT_FALSE(hadEvent);
    EXPECT_EQ(closeClicks, 0);
    EXPECT_TRUE(c->isEnabled());

    // Disabled or hidden: BACK does nothing.
    backButton->setEnabled(false, true);
    waitMs(801);
    back();
    backButton->setEnabled(true, true);
    backButton->setVisible(false);
    waitMs(801);
    back();
    EXPECT_EQ(backClicks, 1);
    EXPECT_TRUE(c->isEnabled());
    d->removeFromParent();

    // Only a close button: BACK clicks it.
    c = content();
    buttonIn(c, QMModalDialog::TAG_CLOSE, &closeClicks);
    d = open(c);
    d->show(1);
    play(0.5);
    waitMs(801);
    back();
    EXPECT_EQ(closeClicks, 1);
    d->removeFromParent();

    // A back button without a click callback, or none at all: BACK closes.
    for (bool withButton : {true, false}) {
        c = content();
        if (withButton) {
            YKButton* b = YKButton::create("ui/button.png");
            b->setTag(QMModalDialog::TAG_BACK);
            c->addChild(b);
        }
        d = open(c);
        int closed = 0;
        d->setOnDialogClose([&closed](QMModalDialog*) { ++closed; });
        d->show(1);
        play(0.5);
        waitMs(801);
        back();
        EXPECT_EQ(closed, 1) << withButton;
        EXPECT_FALSE(c->isEnabled());
        d->removeFromParent();
    }
}

TEST_F(ModalDialogTest, ADialogsCatcherTakesBackBeforeTheScenesToolbar) {
    int sceneBacks = 0;
    director()->getRunningScene()->addChild(QMToolbar::createBackKey([&sceneBacks] { ++sceneBacks; }));
    YKLayer* c = content();
    QMModalDialog* d = open(c);
    int closed = 0;
    d->setOnDialogClose([&closed](QMModalDialog*) { ++closed; });
    back();  // hidden dialog: its catcher is hidden too
    EXPECT_EQ(sceneBacks, 1);
    d->show(1);
    play(0.5);
    waitMs(801);
    back();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(sceneBacks, 1);
    play(0.8);  // gone

    // Without the escape catcher BACK goes past the dialog.
    c = content();
    d = open(c);
    d->setKeyEscapeClose(false);
    d->show(1);
    play(0.5);
    waitMs(801);
    back();
    EXPECT_EQ(sceneBacks, 2);
    EXPECT_TRUE(c->isEnabled());
}

TEST_F(ModalDialogTest, TouchesOutsideTheContentAreSwallowedInsideReachTheContent) {
    int below = 0, inside = 0;
    auto* ground = YKLayer::create();
    ground->setContentSize(eng::Size(1363, 768));
    ground->setOnClick([&below](eng::Node*, YKTouchEvent*) { ++below; });
    director()->getRunningScene()->addChild(ground);
    YKLayer* c = content();
    buttonIn(c, 77, &inside);
    QMModalDialog* d = open(c);
    d->show(1);
    play(0.5);
    tap({100, 100});  // outside: swallowed, nothing happens
    EXPECT_EQ(below, 0);
    EXPECT_TRUE(c->isEnabled());
    tap({681.5f, 384});  // the content's button, at its centre
    EXPECT_EQ(inside, 1);

    d->setClickOutsideClose(true);
    tap({100, 100});
    EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ(below, 0);
    play(0.8);
    tap({100, 100});  // gone: the touch reaches what lies below
    EXPECT_EQ(below, 1);
}

TEST_F(ModalDialogTest, ExTypesAndTheirTimings) {
    struct Row {
        int type;
        double settled;    // when the content has its saved scale
        float closeScale;  // the content's scale when the close has ended (before the dialog hides)
        bool closeHides;   // the close hides the content
    } rows[] = {
        {1, 0.4, 0.2f, true}, {2, 0.5, 0.5f, true}, {3, 0.3, 2.0f, false}, {4, 0.45, 0.0f, true},
        {5, 0.15, 3.0f, true}, {6, 0.6, 0.0f, true}, {7, 0.0, 2.0f, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        YKLayer* c = content();
        QMModalDialog* d = open(c, true);
        d->show(r.type);
        play(r.settled + kFrame + 1e-4);
        EXPECT_TRUE(c->isVisible());
        EXPECT_NEAR(c->getScaleX(), 2.0f, 1e-3f);
        EXPECT_FALSE(d->isShown());  // Ex dialogs do not report being shown
        play(0.7);
        d->close(-1);
        play(0.59);
        EXPECT_TRUE(d->isVisible());
        play(0.04);
        EXPECT_FALSE(d->isVisible());  // the whole dialog, 0.6 s (and a frame) after the close began
        play(0.05);
        EXPECT_NEAR(c->getScaleX(), r.closeScale, 1e-3f);
        EXPECT_EQ(c->isVisible(), !r.closeHides);
    }
}

TEST_F(ModalDialogTest, ExButtonsPopInOneAfterAnother) {
    picture("ui/b1.png", 50, 50);
    auto* layout = eng::createInitialisedBy<YKLayerJson1x>([](YKLayerJson1x* l) { return l->init(); });
    ASSERT_NE(layout, nullptr);
    layout->setContentSize(eng::Size(400, 300));
    YKSprite* sprites[3];
    for (int i = 0; i < 3; ++i) {
        sprites[i] = YKSprite::create("ui/b1.png");
        sprites[i]->setScale(1.5f);
        sprites[i]->saveCurrentScale();
        layout->addChild(sprites[i]);
        layout->addSubNode(("b" + std::to_string(i)).c_str(), sprites[i]);
    }
    auto* d = QMModalDialogEx::create(layout, true);
    director()->getRunningScene()->addChild(d);
    d->addAniButton("b0");
    d->addAniButton("missing");  // skipped, but keeps its place in the order
    d->addAniButton("b1");
    d->addAniButton("b2");
    d->show(7);
    const double starts[] = {0.2, 0.6, 0.8};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sprites[i]->getScaleX(), 0.0f);
    play(0.2 - 1e-4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sprites[i]->getScaleX(), 0.0f);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double t = eng::Clock::now() - _startTime;
        play(starts[i] + 0.05 - t);
        EXPECT_GT(sprites[i]->getScaleX(), 0.0f);
        if (i + 1 < 3) {
            EXPECT_EQ(sprites[i + 1]->getScaleX(), 0.0f);
        }
    }
    play(0.4);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(sprites[i]->getScaleX(), 1.5f);
}

TEST_F(ModalDialogTest, ACloseCallbackMayRemoveTheDialogAtOnce) {
    YKLayer* c = content();
    QMModalDialog* d = open(c);
    d->setOnDialogClose([](QMModalDialog* dialog) { dialog->removeFromParent(); });
    d->show(1);
    play(0.5);
    back();  // no back or close button: BACK closes, and the callback removes the dialog
    EXPECT_EQ(director()->getRunningScene()->getChildrenCount(), 0u);
    play(1);
}
