#pragma once
// PBase: the layer under every scene the player plays or moves between: the
// mini-games (1 to 19), the town map (20), the wardrobe (21) and the home page
// (22). On top of the scene base it gives the frame they share: the back button
// and the BACK key with the leave-the-game question, the entry counters, the
// banner advert, the sounds preloaded and the background music chosen by the
// scene's number, the finished state of a mini-game, the event preparation of
// the town map, and geometry helpers for dragging and hit tests.
//
// The frame of a mini-game: its create function stores the scene argument,
// calls init() (which calls PBase::init() first, then initSceneJson(layout))
// and wraps the layer in a new scene; onEnterTransitionDidFinish() calls the
// base's first, then starts play; the end is setGameFinish(), then finishGame
// or finishScreenByTime.
//
// What each number builds in init():
//   22 (home page)   a BACK catcher that sends the quit request (action 16)
//   20 (town map)    popup menu, snapshot layer, banner strip
//   any other        back button, BACK catcher, snapshot layer, banner strip,
//                    and one more entry in "cloth_into_count" (21) or
//                    "game_into_count" (every other number)
//
// Main thread only.
#include <string>

#include "core/Base.h"
#include "core/GameNumber.h"

namespace eng {
class Image;
class LayerColor;
class Node;
}
class ParticleSystemQuadEx;
class YKSprite;

class PBase : public Base {
public:
    // The leave-the-game question and the back button sit this high.
    static constexpr int kQuestionZOrder = 99999;
    static constexpr int kBackButtonZOrder = 5000;
    // Store keys of the entry counters (nothing reads them back).
    static constexpr const char* kClothIntoCountKey = "cloth_into_count";
    static constexpr const char* kGameIntoCountKey = "game_into_count";

    PBase();
    ~PBase() override;

    // --- lifecycle ---------------------------------------------------------------------------
    void onEnter() override;
    // Shows the banner, starts the scene's music and plays its voice line
    // ("Zelly:game_%02d"; none for the chase and search games, 4 and 5).
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    [[nodiscard]] bool init() override;

    // --- identity -----------------------------------------------------------------------------
    int getGameNo() override { return getGameNumber(); }
    virtual GameNumber getGameNumber() = 0;
    std::string getGameName();
    // The townsperson of the event being played.
    int getCurrentModelNo();

    // --- banner and sounds ------------------------------------------------------------------------
    // The banner advert, except on the home page.
    virtual void showGameAds();
    // The background music of the scene's number (the town map's for an unknown one).
    virtual void playGameBgMusic();
    // "Common:button" and the sounds of the scene's number.
    void preloadEffect();
    // "<group>:<action>" and its sub-keys for each of the seven townsperson groups.
    static void preloadNpcActionEffect(const char* action);
    // The two above for a number; an unknown number preloads only "Common:button".
    static void preloadEffectFor(GameNumber number);
    // The background-music key of a number.
    static const char* backgroundMusicKey(GameNumber number);

    // --- back button and the leave question ------------------------------------------------------------
    // The back button's click and the BACK key's target (both null for BACK).
    virtual void onBackButtonClick(eng::Node* sender, YKTouchEvent* event);
    // The answers of the leave-the-game question.
    virtual void onYesClick(eng::Node* node, YKTouchEvent* event);
    virtual void onNoClick(eng::Node* node, YKTouchEvent* event);
    YKSprite* getBackButton() const { return _backButton; }

    // --- mini-game state ----------------------------------------------------------------------------
    // The game is done: the back button is disabled and fades out in 0.1 s,
    // and neither it nor the BACK key leaves the game any more.
    void setGameFinish();
    bool isGameFinish() const { return _gameFinished; }

    // --- the end of a game ------------------------------------------------------------------------
    // Hides the banner, counts the game for the day and opens the finish
    // dialog with the stars as hearts (1 .. 3) and this scene's number. When
    // the dialog cannot be made the game ends as its OK would end it.
    void finishGame(int stars);
    // Rates the play by its whole seconds since `startTime` (milliseconds of
    // YKUtils::millisecond) against the game's row of the star table and
    // finishes with that; three stars for a game without a row (logged).
    void finishScreenByTime(long long startTime);
    // At or under the first limit three stars, at or under the second two, else one.
    static int starsForSeconds(long long seconds, int threeStarSeconds, int twoStarSeconds);
    // The finish dialog's OK callback; the dialog's OK does the work itself.
    void onFinishOkCallback(eng::Node*, YKTouchEvent*) {}

    // --- event preparation on the town map ----------------------------------------------------------
    // Opens the prepare dialog of today's event of mini-game n (1 .. 19) with
    // the three callbacks below, after the map's buttons go off screen;
    // nothing for other numbers or a game without an event today. The map is
    // reached through TownMapHooks; a running scene without it is left alone.
    void prepareGame(GameNumber number);
    // Play: the event completed, the first ship or train under way over, and
    // perhaps a new delivery.
    void onPreparePlayCallback();
    // Leave: the map's buttons back, its new achievements shown, the event
    // completed and its townsperson walking off unhappy, then the map's sleep
    // tip and its completion marks.
    void onPrepareLeaveCallback();
    // Close: the map's buttons back and its new achievements shown.
    void onPrepareCloseCallback();

    // --- geometry -------------------------------------------------------------------------------
    // Moves the node to another parent where it stands on the screen; its
    // actions go on.
    void layerChange(eng::Node* node, eng::Node* parent);
    // The same after `delay` seconds (run on this layer).
    void layerChange(eng::Node* node, eng::Node* parent, float delay);
    // The content rectangle of a node-library sprite, layer or skeleton in
    // the scene layout's space, its size divided by TO_SCALE_HEIGHT and scaled
    // about its centre. The zero rectangle for null and for other kinds.
    eng::Rect getContentRectInJson(eng::Node* node, float scaleX, float scaleY);
    // Mode 0: the node's position lies inside the other's rectangle (scaled);
    // mode 1: the two rectangles meet. False for null nodes and other modes.
    bool isNodeInOtherNode(eng::Node* node, eng::Node* other, float scaleX, float scaleY, int mode);
    // The sprite's picture drawn into a new image (row 0 the top) the caller
    // releases; null when the sprite is null or cannot be drawn.
    static eng::Image* createImageFromSprite(YKSprite* sprite);
    // Marks a rectangle of the scene layout with a translucent red, green or
    // blue layer, made once per tag; null without a scene layout.
    eng::LayerColor* createLayerColor(const eng::Rect& rect, int tag, float rotation);

    // --- step and finish effects (PBaseEffects.cpp) -------------------------------------------------
    // Sounding bursts that remove themselves when done. At a node: in the
    // node's parent at the node's position (plus the offset), z-order 9999;
    // null for a null node or one without a parent. In the scene layout: at
    // a position of its space; the end-of-game burst at the middle of the
    // window. A list that cannot be loaded, or no scene layout, places
    // nothing (and the returning forms give null). The delayed forms run on
    // the node (or the layout), so a node removed before the delay is over
    // gets no burst.
    void playParticle(const char* file, eng::Vec2 position, int zOrder);
    ParticleSystemQuadEx* playParticle(eng::Node* node, const char* file, eng::Vec2 offset);
    ParticleSystemQuadEx* playSmallStepFinishAni(eng::Node* node);   // "particles/correct01.plist"
    ParticleSystemQuadEx* playSmallStepFinishAni2(eng::Node* node);  // "particles/correct02.plist"
    ParticleSystemQuadEx* playStepFinishAni(eng::Node* node);        // "particles/step01.plist"
    void playSmallStepFinishAni(eng::Node* node, float delay);
    void playSmallStepFinishAni2(eng::Node* node, float delay);
    void playStepFinishAni(eng::Node* node, float delay);
    ParticleSystemQuadEx* playAllFinish();  // "particles/end01.plist"
    void playAllFinish(float delay);
    // A long-lived system in the scene layout under a tag, made once (its
    // sound plays then): a later call with the tag restarts it when it has
    // stopped and moves it. The others leave a tag without a particle system
    // of the layout alone.
    void onPlayParticle(const char* file, eng::Vec2 position, int tag, int zOrder);
    void pauseParticle(int tag);
    void updateParticlePostion(eng::Vec2 position, int tag);
    void removeParticle(int tag);

protected:
    void initBackButton();
    void initAndroidBackButton();

    YKSprite* _backButton = nullptr;
    bool _gameFinished = false;

private:
    // Enables the back button again when asked to leave but no change started.
    void backButtonBackIfStaying();
    void countEntry();
};
