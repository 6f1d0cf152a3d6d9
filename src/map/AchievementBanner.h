#pragma once
// AchievementBanner: the heart bar's announcement of newly reached
// achievements. The banner ("achieveTip" of the heart bar's layout, with the
// picture "icon" and the label "name") rests 350 points above its laid-out
// place while nothing is announced. A run takes the achievements waiting in
// the game progress's show list one after the other, in slot order: each
// drops in from 200 points above its place in 0.5 s, sparkles, rests, lets
// the map's board show its gem 1.5 s after the drop began, and rises away
// 3.5 s after it, 4 s per achievement. While a banner is on screen
// "last_achievement_id" holds its slot (-1 otherwise), for the achievements
// board.
//
// show() starts a run (after 0.5 s) unless one is going; a run picks up slots
// flagged while it goes. stop() ends the run at once: the banner turns
// transparent, the banner on screen finishes unseen (its gem still shows,
// "last_achievement_id" still goes back to -1) and no further one follows.
//
// The run is driven by actions on the banner, which the heart bar owns (the
// banner is its child): a run never outlives the bar. Main thread only.
#include <functional>
#include <vector>

#include "engine/math/Math.h"

class YKSprite;

class AchievementBanner {
public:
    static constexpr const char* kPictureFormat = "game/p008_achievement/achieve_%02d.png";
    static constexpr const char* kNameFormat = "achievement:name%02d";
    static constexpr const char* kSparkle = "particles/achieve01.plist";
    static constexpr const char* kLastAchievementKey = "last_achievement_id";
    static constexpr const char* kAnalyticsEvent = "achievementGet";
    static constexpr int kSystemNameTag = 40001;
    static constexpr int kSparkleZOrder = 10;
    static constexpr int kArabic = 12;
    static constexpr float kStartDelay = 0.5f;
    static constexpr float kDropHeight = 200;
    static constexpr float kRaise = 350;
    static constexpr float kMoveSeconds = 0.5f;
    static constexpr float kGemDelay = 1;
    static constexpr float kRestSeconds = 2;

    // Which slot's gem the board shows.
    using GemCallback = std::function<void(int slot)>;

    // Takes the banner, already raised above its saved position (its resting
    // place); null leaves the banner out and every run empty. With a banner,
    // the achievements' pictures are loaded into the texture cache here, at
    // the map's entry, so that a banner dropping in mid-walk loads none.
    void attach(YKSprite* banner, GemCallback onGem);
    // Starts a run unless one is going.
    void show();
    // Announces the first waiting achievement, if any; ends the run when
    // none waits.
    void showNext();
    void stop();
    bool isShowing() const { return _isShowing; }
    YKSprite* getBanner() const { return _banner; }

    // The first slot of the list whose value is not 0; -1 when none.
    static int firstWaitingSlot(const std::vector<int>& showList);

private:
    // The banner's name label shows the achievement's name in the current language.
    void setName(int slot);

    YKSprite* _banner = nullptr;
    GemCallback _onGem;
    bool _isShowing = false;
};
