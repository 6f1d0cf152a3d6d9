#pragma once
// ThoughtBubble: the small animated bubble above a townsperson or a place that
// shows what is wanted (a job icon, the sleep picture, the change-clothes and
// sleep choices, a hint in the car wash). A tap on its click area (the
// bounding box of the slot "clickBox") hides it and runs its owner's callback.
//
// The skeleton "bubble" of the child layout "game/json/bubble.json" plays on
// track 0: "aniStart" (appear, once), "aniIdle" (float, looped), "aniEnd"
// (vanish, once), or their flipped variants with the suffix "F". Skins
// "pao01" (set at creation) and "pao02".
//
// Touches: while an accepted touch is on a bubble, GameManager's bubble-touch
// flag is set, so that the map's other touchable things leave that touch
// alone. A touch is refused (and the flag cleared at once) on a show-only
// bubble, within 500 ms of the last accepted bubble tap of any bubble (the
// shared debounce key "thoughtClick"), or outside the click area. The flag is
// cleared 0.05 s after the accepted touch ends; the clear runs on the
// scheduler, not on the bubble, so a bubble removed or stopped meanwhile does
// not leave it set, and a bubble that leaves the scene while its touch is
// still down clears it at once. A tap counts when it begins and ends inside the
// click area.
//
// Main thread only.
#include <functional>

#include "layout/YKLayerJson1x.h"

class YKSkeletonAnimation;
class YKSprite;
struct YKTouchEvent;

class ThoughtBubble : public YKLayerJson1x {
public:
    static constexpr const char* kLayoutFile = "game/json/bubble.json";
    static constexpr const char* kSkeletonNode = "bubble";
    static constexpr const char* kThoughtSprite = "thought";
    static constexpr const char* kSleepPicture = "game/p000_map/icon/zzz.png";
    static constexpr const char* kIconSlot = "icon";
    static constexpr const char* kSleepSlot = "zzz";
    static constexpr const char* kClickBoxSlot = "clickBox";
    static constexpr const char* kDefaultSkin = "pao01";
    static constexpr const char* kDebounceKey = "thoughtClick";
    static constexpr long kDebounceMs = 500;
    static constexpr float kTouchFlagClearDelay = 0.05f;

    using ClickCallback = std::function<void(eng::Node*, YKTouchEvent*)>;

    // A hidden bubble; null when its layout cannot be read or has no skeleton "bubble".
    static ThoughtBubble* create();
    ~ThoughtBubble() override;
    [[nodiscard]] bool init() override;
    void onExit() override;

    void setBubbleSkin(const char* skin);
    // The sleep picture goes into the slot "zzz" (and empties "icon"); any
    // other picture into "icon" ("zzz" keeps what it shows).
    void setToughtContent(const char* file);
    void setOnBubbleClick(const ClickCallback& callback) { _onClick = callback; }

    void show();
    void showDirect();
    void hide();
    void hideDirect();
    // From now on the flipped animations are used (there is no way back).
    void setFlipX() { _flipped = true; }
    // From now on the bubble refuses every touch.
    void setShowOnly() { _showOnly = true; }
    void hideAndRunSelector(eng::Node* node, YKTouchEvent* event);

    bool onBubbleTouchAble(eng::Node* node, YKTouchEvent* event);
    bool onBubbleWillMoveTo(eng::Node* node, YKTouchEvent* event);
    void onBubbleTouchEnded(eng::Node* node, YKTouchEvent* event);
    void onSkeletonCompleted(int track, int loopCount);

    // The bubble skeleton; owners switch its press effect back on.
    YKSkeletonAnimation* getBubble() const { return _bubble; }
    YKLayerJson1x* getLayout() const { return _layout; }
    bool isShown() const { return _shown; }
    bool isFlipped() const { return _flipped; }
    bool isShowOnly() const { return _showOnly; }

protected:
    ThoughtBubble();
    template <typename T, typename Init>
    friend T* eng::createInitialisedBy(Init&& init);

private:
    // The animation name with the flipped suffix when flipped.
    std::string variant(const char* name) const;
    bool isInClickBox(eng::Touch* touch) const;

    YKSkeletonAnimation* _bubble = nullptr;
    YKLayerJson1x* _layout = nullptr;
    YKSprite* _thought = nullptr;
    ClickCallback _onClick;
    bool _flipped = false;
    bool _showOnly = false;
    bool _shown = false;
    // An accepted touch of this bubble is down (it set the bubble-touch flag).
    bool _touchHeld = false;
};
