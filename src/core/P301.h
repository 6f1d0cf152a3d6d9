#pragma once
// P301: the home page. It plays an intro (the earth rises, the two-part title
// comes in and shakes the ground, Zelly fades in and walks onto the earth,
// the start button and the toolbar come in), then Zelly runs on the turning
// earth until the player presses start, which sets jump type 1 and loads the
// town map. A touch anywhere before the intro has ended skips it; taps on the
// title's "T" play its two tap animations in turn.
//
// Children of the scene layer: the layout (0), the toolbar (0, after the
// layout), the Arabic logo (at the title's z-order), the menu layer (5000) and
// the info dialog (1000). Zelly stands in the layout's "rollingLayer" at 15.
//
// A layout without some of its skeletons still plays: what a missing piece
// would have ended goes on at once (logged); without a start button a tap on
// the page starts once the intro is done. Main thread only.
#include <memory>
#include <string>

#include "core/PBase.h"

class MapCharacter;
class ToolBarAndDialog;
class YKSkeletonAnimation;
class YKSprite;
namespace eng {
class Node;
class Scene;
} // namespace eng

class P301 : public PBase {
public:
    static constexpr const char* kLayout = "game/json/p301_homepage.json";
    static constexpr const char* kMusic = "BGM:p301_homepage";
    static constexpr const char* kArabicLogo = "game/home page/logo_arabic.png";
    static constexpr int kZellyZOrder = 15;
    // Design points.
    static constexpr float kZellyStartX = 679, kZellyStartY = 306, kZellyEndY = 221;
    static constexpr float kRiseBy = 515;
    static constexpr float kSkipX = 681, kSkipY = 0;
    static constexpr float kZellyScale = 0.56f;
    // Action tags of the intro's own sequences.
    static constexpr int kIntroActionTag = 30101;
    static constexpr int kShakeActionTag = 30102;
    static constexpr int kTurnActionTag = 30103;
    static constexpr int kStartScaleActionTag = 30104;

    static eng::Scene* createScene(void* argument);
    // Queues the layout with the layout preloader; true (a preload to wait for).
    static bool asyncLoadSceneResource();

    P301();
    ~P301() override;

    GameNumber getGameNumber() override { return kGameNumberHomePage; }
    void initSceneJson(const char* file) override;
    [[nodiscard]] bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    bool isIntroDone() const { return _introDone; }
    bool isTitleTapAllowed() const { return _titleTapAllowed; }
    int getTitleTapVariant() const { return _titleTapVariant; }
    bool isStartPressed() const { return _startPressed; }
    ToolBarAndDialog* getToolBarAndDialog() const { return _toolBarAndDialog.get(); }
    MapCharacter* getZelly() const { return _zelly; }
    YKSkeletonAnimation* getEarth() const { return _earth; }
    YKSkeletonAnimation* getTitle() const { return _title; }
    YKSkeletonAnimation* getTitleT() const { return _titleT; }
    YKSkeletonAnimation* getStart() const { return _start; }
    YKSkeletonAnimation* getClouds() const { return _clouds; }
    eng::Node* getRollingLayer() const { return _rollingLayer; }
    YKSprite* getArabicLogo() const { return _arabicLogo; }

protected:
    void initToolBarAndDialog();
    void initSkeletonAnimation();
    void initZelly() {}
    void initDefaultStatus();
    void earthMoveInScene();
    void onSkipStep();

    bool onSceneTouchAble(eng::Node* node, YKTouchEvent* event);
    bool onTitleTTouchAble(eng::Node* node, YKTouchEvent* event);
    bool onStartTouchAble(eng::Node* node, YKTouchEvent* event);
    void onStartTouchEnded(eng::Node* node, YKTouchEvent* event);

    // What each skeleton does when one of its animations completes (by name).
    void setTitleCompleteListener(const std::string& animation);
    void setTitleTCompleteListener(const std::string& animation);
    void setTitleTEventListener(const std::string& name, const std::string& text);
    void setStartCompleteListener(const std::string& animation);
    void setZellyCompleteListener(const std::string& animation);

private:
    using Completion = void (P301::*)(const std::string&);
    // Plays the animation once and runs `done` with its name when it
    // completes; without the skeleton or the animation `done` runs at once.
    void playOnce(YKSkeletonAnimation* skeleton, const char* animation, Completion done);
    static void playLooped(YKSkeletonAnimation* skeleton, const char* animation);
    static float animationSeconds(YKSkeletonAnimation* skeleton, const char* animation);
    void titleIn();
    void titleTIn();
    void zellyWalksIn();
    void startButtonIn();
    void shakeRollingLayer(int times, float moveSeconds);
    void stopShaking();
    void turnForever(eng::Node* node, float secondsPerDegree);
    // The node the intro's timed steps run on: `node`, or this layer when the
    // layout lacks it.
    eng::Node* introHost(eng::Node* node);
    void requestHomeMusic();
    bool isArabic() const;
    void goToTownMap();

    std::shared_ptr<ToolBarAndDialog> _toolBarAndDialog;
    YKSkeletonAnimation* _earth = nullptr;
    YKSkeletonAnimation* _title = nullptr;
    YKSkeletonAnimation* _titleT = nullptr;
    YKSkeletonAnimation* _start = nullptr;
    YKSkeletonAnimation* _clouds = nullptr;
    MapCharacter* _zelly = nullptr;  // its node retained
    eng::Node* _rollingLayer = nullptr;
    eng::Vec2 _rollingLayerHome{0, 0};
    YKSprite* _arabicLogo = nullptr;
    bool _introDone = false;
    bool _titleTapAllowed = false;
    int _titleTapVariant = 0;
    bool _startPressed = false;
};
