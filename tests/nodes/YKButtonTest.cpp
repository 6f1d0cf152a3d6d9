// Buttons: defaults, the click bounce and its debounce, the idle, jump, press
// and release animations with their tags and timings on the virtual clock,
// click sounds, the kept content size and the title label.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/PicturesFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "nodes/YKButton.h"
#include "nodes/YKSoundService.h"
#include "nodes/YKUtils.h"

using namespace pictest;
using eng::Size;
using eng::Vec2;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const Vec2 kAt(300, 300);  // the button's centre

class YKButtonTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        picture = writeSolid("btn/b.png", 40, 40, kBlue);
        writeSolid("btn/b_press.png", 64, 32, kRed);
    }

    // A button in the scene, centred at kAt, counting its clicks.
    YKButton* button(YKButton::ClickAniType click = YKButton::CLICK_ANI_NONE,
                     YKButton::NormalAniType idle = YKButton::NORMAL_ANI_NONE, float scale = 1) {
        YKButton* b = YKButton::create(picture.c_str());
        b->setClickAniType(click);
        b->setNormalAniType(idle);
        b->setPosition(kAt);
        b->setScale(scale);
        b->setOnClick([this](eng::Node*, YKTouchEvent*) { ++clicks; });
        scene->addChild(b);
        return b;
    }
    void tap(const Vec2& p = kAt) {
        down(1, p);
        up(1, p);
    }
    // Frames of 10 ms for `seconds`.
    void wait(double seconds) {
        const int n = int(std::lround(seconds * 100));
        for (int i = 0; i < n; ++i) advance(0.01f);
    }
    // An action takes its first step, at no time, in the first frame after it
    // was run: this frame starts the clock of the animations just begun.
    void settle() { advance(0); }
    static bool running(YKButton* b, int tag) { return b->getActionByTag(tag) != nullptr; }
    static ::testing::AssertionResult scaled(YKButton* b, float sx, float sy) {
        if (std::fabs(b->getScaleX() - sx) < 1e-3f && std::fabs(b->getScaleY() - sy) < 1e-3f)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "scale (" << b->getScaleX() << ", " << b->getScaleY() << ") want ("
                                             << sx << ", " << sy << ")";
    }

    std::string picture;
    int clicks = 0;
};

TEST_F(YKButtonTest, NewButtonsStartWithTheDefaults) {
    YKButton* b = button();
    EXPECT_EQ(b->getClickAniType(), YKButton::CLICK_ANI_NONE);
    EXPECT_EQ(b->getNormalAniType(), YKButton::NORMAL_ANI_NONE);
    EXPECT_EQ(b->getClickSoundName(), "");
    EXPECT_EQ(b->getContentSize(), Size(40, 40));
    EXPECT_EQ(YKBase::nodeYKInstanceType(b), 1);
    down(1, kAt);
    EXPECT_EQ(b->getColor(), eng::Color3B(166, 166, 166));  // the touch model's press effect
    up(1, kAt);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->getColor(), eng::Color3B(255, 255, 255));
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);

    // Defaults reach buttons constructed afterwards only.
    YKButton::setDefaultClickAniType(YKButton::CLICK_ANI_BOUNCE);
    YKButton::setDefaultNormalAniType(YKButton::NORMAL_ANI_PULSE);
    YKButton::setDefaultClickSoundName("click");
    YKButton* later = YKButton::create();
    YKButton::setDefaultClickAniType(YKButton::CLICK_ANI_NONE);
    YKButton::setDefaultNormalAniType(YKButton::NORMAL_ANI_NONE);
    YKButton::setDefaultClickSoundName("");
    EXPECT_EQ(later->getClickAniType(), YKButton::CLICK_ANI_BOUNCE);
    EXPECT_EQ(later->getNormalAniType(), YKButton::NORMAL_ANI_PULSE);
    EXPECT_EQ(later->getClickSoundName(), "click");
    EXPECT_EQ(b->getClickAniType(), YKButton::CLICK_ANI_NONE);
}

TEST_F(YKButtonTest, ClickBounceTimingsAndDebounce) {
    YKButton* b = button(YKButton::CLICK_ANI_BOUNCE);
    tap();
    settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(running(b, YKButton::TAG_CLICK_ANI));
    // scale to 1.2, 1, 1.15, 1, 1.1, 1 in steps of 0.1 s
    const float peaks[] = {1.2f, 1.0f, 1.15f};
    for (float k : peaks) {
        wait(0.1);
        EXPECT_TRUE(scaled(b, k, k));
    }
    tap();  // 0.3 s after the first: dropped entirely
    EXPECT_EQ(clicks, 1);
    for (float k : {1.0f, 1.1f, 1.0f}) {
        wait(0.1);
        EXPECT_TRUE(scaled(b, k, k));
    }
    wait(0.1);
    EXPECT_FALSE(running(b, YKButton::TAG_CLICK_ANI));
    tap();  // 0.7 s after the first: accepted
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(b->playClickAniScale());  // one bounce at a time
}

TEST_F(YKButtonTest, IdleBounceStopsDuringTheClickAndResumes) {
    YKButton* b = button(YKButton::CLICK_ANI_BOUNCE, YKButton::NORMAL_ANI_BOUNCE);
    EXPECT_TRUE(running(b, YKButton::TAG_NORMAL_ANI));
    wait(1);
    tap();
    settle();
    EXPECT_FALSE(running(b, YKButton::TAG_NORMAL_ANI));
    wait(0.59);
    EXPECT_FALSE(running(b, YKButton::TAG_NORMAL_ANI));
    wait(0.01);
    EXPECT_TRUE(running(b, YKButton::TAG_NORMAL_ANI));
    settle();
    // The first idle bounce comes 5 s after the restart (0.6 s after the click).
    wait(5);
    EXPECT_TRUE(scaled(b, 1, 1));
    wait(0.1);
    EXPECT_TRUE(scaled(b, 1.2f, 1.2f));
    wait(0.5);
    EXPECT_TRUE(scaled(b, 1, 1));
}

TEST_F(YKButtonTest, IdleAnimationsByType) {
    struct Probe {
        double at;
        float sx, sy;
    };
    struct Case {
        YKButton::NormalAniType type;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {YKButton::NORMAL_ANI_PULSE, {{0.5, 0.9f, 0.9f}, {1, 0.8f, 0.8f}, {2, 1, 1}, {3, 0.8f, 0.8f}}},
        {YKButton::NORMAL_ANI_SQUASH, {{1, 0.95f, 1}, {2, 1, 0.95f}, {3, 0.95f, 1}}},
        {YKButton::NORMAL_ANI_BOUNCE, {{5, 1, 1}, {5.1, 1.2f, 1.2f}, {5.3, 1.15f, 1.15f}, {10.7, 1.2f, 1.2f}}},
        {YKButton::NORMAL_ANI_NONE, {{1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        YKButton* b = button(YKButton::CLICK_ANI_NONE, c.type);
        settle();
        EXPECT_EQ(running(b, YKButton::TAG_NORMAL_ANI), c.type != YKButton::NORMAL_ANI_NONE);
        double now = 0;
        for (const Probe& p : c.probes) {
            wait(p.at - now);
            now = p.at;
            EXPECT_TRUE(scaled(b, p.sx, p.sy)) << "at " << p.at;
        }
        b->removeFromParent();
    }
    // Changing the type on a running button restarts the idle animation at once.
    YKButton* b = button();
    EXPECT_FALSE(running(b, YKButton::TAG_NORMAL_ANI));
    b->setNormalAniType(YKButton::NORMAL_ANI_PULSE);
    EXPECT_TRUE(running(b, YKButton::TAG_NORMAL_ANI));
    b->setNormalAniType(YKButton::NORMAL_ANI_NONE);
    EXPECT_FALSE(running(b, YKButton::TAG_NORMAL_ANI));
}

TEST_F(YKButtonTest, JumpBobsThreeTimesThenRests) {
    YKButton* b = button(YKButton::CLICK_ANI_BOUNCE, YKButton::NORMAL_ANI_PULSE);
    b->playJumpAni();
    settle();
    EXPECT_TRUE(running(b, YKButton::TAG_JUMP_ANI));
    EXPECT_FALSE(running(b, YKButton::TAG_NORMAL_ANI));
    const struct {
        double at;
        float dy;
    } probes[] = {{0.3, 5}, {0.6, 0}, {0.9, -5}, {1.2, 0}, {1.5, 5}, {3.3, -5}, {3.6, 0}, {5, 0}, {6.6, 0}, {6.9, 5}};
    double now = 0;
    for (const auto& p : probes) {
        wait(p.at - now);
        now = p.at;
        EXPECT_NEAR(b->getPositionY(), kAt.y + p.dy, 1e-3) << "at " << p.at;
    }
    // Only the click bounce stops it.
    tap(Vec2(kAt.x, b->getPositionY()));
    EXPECT_FALSE(running(b, YKButton::TAG_JUMP_ANI));
}

TEST_F(YKButtonTest, PressAndReleaseFollowTheFinger) {
    YKButton* b = button(YKButton::CLICK_ANI_PRESS, YKButton::NORMAL_ANI_PULSE, 2);
    EXPECT_TRUE(b->isMoveAble());  // finger movement reaches the button
    EXPECT_EQ(b->getSavedScale(), 2);
    // The button spans 260 .. 340; touching near its right edge.
    const Vec2 inside(335, 300), outside(345, 300);
    down(1, inside);
    settle();
    EXPECT_TRUE(b->isPressed());
    EXPECT_TRUE(running(b, YKButton::TAG_PRESS_ANI));
    EXPECT_FALSE(running(b, YKButton::TAG_NORMAL_ANI));
    wait(0.1);
    EXPECT_TRUE(scaled(b, 2.2f, 1.6f));

    move(1, outside);  // slides off: the release bounce, no idle restart
    settle();
    EXPECT_FALSE(b->isPressed());
    EXPECT_TRUE(running(b, YKButton::TAG_RELEASE_ANI));
    wait(0.1);
    EXPECT_TRUE(scaled(b, 2.4f, 2.4f));
    wait(0.6);
    EXPECT_FALSE(running(b, YKButton::TAG_RELEASE_ANI));
    EXPECT_FALSE(running(b, YKButton::TAG_NORMAL_ANI));
    EXPECT_TRUE(scaled(b, 2, 2));

    move(1, inside);  // back on: squashed again
    settle();
    EXPECT_TRUE(b->isPressed());
    wait(0.1);
    EXPECT_TRUE(scaled(b, 2.2f, 1.6f));

    up(1, inside);  // released on the button: bounce, click, then idle
    settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(running(b, YKButton::TAG_RELEASE_ANI));
    const struct {
        double step;
        float k;
    } bounce[] = {{0.07, 1.2f}, {0.1, 1}, {0.08, 1.1f}, {0.1, 1}, {0.09, 1.05f}};
    for (const auto& p : bounce) {
        wait(p.step);
        EXPECT_TRUE(scaled(b, 2 * p.k, 2 * p.k));
    }
    EXPECT_FALSE(running(b, YKButton::TAG_NORMAL_ANI));
    wait(0.1);
    EXPECT_TRUE(scaled(b, 2, 2));
    EXPECT_TRUE(running(b, YKButton::TAG_NORMAL_ANI));
    EXPECT_EQ(b->getPosition(), kAt);  // never dragged
}

TEST_F(YKButtonTest, AnimationsEndAtTheScaleSavedOnEntering) {
    YKButton* b = button(YKButton::CLICK_ANI_BOUNCE, YKButton::NORMAL_ANI_NONE, 1.5f);
    b->setScale(3);  // changed by a scene after entering
    tap();
    wait(0.7);
    EXPECT_TRUE(scaled(b, 1.5f, 1.5f));
    // A fresh entry saves the scale again.
    eng::RefPtr<YKButton> keep(b);
    b->removeFromParent();
    b->setScale(0.5f);
    scene->addChild(b);
    EXPECT_EQ(b->getSavedScale(), 0.5f);
}

// Counts the registered effects the node library asks the sound playback to
// play (an unknown key reaches it as index -1).
class CountingSound : public YKSoundService {
public:
    int played = 0;
    void addEffect(const char* key, const char* file) override {
        YKUtils::s_effectKeyVector.push_back(key);
        YKUtils::s_effectVector.push_back(file);
    }
    int playEffectByIndex(int index, bool, float) override { return index < 0 ? -1 : ++played; }
    int playEffectForceByIndex(int index, bool, float) override { return index < 0 ? -1 : ++played; }
};

TEST_F(YKButtonTest, ClickSoundPlaysForDeliveredClicksOnly) {
    CountingSound sound;
    YKSoundService::install(&sound);
    YKUtils::addEffect("click", "sound/button.mp3");
    YKButton* b = button(YKButton::CLICK_ANI_BOUNCE);
    b->setClickSoundName("click");
    tap();
    wait(0.3);
    tap();  // dropped: no sound
    wait(0.4);
    tap();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(sound.played, 2);

    // A name the registry does not know plays nothing; the click still counts.
    b->setClickAniType(YKButton::CLICK_ANI_NONE);
    b->setClickSoundName("nothing-registered");
    tap();
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(sound.played, 2);
    YKSoundService::install(nullptr);
}

TEST_F(YKButtonTest, ContentSizeIsKeptThroughOtherPictures) {
    YKButton* b = button();
    b->setContentSize(Size(120, 60));
    b->setSelectedSpriteSuffix("_", "press", false);
    down(1, kAt);
    EXPECT_STREQ(b->getSpriteFileName(), "btn/b_press.png");
    EXPECT_EQ(b->getContentSize(), Size(120, 60));
    up(1, kAt);
    EXPECT_EQ(b->getContentSize(), Size(120, 60));
    // A clone is a plain image view.
    YKBase* copy = b->clone(false, false);
    EXPECT_EQ(dynamic_cast<YKButton*>(copy), nullptr);
    EXPECT_NE(dynamic_cast<YKSpriteImageView*>(copy), nullptr);

    YKButton* missing = YKButton::create("btn/nowhere.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->isSpriteLoaded());
}

TEST_F(YKButtonTest, TitleLabel) {
    YKButton* b = button();
    EXPECT_EQ(b->getTitleControl(), nullptr);
    b->checkLabelControl();
    eng::Label* label = b->getTitleControl();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(label->getPosition(), Vec2(20, 20));
    EXPECT_EQ(label->getParent(), b->getProtectedNode());
    EXPECT_EQ(label->getLocalZOrder(), 1);
    b->setTitle("Go");
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "Go");
    b->setTitle("");
    EXPECT_FALSE(label->isVisible());
    b->setTitle(nullptr);
    EXPECT_EQ(label->getString(), "");
    // It stays where it was placed when the size changes later.
    b->setContentSize(Size(200, 100));
    EXPECT_EQ(label->getPosition(), Vec2(20, 20));
    // With a label present the font variant changes nothing.
    b->setTitle("Other", kFont, 20, eng::Color3B(255, 0, 0));
    EXPECT_EQ(b->getTitleControl(), label);
    EXPECT_EQ(label->getString(), "");
    b->setTitleColor(eng::Color3B(1, 2, 3));
    EXPECT_EQ(label->getColor(), eng::Color3B(1, 2, 3));
    b->setTitleFontSize(30);  // made by checkLabelControl: the system-font size
    EXPECT_EQ(label->getSystemFontSize(), 30);

    YKButton* ttf = button();
    ttf->setTitle("Play", kFont, 20, eng::Color3B(255, 0, 0));
    eng::Label* t = ttf->getTitleControl();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->getTextColor(), eng::Color4B(255, 0, 0, 255));
    EXPECT_EQ(t->getPosition(), Vec2(20, 20));
    ttf->setTitleFontSize(32);
    EXPECT_EQ(t->getTTFConfig().fontSize, 32);
    EXPECT_EQ(t->getTTFConfig().fontFilePath, kFont);

    eng::LogCapture log;
    YKButton* bad = button();
    bad->setTitle("Play", "fonts/nowhere.ttf", 20, eng::Color3B(255, 0, 0));
    EXPECT_EQ(bad->getTitleControl(), nullptr);

    YKButton* sys = button();
    sys->setTitleSystemFont("Sys", "Arial", 18, eng::Color3B(0, 0, 255));
    ASSERT_NE(sys->getTitleControl(), nullptr);
    EXPECT_EQ(sys->getTitleControl()->getLabelType(), eng::Label::LabelType::STRING_TEXTURE);
    sys->setTitleFontSize(22);
    EXPECT_EQ(sys->getTitleControl()->getSystemFontSize(), 22);
}

TEST_F(YKButtonTest, DrawsItsPictureAndTitle) {
    REQUIRE_GL();
    YKButton* b = YKButton::create(picture.c_str());
    b->setAnchorPoint(Vec2(0, 0));
    b->setPosition(Vec2(10, 10));
    b->setContentSize(Size(80, 40));
    b->setTitle("WW", kFont, 24, eng::Color3B(255, 255, 255));
    scene->addChild(b);
    draw();
    EXPECT_TRUE(near(pixel(12, 12), kBlue));
    EXPECT_TRUE(near(pixel(87, 47), kBlue));
    EXPECT_TRUE(near(pixel(95, 30), kBlack));
    // Somewhere in the middle the title's white strokes show.
    int white = 0;
    for (int x = 30; x < 70; ++x)
        for (int y = 20; y < 40; ++y) white += pixel(x, y).r > 200 && pixel(x, y).b > 200 && pixel(x, y).g > 200;
    EXPECT_GT(white, 10);
}

} // namespace
