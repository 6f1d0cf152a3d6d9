#pragma once
// P001: the wardrobe (game number 21), where the player dresses Zelly. She
// stands before a mirror; four tabs (hat, head, cloth, item) slide a drawer in
// with nine clothes icons of the chosen category; tapping an icon, or dragging
// it onto Zelly, puts the piece on or takes it off; the random button dresses
// her in a random outfit; the camera button opens the snapshot layer. Zelly
// stores the choice; the back button returns to the town map (jump type 6).
//
// Drawer: closed (current category -1) or open on one category. A tab opens
// it (0.3 s slide; Zelly and the background move aside, the background half
// as far), the same tab or the close button shuts it (0.3 s back), another tab
// closes and reopens it with the new icons while Zelly stays aside. Icons take
// touches only while the drawer is open; they never move themselves: a drag
// of more than 10 points makes a floating copy (tag 999) that follows the
// finger and, dropped on Zelly, wears the piece. The copy goes whenever its
// drag cannot end in a drop any more: when the drawer starts closing, or when
// the icons are rebuilt under the finger.
//
// Layout "game/json/p001_cloth.json". Main thread only.
#include "core/PBase.h"

class Zelly;
class YKButton;
struct YKTouchEvent;

namespace eng {
class Scene;
}

class P001 : public PBase {
public:
    static constexpr const char* kLayoutFile = "game/json/p001_cloth.json";
    static constexpr int kIconTagBase = 1000;
    static constexpr int kFloatingCopyTag = 999;
    static constexpr int kFloatingCopyZOrder = 10000;
    static constexpr int kCameraButtonZOrder = 4999;
    static constexpr float kDrawerSeconds = 0.3f;
    static constexpr float kRefreshDelay = 0.1f;
    static constexpr float kDragThreshold = 10;
    static constexpr long kTabDebounceMs = 500;
    static constexpr long kItemDebounceMs = 500;
    static constexpr long kRandomDebounceMs = 500;
    static constexpr long kCameraDebounceMs = 2000;

    // The wardrobe wrapped in a new scene, the argument kept in the scene base;
    // null when it cannot be built.
    static eng::Scene* createScene(void* argument);
    // Queues the layout for the preloader; true: the loading screen waits for it.
    static bool asyncLoadSceneResource();

    ~P001() override;
    void onEnterTransitionDidFinish() override;
    [[nodiscard]] bool init() override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;
    GameNumber getGameNumber() override { return kGameNumberCloth; }

    void initZellyModel();
    void initFrameLayer();

    // Hides the four highlights, then gives the one of category 1 to 4 the
    // visibility asked for.
    void setFrameButtonVisible(int category, bool visible);
    void onPlayOpenFrame();
    void onPlayCloseFrame();
    // Rebuilds the nine icons of the current category and their worn marks.
    void loadFrameItems();
    // Wears (or takes off) the item the node's tag names in the current
    // category, then refreshes the icons after 0.1 s.
    void loadSelectedItems(eng::Node* icon);

    void onButtonClick(eng::Node* node, YKTouchEvent* event);
    void onCloseClick(eng::Node* node, YKTouchEvent* event);
    void onCameraClick(eng::Node* node, YKTouchEvent* event);
    void onRandomClick(eng::Node* node, YKTouchEvent* event);
    void onItemClick(eng::Node* node, YKTouchEvent* event);
    bool onItemTouchAble(eng::Node* node, YKTouchEvent* event);
    bool onItemWillMoveTo(eng::Node* node, YKTouchEvent* event);
    void onItemMoveEnded(eng::Node* node, YKTouchEvent* event);

    // --- state, for the scene's owners and tests -----------------------------------------------
    int getCurrentCategory() const { return _currentCategory; }
    bool isDrawerOpen() const { return _drawerOpen; }
    bool isMoveCharacter() const { return _moveCharacter; }
    Zelly* getZelly() const { return _zelly; }
    eng::Node* getLeftLayer() const { return _leftLayer; }
    eng::Node* getZellyLayer() const { return _zellyLayer; }
    YKButton* getCloseButton() const { return _closeButton; }
    YKSprite* getCameraButton() const { return _cameraButton; }
    // The icon of item 1 to 9 now in the drawer; null before the first opening.
    YKSprite* getIcon(int item) const;
    // The floating copy of a dragged icon, or null.
    YKSprite* getFloatingCopy() const;
    // Where Zelly's stage stands with the drawer closed, and aside of it open.
    eng::Vec2 getZellyRestPosition() const { return _zellyRestPosition; }
    eng::Vec2 zellyAsidePosition() const;

protected:
    P001();
    template <typename T, typename Init>
    friend T* eng::createInitialisedBy(Init&& init);

private:
    // The current category's name ("hat" for a number outside 2 to 4).
    const char* currentCategoryName() const;
    // Moves Zelly's stage to `to` and the background half as far from its own
    // rest, in 0.3 s; a move still running is replaced.
    void moveStage(const eng::Vec2& to, bool ease);
    // Lets the floating copy go: back to its icon first when asked, then it
    // fades out and removes itself.
    void dismissFloatingCopy(bool flyBack, float fadeSeconds);
    eng::Node* layoutNode(const char* name) const;

    eng::Node* _leftLayer = nullptr;
    eng::Node* _zellyLayer = nullptr;
    YKButton* _closeButton = nullptr;
    int _currentCategory = -1;
    bool _moveCharacter = false;
    bool _drawerOpen = false;
    Zelly* _zelly = nullptr;
    YKSprite* _cameraButton = nullptr;
    eng::Vec2 _zellyRestPosition;
    eng::Vec2 _leftLayerOpenPosition;
    eng::Vec2 _backgroundRestPosition;
    // The icon whose drag made the floating copy (not retained: only compared).
    eng::Node* _draggedIcon = nullptr;
};
