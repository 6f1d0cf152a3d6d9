// The wardrobe as the player meets it: the real scene from the scene registry,
// injected taps and drags on the virtual clock. The drawer's states and
// positions, wearing and taking off by tap and by dragging a copy onto Zelly,
// the random outfit, the camera and the way back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/FakeJavaSide.h"
#include "core/GameManager.h"
#include "core/PLoader.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Scene.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKButton.h"
#include "nodes/YKSprite.h"
#include "platform/QMSnapshotLayer.h"
#include "platform/YKPlatform.h"
#include "world/ClothesCatalogue.h"
#include "world/P001.h"
#include "world/Zelly.h"
#include "ZellyFixture.h"

namespace {

using eng::Vec2;

class WardrobeTest : public ZellyFixture {
protected:
    void SetUp() override {
        ZellyFixture::SetUp();
        java.install();
        YKPlatform::start("", 0);
        eng::AudioEngine::lazyInit();
    }

    // The wardrobe made through the scene registry, running.
    P001* enter() {
        const PLoader* loader = PLoader::getLoader(kGameNumberCloth);
        EXPECT_NE(loader, nullptr);
        if (!loader) return nullptr;
        eng::Scene* made = loader->getCreateSceneSelector()(nullptr);
        EXPECT_NE(made, nullptr);
        if (!made) return nullptr;
        runScene(made);
        wardrobe = dynamic_cast<P001*>(made->getChildren().at(0));
        EXPECT_NE(wardrobe, nullptr);
        return wardrobe;
    }
    eng::Node* node(const char* name) const { return wardrobe->getSceneJson()->getSubNode(name); }
    static Vec2 centreOf(eng::Node* n) {
        auto* yk = dynamic_cast<YKBase*>(n);
        EXPECT_NE(yk, nullptr);
        if (!yk) return Vec2(-1, -1);
        const eng::Rect r = yk->getContentRectInWorld();
        return Vec2(r.getMidX(), r.getMidY());
    }
    void tapNode(eng::Node* n, int id = 1) { tap(id, centreOf(n)); }
    // Opens the drawer on a tab and lets it slide in.
    void openTab(const char* tab) {
        tapNode(node(tab));
        runFor(P001::kDrawerSeconds * 2 + 0.1);
        advanceMs(P001::kTabDebounceMs + 1);
    }
    // A drag from `from` through `to` in steps, without lifting.
    static void drag(int id, const Vec2& from, const Vec2& to, int steps = 8) {
        for (int i = 1; i <= steps; ++i) move(id, from + (to - from) * (static_cast<float>(i) / steps));
    }
    int selected(const char* category) const { return Zelly::getItemSelect(category); }
    bool marked(int item) const { return node(YKUtils::stringAddInt("correct", item, 2).c_str())->isVisible(); }
    // Floating copies still in the scene, whether leaving or not.
    int copies() const {
        int n = 0;
        for (eng::Node* child : wardrobe->getChildren()) n += child->getLocalZOrder() == P001::kFloatingCopyZOrder;
        return n;
    }

    FakeJavaSide java;
    P001* wardrobe = nullptr;
};

TEST_F(WardrobeTest, TheWardrobeOpensClosedWithZellyBeforeTheMirror) {
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(wardrobe->getGameNumber(), kGameNumberCloth);
    EXPECT_EQ(wardrobe->getCurrentCategory(), -1);
    EXPECT_FALSE(wardrobe->isDrawerOpen());
    ASSERT_NE(wardrobe->getZelly(), nullptr);
    EXPECT_TRUE(wardrobe->getZelly()->isInWardrobe());
    EXPECT_EQ(wardrobe->getZelly()->getParent(), wardrobe->getZellyLayer());
    EXPECT_EQ(wardrobe->getZellyLayer()->getPosition(), Vec2(kDesignWidth * 0.5f - 60, 0));
    EXPECT_EQ(wardrobe->getLeftLayer()->getPositionX(), node("frameLeft1")->getPositionX());
    EXPECT_FALSE(node("frameLeft1")->isVisible());
    EXPECT_FALSE(wardrobe->getCloseButton()->isVisible());
    for (const char* highlight : {"hat_back", "head_back", "cloth_back", "item_back"})
        EXPECT_FALSE(node(highlight)->isVisible()) << highlight;
    ASSERT_NE(wardrobe->getCameraButton(), nullptr);
    EXPECT_EQ(wardrobe->getCameraButton()->getParent(), wardrobe->getMenuLayer());
    EXPECT_EQ(wardrobe->getCameraButton()->getPosition(), wardrobe->getBackButton()->getPosition() + Vec2(10, -95));
    EXPECT_EQ(wardrobe->getIcon(1), nullptr);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(PBase::kClothIntoCountKey, 0), 1);
    EXPECT_TRUE(P001::asyncLoadSceneResource());
}

// A tab slides the drawer in, Zelly steps aside and the background follows
// her half as far; the same tab sends everything back.
TEST_F(WardrobeTest, ATabOpensTheDrawerAndTheSameTabClosesIt) {
    ASSERT_NE(enter(), nullptr);
    eng::Node* background = node("background");
    const Vec2 backgroundRest = background->getPosition();
    const Vec2 rest = wardrobe->getZellyRestPosition();
    const Vec2 aside = wardrobe->zellyAsidePosition();
    ASSERT_LT(aside.x, rest.x);

    tapNode(node("hat"));
    frame();
    EXPECT_EQ(wardrobe->getCurrentCategory(), 1);
    EXPECT_TRUE(wardrobe->isDrawerOpen());
    EXPECT_TRUE(wardrobe->getCloseButton()->isVisible());
    runFor(P001::kDrawerSeconds + 0.05);
    EXPECT_EQ(wardrobe->getLeftLayer()->getPosition(), dynamic_cast<YKBase*>(wardrobe->getLeftLayer())->getSavedPosition());
    EXPECT_EQ(wardrobe->getZellyLayer()->getPosition(), aside);
    EXPECT_FLOAT_EQ(background->getPositionX(), backgroundRest.x - (rest.x - aside.x) * 0.5f);
    EXPECT_TRUE(node("hat_back")->isVisible());
    EXPECT_FLOAT_EQ(wardrobe->getCloseButton()->getRotation(), wardrobe->getCloseButton()->getSavedRotation());
    for (int item = 1; item <= 9; ++item) {
        YKSprite* icon = wardrobe->getIcon(item);
        ASSERT_NE(icon, nullptr) << item;
        EXPECT_STREQ(icon->getSpriteFileName(), clothes::iconFile("hat", item).c_str());
        EXPECT_EQ(icon->getPosition(), node(YKUtils::stringAddInt("item", item, 2).c_str())->getPosition());
        EXPECT_FALSE(marked(item)) << item;
    }

    advanceMs(P001::kTabDebounceMs + 1);
    tapNode(node("hat"));
    EXPECT_EQ(wardrobe->getCurrentCategory(), -1);
    EXPECT_FALSE(wardrobe->isDrawerOpen());
    runFor(P001::kDrawerSeconds + 0.05);
    EXPECT_EQ(wardrobe->getLeftLayer()->getPositionX(), node("frameLeft1")->getPositionX());
    EXPECT_EQ(wardrobe->getZellyLayer()->getPosition(), rest);
    EXPECT_FLOAT_EQ(background->getPositionX(), backgroundRest.x);
    EXPECT_FALSE(wardrobe->getCloseButton()->isVisible());
    EXPECT_FLOAT_EQ(wardrobe->getCloseButton()->getRotation(), node("close1")->getRotation());
    EXPECT_FALSE(node("hat_back")->isVisible());
}

// Another tab closes the drawer and opens it again with its own icons while
// Zelly stays aside; the close button brings her back.
TEST_F(WardrobeTest, AnotherTabReloadsTheDrawerWhileZellyStaysAside) {
    ASSERT_NE(enter(), nullptr);
    openTab("hat");
    const Vec2 aside = wardrobe->getZellyLayer()->getPosition();
    tapNode(node("cloth"));
    EXPECT_EQ(wardrobe->getCurrentCategory(), 3);
    EXPECT_FALSE(wardrobe->isMoveCharacter());
    runFor(P001::kDrawerSeconds - 0.05);  // closing: still the old icons
    EXPECT_GT(wardrobe->getLeftLayer()->getPositionX(),
              dynamic_cast<YKBase*>(wardrobe->getLeftLayer())->getSavedPosition().x + 100);
    EXPECT_FALSE(wardrobe->isDrawerOpen());
    EXPECT_STREQ(wardrobe->getIcon(1)->getSpriteFileName(), clothes::iconFile("hat", 1).c_str());
    runFor(P001::kDrawerSeconds + 0.1);
    EXPECT_TRUE(wardrobe->isDrawerOpen());
    EXPECT_STREQ(wardrobe->getIcon(1)->getSpriteFileName(), clothes::iconFile("cloth", 1).c_str());
    EXPECT_TRUE(node("cloth_back")->isVisible());
    EXPECT_FALSE(node("hat_back")->isVisible());
    EXPECT_EQ(wardrobe->getZellyLayer()->getPosition(), aside);

    tapNode(wardrobe->getCloseButton());
    EXPECT_EQ(wardrobe->getCurrentCategory(), -1);
    runFor(P001::kDrawerSeconds + 0.05);
    EXPECT_EQ(wardrobe->getZellyLayer()->getPosition(), wardrobe->getZellyRestPosition());
    EXPECT_FALSE(node("cloth_back")->isVisible());
}

// The close button pressed while the drawer is still sliding in (once it is
// clear of the tabs): everything returns to where it rests, the background too.
TEST_F(WardrobeTest, AMoveCutShortStillBringsEverythingHome) {
    ASSERT_NE(enter(), nullptr);
    const Vec2 backgroundRest = node("background")->getPosition();
    tapNode(node("head"));
    runFor(0.2);
    ASSERT_NE(wardrobe->getZellyLayer()->getPosition(), wardrobe->zellyAsidePosition());
    tapNode(wardrobe->getCloseButton());
    EXPECT_EQ(wardrobe->getCurrentCategory(), -1);
    runFor(P001::kDrawerSeconds + 0.05);
    EXPECT_EQ(node("background")->getPosition(), backgroundRest);
    EXPECT_EQ(wardrobe->getZellyLayer()->getPosition(), wardrobe->getZellyRestPosition());
    EXPECT_EQ(wardrobe->getLeftLayer()->getPositionX(), node("frameLeft1")->getPositionX());
}

TEST_F(WardrobeTest, TappingAnIconWearsItAndTappingItAgainTakesItOff) {
    ASSERT_NE(enter(), nullptr);
    openTab("cloth");
    tapNode(wardrobe->getIcon(5));
    EXPECT_EQ(selected("cloth"), 5);
    EXPECT_EQ(shown(wardrobe->getZelly()->getSkeleton(), "body"), "game/p001_cloth/cloth/image/cloth05_body.png");
    EXPECT_FALSE(marked(5));
    runFor(P001::kRefreshDelay + 0.05);
    EXPECT_TRUE(marked(5));

    tapNode(wardrobe->getIcon(5));  // within 500 ms: ignored
    EXPECT_EQ(selected("cloth"), 5);
    advanceMs(P001::kItemDebounceMs + 1);
    tapNode(wardrobe->getIcon(5));
    EXPECT_EQ(selected("cloth"), 0);
    runFor(P001::kRefreshDelay + 0.05);
    EXPECT_FALSE(marked(5));
    EXPECT_EQ(shown(wardrobe->getZelly()->getSkeleton(), "body"), "game/p001_cloth/cloth/image/cloth00_body.png");
}

TEST_F(WardrobeTest, IconsRefuseTouchesWhileTheDrawerIsClosed) {
    ASSERT_NE(enter(), nullptr);
    openTab("hat");
    YKSprite* icon = wardrobe->getIcon(2);
    const Vec2 where = centreOf(icon);
    tapNode(node("hat"));  // closing starts: icons refuse at once
    tap(2, where);
    EXPECT_EQ(selected("hat"), 0);
}

TEST_F(WardrobeTest, DraggingAnIconOntoZellyWearsIt) {
    ASSERT_NE(enter(), nullptr);
    openTab("hat");
    YKSprite* icon = wardrobe->getIcon(3);
    const Vec2 start = centreOf(icon);
    const Vec2 onZelly = centreOf(wardrobe->getZelly());
    down(1, start);
    move(1, start + Vec2(-10, 10));  // not more than 10 points along either axis
    EXPECT_EQ(wardrobe->getFloatingCopy(), nullptr);
    drag(1, start + Vec2(-10, 10), onZelly);
    YKSprite* copy = wardrobe->getFloatingCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_TRUE(wardrobe->convertToWorldSpace(copy->getPosition()).distance(onZelly) < 0.01f);
    EXPECT_EQ(icon->getPosition(), node("item03")->getPosition());  // the icon itself stays
    runFor(0.25);
    EXPECT_FLOAT_EQ(copy->getScaleX(), 1.3f);
    up(1, onZelly);
    EXPECT_EQ(selected("hat"), 3);
    EXPECT_EQ(wardrobe->getFloatingCopy(), nullptr);
    runFor(0.3);
    EXPECT_EQ(copies(), 0);
    EXPECT_TRUE(marked(3));
}

// A copy dropped beside Zelly, or one of the piece she already wears, flies back.
TEST_F(WardrobeTest, ACopyDroppedBesideZellyOrOfTheWornPieceFliesBack) {
    ASSERT_NE(enter(), nullptr);
    Zelly::setItemSelect("hat", 4);
    openTab("hat");
    EXPECT_TRUE(marked(4));
    const struct {
        int item;
        bool onZelly;
    } cases[] = {{2, false}, {4, true}};
    for (const auto& c : cases) {
        const Vec2 start = centreOf(wardrobe->getIcon(c.item));
        const Vec2 end = c.onZelly ? centreOf(wardrobe->getZelly()) : Vec2(300, 650);
        down(1, start);
        drag(1, start, end);
        eng::RefPtr<YKSprite> copy(wardrobe->getFloatingCopy());
        ASSERT_NE(copy.get(), nullptr) << c.item;
        const Vec2 home = copy->getSavedPosition();
        up(1, end);
        EXPECT_EQ(selected("hat"), 4) << c.item;
        EXPECT_EQ(wardrobe->getFloatingCopy(), nullptr) << c.item;
        runFor(0.2 + kFrame);
        EXPECT_TRUE(copy->getPosition().distance(home) < 0.01f) << c.item;
        EXPECT_FLOAT_EQ(copy->getScaleX(), 1) << c.item;
        runFor(0.05);
        EXPECT_EQ(copies(), 0) << c.item;
    }
}

// One finger at a time reaches the wardrobe's controls, but a tap just before
// a drag still acts during it: a tab switch closes the drawer under the
// dragging finger, a worn piece rebuilds the icons under it. Either way the
// copy goes and the finger's later drop wears nothing.
TEST_F(WardrobeTest, TheFloatingCopyNeverStaysBehind) {
    const struct {
        const char* what;
        const char* tab;  // tapped just before the drag; else icon 6
        int worn;
    } cases[] = {{"the drawer closed by a tab switch", "cloth", 0}, {"the icons rebuilt by a wear", nullptr, 6}};
    for (const auto& c : cases) {
        ASSERT_NE(enter(), nullptr);
        openTab("hat");
        const Vec2 start = centreOf(wardrobe->getIcon(2));
        if (c.tab)
            tapNode(node(c.tab));
        else
            tapNode(wardrobe->getIcon(6));
        down(1, start);
        drag(1, start, start + Vec2(-200, 0));
        ASSERT_NE(wardrobe->getFloatingCopy(), nullptr) << c.what;
        runFor(0.4);
        EXPECT_EQ(wardrobe->getFloatingCopy(), nullptr) << c.what;
        EXPECT_EQ(copies(), 0) << c.what;
        const Vec2 onZelly = centreOf(wardrobe->getZelly());
        drag(1, start + Vec2(-200, 0), onZelly);
        up(1, onZelly);
        EXPECT_EQ(selected("hat"), c.worn) << c.what;
        runFor(0.7);
        EXPECT_EQ(copies(), 0) << c.what;
        Zelly::setItemSelect("hat", 0);
        advanceMs(1000);
    }
}

// Each random outfit draws the four categories independently: a piece not
// worn is put on, the worn one drawn again is taken off.
TEST_F(WardrobeTest, TheRandomOutfitDrawsEachCategory) {
    ASSERT_NE(enter(), nullptr);
    YKButton* random = wardrobe->getSceneJson()->getSubButton("random");
    int takenOff = 0;
    for (int round = 0; round < 30; ++round) {
        int before[clothes::kCategoryCount];
        for (int c = 0; c < clothes::kCategoryCount; ++c) before[c] = selected(clothes::kCategories[c]);
        tapNode(random);
        EXPECT_EQ(GameManager::getInstance()->getLastRandomDressTime(), YKUtils::millisecond());
        for (int c = 0; c < clothes::kCategoryCount; ++c) {
            const int now = selected(clothes::kCategories[c]);
            if (now == 0) {
                EXPECT_GE(before[c], 1) << round << clothes::kCategories[c];
                ++takenOff;
            } else {
                EXPECT_GE(now, 1);
                EXPECT_LE(now, 9);
                EXPECT_NE(now, before[c]) << round << clothes::kCategories[c];
            }
        }
        tapNode(random);  // within 500 ms: ignored
        runFor(0.2);
        advanceMs(P001::kRandomDebounceMs + 1);
    }
    EXPECT_GT(takenOff, 0);
    SCOPED_TRACE("the worn marks follow");
    openTab("item");
    for (int item = 1; item <= 9; ++item) EXPECT_EQ(marked(item), item == selected("item")) << item;
}

TEST_F(WardrobeTest, TheCameraHidesTheDrawerForThePicture) {
    ASSERT_NE(enter(), nullptr);
    tapNode(wardrobe->getCameraButton());
    EXPECT_FALSE(node("frameLayer")->isVisible());
    EXPECT_FALSE(node("random")->isVisible());
    EXPECT_FALSE(wardrobe->getMenuLayer()->isVisible());
    eng::Node* close = eng::Node::create();  // the snapshot layer's close button
    close->setTag(Base::kTagSnapshotClose);
    wardrobe->onSnapshotClick(close, nullptr);
    EXPECT_TRUE(node("frameLayer")->isVisible());
    EXPECT_TRUE(node("random")->isVisible());
    EXPECT_TRUE(wardrobe->getMenuLayer()->isVisible());
}

TEST_F(WardrobeTest, TheBackButtonLeavesForTheMapWithoutAQuestion) {
    ASSERT_NE(enter(), nullptr);
    tapNode(wardrobe->getBackButton());
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeBack);
    int dialogs = 0;
    for (eng::Node* child : wardrobe->getChildren()) dialogs += child->getLocalZOrder() == PBase::kQuestionZOrder;
    EXPECT_EQ(dialogs, 0);
}

// Without its layout the wardrobe still runs, so the way back still works.
TEST_F(WardrobeTest, WithoutItsLayoutOnlyTheWayBackIsLeft) {
    testsupport::TempFolder empty("no-layout");
    eng::FileUtils::getInstance()->setSearchPaths({empty.dir()});
    eng::Scene* made = P001::createScene(nullptr);
    ASSERT_NE(made, nullptr);
    runScene(made);
    auto* lonely = dynamic_cast<P001*>(made->getChildren().at(0));
    ASSERT_NE(lonely, nullptr);
    EXPECT_EQ(lonely->getSceneJson(), nullptr);
    EXPECT_EQ(lonely->getZelly(), nullptr);
    lonely->loadFrameItems();
    lonely->onRandomClick(nullptr, nullptr);
    lonely->onPlayOpenFrame();
    lonely->onPlayCloseFrame();
    runFor(1);
    lonely->onBackButtonClick(nullptr, nullptr);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeBack);
}

} // namespace
