// Taps that open the prepare dialog of an event on the town map: on the
// event's townsperson within 200 points of Zelly or on its bubble; the
// heads-up buttons go off screen and come back when the dialog closes. Out
// of reach the townsperson only calls for help; asleep, calling or in the
// theme-music show the taps do nothing.
#include <gtest/gtest.h>

#include "MapFixture.h"
#include "core/GameEvent.h"
#include "core/P002.h"
#include "engine/events/TouchInput.h"
#include "platform/QMModalDialog.h"
#include "platform/QMPopupMenu.h"
#include "world/ThoughtBubble.h"

namespace {

class PrepareTapTest : public EnteredMapFixture {
protected:
    void SetUp() override {
        EnteredMapFixture::SetUp();
        event = progress()->getGameEventList().front();
        townsperson = P000::asModel(event->getModel());
        ASSERT_NE(townsperson, nullptr);
        menuAt = map->getPopupMenu()->getPosition();
    }
    // Zelly `distance` points left of the townsperson, the camera on her.
    void zellyBeside(float distance) {
        z->stopAllActions();
        z->setPosition(townsperson->getPosition() - eng::Vec2(distance, 0));
        map->setViewPoint(true);
        frame();
    }
    P002* openDialog() const {
        for (eng::Node* child : map->getChildren())
            if (auto* dialog = dynamic_cast<QMModalDialog*>(child))
                if (auto* prepare = dynamic_cast<P002*>(dialog->getContentNode()))
                    if (dialog->isShowing()) return prepare;
        return nullptr;
    }
    void tapTownsperson() { tap(1, boxPoint(townsperson->getModelSkeleton())); }
    static void pressBack() {
        eng::TouchInput::keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
        eng::TouchInput::keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
    }
    eng::Vec2 menuPosition() const { return map->getPopupMenu()->getPosition(); }

    GameEvent* event = nullptr;
    ModelSprite* townsperson = nullptr;
    eng::Vec2 menuAt;
};

TEST_F(PrepareTapTest, ATapOnTheTownspersonWithinReachOpensTheDialog) {
    zellyBeside(200);
    ASSERT_TRUE(townsperson->getNearZelly());
    tapTownsperson();
    P002* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(progress()->getCurrentGameNumber(), event->getGameNumber());
    EXPECT_TRUE(event->getIsPrepare());
    EXPECT_FALSE(townsperson->getNearZelly());
    EXPECT_FALSE(townsperson->getThoughtBubble()->isShown());
    run(0.5f);
    EXPECT_EQ(menuPosition(), menuAt - eng::Vec2(P000::kButtonShift, 0));
    // Close (BACK): the buttons come back, the event is no longer prepared.
    run(1);
    pressBack();
    run(1);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_FALSE(event->getIsPrepare());
    EXPECT_EQ(menuPosition(), menuAt);
}

TEST_F(PrepareTapTest, ATapOnItsBubbleOpensTheDialog) {
    zellyBeside(150);
    ThoughtBubble* bubble = townsperson->getThoughtBubble();
    ASSERT_TRUE(bubble->isShown());
    run(1);  // the bubble has appeared
    tap(1, boxPoint(bubble->getBubble(), "clickBox"));
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_TRUE(event->getIsPrepare());
}

// 201 points away: a call for help (once per animation), no dialog.
TEST_F(PrepareTapTest, OutOfReachItOnlyCallsForHelp) {
    zellyBeside(201);
    run(3);  // any call of an earlier approach is over
    const bool hospital = event->getGameNumber() >= 6 && event->getGameNumber() <= 11;
    tapTownsperson();
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(townsperson->getCurrentAnimation(), hospital ? "aniPainhelp" : "aniHelp");
    EXPECT_FALSE(event->getIsPrepare());
}

// Asleep or going home, calling, or in the theme-music show: nothing.
TEST_F(PrepareTapTest, TapsDoNothingWhileZellyIsBusy) {
    struct Case {
        const char* what;
        int sleep, call;
        bool theme;
    };
    const Case cases[] = {{"going home", 1, 0, false}, {"calling", 0, 2, false}, {"theme show", 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zellyBeside(150);
        progress()->setIsSleep(c.sleep);
        progress()->setIsCall(c.call);
        progress()->setThemeMode(c.theme);
        tapTownsperson();
        EXPECT_EQ(openDialog(), nullptr);
        EXPECT_FALSE(event->getIsPrepare());
        progress()->setIsSleep(0);
        progress()->setIsCall(0);
        progress()->setThemeMode(false);
        run(0.5f);
    }
}

} // namespace
