// The popup question as the player meets it: its two kinds and their buttons,
// the BACK key as no (or OK), the shared yes/OK callback, the building
// variant, the Arabic labels, and one answer per question.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "config/ConfigLanguageSetting.h"
#include "core/P006.h"
#include "core/ScreenScale.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "nodes/YKSprite.h"

namespace {

class PopupDialogTest : public DialogsFixture {
protected:
    // A popup of the kind, shown over the scene, entered.
    P006* open(P006::kPopupType kind) {
        P006* popup = P006::create();
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        popup->setPopupType(kind);
        popup->setOnYesClick([this](eng::Node*, YKTouchEvent*) { answers.push_back("yes"); });
        popup->setOnNoClick([this](eng::Node*, YKTouchEvent*) { answers.push_back("no"); });
        EXPECT_TRUE(popup->show(scene, 9999));
        frame();
        return popup;
    }
    bool isOpen() { return !openDialogs<P006>(scene).empty(); }
    static bool visible(P006* popup, const char* name) {
        eng::Node* node = popup->getSubNode(name);
        return node && node->isVisible();
    }

    std::vector<std::string> answers;
};

TEST_F(PopupDialogTest, ItIsCentredScaledAndTagsItsBackAndCloseButtons) {
    TO_SCALE_HEIGHT = 0.75f;
    P006* popup = P006::create();
    ASSERT_NE(popup, nullptr);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    EXPECT_EQ(popup->getPosition(), eng::Vec2(win.width / 2, win.height / 2));
    EXPECT_EQ(popup->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(popup->isIgnoreAnchorPointForPosition());
    EXPECT_FLOAT_EQ(popup->getScale(), 0.75f);
    EXPECT_EQ(popup->getPopupType(), P006::kPopupTypeYesNo);
    EXPECT_EQ(popup->getSubNode("no")->getTag(), QMModalDialog::TAG_BACK);
    EXPECT_EQ(popup->getSubNode("ok")->getTag(), QMModalDialog::TAG_CLOSE);
    EXPECT_EQ(popup->getText(), popup->getSubLabel("textImage"));
    EXPECT_EQ(popup->getBuild(), popup->getSubLabel("textImage005"));
}

// Each kind shows its buttons; BACK answers no for yes/no and OK for OK, and
// the answer's callback runs, then the button and close sounds, then the
// popup closes and removes itself.
TEST_F(PopupDialogTest, TheKindChoosesTheButtonsAndWhatBackAnswers) {
    struct Case {
        P006::kPopupType kind;
        bool yes, no, ok;
        const char* back;
    };
    const Case cases[] = {{P006::kPopupTypeYesNo, true, true, false, "no"},
                          {P006::kPopupTypeOk, false, false, true, "yes"}};
    for (const Case& c : cases) {
        answers.clear();
        forgetSounds();
        P006* popup = open(c.kind);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(visible(popup, "yes"), c.yes) << c.kind;
        EXPECT_EQ(visible(popup, "no"), c.no) << c.kind;
        EXPECT_EQ(visible(popup, "ok"), c.ok) << c.kind;
        EXPECT_TRUE(sounding("Common:popup"));
        EXPECT_EQ(popup->getDialog()->getAnimationType(), QMModalDialogAnimationFade);
        // The callback runs before the sounds and the close.
        bool openInCallback = false, closeSoundInCallback = true;
        auto seen = [&](eng::Node*, YKTouchEvent*) {
            answers.push_back(c.back);
            openInCallback = popup->isEnabled();
            closeSoundInCallback = sounding("Common:close");
        };
        if (c.kind == P006::kPopupTypeYesNo) popup->setOnNoClick(seen);
        else popup->setOnOKClick(seen);
        pressBackLater();
        EXPECT_EQ(answers, (std::vector<std::string>{c.back})) << c.kind;
        EXPECT_TRUE(openInCallback);
        EXPECT_FALSE(closeSoundInCallback);
        EXPECT_TRUE(sounding("Common:button"));
        EXPECT_TRUE(sounding("Common:close"));
        runFor(QMModalDialog::REMOVE_AFTER + 0.05);
        EXPECT_FALSE(isOpen()) << c.kind;
        EXPECT_EQ(scene->getChildrenCount(), 0u);
    }
}

// The yes and OK buttons share one callback: the later setter wins, whichever it is.
TEST_F(PopupDialogTest, YesAndOkShareOneCallback) {
    struct Case {
        P006::kPopupType kind;
        const char* button;
        bool okLast;
    };
    const Case cases[] = {{P006::kPopupTypeYesNo, "yes", true},
                          {P006::kPopupTypeYesNo, "yes", false},
                          {P006::kPopupTypeOk, "ok", true},
                          {P006::kPopupTypeOk, "ok", false}};
    for (const Case& c : cases) {
        answers.clear();
        P006* popup = open(c.kind);
        ASSERT_NE(popup, nullptr);
        auto a = [this](eng::Node*, YKTouchEvent*) { answers.push_back("a"); };
        auto b = [this](eng::Node*, YKTouchEvent*) { answers.push_back("b"); };
        if (c.okLast) {
            popup->setOnYesClick(a);
            popup->setOnOKClick(b);
        } else {
            popup->setOnOKClick(a);
            popup->setOnYesClick(b);
        }
        runFor(0.6);  // shown
        tapNode(popup->getSubNode(c.button));
        EXPECT_EQ(answers, (std::vector<std::string>{"b"})) << c.button << c.okLast;
        runFor(QMModalDialog::REMOVE_AFTER + 0.05);
        EXPECT_FALSE(isOpen());
    }
}

// One answer per question: a tap, then BACK (or another tap) while the
// dialog closes, answers nothing more.
TEST_F(PopupDialogTest, AQuestionIsAnsweredOnce) {
    P006* popup = open(P006::kPopupTypeYesNo);
    ASSERT_NE(popup, nullptr);
    runFor(0.6);
    tapNode(popup->getSubNode("yes"));
    pressBackLater();
    popup->onNoButtonClick(nullptr, nullptr);
    EXPECT_EQ(answers, (std::vector<std::string>{"yes"}));
    runFor(QMModalDialog::REMOVE_AFTER + 0.05);
    EXPECT_FALSE(isOpen());
}

// An unset callback is skipped: the button only sounds and closes.
TEST_F(PopupDialogTest, WithoutCallbacksTheButtonsOnlyClose) {
    P006* popup = P006::create();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->show(scene, 10));
    EXPECT_FALSE(popup->show(scene, 10));  // once
    runFor(0.6);
    tapNode(popup->getSubNode("no"));
    runFor(QMModalDialog::REMOVE_AFTER + 0.05);
    EXPECT_FALSE(isOpen());
    P006* orphan = P006::create();
    EXPECT_FALSE(orphan->show(nullptr, 0));
}

TEST_F(PopupDialogTest, TheMessageIsCentred) {
    P006* popup = open(P006::kPopupTypeYesNo);
    popup->setText("Leave?");
    ASSERT_NE(popup->getText(), nullptr);
    EXPECT_EQ(popup->getText()->getString(), "Leave?");
    EXPECT_EQ(popup->getText()->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
}

// The building variant hides the message and shows the icon, name and number.
TEST_F(PopupDialogTest, TheBuildingVariantShowsIconNameAndNumber) {
    P006* popup = open(P006::kPopupTypeYesNo);
    ASSERT_FALSE(popup->getSubNode("p005")->isVisible());
    popup->setBuild("school", 1, 6);
    EXPECT_FALSE(popup->getText()->isVisible());
    EXPECT_TRUE(popup->getSubNode("p005")->isVisible());
    EXPECT_EQ(popup->getBuild()->getString(), "school");
    EXPECT_EQ(popup->getBuild()->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
    EXPECT_STREQ(popup->getSubSprite("building")->getSpriteFileName(), "game/p005_build/icon/icon_01.png");
    EXPECT_EQ(popup->getSubLabel("num")->getString(), "6");
}

// In Arabic both labels are system-font labels standing where the layout's were.
TEST_F(PopupDialogTest, ArabicUsesSystemFontLabels) {
    useLanguage(12);
    P006* popup = P006::create();
    ASSERT_NE(popup, nullptr);
    eng::Label* layoutText = popup->getSubLabel("textImage");
    ASSERT_NE(popup->getText(), nullptr);
    EXPECT_NE(popup->getText(), layoutText);
    EXPECT_FALSE(layoutText->isVisible());
    EXPECT_EQ(popup->getText()->getParent(), layoutText->getParent());
    EXPECT_EQ(popup->getText()->getPosition(), layoutText->getPosition());
    EXPECT_NE(popup->getBuild(), popup->getSubLabel("textImage005"));
    popup->setText("?");
    EXPECT_EQ(popup->getText()->getString(), "?");
}

// The kind takes effect on entering: set later, it changes nothing until the
// popup enters again.
TEST_F(PopupDialogTest, AKindSetAfterEnteringWaitsForTheNextEntry) {
    P006* popup = open(P006::kPopupTypeYesNo);
    popup->setPopupType(P006::kPopupTypeOk);
    frame();
    EXPECT_TRUE(visible(popup, "yes"));
    EXPECT_FALSE(visible(popup, "ok"));
    eng::Node* dialog = popup->getDialog();
    dialog->retain();
    dialog->removeFromParentAndCleanup(false);
    scene->addChild(dialog);
    dialog->release();
    EXPECT_FALSE(visible(popup, "yes"));
    EXPECT_TRUE(visible(popup, "ok"));
}

} // namespace
