#pragma once
// Base: the layer under every scene of the game and under the map characters.
// It measures the screen once, keeps a top menu layer, and builds on request
// the scene layout, the popup menu, the snapshot (photo) layer and the
// invisible strip that makes room for the banner advert; it also shows the
// info dialog and hit-tests skeleton slots.
//
// Children of the scene layer and their z-orders: scene layout 0, menu layer
// 5000 (the popup menu sits in it at 5000), banner strip 8000, snapshot layer
// 9000 (and the picture and app icon of a screenshot while it is taken), info
// dialog 9999. Main thread only.
#include <string>

#include "engine/math/Math.h"
#include "nodes/YKLayer.h"

namespace eng {
class LayerColor;
}
class QMPopupMenu;
class QMSnapshotLayer;
class YKLayerJson1x;
class YKSkeletonAnimation;
struct YKTouchEvent;

class Base : public YKLayer {
public:
    static constexpr int kSceneJsonZOrder = 0;
    static constexpr int kMenuLayerZOrder = 5000;
    static constexpr int kPopupMenuZOrder = 5000;
    static constexpr int kAdsBannerZOrder = 8000;
    static constexpr int kSnapshotZOrder = 9000;
    static constexpr int kInfoDialogZOrder = 9999;

    // Popup menu buttons.
    static constexpr int kTagMenu = 3101;
    static constexpr int kTagMusic = 3102;
    static constexpr int kTagHome = 3105;
    static constexpr int kTagCamera = 109;
    static constexpr int kTagInfo = 111;
    // Snapshot buttons.
    static constexpr int kTagSnapshotEmail = 102;
    static constexpr int kTagSnapshotAlbum = 110;
    static constexpr int kTagSnapshotClose = 3104;

    Base();
    ~Base() override;

    [[nodiscard]] bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Builds the scene layout once (centred, z-order 0); a second call does nothing.
    virtual void initSceneJson(const char* file);
    virtual void initPopupMenu();
    virtual void initSnapshot();
    virtual void initAdsBanner();
    virtual void onPopupMenuClick(eng::Node* button, YKTouchEvent* event);
    // Captures the scene (only the picture's area when a picture is given) into
    // the photo layer.
    virtual void showSnapshot(const char* picture);
    virtual void onSnapshotClick(eng::Node* button, YKTouchEvent* event);
    virtual void onSnapshotBefore();
    virtual void onSnapshotAfter() {}
    virtual void onSnapshotClosed();
    // 20 here; the game scene base answers its scene's number.
    virtual int getGameNo() { return 20; }

    void showInfoDialog();
    // Moves the banner strip and the menu layer in or out as the banner advert
    // comes and goes; nothing without a banner strip.
    void refreshAdBanner(float duration);
    // True when the point (in the skeleton node's own space) lies inside the
    // bounding box that the named slot shows now.
    static bool isClickInSkeleton(YKSkeletonAnimation* skeleton, eng::Vec2 point, const char* slotName);

    // The texts of the snapshot's e-mail.
    static std::string snapshotEmailSubject();
    static std::string snapshotEmailBody();

    void* getSceneArgument() const { return _sceneArgument; }
    void setSceneArgument(void* argument) { _sceneArgument = argument; }
    const eng::Size& getWinSize() const { return _winSize; }
    const eng::Size& getVisibleSize() const { return _visibleSize; }
    const eng::Rect& getVisibleRect() const { return _visibleRect; }
    const eng::Vec2& getVisibleOrigin() const { return _visibleOrigin; }
    YKLayer* getMenuLayer() const { return _menuLayer; }
    YKLayerJson1x* getSceneJson() const { return _sceneJson; }
    QMPopupMenu* getPopupMenu() const { return _popupMenu; }
    QMSnapshotLayer* getSnapshotLayer() const { return _snapshotLayer; }
    eng::LayerColor* getAdsBannerLayer() const { return _adsBannerLayer; }
    bool isAdsBannerShown() const { return _adsBannerShown; }

protected:
    void* _sceneArgument = nullptr;
    eng::Size _winSize;
    eng::Size _visibleSize;
    eng::Rect _visibleRect;
    eng::Vec2 _visibleOrigin;
    YKLayer* _menuLayer = nullptr;
    YKLayerJson1x* _sceneJson = nullptr;
    QMPopupMenu* _popupMenu = nullptr;
    QMSnapshotLayer* _snapshotLayer = nullptr;
    eng::LayerColor* _adsBannerLayer = nullptr;
    bool _adsBannerShown = false;

private:
    float bannerHiddenY() const;
};
