#pragma once
// P005: the build shop of an empty building plot. The nine buildings of the
// building table stand as cards ("item_01" .. "item_09", card n for building
// n, tagged n) on a horizontal strip ("scrollView_build") with their prices
// ("num"; red digits, "fonts/numred.fnt", when the player has fewer hearts);
// the card under the fixed centre mark ("centerPoint") is the chosen one,
// shown with its "_select" background and grown to 1.1. A tap on a card
// that is not chosen scrolls it under the mark; a tap on the chosen card asks
// to buy it (or says that hearts are missing); a drag scrolls the strip and
// brings the chosen card back under the mark; a tap on the strip outside
// every card, or BACK, closes the shop.
//
// A confirmed purchase takes the price from the stored hearts and, once the
// strip has slid out, reports (sender, plot, building id) to the buy
// callback; a close without buying reports (sender, -1, -1). The modal dialog
// then closes and removes itself and the shop. The shop carries its own copy
// of the heart bar's counter, as the map's heart bar is off screen meanwhile.
// The hearts shown and compared are those of the moment the shop was made.
//
// Touches are taken only between the end of the opening slide and the start
// of closing; the shop closes once. The popup-open flag of the game progress
// is set by show() and cleared when closing starts.
//
// Main thread only.
#include <functional>

#include "layout/YKLayerJson1x.h"

class P006;
class QMModalDialogEx;
class YKScrollLayer;

class P005 : public YKLayerJson1x {
public:
    static constexpr const char* kLayout = "game/json/p005_build.json";
    static constexpr const char* kHeartBarLayout = "game/json/p000_map_heart.json";
    static constexpr const char* kRedDigits = "fonts/numred.fnt";
    static constexpr int kCards = 9;
    static constexpr int kConfirmZOrder = 1000;
    static constexpr int kHeartCopyZOrder = 100;
    // The heart counter's copy waits this far to the right of its place.
    static constexpr float kHeartCopyShift = 150;
    // A drag shorter than this (squared, world points) is still a tap.
    static constexpr float kTapDragSquared = 10;
    using BuyCallback = std::function<void(eng::Node* sender, int place, int buildingId)>;

    // A new autoreleased shop for plot `place` on `owner` (in its modal
    // dialog, not yet shown); null (and a log line) when the layout cannot be
    // read or there is no owner.
    static P005* create(eng::Node* owner, int place);
    P005();
    ~P005() override;

    using YKLayerJson1x::init;
    [[nodiscard]] virtual bool init(eng::Node* owner, int place);

    void setOnBuyClick(BuyCallback callback) { _buyCallback = std::move(callback); }
    // The opening: the strip slides in from its end and settles on the first card.
    void show();
    // The closing: the strip slides out, then the buy callback and the close.
    void hide(eng::Node* sender, bool bought);
    // The card under the centre mark becomes the chosen one.
    void update(float dt) override;

    bool onSubItemTouchAble(eng::Node* card, YKTouchEvent* event);
    bool onSubItemWillMoveTo(eng::Node* card, YKTouchEvent* event);
    void onSubItemTouchEnd(eng::Node* card, YKTouchEvent* event);
    bool onCloseTouchAble(eng::Node* strip, YKTouchEvent* event);
    bool onCloseWillMoveTo(eng::Node* strip, YKTouchEvent* event);
    void onCloseTouchEnd(eng::Node* strip, YKTouchEvent* event);

    void showConfirmDialog(YKLayer* card);
    void onYesClick(eng::Node* sender, YKTouchEvent* event);
    void onOkClick(eng::Node* sender, YKTouchEvent* event);
    void onNoClick(eng::Node* sender, YKTouchEvent* event);
    void initHeartLayer();

    // The price of building n (0 without a row).
    static int priceOf(int buildingId);

    // --- inspection ----------------------------------------------------------------------
    eng::Node* getOwner() const { return _owner; }
    QMModalDialogEx* getDialog() const { return _dialog; }
    YKScrollLayer* getStrip() const { return _strip; }
    YKLayer* getCentreMark() const { return _centreMark; }
    YKLayer* getCard(int n) const;
    YKLayer* getChosenCard() const { return _chosen; }
    YKLayerJson1x* getHeartCopy() const { return _heartCopy; }
    P006* getPopup() const { return _popup; }
    int getHearts() const { return _hearts; }
    int getPlace() const { return _place; }
    bool isTouchEnabled() const { return _touchEnabled; }
    // The centre mark in the strip's space.
    eng::Vec2 markInStrip() const;

private:
    // The strip brings the card under the mark (disabled meanwhile); then
    // `chosen` becomes the chosen card when given.
    void scrollUnderMark(YKLayer* card, YKLayer* chosen);
    void choose(YKLayer* card);

    eng::Node* _owner = nullptr;  // not retained: it holds the modal dialog
    QMModalDialogEx* _dialog = nullptr;
    YKScrollLayer* _strip = nullptr;
    YKLayer* _centreMark = nullptr;
    int _hearts = 0;
    int _place = 0;
    YKLayer* _chosen = nullptr;
    bool _touchEnabled = false;
    bool _hiding = false;
    YKLayerJson1x* _heartCopy = nullptr;
    bool _cardTap = false;
    bool _backgroundTap = false;
    bool _stripTap = false;  // the strip's touch has not moved
    BuyCallback _buyCallback;
    P006* _popup = nullptr;  // the last confirmation, a child while open
};
