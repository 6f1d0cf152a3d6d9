#pragma once
// P004: the minimap. The heart bar's minimap button slides it in over the map
// scene: a small picture of the whole town ("mini_bg") with marks for Zelly
// ("zelly"), the two deliveries ("mail" for kind 1, "bag" for kind 2) and a
// copy of "events" for each of the day's game events. A map point is shown at
// that point times 0.255 x 0.9 in the picture's space. The marks of Zelly and
// the deliveries follow them every 0.5 s while the minimap is open.
//
// Slides in over 0.9 s (taps and BACK do nothing meanwhile), then takes taps:
// a tap on a transparent part of the town picture, on the background ("bg")
// or the BACK key slides it out; the skip button ("skip", not there on the
// first day while events are left) slides it out asking for a new day. After
// the 0.5 s slide out the hide callback runs with whether skip was chosen and
// the modal dialog closes, removing itself and the minimap. The popup-open
// flag of the game progress is set by show() and cleared when hiding starts.
//
// Main thread only.
#include <functional>
#include <vector>

#include "layout/YKLayerJson1x.h"
#include "map/MapDialog.h"

class QMModalDialogEx;
class YKSprite;

class P004 : public YKLayerJson1x {
public:
    static constexpr const char* kLayout = "game/json/p004_minimap.json";
    // Map points to the town picture's points.
    static constexpr float kMapScale = 0.255f * 0.9f;
    static constexpr float kSlideInSeconds = 0.9f;
    static constexpr float kSlideOutSeconds = 0.5f;
    static constexpr float kTipsInterval = 0.5f;
    using HideCallback = std::function<void(bool skip)>;

    // A new autoreleased minimap on the scene (in its modal dialog, not yet
    // shown); null (and a log line) when the layout cannot be read or there
    // is no scene.
    static P004* create(eng::Node* scene);
    P004();
    ~P004() override;

    using YKLayerJson1x::init;
    [[nodiscard]] virtual bool init(eng::Node* scene);
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    void setHideCallBack(HideCallback callback) { _hideCallback = std::move(callback); }
    void show();
    void hide(bool skip);

    // The marks follow Zelly and the deliveries.
    void setZellyTipsPosition();
    void setMailTipsPosition();
    void setBagTipsPosition();
    void updateTips(float dt);

    void onMiniBgClick(eng::Node* sender, YKTouchEvent* event);
    void onBgClick(eng::Node* sender, YKTouchEvent* event);
    void onSkipClick(eng::Node* sender, YKTouchEvent* event);

    // --- inspection ------------------------------------------------------------------
    eng::Node* getScene() const { return _scene; }
    QMModalDialogEx* getDialog() const { return _dialog; }
    bool isUpdating() const { return _updating; }
    const mapdialog::HitPicture& getTownPicture() const { return _townPicture; }
    const std::vector<YKSprite*>& getEventMarks() const { return _eventMarks; }
    // A map point where the town picture shows it.
    static eng::Vec2 toMinimap(const eng::Vec2& mapPoint) { return mapPoint * kMapScale; }

private:
    void initTips();
    // The delivery of the kind: at its receiver once the bag is carried, at
    // its sender before; left where it is without such a delivery.
    void setDeliveryTipsPosition(int kind, YKSprite* mark);

    eng::Node* _scene = nullptr;          // not retained: it holds the modal dialog
    QMModalDialogEx* _dialog = nullptr;   // our parent
    HideCallback _hideCallback;
    mapdialog::HitPicture _townPicture;
    bool _updating = false;
    YKSprite* _zellyMark = nullptr;
    YKSprite* _mailMark = nullptr;
    YKSprite* _bagMark = nullptr;
    std::vector<YKSprite*> _eventMarks;  // children of the town picture
};
