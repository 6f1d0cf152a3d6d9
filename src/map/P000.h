#pragma once
// P000: the town map (game number 20), the game's hub. The town's layout
// scrolls inside a container layer held at the visible origin; the invisible
// tile map lies at (0, 0) of the layout, so the map positions of characters,
// props and tile-map points are the same layout points (origin bottom left,
// y up). Zelly, the townspeople of the day's events and the patrolling
// townspeople are the game progress's characters: they outlive the scene and
// are added to each new layout on entry.
//
// Construction (init), in this order: the game scene base; the four sounds of
// the hospital games preloaded; the stored progress; the layout with the tile
// map; the new-day decision (the first entry of a process always draws one
// and counts as jump type 1, otherwise jump types 1 and 5 draw one); the heart
// bar; the characters and their controls; the fixed layers; props,
// crossings, buildings, building plots and trees; the achievement objects;
// the bird; the event props; the scene events; Zelly's house; the first
// camera placement.
//
// Entry (onEnterTransitionDidFinish) by jump type: 1 resets the run of
// all-done days and plays the wake-up, 5 plays the wake-up, 6 plays the
// completion of the game just played; any other plays nothing.
//
// The frame (update, the scene's only per-frame schedule), in this order:
// Zelly's walk, the camera, the characters' depth, the idle time; unless the
// theme-music show runs: the patrols, Zelly's house, the event townsperson
// nearest Zelly, the scene events; always: ships, the train, the phone call.
//
// Depth: everything standing on the ground gets the local z-order
// int(map height - y + 100). Fixed z-orders inside the layout: "bgLayer" 5,
// "ornamentDownLayer" 7, thought bubbles 3000, the bird in flight 3050, the
// house bubbles 3500, the tile map and "ornamentUpLayer" 4000, the thrown bag
// 4500, the walk marker 5000, the wake-up touch mask 8001.
//
// The file is one class in topic files: P000.cpp (set-up, entry, frame, the
// heads-up buttons), P000Camera.cpp, P000Walking.cpp, P000Townspeople.cpp
// (characters and events), P000DayCycle.cpp, P000PhoneBooth.cpp,
// P000Objects.cpp (buildings, props, trees), P000HeartBar.cpp, P000Bird.cpp,
// P000ThemeMusic.cpp, P000Achievements.cpp, P000Crossings.cpp,
// P000Building.cpp (building plots), P000SceneEvents.cpp and P000Minimap.cpp.
//
// The core's scenes reach the running map through its hooks
// (core/TownMapHooks.h): the heads-up buttons, the day's completion marks,
// Zelly's sleep hints and the heart bar's achievements.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/PBase.h"
#include "core/TownMapHooks.h"
#include "engine/math/Math.h"

namespace eng {
class Scene;
}
class Ai;
class Build;
class Building;
class MapCharacter;
class MapHeart;
class Model;
class ModelSprite;
class Phy;
class SceneEvent;
class ThoughtBubble;
class Tree;
class YKLayer;
class YKSkeletonAnimation;
class YKSprite;

class P000 : public PBase, public TownMapHooks {
public:
    static constexpr const char* kLayoutFile = "game/json/p000_map.json";
    static constexpr const char* kTileMapFile = "game/p000_map/tiledMap/map_64.tmx";
    static constexpr const char* kWalkMarkerPicture = "dotGray.png";
    static constexpr const char* kZellySkeletonName = "zellysk";

    // Fixed z-orders inside the layout.
    static constexpr int kBgLayerZOrder = 5;
    static constexpr int kOrnamentDownZOrder = 7;
    static constexpr int kCharacterAddZOrder = 15;  // until the first depth
    static constexpr int kThoughtBubbleZOrder = 3000;
    static constexpr int kFlyingBirdZOrder = 3050;
    static constexpr int kHouseBubbleZOrder = 3500;
    static constexpr int kTileMapZOrder = 4000;
    static constexpr int kOrnamentUpZOrder = 4000;
    static constexpr int kThrownBagZOrder = 4500;
    static constexpr int kWalkMarkerZOrder = 5000;
    static constexpr int kWakeUpMaskZOrder = 8001;
    static constexpr int kZellyBuildZOrder = 10000;  // until the first frame
    // The map's dialogs sit on the scene layer.
    static constexpr int kPopupQuestionZOrder = 9999;
    static constexpr int kDialogZOrder = 99999;
    // The heart bar sits in the menu layer.
    static constexpr int kHeartBarZOrder = 4999;

    // The heads-up buttons move by this much each way.
    static constexpr float kButtonShift = 150;
    static constexpr float kButtonMoveSeconds = 0.3f;
    static constexpr float kButtonInDelay = 0.13f;

    // Walking.
    static constexpr float kZellyMapSpeed = 150;
    static constexpr float kRepathSeconds = 0.1f;
    static constexpr float kArriveSeconds = 0.15f;
    static constexpr float kTapMaxDrag = 15;  // world points, each axis
    static constexpr const char* kFootstepWalkKey = "Effect:zelly_footstep_walk";
    static constexpr const char* kFootstepRunKey = "Effect:zelly_footstep_run";
    static constexpr const char* kTapParticle = "particles/zelly.plist";
    // Squared distances: Zelly beside a point, and within reach of an event.
    static constexpr float kNearPointSquared = 11250;
    static constexpr float kReachPointSquared = 22500;
    static constexpr float kEventReachSquared = 40000;
    static constexpr float kIdleChatterSeconds = 10;
    // A townsperson that found no way to its next patrol point waits this long
    // before it searches again (rather than searching every frame).
    static constexpr float kPatrolRetrySeconds = 1;

    // --- the scene ----------------------------------------------------------------------
    // The registered scene of number 20: the map layer in a new scene (the
    // layer is added even when its init fails).
    static eng::Scene* createScene(void* argument);
    // Queues the map's layouts for background preloading; true.
    static bool asyncLoadSceneResource();
    // The map of the running scene, or null when the map is not running.
    static P000* running();
    // Back to the start of a process: the next build is the first entry.
    static void resetForProcess();
    static bool isFirstEntry() { return s_isFirstEntry; }

    P000();
    ~P000() override;

    [[nodiscard]] bool init() override;
    void initSceneJson(const char* file) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;
    GameNumber getGameNumber() override { return kGameNumberMap; }

    virtual MapHeart* getMapHeart();
    virtual void setMapHeart(MapHeart* heart);

    // Gives the decorative layers their fixed depths and sorts the loose
    // ornaments with the characters.
    void initFixedLayer();
    // The heads-up buttons go off (popup menu left, heart bar right) and come
    // back; each call moves them 150 points, so callers pair them.
    void buttonOutScreen() override;
    void buttonInScreen() override;

    // --- camera and depth (P000Camera.cpp) ------------------------------------------------
    // Keeps Zelly in view: only while she walks (or when forced), with a dead
    // zone in the middle of the screen and the layout clamped at the map's edges.
    void setViewPoint(bool force);
    void dynamicSetZOrder();
    void setZOrderWithMap(eng::Node* node);
    // The map depth of a layout y.
    int mapDepthOf(float y) const;

    // --- walking Zelly (P000Walking.cpp) ------------------------------------------------------
    bool onZellyTouchAble(eng::Node* node, YKTouchEvent* event);
    bool onZellyWillMoveTo(eng::Node* node, YKTouchEvent* event);
    void onZellyTouchEnded(eng::Node* node, YKTouchEvent* event);
    void zellyMove(float dt);
    // Within 106 points of the point (near) or within 150.
    bool isZellyNearPoint(eng::Vec2 point, bool near);

    // --- townspeople and events (P000Townspeople.cpp) --------------------------------------------
    void initModel(bool newDay);
    void initModelControl();
    void initGameEventSkeleton();
    void autoPatrol();
    void checkGameEvent();
    void onModelClick(eng::Node* node, YKTouchEvent* event);
    // A tap on an event townsperson's bubble.
    void onEventBubbleClick(ModelSprite* townsperson);
    void ckeckModelGameEvent(ModelSprite* townsperson);
    bool onEventTipTouchAble(eng::Node* node, YKTouchEvent* event);
    bool onEventTipWillMoveTo(eng::Node* node, YKTouchEvent* event);
    void onEventTipTouchEnded(eng::Node* node, YKTouchEvent* event);

    // --- the day (P000DayCycle.cpp) ---------------------------------------------------------------
    // Who asks whether a new day should start.
    enum class NewDayAsker { ZellyBubble, SleepBubble, Minimap };
    void wakeUpAni();
    void gameCompleteAni();
    void initZellyHome();
    void closeToHome();
    void getGohomePhase();
    void zellyGoHome();
    void zellySleepTips() override;
    void resetAllComplete() override;
    // The heart bar's achievements (the core's hooks into the map).
    void showAchievement() override;
    void onClothBubbleClick();
    void onSleepBubbleClick();
    void onZellyBubbleClick();
    void showNewDayQuestion(NewDayAsker asker);

    // --- the phone booth (P000PhoneBooth.cpp) --------------------------------------------------------
    void playZellyCall(Ai* booth);
    void checkZellyCall();
    void zellyDoCall();

    // --- buildings, props and trees (P000Objects.cpp) ------------------------------------------------
    // The key of a placeholder: the text after the first "_" of its layout
    // name; with withTag its last two characters go, and a tag not 0 is
    // appended in two digits. "" when the name has no usable "_".
    std::string getKeyWithSprite(eng::Node* placeholder, bool withTag);
    void initAiElement();
    void initBuildingElement();
    void initTreeElement();
    const std::vector<Ai*>& getAiList() const { return _aiList; }
    const std::vector<Building*>& getBuildingList() const { return _buildingList; }
    const std::vector<Tree*>& getTreeList() const { return _treeList; }
    Building* getHomeBuilding() const { return _homeBuilding; }
    Building* getOperaBuilding() const { return _operaBuilding; }
    Ai* getPhoneBooth() const { return _phoneBooth; }

    // --- the heart bar (P000HeartBar.cpp) --------------------------------------------------------------
    void initHeartLayer();

    // --- the minimap (P000Minimap.cpp) -----------------------------------------------------------------
    // The heart bar's minimap button: the buttons go off and the minimap slides in.
    void onMiniMapCallback(eng::Node* node, YKTouchEvent* event);
    // The minimap has slid out: the new-day question when the player chose
    // to skip (the buttons come back with its answer), otherwise the buttons
    // come back and the achievements are tested again.
    void onMinimapHideback(bool skip);

    // --- crossings (P000Crossings.cpp), building plots (P000Building.cpp) ------------------------------
    void initPhyElement();
    // Crossing n (1 .. 4); null when there is none.
    Phy* getPhy(int number) const;
    const std::vector<Phy*>& getPhyList() const { return _phyList; }
    void initBuildFeildElement();
    // The building plot of a place (1 .. 9); null when there is none.
    Build* getBuild(int place);
    const std::vector<Build*>& getBuildList() const { return _buildList; }

    // --- scene events: deliveries, ships, the train (P000SceneEvents.cpp) ------------------------------
    static constexpr float kShipSeconds = 60;           // a new ship at most this often
    static constexpr float kShipHornSquared = 112500;   // Zelly this near a waiting ship
    static constexpr int kShipStartEntries = 3;         // entries past the wharf that start it
    static constexpr float kBagLift = 65;               // the bag flies this far above feet
    static constexpr float kBagWaitSeconds = 2;
    static constexpr float kBagFlightSeconds = 0.5f;
    static constexpr float kTipTurnSeconds = 0.5f;
    void initSceneEvent();
    void initSceneEventTips(YKLayer* container);
    void checkSceneEvent();
    void checkAddShipEvent(float dt);
    void checkAddTrainEvent();
    // Throws the delivery's bag between Zelly and its current target;
    // nothing while a bag is in the air.
    void throwBag(SceneEvent* event);
    // The pick-up and the hand-over, at the end of a throw.
    void sendComplete(SceneEvent* event);
    void ReceiveComplete(SceneEvent* event);
    float getShipTimer() const { return _shipTimer; }
    bool isShipHornOn(int place) const { return place >= 1 && place <= 2 && _shipHorn[place - 1]; }
    bool isTrainArmed() const { return _trainArmed; }
    // The heart bar's part of the map objects' rewards.
    void showMapAchievement();
    void refreshMapHeartCount();
    void showSceneCompleteHeart(int kind, eng::Vec2 position);

    // --- the bird and its egg (P000Bird.cpp) --------------------------------------------------------
    // The bird is the progress's (one per day); the map owns the bird that
    // flies off the map and the egg. The bird's node tag is its waypoint (1 to
    // 6; 0 while it is away) and its user tag its colour (0 to 3, skin "01" to
    // "04").
    static constexpr const char* kBirdJson = "game/skeleton/map/bird.json";
    static constexpr const char* kBirdAtlas = "game/skeleton/map/bird.atlas";
    static constexpr const char* kEggJson = "game/skeleton/map/egg.json";
    static constexpr const char* kEggAtlas = "game/skeleton/map/egg.atlas";
    static constexpr const char* kBirdParticle = "particles/marlix.plist";
    static constexpr const char* kEggSound = "P000:sfx_01";
    static constexpr int kBirdRouteEnd = 6;      // the last waypoint of the route
    static constexpr int kBirdOffMap = 7;        // the waypoint off the map
    static constexpr float kBirdSpeed = 120;     // points per second
    static constexpr float kEggWaitSeconds = 2;  // shown, before it calls
    static constexpr float kEggFadeSeconds = 0.5f;
    static constexpr float kBirdHeartLift = 140;
    static constexpr int kBirdTouchPriority = 2;
    static constexpr int kBirdFlightActionTag = 30501;
    // The egg: at rest (hidden), waiting to be tapped, tapped (its reaction
    // playing), hatching (fading away).
    enum class EggState { Resting, Waiting, Tapped, Hatching };

    void initMarlixBird(bool newDay);
    // A new colour unlike the bird's (random) or the stored last one.
    void randomBirdColor(bool random);
    // The bird faces the waypoint after its own.
    void setBirdDirection();
    // The layout point of waypoint n; false (point untouched) when the layout
    // has no such waypoint.
    bool getWaypoint(int n, eng::Vec2& point) const;
    void flyToNextWay(int n);
    void randomGetHeartWithBird();
    void onBirdClick(eng::Node* node, YKTouchEvent* event);
    void onBirdComplete(int track, int loopCount);
    void onEggClick(eng::Node* node, YKTouchEvent* event);
    void onEggComplete(int track, int loopCount);
    YKSkeletonAnimation* getLeavingBird() const { return _leavingBird; }
    YKSkeletonAnimation* getEgg() const { return _egg; }
    EggState getEggState() const { return _eggState; }
    bool isBirdFlightAsked() const { return _isBirdFlightAsked; }

    // --- the theme-music show (P000ThemeMusic.cpp) ------------------------------------------------------
    static constexpr const char* kThemeMusicKey = "BGM:p000_map_theme";
    static constexpr const char* kMapMusicKey = "BGM:p000_map";
    static constexpr float kDeliveryTipTurnSeconds = 0.5f;
    void themeModeTime();
    void themeModeOver();
    // The props, buildings, trees and built plots play their show loops (on)
    // or rest again (off), each by the state in its skeleton's user tag.
    void playObjectsInShow(bool on);

    // --- achievements (P000Achievements.cpp) ---------------------------------------------------------
    static constexpr const char* kAchievementBoardName = "achievementLayer";
    static constexpr const char* kAchievementTouchName = "achievementCon";
    static constexpr float kGemFadeSeconds = 0.5f;
    static constexpr float kBoardPulseSeconds = 0.15f;
    static constexpr float kBoardPulseScale = 1.1f;
    void initAchievementLayer();
    // The board's gem of the slot sparkles and fades in.
    void getAchievement(int slot);
    bool onAchievementTouchAble(eng::Node* node, YKTouchEvent* event);
    bool onAchievementWillMoveTo(eng::Node* node, YKTouchEvent* event);
    void onAchievementTouchEnded(eng::Node* node, YKTouchEvent* event);
    // One heart flown from a world point into the heart bar (and counted).
    void giveHeartFrom(eng::Vec2 worldPoint);
    // Opens the achievements dialog on this map; false when none opened.
    bool openAchievementsBoard();
    YKLayer* getAchievementBoard() const { return _achievementBoard; }
    // The board's gem of a slot (0 .. 11); null when the layout has none.
    eng::Node* getAchievementGem(int slot) const;

    // --- inspection --------------------------------------------------------------------------------------
    YKLayer* getMapContainer() const { return _mapContainer; }
    YKSprite* getWalkMarker() const { return _walkMarker; }
    bool isWalking() const { return _isWalking; }
    int getFootstepState() const { return _footstepState; }
    float getIdleTime() const { return _idleTime; }
    eng::Vec2 getLastPathTarget() const { return _lastPathTarget; }
    bool isGoingToSceneEvent() const { return _isGoingToSceneEvent; }
    bool isThrowingBag() const { return _isThrowingBag; }
    int getGoHomePhase() const { return _goHomePhase; }
    bool isNewDayAsked() const { return _isNewDayAsked; }
    bool isDayCountPending() const { return _isDayCountPending; }
    bool isNearHome() const { return _isNearHome; }
    ThoughtBubble* getSleepBubble() const { return _sleepBubble; }
    ThoughtBubble* getClothBubble() const { return _clothBubble; }
    YKSprite* getEventTips() const { return _eventTips; }
    YKSprite* getEventThrow() const { return _eventThrow; }
    // Whether the last build drew a new day.
    bool isNewDay() const { return _isNewDay; }

    // The game progress's characters as the map's walking characters (null
    // for a character of another kind, as the core's stand-ins are).
    static ModelSprite* asModel(MapCharacter* character);
    static ModelSprite* zelly();

protected:
    // Zelly's hint arrows: on (now, or after their pause) and off.
    void startZellyTips(bool now);
    void stopZellyTips();
    // The heart bar's part of the buttons going off and coming back
    // (P000HeartBar.cpp).
    void heartBarOutScreen();
    void heartBarInScreen();
    // The day cycle's steps (P000DayCycle.cpp): the end of the wake-up walk;
    // the layout's waves; going home with the heads-up buttons already off
    // (buttonsOut) or not; the scene change at the door; going home given
    // up (she comes back out, awake, the buttons back); a scene change that
    // starts unless one is under way (true when it runs).
    void wakeUpEnd();
    void playWaves();
    void goHome(bool buttonsOut);
    void goHomeSceneChange();
    void cancelGoingHome(const char* why);
    bool startSceneChange(GameNumber number);
    // Lets go of the props, buildings and trees (P000Objects.cpp).
    void releaseObjectLists();
    // Makes one of those lists from a layer's placeholders (P000Objects.cpp).
    template <typename Object, typename Make>
    void initObjectList(const char* layerName, bool withTag, std::vector<Object*>& list, Make make);
    // Lets go of the crossings and building plots (their pieces).
    void releaseSiteLists();
    // Zelly's own thought bubble follows her "bubbleLayer".
    void placeZellyBubble();
    // A new thought bubble for a character (the default skin when null), in
    // the layout at its "bubbleLayer"; null without a layout.
    ThoughtBubble* attachBubble(ModelSprite* character, const char* skin);
    void placeBubbleOf(ModelSprite* character);
    // An event townsperson's bubble shown and hidden.
    void showEventBubble(ModelSprite* townsperson);
    void hideEventBubble(ModelSprite* townsperson);
    // A townsperson without a way to walk waits before it searches again.
    void waitBeforePatrol(ModelSprite* townsperson);
    // The skeleton of tree number n of the tree list (P000Objects.cpp) and
    // the building skeleton of plot n (the construction sites' piece); null
    // when there is none.
    YKSkeletonAnimation* treeSkeletonOf(int n);
    YKSkeletonAnimation* plotBuildingSkeletonOf(int n);
    // A touch callback that calls into this map only while the map lives (the
    // characters outlive the scene that bound their callbacks).
    YKTouchCallback whileAlive(void (P000::*handler)(eng::Node*, YKTouchEvent*));
    YKTouchCheckCallback whileAlive(bool (P000::*handler)(eng::Node*, YKTouchEvent*));
    // Puts a character of the progress into the layout at z-order 15
    // (taking it out of a layout it still stands in).
    void addCharacterToLayout(eng::Node* character);

    YKLayer* _mapContainer = nullptr;
    int _footstepState = 0;
    MapHeart* _mapHeart = nullptr;
    YKSprite* _walkMarker = nullptr;
    bool _isWalking = false;
    float _repathTimer = 0;
    float _arriveTimer = 0;
    eng::Vec2 _lastPathTarget{0, 0};
    int64_t _lastTapTime = 0;
    float _idleTime = 0;
    Ai* _phoneBooth = nullptr;
    // Each list holds one reference to each of its objects.
    std::vector<Ai*> _aiList;
    std::vector<Phy*> _phyList;
    std::vector<Building*> _buildingList;
    std::vector<Build*> _buildList;
    std::vector<Tree*> _treeList;
    Building* _homeBuilding = nullptr;
    Building* _operaBuilding = nullptr;
    bool _isGoingToSceneEvent = false;
    bool _isThrowingBag = false;
    YKSprite* _eventTips = nullptr;
    YKSprite* _eventThrow = nullptr;
    int _goHomePhase = 0;
    bool _isNewDayAsked = false;
    ThoughtBubble* _sleepBubble = nullptr;
    ThoughtBubble* _clothBubble = nullptr;
    bool _isDayCountPending = false;
    bool _isNearHome = false;
    bool _isNewDay = false;
    // Scene events: the horn latch of each wharf place, the new-ship timer,
    // the train trigger armed.
    bool _shipHorn[2] = {false, false};
    float _shipTimer = 0;
    bool _trainArmed = false;

    // The bird, its egg and the theme-music show (P000Bird.cpp, P000ThemeMusic.cpp).
    YKSkeletonAnimation* _leavingBird = nullptr;  // children of the layout
    YKSkeletonAnimation* _egg = nullptr;
    bool _isBirdFlightAsked = false;
    EggState _eggState = EggState::Resting;
    // The achievement board of the layout (P000Achievements.cpp).
    YKLayer* _achievementBoard = nullptr;

private:
    // Lives as long as the map; callbacks bound to characters hold it weakly.
    std::shared_ptr<P000*> _alive = std::make_shared<P000*>(this);
    static bool s_isFirstEntry;
};
