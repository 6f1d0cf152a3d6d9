#pragma once
// P008: the achievements board, opened from the town map. A stone
// ("stoneLayer") set with twelve gems ("gem_01" .. "gem_12", slot n - 1 for
// gem n): the gems of reached achievements are shown, the others are empty
// slots that can still be touched. Touching a gem marks it ("q01" .. "q12")
// and slides the stone aside to bring in the text panel ("textLayer") with
// the achievement's picture, name and description; touching it again slides
// the panel out. A gem of the first half (slots 0 to 5) puts the panel on the
// right and the stone on the left, one of the second half the other way round.
// Opened while the banner of an achievement runs ("last_achievement_id"),
// that gem is set into the stone with a sparkle. A finger sliding over the
// stone ("touch") sounds a note for each gem it passes. A tap on the
// background ("bg") or on a transparent part of the stone, the panel
// ("text_bg") or the picture, or BACK, closes the board; on the town map its
// buttons then come back and the achievements are tested again.
//
// The way points are the anchor points of seven layout layers: the stone's
// centre, left and right places, and the panel's places in and out on
// either side.
//
// Touches are served only while the board is ready: not during the opening
// (0.5 s), during a move or from the start of closing. The popup-open flag of
// the game progress is set by show() and cleared when hiding starts. The board
// closes once: a second hide (BACK while it closes) does nothing.
//
// Main thread only.
#include <array>

#include "engine/math/Math.h"
#include "layout/YKLayerJson1x.h"
#include "map/MapDialog.h"

namespace eng {
class Label;
}
class ParticleSystemQuadEx;
class QMModalDialogEx;
class YKSprite;
class YKSpriteShaderGray;

class P008 : public YKLayerJson1x {
public:
    static constexpr const char* kLayout = "game/json/p008_achievement.json";
    static constexpr const char* kPictureFormat = "game/p008_achievement/achieve_%02d.png";
    static constexpr const char* kUnreachedPicture = "game/p008_achievement/achieve_not.png";
    static constexpr const char* kGemGlowFile = "particles/gem.plist";
    static constexpr const char* kPanelGlowFile = "particles/gemboard.plist";
    static constexpr const char* kNewGemSparkleFile = "particles/correct01.plist";
    static constexpr const char* kLastAchievementKey = "last_achievement_id";
    static constexpr int kSlots = 12;
    static constexpr float kOpenSeconds = 0.5f;
    // A slide passes a gem within this distance of its centre.
    static constexpr float kSlideReach = 40;

    // The moves of the stone and the panel.
    enum MoveType : int {
        kMoveFirstHalfChosen = 1,
        kMoveSecondHalfChosen = 2,
        kMoveSecondToFirstHalf = 3,
        kMoveFirstToSecondHalf = 4,
        kMoveSecondHalfClosed = 5,
        kMoveFirstHalfClosed = 6,
        kMoveAnotherInFirstHalf = 7,
        kMoveAnotherInSecondHalf = 8,
    };
    // Which gem is chosen: none, one of the first half, one of the second.
    enum MoveState : int { kNoneChosen = 0, kFirstHalfChosen = 1, kSecondHalfChosen = 2 };

    // A new autoreleased board on `owner` (in its modal dialog, not yet
    // shown); null (and a log line) when the layout cannot be read or there
    // is no owner.
    static P008* create(eng::Node* owner);
    P008();
    ~P008() override;

    using YKLayerJson1x::init;
    [[nodiscard]] virtual bool init(eng::Node* owner);
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    void show();
    void hide();

    void initWayPoint();
    void initStone();
    void initText();
    void initClose();
    void initSlide();

    // The state machine of gem touches: the move a touch on the gem makes,
    // with the move state and the chosen slot updated.
    int getMoveType(YKSprite* gem);
    void moveStone(int type);
    // The panel shows the chosen slot's achievement.
    void changeText();

    bool onGemTouchAble(eng::Node* gem, YKTouchEvent* event);
    bool onGemWillMoveTo(eng::Node* gem, YKTouchEvent* event);
    void onGemTouchEnded(eng::Node* gem, YKTouchEvent* event);
    bool onSlideTouchAble(eng::Node* area, YKTouchEvent* event);
    bool onSlideWillMoveTo(eng::Node* area, YKTouchEvent* event);
    void onSlideTouchEnd(eng::Node* area, YKTouchEvent* event);
    void onStoneClick(eng::Node* sender, YKTouchEvent* event);
    void onTextBgClick(eng::Node* sender, YKTouchEvent* event);
    void onIconClick(eng::Node* sender, YKTouchEvent* event);
    void onBgClick(eng::Node* sender, YKTouchEvent* event);

    // --- inspection ----------------------------------------------------------------------
    eng::Node* getOwner() const { return _owner; }
    QMModalDialogEx* getDialog() const { return _dialog; }
    bool isReady() const { return _ready; }
    bool isHiding() const { return _hiding; }
    int getMoveState() const { return _moveState; }
    int getChosenSlot() const { return _chosenSlot; }
    int getNewSlot() const { return _newSlot; }
    int getSlideSlot() const { return _slideSlot; }
    bool isSliding() const { return _sliding; }
    YKSprite* getStone() const { return _stone; }
    YKLayer* getPanel() const { return _panel; }
    YKSprite* getGem(int slot) const { return slot >= 0 && slot < kSlots ? _gems[slot] : nullptr; }
    YKSprite* getMark(int slot) const { return slot >= 0 && slot < kSlots ? _marks[slot] : nullptr; }
    YKSpriteShaderGray* getPicture() const { return _picture; }
    YKSprite* getUnreachedMark() const { return _unreachedMark; }
    ParticleSystemQuadEx* getGemGlow() const { return _gemGlow; }
    ParticleSystemQuadEx* getPanelGlow() const { return _panelGlow; }
    eng::Label* getNameLabel() const { return _nameLabel; }
    eng::Label* getTextLabel() const { return _textLabel; }

    // The way points, in the board's space.
    struct WayPoints {
        eng::Vec2 stoneCentre, stoneLeft, stoneRight;
        eng::Vec2 panelLeftIn, panelLeftOut, panelRightIn, panelRightOut;
    };
    const WayPoints& getWayPoints() const { return _way; }

private:
    // A gem's centre in the board's space.
    eng::Vec2 gemCentre(int slot) const;
    // Whether the touch on the clicked node lies on a transparent part of its picture.
    bool closesOn(const mapdialog::HitPicture& picture, eng::Node* node, YKTouchEvent* event) const;
    // Shows the panel and takes touches (the end of the opening).
    void becomeReady();
    // Hides the panel, closes the modal dialog and, on the town map, brings
    // its buttons back and tests the achievements again.
    void finishHide();

    eng::Node* _owner = nullptr;  // not retained: it holds the modal dialog
    QMModalDialogEx* _dialog = nullptr;
    ParticleSystemQuadEx* _gemGlow = nullptr;
    ParticleSystemQuadEx* _panelGlow = nullptr;
    bool _ready = false;
    bool _hiding = false;
    int _moveState = kNoneChosen;
    int _chosenSlot = -1;
    int _newSlot = -1;
    WayPoints _way;
    YKSprite* _stone = nullptr;
    bool _gemTouch = false;
    YKLayer* _panel = nullptr;
    eng::Label* _nameLabel = nullptr;
    eng::Label* _textLabel = nullptr;
    YKSpriteShaderGray* _picture = nullptr;
    YKSprite* _unreachedMark = nullptr;
    std::array<YKSprite*, kSlots> _gems{};
    std::array<YKSprite*, kSlots> _marks{};
    mapdialog::HitPicture _stonePicture;
    mapdialog::HitPicture _panelPicture;
    mapdialog::HitPicture _iconPicture;
    bool _sliding = false;
    int _slideSlot = -1;
};
