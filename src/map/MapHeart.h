#pragma once
// MapHeart: the heads-up heart bar of the town map, the layout
// "game/json/p000_map_heart.json" in the map's menu layer. It shows the hearts
// the player owns ("mapTips": the number "num", the heart icon "heartbar" and
// the place "addLayer" where a "+1" rises), the minimap button, the music
// button of the theme-music show and the achievement banner.
//
// Its second job is the reward show. A reward adds its hearts to the stored
// count at once and then lets one heart fly per heart from the place of the
// deed into the heart icon, where a "+1" rises with a sparkle and the number
// goes up by one:
//   delivery heart ("sceneComplete"/"heartbar")   arrives 1.8 s, counted 2.0 s
//   bird heart ("marlixbird")                     arrives 1.8 s, counted 2.0 s
//   game hearts ("gameComplete"/"heart0n"/"heartbar0i", i = 1 .. n)
//                                                 arrive 3.0 + 0.3 (i - 1) s,
//                                                 counted 0.2 s later
// Rewards are not queued: each runs at once on its own nodes, so two given
// close together fly at the same time.
//
// The number shown is always the stored count less the hearts still on their
// way (given but not yet arrived), whichever kind they are: hearts of
// overlapping rewards count up one by one and never past the stored count.
// stopShow cuts every show short and shows the stored count.
//
// Main thread only; all timing is the engine's actions on the nodes above.
#include <functional>

#include "engine/base/Ref.h"
#include "engine/math/Math.h"
#include "layout/YKLayerJson1x.h"
#include "map/AchievementBanner.h"

namespace eng {
class FiniteTimeAction;
class Label;
}
class YKLayer;
class YKSkeletonAnimation;
class YKSprite;

// One completion reward, made for a reward and run at once (nothing keeps it).
class CompleteInfo : public eng::Ref {
public:
    static constexpr int kKindScene = 1;
    static constexpr int kKindGame = 2;

    // An autoreleased record of the kind.
    static CompleteInfo* create(int kind);
    [[nodiscard]] bool init() { return true; }

    int getKind() const { return _kind; }
    void setKind(int kind) { _kind = kind; }
    // A scene event's id; carried along, the show does not read it.
    int getValue() const { return _value; }
    void setValue(int value) { _value = value; }
    // A game event's hearts, 1 to 3.
    int getHeartCount() const { return _heartCount; }
    void setHeartCount(int hearts) { _heartCount = hearts; }
    bool isRunning() const { return _running; }
    void setRunning(bool running) { _running = running; }
    // Where the reward starts, in the heart bar's own space.
    eng::Vec2 getPosition() const { return _position; }
    void setPosition(const eng::Vec2& position) { _position = position; }

private:
    int _kind = 0;
    int _value = 0;
    int _heartCount = 0;
    bool _running = false;
    eng::Vec2 _position{0, 0};
};

class MapHeart : public YKLayerJson1x {
public:
    static constexpr const char* kLayoutFile = "game/json/p000_map_heart.json";
    static constexpr const char* kFlyTextFont = "fonts/num.fnt";
    static constexpr const char* kFlyTextParticle = "particles/heartrise.plist";
    static constexpr int kFlyTextZOrder = 100;
    static constexpr int kSparkleZOrder = 9999;
    // Game rewards hold 1 to 3 hearts, the groups the layout has.
    static constexpr int kMaxGameHearts = 3;

    // Timing of a flight (seconds).
    static constexpr float kPopSeconds = 0.15f;        // each half of the pop-up
    static constexpr float kPopScale = 1.1f;
    static constexpr float kFadeSeconds = 0.2f;        // after the arrival
    static constexpr float kSingleWaitSeconds = 0.5f;  // delivery and bird hearts
    static constexpr float kSingleFlightSeconds = 1.0f;
    static constexpr float kGameStartSeconds = 1.0f;
    static constexpr float kGameWaitSeconds = 0.7f;    // + kGameStaggerSeconds * i, then kGameHoldSeconds
    static constexpr float kGameStaggerSeconds = 0.3f;
    static constexpr float kGameHoldSeconds = 0.5f;
    static constexpr float kGameFlightSeconds = 0.5f;
    static constexpr float kFlyTextSeconds = 0.3f;
    static constexpr float kFlyTextRise = 80;
    static constexpr float kMusicButtonDelay = 0.3f;

    using MinimapCallback = std::function<void(eng::Node*, YKTouchEvent*)>;

    // A new autoreleased bar for the owner (the town map, which outlives it
    // and is not retained); null when the layout cannot be read.
    static MapHeart* create(eng::Node* owner);
    MapHeart();
    ~MapHeart() override;

    using YKLayerJson1x::init;
    [[nodiscard]] virtual bool init(eng::Node* owner);

    // --- the minimap button -------------------------------------------------------------------
    void setOnMinimapClick(MinimapCallback callback) { _onMinimapClick = std::move(callback); }
    void onMinimapClick(eng::Node* sender, YKTouchEvent* event);

    // --- the number ------------------------------------------------------------------------------
    // reload: the stored count less the hearts on their way; otherwise the
    // shown number grows by add (never past that).
    void updateHeartCount(bool reload, int add);
    // The "+1" and the sparkle at the heart icon.
    void showFlyText();

    // --- rewards ------------------------------------------------------------------------------------
    // One heart for a delivery received, starting at `position` (bar space).
    void showSceneComplete(int value, eng::Vec2 position);
    // 1 to 3 hearts for a finished mini-game, starting at `position`; other
    // counts give nothing (logged).
    void showGameComplete(int hearts, eng::Vec2 position);
    // One heart the bird brings, starting at `position`.
    void showMarlixBird(eng::Vec2 position);
    void completeRun(CompleteInfo* info);
    void sceneRun(CompleteInfo* info);
    void gameRun(CompleteInfo* info);
    // The delivery heart's flight after `delay` seconds.
    void showFlyHeart(YKSkeletonAnimation* heart, float delay);

    // --- cutting shows short ------------------------------------------------------------------------
    // The delivery and game hearts stop, go back to their places and hide.
    void stopShowComplete();
    // The bird heart stops and goes back to its resting place as it is.
    void stopShowMarlixBird();
    // Every show stops; the number shows the stored count.
    void stopShow();

    // --- the achievement banner ------------------------------------------------------------------------
    // Asks the progress which achievements are newly reached and starts the
    // banner's run unless one is going (the map's board shows each gem).
    void showAchievement();
    // The banner goes transparent at once and its run stops showing.
    void stopShowAchievement();
    // A touch on the banner ends every show and opens the achievements as a
    // touch on the map's board does; the banner keeps no touch.
    bool onAchievementBoxTouchAble(eng::Node* node, YKTouchEvent* event);

    // --- the music button of the theme-music show ------------------------------------------------------
    void showMusicButton();
    void hideMusicButton();
    // A tap inside the button's "box" ends the show through the stage.
    void onMusicButtonClick(eng::Node* node, YKTouchEvent* event);

    // --- inspection -------------------------------------------------------------------------------------
    eng::Node* getOwner() const { return _owner; }
    int getShownHeartCount() const { return _shownHeartCount; }
    int getHeartsOnTheWay() const { return _heartsOnTheWay; }
    YKLayer* getTipsLayer() const { return _tipsLayer; }
    YKLayer* getSceneCompleteLayer() const { return _sceneCompleteLayer; }
    YKLayer* getGameCompleteLayer() const { return _gameCompleteLayer; }
    YKSprite* getAchievementBanner() const { return _achieveTip; }
    YKSkeletonAnimation* getMusicButton() const { return _musicButton; }
    eng::Label* getNumberLabel() const;
    // The heart icon every flight ends on.
    YKSkeletonAnimation* getHeartIcon() const;
    YKSkeletonAnimation* getSceneHeart() const;
    YKSkeletonAnimation* getBirdHeart() const;
    // Group "heart%02d" of the game-complete layer (1 .. 3), and heart i (1 .. n) in it.
    YKLayer* getGameGroup(int hearts) const;
    YKSkeletonAnimation* getGameHeart(int hearts, int i) const;
    bool isBannerShowing() const { return _banner.isShowing(); }
    const AchievementBanner& getBannerRun() const { return _banner; }

private:
    // The sequence shared by every flight: start step, pop-up, wait, flight to
    // the heart icon, "+1", fade-out and hide, arrival counted, back to its place.
    void flyHeart(YKSkeletonAnimation* heart, eng::FiniteTimeAction* start, float wait, float flight);
    // One given heart has reached the icon.
    void heartArrived();
    // A reward's hearts are on their way.
    void heartsGiven(int hearts);
    // Stops a flying heart and puts it back hidden.
    static void resetFlyingHeart(YKSkeletonAnimation* heart);
    // The nodes moved left by the visible origin's x.
    void alignToVisibleOrigin();

    eng::Node* _owner = nullptr;
    YKLayer* _tipsLayer = nullptr;
    YKLayer* _sceneCompleteLayer = nullptr;
    YKLayer* _gameCompleteLayer = nullptr;
    YKSprite* _achieveTip = nullptr;
    YKSkeletonAnimation* _musicButton = nullptr;
    int _shownHeartCount = 0;
    int _heartsOnTheWay = 0;
    MinimapCallback _onMinimapClick;
    AchievementBanner _banner;
};
