// The home page's toolbar as a player meets it: which buttons each channel
// gets and where, how they wait off screen and slide in, what a tap on each
// does (through injected touches), and the info dialog it opens with the
// channel and language rules of its buttons.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "core/PBase.h"
#include "core/GameApplication.h"
#include "core/InfoDialog.h"
#include "core/ToolBarAndDialog.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKButton.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"
#include "platform/QMToolbar.h"
#include "platform/YKPlatform.h"

namespace {

using TB = ToolBarAndDialog;

using Java = FakeJavaSide;

// The toolbar's owner: a scene of the home page's number without its page.
class HomeScene : public PBase {
public:
    GameNumber getGameNumber() override { return kGameNumberHomePage; }
};

std::string fileOf(YKSprite* sprite) { return sprite ? sprite->getSpriteFileName() : "<none>"; }

// Every test here works on one owner scene. A toolbar built by build() hangs its buttons under
// that owner, taps go in as injected touches, and what comes of them is read from the requests the
// fake Java side recorded or from the owner's children.
class HomeToolbarTest : public SceneFixture {
protected:
    // The base set-up comes first because it supplies the scene that the owner is added to. A
    // failed assertion here makes the test framework skip the test body, so the tests use the
    // container without checking it.
    void SetUp() override {
        SceneFixture::SetUp();
        container = eng::createWithInit<HomeScene>();
        ASSERT_NE(container, nullptr);
        scene->addChild(container);
    }
    // The toolbar built for a channel (asked once per run, so set first).
    std::shared_ptr<TB> build(const char* channel, const char* device = "") {
        java.answer(FakeJavaSide::kChannel, channel);
        java.answer(Java::kDeviceType, device);
        // The caller has to hold the returned pointer for as long as clicks should work. When it
        // is let go, the buttons stay under the container but their taps do nothing.
        std::shared_ptr<TB> bar = TB::create(container);
        bar->initToolbar();
        return bar;
    }
    // Tags come in child order with duplicates kept, so a toolbar with two buttons tagged 115
    // lists 115 twice. Children that are not buttons are left out.
    static std::vector<int> tagsOf(QMToolbar* toolbar) {
        std::vector<int> tags;
        for (eng::Node* child : toolbar->getChildren())
            if (dynamic_cast<YKButton*>(child)) tags.push_back(child->getTag());
        return tags;
    }
    // A tap in the middle of a button, then a frame for the click to land.
    void tapOn(eng::Node* node) {
        // The middle is taken from the content rectangle in world coordinates, not from the node's
        // position, because the buttons have different anchors: a position may be a corner or the
        // middle of an edge.
        const eng::Rect box = YKBase::convertToYKBase(node)->getContentRectInWorld();
        const eng::Vec2 at(box.getMidX(), box.getMidY());
        tap(1, at);
        frame();
    }
    // Looks only at direct children of the owner, where the toolbar puts its dialog. Null
    // therefore means either that no dialog was opened or that a closed one has already removed
    // itself.
    QMModalDialog* infoDialog() const {
        for (eng::Node* child : container->getChildren())
            if (auto* dialog = dynamic_cast<QMModalDialog*>(child)) return dialog;
        return nullptr;
    }

    // A plain pointer: the scene it was added to keeps it alive during the test.
    HomeScene* container = nullptr;
};

// --- buttons by channel ---------------------------------------------------------------------

struct ChannelCase {
    const char* channel;
    std::vector<int> tags;  // in the order they were added
    bool channelButton;     // the first 115 is "button/moreoppo.png"
};

// The test framework finds this function by argument type and uses it in its messages; without it
// a failing case would be shown as raw bytes. The quotes keep an empty channel name visible.
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << '"' << c.channel << '"'; }

class ToolbarChannelTest : public HomeToolbarTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ToolbarChannelTest, EachChannelGetsItsButtons) {
    const ChannelCase& c = GetParam();
    std::shared_ptr<TB> bar = build(c.channel);
    ASSERT_NE(bar->getToolbar(), nullptr);
    EXPECT_EQ(bar->getToolbar()->getParent(), container);
    EXPECT_EQ(bar->getToolbar()->getLocalZOrder(), 0);
    EXPECT_EQ(tagsOf(bar->getToolbar()), c.tags);
    // Where two buttons share tag 115, getButton gives the one added first. For OPPO that is the
    // channel's own button, and the age badge can then be reached only as the last child.
    YKButton* first115 = bar->getButton(TB::kTagChannelOrAge);
    ASSERT_NE(first115, nullptr);
    // Comparing the two truth values checks both directions: the channel picture must be there
    // when expected and must be absent otherwise.
    EXPECT_EQ(fileOf(first115) == "button/moreoppo.png", c.channelButton);
    EXPECT_EQ(first115->isClickAble(), c.channelButton);  // the age badge is never clickable
}

// AUDIT is the only row without 131 and 126, and the first four rows are the ones without 132.
// OPPO is the only row with 115 twice: first its channel button, then the age badge.
INSTANTIATE_TEST_SUITE_P(
    Channels, ToolbarChannelTest,
    ::testing::Values(ChannelCase{"GOOGLE_PLAY", {131, 126, 3102, 115}, false},
                      ChannelCase{"AMAZON", {131, 126, 3102, 115}, false},
                      ChannelCase{"iOS", {131, 126, 3102, 115}, false},
                      ChannelCase{"CAFE_BAZAAR", {131, 126, 3102, 115}, false},
                      ChannelCase{"AUDIT", {3102, 132, 115}, false},
                      ChannelCase{"OPPO", {131, 126, 3102, 132, 115, 115}, true},
                      ChannelCase{"XIAOMI", {131, 126, 3102, 132, 115}, false},
                      ChannelCase{"", {131, 126, 3102, 132, 115}, false}),
    [](const ::testing::TestParamInfo<ChannelCase>& p) {
        // Generated test names may not be empty, so the row with the empty channel is called
        // "none".
        return std::string(*p.param.channel ? p.param.channel : "none");
    });

// The places in the visible rectangle, with their anchors; the music button
// moves in on a small screen.
TEST_F(HomeToolbarTest, ButtonsStandAtTheirCornersOfTheVisibleArea) {
    // OPPO is the one channel in the table above that has every kind of button, so a single
    // toolbar covers all the places.
    std::shared_ptr<TB> bar = build("OPPO");
    const eng::Vec2 o = director->getVisibleOrigin();
    const eng::Size v = director->getVisibleSize();
    // The edges are counted from the visible origin because the visible area need not start at
    // zero.
    const float right = o.x + v.width, top = o.y + v.height;
    struct Place {
        int tag;
        eng::Vec2 position, anchor;
        float scale;
    };
    // With anchor (1, 0) the position is the button's lower right corner, so 3102 ends 115 units
    // before the right edge and 25 above the bottom. The entry for 115 is the channel button,
    // anchored at the middle of its left edge.
    const Place places[] = {
        {131, {o.x + 20, top - 20}, {0, 1}, 1},        {126, {o.x + 20, o.y + 20}, {0, 0}, 1},
        {3102, {right - 115, o.y + 25}, {1, 0}, 1},    {132, {o.x + 190, o.y + 20}, {0, 0}, 0.8f},
        {115, {o.x + 20, o.y + v.height / 2}, {0, 0.5f}, 1},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.tag);
        YKButton* button = bar->getButton(p.tag);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(), p.position);
        EXPECT_EQ(button->getAnchorPoint(), p.anchor);
        EXPECT_FLOAT_EQ(button->getScale(), p.scale);
    }
    // The badge shares tag 115 with the channel button, so it is found by being the last child.
    // Adding another button after it would break this lookup.
    YKButton* age = dynamic_cast<YKButton*>(bar->getToolbar()->getChildren().back());
    ASSERT_NE(age, nullptr);
    EXPECT_EQ(fileOf(age), "button/age8.png");
    EXPECT_EQ(age->getPosition(), eng::Vec2(right - 180, top - 130));
}

TEST_F(HomeToolbarTest, OnASmallScreenTheMusicButtonStandsFurtherIn) {
    std::shared_ptr<TB> bar = build("GOOGLE_PLAY", "iPhone6");
    const eng::Vec2 o = director->getVisibleOrigin();
    const float right = o.x + director->getVisibleSize().width;
    // Compared with the usual place at 115 from the right and 25 up, the button stands 45 units
    // further in and 5 lower.
    EXPECT_EQ(bar->getButton(TB::kTagMusic)->getPosition(), eng::Vec2(right - 160, o.y + 20));
}

// --- off screen and in again -----------------------------------------------------------------

struct SlideCase {
    const char* channel;
    const char* slidingBadge;  // the picture of the 115 that moves
};

void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.channel; }

class ToolbarSlideTest : public HomeToolbarTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(ToolbarSlideTest, ButtonsWaitOffScreenAndSlideInTogether) {
    std::shared_ptr<TB> bar = build(GetParam().channel);
    // Keyed by node and not by tag, since OPPO's two 115 buttons would otherwise overwrite each
    // other's place.
    std::map<eng::Node*, eng::Vec2> home;
    for (eng::Node* child : bar->getToolbar()->getChildren()) home[child] = child->getPosition();
    // This call takes the sliding buttons out of view, so their resting places have to be recorded
    // before it.
    bar->restoreToolBarPosition();
    frame();

    // Buttons along the bottom leave downwards and 131, at the top, leaves upwards. Tag 115 is
    // missing here because only the first button with that tag moves, and it goes sideways.
    const std::map<int, eng::Vec2> offsets = {{126, {0, -100}}, {3102, {0, -100}}, {132, {0, -100}}, {131, {0, 100}}};
    bool badgeMoved = false;
    for (eng::Node* child : bar->getToolbar()->getChildren()) {
        auto* button = static_cast<YKButton*>(child);
        // Zero stands for a button that does not move: on OPPO that is the age badge, the second
        // 115.
        eng::Vec2 offset(0, 0);
        if (auto it = offsets.find(child->getTag()); it != offsets.end()) offset = it->second;
        if (button == bar->getButton(TB::kTagChannelOrAge)) {
            offset = {-225, 0};
            badgeMoved = fileOf(button) == GetParam().slidingBadge;
        }
        EXPECT_EQ(child->getPosition(), home[child] + offset) << child->getTag();
    }
    // Proves that the loop did meet the first 115 and that it carried the expected picture: the
    // channel button on OPPO, the age badge on the other two channels.
    EXPECT_TRUE(badgeMoved);

    // Forgets the requests made while building, so that the count below covers the slide alone.
    java.clear();
    bar->playBottomAni();
    runFor(0.1);
    EXPECT_NE(bar->getButton(TB::kTagMusic)->getPosition(), home[bar->getButton(TB::kTagMusic)]);  // on the way
    // The slide takes 0.2 seconds: the first 0.1 ended with the music button still under way, and
    // the extra frame lets the last step land.
    runFor(0.1 + kFrame);
    for (eng::Node* child : bar->getToolbar()->getChildren()) {
        EXPECT_EQ(child->getPosition(), home[child]) << child->getTag();
        EXPECT_TRUE(child->isVisible());
    }
    const std::vector<std::string> moreGames = java.sent(Java::kShowMoreGames);
    ASSERT_EQ(moreGames.size(), 1u);
    // Only the leading fields and the run with the key and link are compared; what stands between
    // them is left open.
    EXPECT_EQ(moreGames[0].substr(0, 6), "-1,-1,");
    EXPECT_NE(moreGames[0].find(std::string(",1,") + GameApplication::kMoreGamesAppKey + "," + TB::kStoreSearchLink),
              std::string::npos)
        << moreGames[0];
}

INSTANTIATE_TEST_SUITE_P(Channels, ToolbarSlideTest,
                         ::testing::Values(SlideCase{"OPPO", "button/moreoppo.png"},
                                           SlideCase{"GOOGLE_PLAY", "button/age8.png"},
                                           SlideCase{"AUDIT", "button/age8.png"}),
                         [](const ::testing::TestParamInfo<SlideCase>& p) {
                             return std::string(p.param.channel);
                         });

// --- taps -------------------------------------------------------------------------------------

TEST_F(HomeToolbarTest, EachButtonDoesItsOwnThingAndTheBadgeNothing) {
    std::shared_ptr<TB> bar = build("OPPO");
    frame();
    QMToolbar* toolbar = bar->getToolbar();
    YKButton* age = static_cast<YKButton*>(toolbar->getChildren().back());

    // Cleared first, so an empty record means that the tap on the badge itself sent nothing.
    java.clear();
    tapOn(age);
    EXPECT_TRUE(java.requests().empty());
    EXPECT_EQ(infoDialog(), nullptr);

    tapOn(bar->getButton(TB::kTagChannelOrAge));
    ASSERT_EQ(java.sent(TB::kChannelPageAction), std::vector<std::string>{""});

    tapOn(bar->getButton(TB::kTagParents));
    // The parents' button sends its link to the parental gate together with the app key, while the
    // privacy button below asks for its page to be opened directly.
    EXPECT_EQ(java.sent(Java::kParentalGate),
              std::vector<std::string>{std::string(GameApplication::kMoreGamesAppKey) + "|" + TB::kParentsPageLink});

    tapOn(bar->getButton(TB::kTagPrivacy));
    EXPECT_EQ(java.sent(Java::kOpenUrl), std::vector<std::string>{std::string(TB::kPrivacyLink) + "|||1"});

    // The test compares with the earlier state instead of assuming that sound starts switched on,
    // so it holds from either setting.
    const bool mutedBefore = YKUtils::getIsBGMusicMute();
    tapOn(bar->getButton(TB::kTagMusic));
    EXPECT_NE(YKUtils::getIsBGMusicMute(), mutedBefore);
    // One button switches music and effects together, so the two settings must agree after the
    // tap.
    EXPECT_EQ(YKUtils::getIsEffectMute(), YKUtils::getIsBGMusicMute());
    EXPECT_EQ(fileOf(bar->getButton(TB::kTagMusic)),
              YKUtils::getIsBGMusicMute() ? "button/uiButton016.png" : "button/uiButton015.png");

    tapOn(bar->getButton(TB::kTagInfo));
    QMModalDialog* dialog = infoDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), TB::kInfoDialogZOrder);
    EXPECT_TRUE(dialog->isShowing());
}

// The toolbar has no back, home or close button, so BACK is the page's
// (one quit request); MENU asks the Java side to confirm quitting, once for
// all the toolbars that hear it.
TEST_F(HomeToolbarTest, BackAndMenuEachAskToQuitOnce) {
    std::shared_ptr<TB> bar = build("GOOGLE_PLAY");
    frame();
    for (auto key : {eng::EventKeyboard::KeyCode::KEY_BACK, eng::EventKeyboard::KeyCode::KEY_MENU}) {
        // Cleared for each key, so that each must send exactly one quit request of its own; a
        // leftover from BACK would otherwise count for MENU.
        java.clear();
        eng::TouchInput::keyPressed(key);
        eng::TouchInput::keyReleased(key);
        frame();
        EXPECT_EQ(java.sent(Java::kQuit), std::vector<std::string>{""});
    }
}

TEST_F(HomeToolbarTest, AToolbarThatOutlivesItsOwnerIgnoresClicks) {
    std::shared_ptr<TB> bar = build("GOOGLE_PLAY");
    frame();
    // The button has to be fetched while the toolbar object still exists. The node itself lives on
    // in the container and can still be tapped afterwards.
    YKButton* info = bar->getButton(TB::kTagInfo);
    bar.reset();
    tapOn(info);
    EXPECT_EQ(infoDialog(), nullptr);
}

// --- the info dialog --------------------------------------------------------------------------

struct DialogCase {
    const char* channel;
    int language;
    // Whether each button should be visible. A false value also skips the tap on it, which is why
    // the link may stay empty in those rows.
    bool likeUs, rateUs;
    const char* likeUsLink;  // the page "likeUs" opens
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.channel << " language " << c.language; }

class InfoDialogRulesTest : public HomeToolbarTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(InfoDialogRulesTest, ChannelsDropButtonsAndLanguagesPickPages) {
    const DialogCase& c = GetParam();
    // The language is set before the toolbar and dialog are built, since it decides the picture
    // and the page of "likeUs".
    useLanguage(c.language);
    std::shared_ptr<TB> bar = build(c.channel);
    QMModalDialog* dialog = bar->showInfoDialog();
    ASSERT_NE(dialog, nullptr);
    runFor(0.6);
    auto* layout = dynamic_cast<YKLayerJson1x*>(dialog->getContent());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getSubNode("close")->getTag(), QMModalDialog::TAG_BACK);
    EXPECT_EQ(layout->getSubNode("likeUs")->isVisible(), c.likeUs);
    EXPECT_EQ(layout->getSubNode("rateUs")->isVisible(), c.rateUs);
    // The picture follows the language alone, so it is checked even on channels where the button
    // is hidden.
    EXPECT_EQ(fileOf(layout->getSubSprite("likeUs")),
              c.language == 12 ? "infoDialog/likeUs_arabic.png" : "infoDialog/likeUs.png");

    // The version is answered only after the dialog is open, so the mail subject must read it when
    // contactUs is tapped.
    java.answer(FakeJavaSide::kAppVersion, "3.1");
    java.clear();
    tapOn(layout->getSubNode("contactUs"));
    EXPECT_EQ(java.sent(Java::kEmail),
              std::vector<std::string>{std::string(InfoDialog::kSupportAddress) + "|Feedback about Zelly Town!(Android) V3.1"});
    if (c.likeUs) {
        tapOn(layout->getSubNode("likeUs"));
        EXPECT_EQ(java.sent(Java::kOpenUrl), std::vector<std::string>{c.likeUsLink});
    }
    if (c.rateUs) {
        tapOn(layout->getSubNode("rateUs"));
        const std::vector<std::string> rating = java.sent(Java::kRatingNow);
        // Stops the test here if there was no request, because the next line reads the first one.
        ASSERT_EQ(rating.size(), 1u);
        EXPECT_NE(rating[0].find(InfoDialog::storePageForChannel(c.channel)), std::string::npos) << rating[0];
    }
    tapOn(layout->getSubNode("close"));
    // The layout is disabled as soon as closing begins, while the dialog itself stays in the
    // container until the closing has run its time.
    EXPECT_FALSE(layout->isEnabled());
    runFor(0.7 + kFrame);
    EXPECT_EQ(infoDialog(), nullptr);  // removed itself after closing
}

// The three GOOGLE_PLAY rows differ only in language, and each leads "likeUs" to another page. The
// other four channels drop "likeUs", and VIVO drops "rateUs" as well.
INSTANTIATE_TEST_SUITE_P(
    Channels, InfoDialogRulesTest,
    ::testing::Values(DialogCase{"GOOGLE_PLAY", 0, true, true, "https://social.example/zellytown"},
                      DialogCase{"GOOGLE_PLAY", 1, true, true, "https://www.zellytown.example/cn/"},
                      DialogCase{"GOOGLE_PLAY", 12, true, true, "https://photos.example/zellytown"},
                      DialogCase{"XIAOMI", 0, false, true, ""}, DialogCase{"HUAWEI_GAME", 0, false, true, ""},
                      DialogCase{"OPPO", 0, false, true, ""}, DialogCase{"VIVO", 0, false, false, ""}),
    [](const ::testing::TestParamInfo<DialogCase>& p) {
        // The language is part of the name because GOOGLE_PLAY appears three times and generated
        // names must be unique, as in GOOGLE_PLAY_12.
        return std::string(p.param.channel) + "_" + std::to_string(p.param.language);
    });

TEST_F(HomeToolbarTest, BackClosesTheInfoDialogThroughItsCloseButton) {
    std::shared_ptr<TB> bar = build("GOOGLE_PLAY");
    QMModalDialog* dialog = bar->showInfoDialog();
    ASSERT_NE(dialog, nullptr);
    runFor(0.9);
    java.clear();
    eng::TouchInput::keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
    eng::TouchInput::keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
    frame();
    // The same sign of closing as after a tap on the close button: the content is disabled at once
    // and the dialog is gone a little later.
    EXPECT_FALSE(dialog->getContent()->isEnabled());
    EXPECT_TRUE(java.sent(Java::kQuit).empty());  // the dialog took the press, not the page
    runFor(0.8);
    EXPECT_EQ(infoDialog(), nullptr);
}

} // namespace
