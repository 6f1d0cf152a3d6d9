// Toolbars and popup menus as a player meets them: injected keys and taps,
// the virtual clock.
#include <vector>

#include "UiFixture.h"
#include "engine/scene/Scene.h"
#include "nodes/YKLayer.h"
#include "nodes/YKUtils.h"
#include "platform/QMPopupMenu.h"
#include "platform/QMToolbar.h"

using bridgetest::UiTest;

namespace {
// One report to a toolbar's or menu's callback: the node's tag, -1 for no node, and whether a
// touch caused it. Clicks made by a key or by code have no event.
struct Click {
    int tag;
    bool hadEvent;
};

// The callback keeps the bare pointer, so the vector has to live for as long as clicks can still
// be reported.
YKTouchCallback recordClicks(std::vector<Click>* out) {
    return [out](eng::Node* node, YKTouchEvent* event) { out->push_back({node ? node->getTag() : -1, event != nullptr}); };
}

// The texture a button draws (its inner nine-slice sprite's).
eng::Texture2D* shown(YKButton* b) { return b->getScale9Sprite()->getTexture(); }

// Counts the recorded calls that a MENU press leads to. Each comparison adds 0 or 1, and other
// calls in the list do not disturb the count.
int menuRequests(const std::vector<YKJavaSide::Call>& calls) {
    int n = 0;
    for (const auto& c : calls) n += c.kind == 'V' && c.action == 16;
    return n;
}
} // namespace

class ToolbarTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        picture("ui/back.png", 80, 60);
        picture("ui/close.png", 80, 60);
        picture("ui/home.png", 80, 60);
        picture("ui/menu.png", 80, 60);
        // No test passes this file to a menu, yet an open menu shows it in place of ui/menu.png,
        // so it has to exist next to it.
        picture("ui/menu_opened.png", 80, 60);
        picture("ui/item.png", 80, 60);
        picture("ui/music_on.png", 80, 60);
        picture("ui/music_off.png", 80, 60);
    }

    // A toolbar with a single button, put into the running scene unless a parent is given. The
    // parent holds it; the returned pointer is for looking things up only.
    QMToolbar* toolbarWith(int tag, std::vector<Click>* clicks, eng::Node* parent = nullptr) {
        QMToolbar* t = QMToolbar::create(recordClicks(clicks));
        t->addButton("ui/back.png", 100, 100, tag, 1, nullptr, nullptr, 0, 0);
        (parent ? parent : director()->getRunningScene())->addChild(t);
        return t;
    }
};

TEST_F(ToolbarTest, BackActsOncePer800MsAndMenuHasItsOwnTimeStamp) {
    std::vector<Click> clicks;
    toolbarWith(QMToolbar::TAG_BACK, &clicks);
    back();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].tag, QMToolbar::TAG_BACK);
    EXPECT_FALSE(clicks[0].hadEvent);  // BACK has no touch
    // Exactly 800 ms after the last accepted press is still too soon; 801 is enough. The refused
    // press does not restart the wait, since one more millisecond lets the next one through.
    waitMs(800);
    back();
    EXPECT_EQ(clicks.size(), 1u);
    waitMs(1);
    back();
    EXPECT_EQ(clicks.size(), 2u);
    waitMs(801);
    back();
    EXPECT_EQ(clicks.size(), 3u);

    // The MENU half reads calls recorded on the Java side, so it is left out where that is not
    // available. The BACK checks stand before it and run either way.
    if (!bridgetest::javaReady()) return;
    menu();  // right after a BACK: its own time stamp
    EXPECT_EQ(menuRequests(calls()), 1);
    waitMs(800);
    menu();
    EXPECT_EQ(menuRequests(calls()), 1);
    waitMs(1);
    menu();
    EXPECT_EQ(menuRequests(calls()), 2);
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(ToolbarTest, BackTargetsBackThenHomeThenCloseAndReachesTheTopmostCatcherOnly) {
    std::vector<Click> sceneClicks;
    QMToolbar* sceneBar = QMToolbar::create(recordClicks(&sceneClicks));
    sceneBar->addButton("ui/close.png", 100, 100, QMToolbar::TAG_CLOSE, 1, nullptr, nullptr, 0, 0);
    // HOME is added after CLOSE and still wins, because the target is picked by the fixed order of
    // tags and not by the order of adding.
    sceneBar->addButton("ui/home.png", 200, 100, QMToolbar::TAG_HOME, 1, nullptr, nullptr, 0, 0);
    director()->getRunningScene()->addChild(sceneBar);
    back();
    ASSERT_EQ(sceneClicks.size(), 1u);
    EXPECT_EQ(sceneClicks[0].tag, QMToolbar::TAG_HOME);

    // A dialog's catcher drawn above the scene's toolbar takes the press alone.
    int dialogBacks = 0;
    auto* dialog = YKLayer::create();
    // A bare catcher has no buttons: it only runs its function and uses up the press. Being added
    // later, the dialog is drawn above the toolbar and is asked first.
    dialog->addChild(QMToolbar::createBackKey([&dialogBacks] { ++dialogBacks; }));
    director()->getRunningScene()->addChild(dialog);
    waitMs(801);
    back();
    EXPECT_EQ(dialogBacks, 1);
    EXPECT_EQ(sceneClicks.size(), 1u);

    // Hidden, the catcher lets the press through.
    dialog->setVisible(false);
    waitMs(801);
    back();
    EXPECT_EQ(dialogBacks, 1);
    EXPECT_EQ(sceneClicks.size(), 2u);
}

TEST_F(ToolbarTest, AToolbarWithoutTargetOrFunctionLetsBackThroughOneWithADisabledTargetTakesIt) {
    std::vector<Click> below, above;
    toolbarWith(QMToolbar::TAG_BACK, &below);
    // This one lies on top but has neither a target button nor a function, so it must not swallow
    // the press meant for the toolbar under it.
    director()->getRunningScene()->addChild(QMToolbar::create(recordClicks(&above)));  // nothing to do with BACK
    back();
    EXPECT_EQ(below.size(), 1u);

    int fn = 0;
    QMToolbar* top = toolbarWith(QMToolbar::TAG_BACK, &above);
    // A disabled target still claims the press. The function set on the toolbar runs, the button
    // reports no click, and the toolbar below gets nothing, so its count stays at 1.
    top->getButtonByTag(QMToolbar::TAG_BACK)->setEnabled(false, true);
    top->setOnBackKey([&fn] { ++fn; });
    waitMs(801);
    back();
    EXPECT_EQ(fn, 1);
    EXPECT_TRUE(above.empty());
    EXPECT_EQ(below.size(), 1u);
}

TEST_F(ToolbarTest, BackSwitchedOffDoesNothingAnywhereWhileMenuStillWorks) {
    std::vector<Click> clicks;
    int fn = 0;
    toolbarWith(QMToolbar::TAG_BACK, &clicks);
    director()->getRunningScene()->addChild(QMToolbar::createBackKey([&fn] { ++fn; }));
    // A static switch, so it silences the toolbar and the bare catcher alike. MENU does not depend
    // on it.
    QMToolbar::setBackKeyEnabled(false);
    back();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(fn, 0);
    if (!bridgetest::javaReady()) return;
    menu();
    EXPECT_EQ(menuRequests(calls()), 1);
}

TEST_F(ToolbarTest, AHiddenParentSilencesItsToolbar) {
    std::vector<Click> clicks;
    auto* holder = YKLayer::create();
    director()->getRunningScene()->addChild(holder);
    toolbarWith(QMToolbar::TAG_BACK, &clicks, holder);
    // Only the parent is hidden; the toolbar's own visible flag stays set and would not be enough
    // to decide by.
    holder->setVisible(false);
    back();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ToolbarTest, TheMusicButtonSwitchesMusicAndEffectsAndItsPictureThenReports) {
    std::vector<Click> clicks;
    QMToolbar* t = QMToolbar::create(recordClicks(&clicks));
    t->setMusicButtonFile("ui/music_on.png", "ui/music_off.png");
    // The picture given here is only a placeholder: on entering the scene the button takes the
    // music picture that fits the current mute flag.
    YKButton* music = t->addButton("ui/back.png", 400, 300, QMToolbar::TAG_MUSIC, 1, nullptr, nullptr, 0, 0);
    director()->getRunningScene()->addChild(t);
    EXPECT_EQ(shown(music), textureOf("ui/music_on.png"));  // refreshed on enter

    // One tap flips both mute flags and the picture, then reports the click, so a callback already
    // finds the new state.
    tap(eng::Vec2(400, 300));
    EXPECT_TRUE(YKUtils::getIsBGMusicMute());
    EXPECT_TRUE(YKUtils::getIsEffectMute());
    EXPECT_EQ(shown(music), textureOf("ui/music_off.png"));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].tag, QMToolbar::TAG_MUSIC);
    EXPECT_TRUE(clicks[0].hadEvent);

    play(0.5);
    tap(eng::Vec2(400, 300));
    EXPECT_FALSE(YKUtils::getIsBGMusicMute());
    EXPECT_FALSE(YKUtils::getIsEffectMute());
    EXPECT_EQ(shown(music), textureOf("ui/music_on.png"));

    // Without files the default pictures of the pack.
    t->setMusicButtonFile(nullptr, nullptr);
    YKUtils::setIsBGMusicMute(true);
    // The flag was changed without the button, so the picture is brought in line by this call.
    // With null files it falls back to the default picture.
    t->musicButtonStatus();
    EXPECT_EQ(shown(music), textureOf(QMToolbar::DEFAULT_MUSIC_OFF));
}

// --- popup menu ------------------------------------------------------------------------------

class PopupMenuTest : public ToolbarTest {
protected:
    // A menu with its 80 x 60 main button at p, two row buttons and two column buttons.
    QMPopupMenu* menuAt(const eng::Vec2& p) {
        // The menu keeps a pointer to the fixture's _clicks, so all menus made in one test report
        // into the same list.
        QMPopupMenu* m = QMPopupMenu::create(recordClicks(&_clicks));
        m->setMainButton("ui/menu.png", p.x, p.y, QMToolbar::TAG_MENU, 1, nullptr, nullptr, 5, 0);
        m->addHorizontalButton("ui/home.png", QMToolbar::TAG_HOME, 1, nullptr, nullptr, 0);
        m->addHorizontalButton("ui/item.png", 201, 1, nullptr, nullptr, 0);
        m->addVerticalButton("ui/item.png", 301, 1, nullptr, nullptr, 0);
        m->addVerticalButton("ui/item.png", 302, 1, nullptr, nullptr, 0);
        director()->getRunningScene()->addChild(m);
        return m;
    }
    // Button positions are relative to the menu, as is the main button's, so the two can be
    // compared directly.
    static eng::Vec2 at(QMPopupMenu* m, int tag) { return m->getChildByTag(tag)->getPosition(); }
    std::vector<Click> _clicks;
};

TEST_F(PopupMenuTest, MenusOpenTowardsTheMiddleByQuadrantAtExactPositions) {
    struct Row {
        eng::Vec2 main;
        // An 80 x 60 button and the space of 10 make a step of 90 along the row and 70 along the
        // column. The signs lead away from the nearer window edges: from (1263, 100) the second
        // row button goes to (1083, 100) and the second column button to (1263, 240).
        float dx, dy;  // one step of the row and of the column (space 10 + button size)
    } rows[] = {
        {{100, 700}, 90, -70},   // top left: right and down
        {{100, 100}, 90, 70},    // bottom left: right and up
        {{1263, 700}, -90, -70}, // top right: left and down
        {{1263, 100}, -90, 70},  // bottom right: left and up
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.main.x << "," << r.main.y);
        QMPopupMenu* m = menuAt(r.main);
        // Entering shows it closed: every button under the main one, hidden, below it in list order.
        EXPECT_EQ(at(m, QMToolbar::TAG_HOME), r.main);
        EXPECT_FALSE(m->getChildByTag(301)->isVisible());
        // The main button was given 5, so the row counts down from there: 4 for its first button
        // and 3 for its second. Closed, they lie stacked beneath the main one.
        EXPECT_EQ(m->getChildByTag(QMToolbar::TAG_HOME)->getLocalZOrder(), 4);
        EXPECT_EQ(m->getChildByTag(201)->getLocalZOrder(), 3);

        m->openMenu(false);
        EXPECT_TRUE(m->isOpened());
        play(0.1);
        EXPECT_NE(at(m, 201), r.main + eng::Vec2(2 * r.dx, 0));  // still sliding
        play(0.15);
        // Exact comparison on purpose: after 0.25 s the slide has ended and the buttons must sit
        // on their places, with no rounding left over from the movement.
        EXPECT_EQ(at(m, QMToolbar::TAG_HOME), r.main + eng::Vec2(r.dx, 0));
        EXPECT_EQ(at(m, 201), r.main + eng::Vec2(2 * r.dx, 0));
        EXPECT_EQ(at(m, 301), r.main + eng::Vec2(0, r.dy));
        EXPECT_EQ(at(m, 302), r.main + eng::Vec2(0, 2 * r.dy));
        EXPECT_TRUE(m->getChildByTag(302)->isVisible());
        EXPECT_EQ(shown(m->getButtonByTag(QMToolbar::TAG_MENU)), textureOf("ui/menu_opened.png"));

        m->closeMenu(false, false);
        play(0.25);
        EXPECT_EQ(at(m, 302), r.main);
        EXPECT_FALSE(m->getChildByTag(302)->isVisible());
        EXPECT_EQ(shown(m->getButtonByTag(QMToolbar::TAG_MENU)), textureOf("ui/menu.png"));
        // Taken out before the next row, so each corner is tested with one menu in the scene. None
        // of these opens and closes asked for a report, so the click list is empty at the end.
        m->removeFromParent();
    }
    EXPECT_TRUE(_clicks.empty());
}

TEST_F(PopupMenuTest, TappingTheMainButtonTogglesAndReportsEveryClick) {
    int opens = 0, closes = 0;
    QMPopupMenu* m = menuAt({100, 700});
    m->setOpenMenuCallBack([&opens] { ++opens; });
    m->setCloseMenuCallBack([&closes] { ++closes; });
    tap({100, 700});
    EXPECT_TRUE(m->isOpened());
    ASSERT_EQ(_clicks.size(), 1u);
    EXPECT_EQ(_clicks[0].tag, QMToolbar::TAG_MENU);
    EXPECT_TRUE(_clicks[0].hadEvent);
    play(0.3);
    // One step of 90 to the right of the main button. Choosing an item leaves the menu open here,
    // since closing on touch is not switched on; the next tap on the main button closes it.
    tap({190, 700});  // the home button, open
    ASSERT_EQ(_clicks.size(), 2u);
    EXPECT_EQ(_clicks[1].tag, QMToolbar::TAG_HOME);
    play(0.3);
    tap({100, 700});
    EXPECT_FALSE(m->isOpened());
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);

    // Reporting opens and closes: the callback sees a main-button click without a touch.
    m->toggleMenu(true);
    EXPECT_TRUE(m->isOpened());
    // Two main-button taps and the home button made three clicks; the reported toggle adds the
    // fourth.
    ASSERT_EQ(_clicks.size(), 4u);
    EXPECT_EQ(_clicks[3].tag, QMToolbar::TAG_MENU);
    EXPECT_FALSE(_clicks[3].hadEvent);
}

TEST_F(PopupMenuTest, BackClicksTheHiddenHomeButtonOfAClosedMenu) {
    QMPopupMenu* m = menuAt({100, 700});
    ASSERT_FALSE(m->getChildByTag(QMToolbar::TAG_HOME)->isVisible());
    // A closed menu hides its HOME button, yet BACK still finds it by tag and clicks it. Only a
    // hidden menu or parent lets BACK pass, not a hidden button.
    back();
    ASSERT_EQ(_clicks.size(), 1u);
    EXPECT_EQ(_clicks[0].tag, QMToolbar::TAG_HOME);
    EXPECT_FALSE(_clicks[0].hadEvent);
}

TEST_F(PopupMenuTest, AFixedColumnButtonStaysVisibleItsStepsAwayWhenClosed) {
    QMPopupMenu* m = QMPopupMenu::create(recordClicks(&_clicks));
    m->setMainButton("ui/menu.png", 100, 700, QMToolbar::TAG_MENU, 1, nullptr, nullptr, 5, 0);
    m->addFixedVerticalButton("ui/item.png", 401, 1, nullptr, nullptr, 0);
    m->setVerticalMoreGameButton("ui/item.png", 402, 1, nullptr, nullptr, 3, 0);
    m->addVerticalButton("ui/item.png", 403, 1, nullptr, nullptr, 0);
    director()->getRunningScene()->addChild(m);
    // With a step of 70 down from 700, the two fixed buttons stay at 630 and 560 while the menu is
    // closed. An ordinary button waits hidden under the main one.
    EXPECT_EQ(at(m, 401), eng::Vec2(100, 630));
    EXPECT_EQ(at(m, 402), eng::Vec2(100, 560));  // second in its fixed list: two steps down
    EXPECT_TRUE(m->getChildByTag(402)->isVisible());
    EXPECT_EQ(at(m, 403), eng::Vec2(100, 700));
    EXPECT_FALSE(m->getChildByTag(403)->isVisible());

    m->openMenu(false);
    play(0.25);
    // The fixed buttons take up the first two steps, so the ordinary one opens to the third: 700 -
    // 3 * 70 = 490.
    EXPECT_EQ(at(m, 403), eng::Vec2(100, 490));
    m->closeMenu(false, false);
    play(0.25);
    EXPECT_EQ(at(m, 402), eng::Vec2(100, 560));
    EXPECT_TRUE(m->getChildByTag(402)->isVisible());
    EXPECT_FALSE(m->getChildByTag(403)->isVisible());
}

TEST_F(PopupMenuTest, AutoCloseClosesOnATouchAnywhereThatStillReachesWhatLiesBelow) {
    int below = 0;
    auto* ground = YKLayer::create();
    ground->setContentSize(eng::Size(1363, 768));
    ground->setOnClick([&below](eng::Node*, YKTouchEvent*) { ++below; });
    director()->getRunningScene()->addChild(ground);
    QMPopupMenu* m = menuAt({100, 700});
    m->setAutoCloseMenu(true);
    m->openMenu(false);
    play(0.3);
    // Far from every button. The menu closes and reports a main-button click without a touch, and
    // the touch is not used up: the ground layer counts it as well.
    tap({700, 300});
    EXPECT_FALSE(m->isOpened());
    ASSERT_EQ(_clicks.size(), 1u);
    EXPECT_EQ(_clicks[0].tag, QMToolbar::TAG_MENU);
    EXPECT_FALSE(_clicks[0].hadEvent);
    EXPECT_EQ(below, 1);
}

TEST_F(PopupMenuTest, RemovingAnItemClosesAnOpenMenuFirst) {
    QMPopupMenu* m = menuAt({100, 700});
    // On a closed menu the button goes at once.
    m->removeItem(302);
    EXPECT_EQ(m->getChildByTag(302), nullptr);
    EXPECT_EQ(m->getVerticalButtonCount(), 1);

    m->openMenu(false);
    play(0.3);
    // On an open menu the item leaves the row's count right away, but its button stays a child for
    // about half a second so that the closing slide can finish: still there after 0.45 s, gone
    // after 0.55 s.
    m->removeItem(201);
    EXPECT_FALSE(m->isOpened());
    EXPECT_EQ(m->getHorizontalButtonCount(), 1);
    ASSERT_EQ(_clicks.size(), 1u);  // the close reported a main-button click
    play(0.45);
    EXPECT_NE(m->getChildByTag(201), nullptr);
    play(0.1);
    EXPECT_EQ(m->getChildByTag(201), nullptr);
    m->removeItem(999);  // nothing
    // The first of equal tags is found, here index 1; a tag that is not in the list gives -1.
    EXPECT_EQ(QMPopupMenu::getTagIndex({3, 5, 5}, 5), 1);
    EXPECT_EQ(QMPopupMenu::getTagIndex({3}, 4), -1);
}

TEST_F(PopupMenuTest, ACallbackMayRemoveTheMenuWhileItReports) {
    QMPopupMenu* m = QMPopupMenu::create([](eng::Node* node, YKTouchEvent*) {
        // The reported node is the main button, so its parent is the menu itself, which is removed
        // from the scene in the middle of its own report. After calling back, the menu must
        // therefore not rely on still being in the scene.
        if (node->getTag() == QMToolbar::TAG_MENU) node->getParent()->removeFromParent();
    });
    m->setMainButton("ui/menu.png", 100, 700, QMToolbar::TAG_MENU, 1, nullptr, nullptr, 5, 0);
    m->addHorizontalButton("ui/home.png", QMToolbar::TAG_HOME, 1, nullptr, nullptr, 0);
    m->setAutoCloseMenu(true);
    director()->getRunningScene()->addChild(m);
    m->openMenu(false);
    play(0.3);
    tap({700, 300});  // closes, reports, and the callback takes the menu away
    EXPECT_EQ(director()->getRunningScene()->getChildrenCount(), 0u);
    // Runs on past the length of a closing slide, so anything left scheduled for the removed menu
    // would show itself here.
    play(0.3);
}
