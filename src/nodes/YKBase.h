#pragma once
// YKBase: the mix-in that makes an engine node interactive. Every node kind of
// the library derives from an engine node class first and from YKBase second.
//
// It gives its node touch listeners (registered on enter, removed on exit),
// hit testing, click, double click, drag, pinch zoom and rotation, press
// feedback, a selected state, ending a touch from code; and the node state of
// the library: enabled and grey states, opacity and colour over a subtree,
// canned actions, saved properties, user data, following another node,
// conversions between node spaces and cloning.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/math/Math.h"
#include "nodes/YKTouchEvent.h"

namespace eng {
class Action;
class Event;
class EventDispatcher;
class EventListener;
struct ListenerFetchRange;
class EventListenerCustom;
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Node;
class Ref;
class Scheduler;
class Touch;
} // namespace eng

using YKTouchCallback = std::function<void(eng::Node*, YKTouchEvent*)>;
using YKTouchCheckCallback = std::function<bool(eng::Node*, YKTouchEvent*)>;
using YKSelectedCallback = std::function<void(eng::Node*, bool)>;

class YKBase {
public:
    // The custom event that ends every touch in progress (a full-screen advert starts).
    static constexpr const char* FREE_STARTED_EVENT = "_qmGetFreeStartedYKBase";
    // Passed as z-order to cloneToNode: keep the source node's local z-order.
    static constexpr int KEEP_Z_ORDER = -99999;

    // --- callbacks ----------------------------------------------------------
    void setOnTouchAble(const YKTouchCheckCallback& f) { _callbacks.onTouchAble = f; }
    void setOnWillMoveTo(const YKTouchCheckCallback& f);
    void setOnMoving(const YKTouchCallback& f);
    void setOnMoveEnded(const YKTouchCallback& f);
    void setOnClick(const YKTouchCallback& f);
    void setOnDoubleClick(const YKTouchCallback& f);
    void setOnTouchEnded(const YKTouchCallback& f) { _callbacks.onTouchEnded = f; }
    void setOnTouchCancelled(const YKTouchCallback& f) { _callbacks.onTouchCancelled = f; }
    void setOnSelected(const YKSelectedCallback& f) { _callbacks.onSelected = f; }
    // Whether a click callback is set (dialogs press their back button only then).
    bool hasOnClick() const { return static_cast<bool>(_callbacks.onClick); }

    // Each touch step goes through these; node kinds override and chain to them.
    virtual bool doEventTouchAble(eng::Node* node, YKTouchEvent* event);
    virtual void doEventClick(eng::Node* node, YKTouchEvent* event);
    virtual void doEventDblClick(eng::Node* node, YKTouchEvent* event);
    virtual bool doEventWillMoveTo(eng::Node* node, YKTouchEvent* event);
    virtual void doEventMoving(eng::Node* node, YKTouchEvent* event);
    virtual void doEventMoveEnded(eng::Node* node, YKTouchEvent* event);
    virtual void doEventSelected(eng::Node* node, bool selected);
    virtual void doEventTouchEnded(eng::Node* node, YKTouchEvent* event);
    virtual void doEventTouchCancelled(eng::Node* node, YKTouchEvent* event);
    // Called first in the node kind's enter and exit hooks.
    virtual void doOnEnter();
    virtual void doOnExit();

    virtual ~YKBase();

    // --- touch settings -----------------------------------------------------
    virtual int64_t getDoubleClickSpeed() { return _settings.doubleClickSpeed; }
    virtual void setDoubleClickSpeed(int64_t ms) { _settings.doubleClickSpeed = ms; }
    virtual bool getClickEffect() { return _press.clickEffect; }
    virtual void setClickEffect(bool on) { _press.clickEffect = on; }
    virtual bool getHorizontalMove() { return _settings.horizontalMove; }
    virtual void setHorizontalMove(bool on) { _settings.horizontalMove = on; }
    virtual bool getVerticalMove() { return _settings.verticalMove; }
    virtual void setVerticalMove(bool on) { _settings.verticalMove = on; }
    virtual bool getMoveEffect() { return _press.moveEffect; }
    virtual void setMoveEffect(bool on) { _press.moveEffect = on; }
    virtual const eng::Rect& getMoveAbleRect() { return _settings.moveAbleRect; }
    virtual void setMoveAbleRect(const eng::Rect& r) { _settings.moveAbleRect = r; }
    virtual float getZoomMinScale() { return _settings.zoomMinScale; }
    virtual void setZoomMinScale(float s) { _settings.zoomMinScale = s; }
    virtual float getZoomMaxScale() { return _settings.zoomMaxScale; }
    virtual void setZoomMaxScale(float s) { _settings.zoomMaxScale = s; }
    virtual bool getEffectOpacityEnabled() { return _press.effectOpacityEnabled; }
    virtual void setEffectOpacityEnabled(bool on) { _press.effectOpacityEnabled = on; }
    virtual uint8_t getEffectOpacity() { return _press.effectOpacity; }
    virtual void setEffectOpacity(uint8_t o) { _press.effectOpacity = o; }
    virtual bool getEffectColorEnabled() { return _press.effectColorEnabled; }
    virtual void setEffectColorEnabled(bool on) { _press.effectColorEnabled = on; }
    virtual const eng::Color3B& getEffectColor() { return _press.effectColor; }
    virtual void setEffectColor(const eng::Color3B& c) { _press.effectColor = c; }
    virtual bool getTouchOneNodeOnce() { return _settings.touchOneNodeOnce; }
    virtual void setTouchOneNodeOnce(bool on) { _settings.touchOneNodeOnce = on; }

    // --- listeners ----------------------------------------------------------
    virtual void autoAddTouchEventListener();
    virtual void addTouchEventListener(bool oneByOne, bool allAtOnce);
    virtual void removeTouchEventListener();

    // --- hit test and touch handlers ----------------------------------------
    virtual bool containsTouchLocation(eng::Touch* touch);
    virtual bool touchBegan(eng::Touch* touch, eng::Event* event);
    virtual void touchMoved(eng::Touch* touch, eng::Event* event);
    virtual void touchEnded(eng::Touch* touch, eng::Event* event);
    virtual void touchCancelled(eng::Touch* touch, eng::Event* event);
    virtual void touchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void touchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void touchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void touchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event);

    virtual int getAnimationActionTag() { return _settings.animationActionTag; }
    virtual void setAnimationActionTag(int tag) { _settings.animationActionTag = tag; }

    // --- operations every node kind implements --------------------------------
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() = 0;
    virtual eng::Size getContentScaleSize() = 0;
    virtual eng::Rect getContentRectInWorld() = 0;
    virtual eng::Rect getContentRectInNode() = 0;
    // Whether getContentRectInWorld() depends on nothing but transforms,
    // content sizes and children, so that a rectangle kept while the transform
    // epoch and the scene-graph revision stay the same is still the answer.
    // False here (skeletons and 3D sprites measure what they show); sprites
    // say true, layers when every YKBase child does. A kind that measures
    // anything else in these operations answers false.
    virtual bool isContentRectKeptByTransforms() { return false; }

    // --- opacity and colour over a subtree --------------------------------------
    virtual void setOpacityAndChildren(uint8_t opacity);
    virtual void setColorAndChildren(const eng::Color3B& color);

    // --- canned actions -------------------------------------------------------
    virtual void runActionFadeIn(float duration, float delay, bool show, int depth, bool stopFirst);
    virtual void runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth, bool stopFirst);
    virtual void runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth, bool stopFirst);
    virtual void runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopFirst);
    // target: 0..255 an opacity, -1 back to each node's present opacity, -2 to
    // the saved opacity; other negative values start from 0.
    virtual void runActionFadeTo(float duration, int target, float delay, bool show, int depth, bool stopFirst);
    virtual void runActionMoveIn(float duration, const eng::Vec2& offset, float delay);
    virtual void runActionMoveOut(float duration, const eng::Vec2& offset, float delay);
    virtual void runActionMoveTo(float duration, const eng::Vec2& to, float delay);
    virtual void runActionDelayRemoveSelf(float delay);
    virtual void runActionDelay(float delay, const std::function<void()>& fn);
    virtual void runActionRepeat(float interval, unsigned int count, const std::function<void()>& fn);
    virtual void runActionRepeatForever(float interval, const std::function<void()>& fn);

    virtual YKBase* clone(bool withTouch, bool withPlainNodes) = 0;

    // --- enabled and grey ---------------------------------------------------------
    virtual void setEnabled(bool enabled, bool recursive);
    virtual bool isEnabled() { return _settings.enabled; }
    virtual void setGrayEnabled(bool gray, bool recursive);
    virtual bool isGrayEnabled() { return _node.grayEnabled; }

    // Pressed and disabled pictures: a separator starting with "|" makes the
    // suffix a whole file name.
    virtual void loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const char* separator, bool async) = 0;

    // --- capabilities -----------------------------------------------------------
    void setClickAble(bool able);
    bool isClickAble() const { return _settings.clickAble; }
    void setMoveAble(bool able);
    bool isMoveAble() const { return _settings.moveAble; }
    void setZoomAble(bool able, bool anchorToPinchCenter);
    bool isZoomAble() const { return _settings.zoomAble; }
    void setRotateAble(bool able, bool anchorToPinchCenter);
    bool isRotateAble() const { return _settings.rotateAble; }
    void setRelativeMove(bool on) { _settings.relativeMove = on; }
    bool isRelativeMove() const { return _settings.relativeMove; }
    void setInvisibleTouchAble(bool on) { _settings.invisibleTouchAble = on; }
    bool isInvisibleTouchAble() const { return _settings.invisibleTouchAble; }

    void setTouchPriority(int priority);
    int getTouchPriority() const { return _settings.touchPriority; }
    void setTouchSwallowsTouches(bool swallow);
    bool isTouchSwallowsTouches() const { return _settings.touchSwallowsTouches; }
    void setAutoRegisterTouchEventListener(bool on, bool recursive);
    bool isAutoRegisterTouchEventListener() const { return _settings.autoRegisterTouchEventListener; }
    void resetVariable();

    // --- custom hit rectangles ------------------------------------------------------
    void setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace);
    void setCustomizeHollowTouchRect(const eng::Rect& rect);
    const eng::Rect& getCustomizeTouchRect() const { return _rects.custom; }
    const eng::Rect& getCustomizeHollowTouchRect() const { return _rects.hollow; }
    void cancelCustomizeTouchRect() { _rects.customEnabled = false; }
    void cancelCustomizeHollowTouchRect() { _rects.hollowEnabled = false; }
    bool isCustomizeTouchRectEnabled() const { return _rects.customEnabled; }
    bool isCustomizeTouchRectInNode() const { return _rects.customInNode; }

    // --- ending a touch from code ------------------------------------------------------
    // Ends the touch as if the finger had been lifted, on the next scheduler pass.
    void endThisTouch(eng::Touch* touch);
    // Forgets the touch at once; no callback runs.
    void cancelThisTouch(eng::Touch* touch);
    bool isClick() const { return _touch.clickCandidate; }
    void setIsClick(bool click) { _touch.clickCandidate = click; }
    bool isTouchStarted() const { return _touch.started; }
    bool isEndedByCode() const { return _touch.endedByCode; }
    static int getGlobalMovingTouchId() { return s_globalMovingTouchId; }
    // No touch moves any node; end-touch keys count from 1 again.
    static void resetGlobalTouchState();

    // --- press feedback ------------------------------------------------------------------
    void setEffect(bool on);
    void setIsSelected(bool selected);
    bool isSelected() const { return _press.selected; }
    void defaultClickMoveEffect();
    void noClickMoveEffect();
    // A null separator means no pressed picture; a null suffix keeps the old one.
    void setSelectedSpriteSuffix(const char* separator, const char* suffix, bool async);
    void setSelectedFileName(const char* file) { setSelectedSpriteSuffix("|", file, false); }
    const char* getSelectedSpriteSeparator() const { return _press.selectedSpriteSeparator; }
    const std::string& getSelectedSpriteSuffix() const { return _press.selectedSpriteSuffix; }
    void setDisabledSpriteSuffix(const char* separator, const char* suffix);
    void setDisabledFileName(const char* file) { setDisabledSpriteSuffix("|", file); }
    const char* getDisabledSpriteSeparator() const { return _press.disabledSpriteSeparator; }
    const std::string& getDisabledSpriteSuffix() const { return _press.disabledSpriteSuffix; }
    void setNormalFileName(const char* file) { _press.normalFileName = file ? file : ""; }
    const std::string& getNormalFileName() const { return _press.normalFileName; }

    // --- node access -----------------------------------------------------------------
    // The node this object is part of; null while there is none (in YKBase's
    // own constructor and destructor). The node kinds answer without a cast.
    virtual eng::Node* nodeInstance();
    virtual const eng::Node* nodeInstance() const;
    static YKBase* convertToYKBase(eng::Node* node);
    // 1 sprite kinds, 2 layer kinds, 3 skeletal animations, 4 3D sprites, 0 otherwise.
    static int nodeYKInstanceType(eng::Node* node);
    int getYKInstanceType();
    // A new event record for the touch; the caller frees it.
    YKTouchEvent* newTouchEvent(eng::Touch* touch);

    // --- saved properties -------------------------------------------------------------
    void saveCurrentPosition();
    void restoreSavedPosition(float duration);
    void restoreSavedPosition(float duration, bool enabledDuring, bool enabledAfter, bool recursive, float delay,
                              const std::function<void()>& fn);
    void saveCurrentScale();
    void restoreSavedScale(float duration);
    void saveCurrentZOrder();
    void restoreSavedZOrder();
    void saveCurrentGlobalZOrder();
    void restoreSavedGlobalZOrder();
    void saveCurrentRotation();
    void restoreSavedRotation(float duration);
    void saveCurrentVisible();
    void restoreSavedVisible();
    void saveCurrentEnabled(bool recursive);
    void restoreSavedEnabled(bool recursive);
    void saveCurrentOpacity();
    void restoreSavedOpacity(float duration);
    void saveCurrentProperties();

    const eng::Vec2& getSavedPosition() const { return _saved.position; }
    void setSavedPosition(const eng::Vec2& p) { _saved.position = p; }
    float getSavedScale() const { return _saved.scaleX; }
    float getSavedScaleX() const { return _saved.scaleX; }
    float getSavedScaleY() const { return _saved.scaleY; }
    void setSavedScaleX(float s) { _saved.scaleX = s; }
    void setSavedScaleY(float s) { _saved.scaleY = s; }
    int getSavedZOrder() const { return _saved.zOrder; }
    void setSavedZOrder(int z) { _saved.zOrder = z; }
    int getSavedGlobalZOrder() const { return _saved.globalZOrder; }
    void setSavedGlobalZOrder(int z) { _saved.globalZOrder = z; }
    float getSavedRotation() const { return _saved.rotation; }
    void setSavedRotation(float r) { _saved.rotation = r; }
    bool getSavedVisible() const { return _saved.visible; }
    void setSavedVisible(bool v) { _saved.visible = v; }
    uint8_t getSavedOpacity() const { return _saved.opacity; }
    void setSavedOpacity(uint8_t o) { _saved.opacity = o; }
    bool getSavedEnabled() const { return _saved.enabled; }
    // With recursive, also the direct YKBase children (one level only).
    void setSavedEnabled(bool value, bool recursive);

    // --- user data --------------------------------------------------------------------
    void setUserTag(float tag) { _node.userTag = tag; }
    float getUserTag() const { return _node.userTag; }
    void setUserString(const std::string& s) { _node.userString = s; }
    const std::string& getUserString() const { return _node.userString; }
    void setUserRef(eng::Ref* ref);
    eng::Ref* getUserRef() const { return _node.userRef; }

    // --- following ----------------------------------------------------------------------
    // Each frame while both run: take the target's world position (plus offset),
    // and optionally its scale and rotation. The target is not retained.
    void followNode(eng::Node* target, const eng::Vec2& offset, bool followScale, bool followRotation);
    eng::Node* getFollowingNode() const { return _follow.target; }

    // --- geometry -----------------------------------------------------------------------
    eng::Vec2 getPositionWorld();
    void setPositionWorld(const eng::Vec2& world);
    void setPositionFromNode(eng::Node* n);
    eng::Vec2 getPositionInNode(eng::Node* n);
    eng::Vec2 getPositionFromNode(eng::Node* n);
    eng::Vec2 getScaleInNode(eng::Node* n);
    eng::Vec2 getScaleFromNode(eng::Node* n);
    float getRotationInNode(eng::Node* n);
    eng::Vec2 getRotationInNodeXY(eng::Node* n);
    float getRotationFromNode(eng::Node* n);
    eng::Vec2 getRotationFromNodeXY(eng::Node* n);

    // --- cloning --------------------------------------------------------------------------
    static void copyProperties(YKBase* from, YKBase* to, bool withTouch);
    void cloneSubNodes(eng::Node* from, eng::Node* to, bool withTouch, bool withPlainNodes);
    YKBase* cloneToNode(eng::Node* target, int zOrder, bool withTouch, bool withPlainNodes);

    // --- grey program -------------------------------------------------------------------
    // Puts the grey program on an engine node (gray) or the standard textured
    // program back (not gray); nodes that draw no picture ignore it. Empty until
    // the shader sprites install it.
    using GrayProgramHandler = std::function<void(eng::Node* node, bool gray)>;
    static void setGrayProgramHandler(GrayProgramHandler handler);

    // Plain engine children that cloneSubNodes copies when asked to, beyond the
    // colour and gradient layers it copies itself: the picture kinds install the
    // sprite and nine-slice copies here. Returns null for a kind it does not copy.
    using PlainNodeCloner = std::function<eng::Node*(eng::Node* child)>;
    static void setPlainNodeCloner(PlainNodeCloner cloner);

protected:
    YKBase();
    YKBase(const YKBase&) = delete;
    YKBase& operator=(const YKBase&) = delete;

    // The node kind's answer for nodeYKInstanceType (0 here).
    virtual int ykInstanceKind() const { return 0; }
    // Memory of the kind's own that a touch's hit test reads (a kept
    // rectangle, say), handed to the touch listener to be asked for ahead.
    virtual eng::ListenerFetchRange touchTestMemory() const;

private:
    bool pressFeedbackWanted() const;
    void pressFeedbackOff();
    // World to parent space; a root node takes the world as its parent space.
    eng::Vec2 toParentSpace(const eng::Vec2& world);
    // The touch location of an event record in parent space.
    eng::Vec2 touchInParent(const eng::Vec2& world);
    void onFreeStarted();
    void followStep();
    // The node's scheduler (kept in _listeners for the destructor).
    eng::Scheduler* scheduler();
    void cancelPendingEnds();
    // The state, in groups. Node kinds reach it through the accessors above.

    // Capabilities and touch settings.
    struct TouchSettings {
        bool clickAble = false;
        bool moveAble = false;
        bool zoomAble = false;
        bool rotateAble = false;
        bool anchorToPinchCenter = false;
        bool enabled = true;
        bool invisibleTouchAble = false;
        bool touchSwallowsTouches = true;
        int touchPriority = 0;
        bool touchOneNodeOnce = true;
        bool relativeMove = true;
        bool horizontalMove = true;
        bool verticalMove = true;
        eng::Rect moveAbleRect{0, 0, 0, 0};
        float zoomMinScale = 0.5f;
        float zoomMaxScale = 2.0f;
        int64_t doubleClickSpeed = 250;
        bool autoRegisterTouchEventListener = true;
        int animationActionTag = 0;
    };
    // Custom hit rectangles.
    struct TouchRects {
        bool customEnabled = false;
        bool customInNode = true;
        eng::Rect custom;
        bool hollowEnabled = false;
        eng::Rect hollow;
    };
    // Press feedback and the pressed and disabled pictures.
    struct PressFeedback {
        bool clickEffect = true;
        bool moveEffect = true;
        bool effectColorEnabled = true;
        eng::Color3B effectColor{166, 166, 166};
        bool effectOpacityEnabled = true;
        uint8_t effectOpacity = 200;
        bool effectOnByTouch = false;
        bool selected = false;
        const char* selectedSpriteSeparator = nullptr;  // into selectedSeparatorText, or null
        std::string selectedSpriteSuffix;
        bool selectedSpriteAsync = false;
        const char* disabledSpriteSeparator = nullptr;  // into disabledSeparatorText, or null
        std::string disabledSpriteSuffix;
        std::string selectedSeparatorText, disabledSeparatorText;
        std::string normalFileName;
    };
    struct Callbacks {
        YKTouchCheckCallback onTouchAble;
        YKTouchCheckCallback onWillMoveTo;
        YKTouchCallback onMoving;
        YKTouchCallback onMoveEnded;
        YKTouchCallback onClick;
        YKTouchCallback onDoubleClick;
        YKTouchCallback onTouchEnded;
        YKTouchCallback onTouchCancelled;
        YKSelectedCallback onSelected;
    };
    // The touch in progress.
    struct TouchState {
        bool started = false;
        int movingTouchId = -1;
        int firstTouchId = -1;
        int secondTouchId = -1;
        bool endedByCode = false;
        bool clickCandidate = false;
        eng::Vec2 nodeStartPosition;
        eng::Vec2 startInParent, startInWorld;
        eng::Vec2 lastInParent, lastInWorld;
        int64_t startTime = 0;
        int64_t lastClickTime = 0;
        // Scheduler keys of ends requested from code, not yet run.
        std::vector<std::string> pendingEndKeys;
    };
    // Dragging.
    struct DragState {
        eng::Vec2 origin;
        eng::Vec2 maxOffset;
        bool lastMoveRight = false, lastMoveUp = false;
        bool firstMove = true;
    };
    // Two-finger zoom and rotation.
    struct PinchState {
        bool secondFingerSeen = false;
        bool active = false;
        double lastDistance = 0, lastAngle = 0;
    };
    // The listeners of this object, and the scheduler and dispatcher it used,
    // held so that the destructor can cancel what is still pending even after
    // the node part is gone.
    struct Listeners {
        eng::EventListenerTouchOneByOne* oneByOne = nullptr;
        eng::EventListenerTouchAllAtOnce* allAtOnce = nullptr;
        eng::EventListenerCustom* freeStarted = nullptr;
        eng::Scheduler* scheduler = nullptr;
        eng::EventDispatcher* dispatcher = nullptr;
    };
    // Properties saved for a later restore.
    struct SavedProperties {
        eng::Vec2 position{0, 0};
        float scaleX = 1, scaleY = 1;
        int zOrder = 0;
        int globalZOrder = 0;
        float rotation = 0;
        bool enabled = true;
        bool visible = true;
        uint8_t opacity = 255;
    };
    // Grey state and user data.
    struct NodeState {
        bool grayEnabled = false;
        float userTag = -1;
        std::string userString;
        eng::Ref* userRef = nullptr;
    };
    // Following another node.
    struct Following {
        eng::Node* target = nullptr;
        eng::Vec2 offset;
        bool scale = false, rotation = false;
    };

    // What a touch that begins reads of every touchable node comes first,
    // close together: a tap is offered to each of them, and one that misses
    // reads the settings and the rectangles alone.
    TouchSettings _settings;
    TouchRects _rects;
    PinchState _pinch;
    TouchState _touch;
    DragState _drag;
    PressFeedback _press;
    Callbacks _callbacks;
    Listeners _listeners;
    SavedProperties _saved;
    NodeState _node;
    Following _follow;

    static int s_globalMovingTouchId;

    static void applyGrayProgram(eng::Node* node, bool gray);
    static eng::Node* clonePlainNode(eng::Node* child);
    static void fadeNodeTo(eng::Node* node, float duration, int target, uint8_t savedOpacity, float delay, bool show,
                           bool stopFirst);
    static void fadeNodeOut(eng::Node* node, float duration, float delay, bool hide, bool stopFirst);
};
