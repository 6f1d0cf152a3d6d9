// The scene base as a scene meets it: the menu layer, the layout and the
// optional pieces at their z-orders, the popup menu's buttons by channel and
// what they do, the snapshot's e-mail, the banner strip following the Java
// side's banner, and the skeleton slot hit test.
#include <gtest/gtest.h>

#include <string>

#include "CoreFixture.h"
#include "FakeJavaSide.h"
#include "core/Base.h"
#include "core/GameManager.h"
#include "engine/render/LayerColor.h"
#include "engine/skeleton/Skeleton.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSkeletonAnimation.h"
#include "platform/QMModalDialog.h"
#include "platform/QMPopupMenu.h"
#include "platform/QMSnapshotLayer.h"

namespace {

// Counts what the scene base calls of itself.
class CountingBase : public Base {
public:
    static CountingBase* create() {
        auto* base = new CountingBase();
        if (!base->init()) {
            delete base;
            return nullptr;
        }
        base->autorelease();
        return base;
    }
    void onSnapshotBefore() override {
        ++snapshots;
        Base::onSnapshotBefore();
    }
    int snapshots = 0;
};

class SceneBaseTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        java.install();
        base = CountingBase::create();
        ASSERT_NE(base, nullptr);
        scene->addChild(base);
    }
    // A node standing for a pressed button.
    static eng::Node* button(int tag) {
        eng::Node* node = eng::Node::create();
        node->setTag(tag);
        return node;
    }
    FakeJavaSide java;
    CountingBase* base = nullptr;
};

TEST_F(SceneBaseTest, InitMeasuresTheScreenAndKeepsTheMenuLayerOnTop) {
    EXPECT_EQ(base->getWinSize().width, kDesignWidth);
    EXPECT_EQ(base->getWinSize().height, kDesignHeight);
    EXPECT_EQ(base->getVisibleRect().size.width, base->getVisibleSize().width);
    ASSERT_NE(base->getMenuLayer(), nullptr);
    EXPECT_EQ(base->getMenuLayer()->getParent(), base);
    EXPECT_EQ(base->getMenuLayer()->getLocalZOrder(), Base::kMenuLayerZOrder);
    EXPECT_EQ(base->getSceneJson(), nullptr);
    EXPECT_EQ(base->getPopupMenu(), nullptr);
    EXPECT_EQ(base->getGameNo(), 20);
}

// Every optional piece lands at its own z-order, each is built once, and a
// missing layout leaves the scene running without one.
TEST_F(SceneBaseTest, OptionalPiecesAreBuiltOnceAtTheirZOrders) {
    base->initSceneJson("game/json/p000_map.json");
    YKLayerJson1x* layout = base->getSceneJson();
    ASSERT_NE(layout, nullptr);
    base->initSceneJson("game/json/p001_cloth.json");
    EXPECT_EQ(base->getSceneJson(), layout);
    EXPECT_EQ(layout->getLocalZOrder(), Base::kSceneJsonZOrder);
    EXPECT_EQ(layout->getPosition(), eng::Vec2(kDesignWidth / 2, kDesignHeight / 2));

    base->initPopupMenu();
    QMPopupMenu* menu = base->getPopupMenu();
    ASSERT_NE(menu, nullptr);
    base->initPopupMenu();
    EXPECT_EQ(base->getPopupMenu(), menu);
    EXPECT_EQ(menu->getParent(), base->getMenuLayer());
    EXPECT_EQ(menu->getLocalZOrder(), Base::kPopupMenuZOrder);

    base->initAdsBanner();
    ASSERT_NE(base->getAdsBannerLayer(), nullptr);
    EXPECT_EQ(base->getAdsBannerLayer()->getLocalZOrder(), Base::kAdsBannerZOrder);
    base->initSnapshot();
    ASSERT_NE(base->getSnapshotLayer(), nullptr);
    EXPECT_EQ(base->getSnapshotLayer()->getLocalZOrder(), Base::kSnapshotZOrder);

    base->showInfoDialog();
    QMModalDialog* dialog = nullptr;
    for (eng::Node* child : base->getChildren())
        if (auto* d = dynamic_cast<QMModalDialog*>(child)) dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), Base::kInfoDialogZOrder);

    auto* other = CountingBase::create();
    scene->addChild(other);
    other->initSceneJson("game/json/no_such_layout.json");
    EXPECT_EQ(other->getSceneJson(), nullptr);
}

// The channel is asked once and cached, so each case is a run of its own.
TEST_F(SceneBaseTest, ThePopupMenuOffersTheInfoButtonExceptOnTheAuditChannel) {
    java.answer(FakeJavaSide::kChannel, "GOOGLE");
    base->initPopupMenu();
    QMPopupMenu* menu = base->getPopupMenu();
    ASSERT_NE(menu, nullptr);
    for (int tag : {Base::kTagHome, Base::kTagMusic, Base::kTagCamera, Base::kTagInfo})
        EXPECT_NE(menu->getButtonByTag(tag), nullptr) << tag;
}

TEST_F(SceneBaseTest, TheAuditChannelHasNoInfoButton) {
    java.answer(FakeJavaSide::kChannel, "AUDIT");
    base->initPopupMenu();
    QMPopupMenu* menu = base->getPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->getButtonByTag(Base::kTagCamera), nullptr);
    EXPECT_EQ(menu->getButtonByTag(Base::kTagInfo), nullptr);
}

TEST_F(SceneBaseTest, TwoCameraPressesWithinTwoSecondsTakeOneSnapshot) {
    base->onPopupMenuClick(button(Base::kTagCamera), nullptr);
    advanceMs(1999);
    base->onPopupMenuClick(button(Base::kTagCamera), nullptr);
    EXPECT_EQ(base->snapshots, 1);
    advanceMs(2);
    base->onPopupMenuClick(button(Base::kTagCamera), nullptr);
    EXPECT_EQ(base->snapshots, 2);
}

TEST_F(SceneBaseTest, TheHomeButtonAsksForTheHomePage) {
    base->onPopupMenuClick(button(Base::kTagHome), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeHome);
}

// Without a saved screenshot the mail goes out without an attachment instead
// of naming a file that is not there.
TEST_F(SceneBaseTest, TheSnapshotMailLeavesOutAMissingAttachment) {
    base->initSnapshot();
    base->onSnapshotClick(button(Base::kTagSnapshotEmail), nullptr);
    const std::vector<std::string> mails = java.sent(2);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0], "|" + Base::snapshotEmailSubject() + "|" + Base::snapshotEmailBody());
    EXPECT_EQ(Base::snapshotEmailSubject(), "Zelly Town!");
}

// While the Java side reports a banner the menu layer is lowered by the
// strip's height; when the banner goes it is back within one poll plus the move.
TEST_F(SceneBaseTest, TheMenuLayerMakesRoomForTheBanner) {
    java.answer(FakeJavaSide::kBannerVisible, "Y");
    base->initAdsBanner();
    const eng::Vec2 rest = base->getMenuLayer()->getSavedPosition();
    const float strip = base->getAdsBannerLayer()->getContentSize().height;
    frame();
    EXPECT_TRUE(base->isAdsBannerShown());
    EXPECT_EQ(base->getMenuLayer()->getPosition(), rest - eng::Vec2(0, strip));
    EXPECT_EQ(base->getAdsBannerLayer()->getPosition().y, base->getVisibleRect().getMaxY());

    java.answer(FakeJavaSide::kBannerVisible, "");
    runFor(0.2 + 0.2 + kFrame);
    EXPECT_FALSE(base->isAdsBannerShown());
    EXPECT_EQ(base->getMenuLayer()->getPosition(), rest);
}

TEST_F(SceneBaseTest, SkeletonHitTestUsesTheBoundingBoxTheSlotShows) {
    YKSkeletonAnimation* bubble = YKSkeletonAnimation::createWithFile("game/skeleton/bubble/bubble.json",
                                                                      "game/skeleton/bubble/bubble.atlas", 1);
    ASSERT_NE(bubble, nullptr);
    scene->addChild(bubble);
    EXPECT_TRUE(Base::isClickInSkeleton(bubble, eng::Vec2(0, 60), "clickBox"));
    EXPECT_FALSE(Base::isClickInSkeleton(bubble, eng::Vec2(-60, 60), "clickBox"));
    EXPECT_FALSE(Base::isClickInSkeleton(bubble, eng::Vec2(0, 60), "icon"));      // a picture, not a box
    EXPECT_FALSE(Base::isClickInSkeleton(bubble, eng::Vec2(0, 60), "no-slot"));
    bubble->getSkeleton()->findSlot("clickBox")->setAttachment(nullptr);
    EXPECT_FALSE(Base::isClickInSkeleton(bubble, eng::Vec2(0, 60), "clickBox"));  // shows nothing now
    EXPECT_FALSE(Base::isClickInSkeleton(nullptr, eng::Vec2(0, 60), "clickBox"));
}

} // namespace
