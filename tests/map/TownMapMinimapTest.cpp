// The minimap opened on the real town map: the heads-up buttons go off while
// it is open and come back when it has slid out; Zelly's mark shows where she
// stands on the pack's map.
#include <gtest/gtest.h>

#include "MapFixture.h"
#include "core/FakeJavaSide.h"
#include "engine/events/TouchInput.h"
#include "map/MapDialog.h"
#include "map/P004.h"
#include "platform/QMModalDialog.h"
#include "platform/QMPopupMenu.h"
#include "platform/QMToolbar.h"
#include "platform/YKPlatform.h"

namespace {

// The fixture puts a fake Java side in place and starts the platform bridge before the map is
// entered. Its test opens the minimap by the map's own callback, closes it with the back key and
// moves the virtual clock on between checks, since the buttons and the dialog change over time.
class TownMapMinimapTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        java.install();
        YKPlatform::start("", 0);
    }
    // Both casts must hold: a modal dialog directly under the map, with the minimap as its
    // content. Null when no child fits.
    static P004* minimapOn(P000* map) {
        for (eng::Node* child : map->getChildren())
            if (auto* dialog = dynamic_cast<QMModalDialog*>(child))
                if (auto* minimap = dynamic_cast<P004*>(dialog->getContentNode())) return minimap;
        return nullptr;
    }
    void pressBack() {
        // The cast drops any fraction of a millisecond, so the added one carries the clock past
        // the key interval.
        advanceMs(static_cast<int>(QMToolbar::KEY_INTERVAL_MS) + 1);
        eng::TouchInput::keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
        eng::TouchInput::keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
        frame();
    }
    FakeJavaSide java;
};

TEST_F(TownMapMinimapTest, TheButtonsGoOffWhileTheMinimapIsOpenAndComeBack) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    QMPopupMenu* menu = map->getPopupMenu();
    ASSERT_NE(menu, nullptr);
    // Read before opening, as both later positions are measured from it.
    const eng::Vec2 menuRest = menu->getPosition();

    map->onMiniMapCallback(nullptr, nullptr);
    P004* minimap = minimapOn(map);
    ASSERT_NE(minimap, nullptr);
    EXPECT_EQ(minimap->getParent()->getLocalZOrder(), mapdialog::kDialogZOrder);
    EXPECT_TRUE(progress()->getHavePop());
    EXPECT_EQ(minimap->getSubNode("zelly")->getPosition(), P004::toMinimap(zelly()->getPosition()));
    EXPECT_EQ(minimap->getEventMarks().size(), progress()->getGameEventList().size());
    run(P004::kSlideInSeconds + 0.1f);
    EXPECT_EQ(menu->getPosition(), menuRest - eng::Vec2(P000::kButtonShift, 0));

    pressBack();
    // The flag must fall within the key's single frame, before the slide-out has run.
    EXPECT_FALSE(progress()->getHavePop());
    run(P004::kSlideOutSeconds + 0.1f);
    run(P000::kButtonInDelay + P000::kButtonMoveSeconds + 0.1f);
    EXPECT_EQ(menu->getPosition(), menuRest);
    // The dialog is looked for only after this further wait.
    run(QMModalDialog::REMOVE_AFTER);
    EXPECT_EQ(minimapOn(map), nullptr);
}

} // namespace
