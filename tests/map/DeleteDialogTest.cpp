// The delete-building dialog as the player meets it on the map scene: the
// building's icon and the hearts given back, Yes, No, BACK and taps on the
// dialog's picture, with the popup-open flag through every way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapDialogsFixture.h"
#include "engine/render/Label.h"
#include "map/MapDialog.h"
#include "map/P007.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"

namespace {

class DeleteDialogTest : public MapDialogsFixture {
protected:
    // A dialog for plot `place` shown on the map scene and popped in.
    P007* open(int place = 4, int buildingId = 3, int price = 3) {
        P007* dialog = P007::create(place, buildingId, price);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        dialog->setDeleteCallBack([this](int p) { deleted.push_back(p); });
        EXPECT_TRUE(dialog->show(map, mapdialog::kDeleteDialogZOrder));
        runFor(0.5);
        return dialog;
    }
    bool onScene() const { return dialogOnScene(mapdialog::kDeleteDialogZOrder); }
    // A point on the screen of a pixel of "bg"'s picture, given from its top left.
    static eng::Vec2 onBackground(P007* dialog, float x, float yFromTop) {
        eng::Node* bg = dialog->getSubNode("bg");
        return worldOf(bg, eng::Vec2(x, bg->getContentSize().height - yFromTop));
    }

    std::vector<int> deleted;
};

TEST_F(DeleteDialogTest, ItShowsTheBuildingAndTheHeartsGivenBack) {
    struct Case {
        int buildingId, price;
        const char* icon;
        const char* number;
    };
    for (const Case& c : {Case{3, 3, "game/p005_build/icon/icon_03.png", "3"},
                          Case{9, 7, "game/p005_build/icon/icon_09.png", "7"},
                          Case{1, 0, "game/p005_build/icon/icon_01.png", "0"}}) {
        SCOPED_TRACE(c.icon);
        P007* dialog = P007::create(5, c.buildingId, c.price);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getPlace(), 5);
        EXPECT_EQ(std::string(dialog->getSubSprite("icon")->getSpriteFileName()), c.icon);
        EXPECT_EQ(dialog->getSubLabel("num")->getString(), c.number);
        EXPECT_TRUE(dialog->getBackgroundPicture().isHeld());
    }
}

TEST_F(DeleteDialogTest, ItOpensCentredOnTheMapSceneAndSetsThePopupFlag) {
    ASSERT_FALSE(havePop());
    P007* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(onScene());
    EXPECT_TRUE(havePop());
    EXPECT_TRUE(played("Common:popup"));
    EXPECT_EQ(dialog->getPosition(), eng::Vec2(kDesignWidth / 2, kDesignHeight / 2));
    EXPECT_EQ(dialog->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(dialog->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(dialog->getDialog()->getBackKeyToolbar(), nullptr);  // its own BACK closing is off
    EXPECT_FALSE(dialog->show(map, mapdialog::kDeleteDialogZOrder));  // once only
}

// Every way out closes the dialog, clears the popup flag and leaves nothing on
// the scene; only Yes deletes.
TEST_F(DeleteDialogTest, EveryWayOutClosesItAndClearsThePopupFlag) {
    struct Case {
        const char* way;
        bool deletes;
    };
    for (const Case& c : {Case{"yes", true}, Case{"no", false}, Case{"BACK", false}, Case{"background", false}}) {
        SCOPED_TRACE(c.way);
        deleted.clear();
        forgetSounds();
        P007* dialog = open(6);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(havePop());
        const std::string way = c.way;
        if (way == "BACK")
            pressBack();
        else if (way == "background")
            tapAt(onBackground(dialog, 4, 200));  // the transparent border
        else
            tapNode(dialog->getSubNode(c.way));
        EXPECT_FALSE(havePop());
        EXPECT_EQ(deleted, c.deletes ? std::vector<int>{6} : std::vector<int>{});
        EXPECT_TRUE(played("Common:button"));
        EXPECT_TRUE(played("Common:close"));
        runFor(QMModalDialog::REMOVE_AFTER + 0.1);
        EXPECT_FALSE(onScene());
    }
}

TEST_F(DeleteDialogTest, YesWithoutACallbackOnlyCloses) {
    P007* dialog = P007::create(2, 2, 3);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->show(map, mapdialog::kDeleteDialogZOrder));
    runFor(0.5);
    tapNode(dialog->getSubNode("yes"));
    EXPECT_FALSE(havePop());
    runFor(QMModalDialog::REMOVE_AFTER + 0.1);
    EXPECT_FALSE(onScene());
}

// Only the transparent parts of the picture close the dialog; its drawn part,
// the edges included, does nothing.
TEST_F(DeleteDialogTest, TapsOnTheDrawnPictureDoNothing) {
    MAPTEST_REQUIRE_GL();
    P007* dialog = open();
    ASSERT_NE(dialog, nullptr);
    eng::Node* bg = dialog->getSubNode("bg");
    const float w = bg->getContentSize().width, h = bg->getContentSize().height;
    for (const eng::Vec2& p : {eng::Vec2(w / 2, 60), eng::Vec2(40, h / 2), eng::Vec2(w - 40, h - 80)}) {
        tapAt(worldOf(bg, p));
        EXPECT_TRUE(havePop()) << p.x << "," << p.y;
        EXPECT_TRUE(onScene());
    }
    // A second answer after the first does nothing.
    tapNode(dialog->getSubNode("no"));
    EXPECT_FALSE(havePop());
    progress->setHavePop(true);  // say another dialog opened meanwhile
    pressBack();
    EXPECT_TRUE(havePop());
    EXPECT_TRUE(deleted.empty());
}

// The dialog's layout cannot be read: no dialog, and the flag stays clear.
TEST_F(DeleteDialogTest, WithoutItsLayoutThereIsNoDialog) {
    testsupport::TempFolder empty("no-assets");
    eng::FileUtils::getInstance()->setSearchPaths({empty.dir()});
    EXPECT_EQ(P007::create(1, 1, 2), nullptr);
    EXPECT_FALSE(havePop());
}

} // namespace
