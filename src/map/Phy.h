#pragma once
// Phy: one of the town's four crossings, the two road blocks with a traffic
// light before the railway (1 and 2, each other's partner) and the two lifting
// bridges over the river (3 and 4). A crossing opens and closes its area of
// the tile map ("01" .. "04"), so that the path search routes people across it
// or round it, and keeps its state in the key-value store ("is_phy_0n_free",
// default true: open), which the tile map reads when it loads.
//
//   open --changePhyState(false)--> closing ("aniStop"; area blocked and stored
//   closed at once) --> closed --changePhyState(true)--> opening ("aniCross";
//   still blocked) --> open (area walkable and stored open when it ends)
//
// A tap toggles a crossing (a road block closed by a tap opens by itself 6 s
// later; a bridge stays as it is put) unless somebody stands in its area.
// With a train or a ship waiting, the right tap, or Zelly's walking (the
// scene-event checks of the map), starts a run instead: the crossings close,
// the train or ship passes as a layout animation, and 7 s later the crossings
// open, the run is counted and removed, and Zelly gets her sparkles.
//
// A run, an opening or a pending re-opening that the scene leaves before it
// ends is settled when the crossing leaves the stage: the run is counted once
// and removed, and the crossing is stored and opened as it was heading to, so
// no event stays "running" and no crossing stays closed that nobody closed.
//
// The map object replaces the layout layer "phy_0n"; its parts (children of
// that layer) are moved into the map layout: a road block's "..._specific"
// becomes its traffic light, its other parts are hidden; a bridge remembers
// its parts, the fixed deck shown while it is open.
//
// Main thread only.
#include <string>
#include <vector>

#include "engine/scene/Node.h"

class P000;
class YKLayerJson1x;
class YKSkeletonAnimation;
class YKTouchEvent;

class Phy : public eng::Node {
public:
    enum Kind : int { kRoadBlock = 1, kBridge = 2 };
    static constexpr int kCount = 4;
    static constexpr int kTouchPriority = 3;
    static constexpr long kDebounceMs = 150;
    static constexpr float kRaiseDelay = 0.7f;   // closing before a run starts
    static constexpr float kRunSeconds = 7;      // the train or ship passing
    static constexpr float kReopenSeconds = 6;   // a road block closed by a tap
    // Tags of the run sequences on the map layout (one per crossing).
    static constexpr int kRunActionTag = 71120;
    // Scene-event kinds and the counters they go to.
    static constexpr int kShipEvent = 3;
    static constexpr int kTrainEvent = 4;

    // The skeleton name of crossing n (1 .. 4); "" for another number.
    static const char* skeletonNameOf(int number);
    // "is_phy_%02d_free".
    static std::string storeKeyOf(int number);
    // The tile area "%02d".
    static std::string areaOf(int number);
    // The stored state of crossing n (true: open).
    static bool isStoredOpen(int number);

    // Constructs and initialises; autoreleased; null when the skeleton
    // cannot be made.
    static Phy* create(P000* scene, YKLayerJson1x* layout, const std::string& name, int number);
    ~Phy() override;

    // The partner (crossings 1 and 2); null for the bridges.
    virtual Phy* getTeam() const { return _team; }
    virtual void setTeam(Phy* team) { _team = team; }

    // Takes one part of the crossing's layer (already moved into the layout).
    void addSubPhy(const std::string& partName);
    // Shows the stored state (the tile areas follow the same keys through the
    // tile map).
    void loadCrossState();
    // Starts opening (true) or closing (false).
    void changePhyState(bool open);
    // The open and closed states proper: flag, bridge pictures, store, area.
    void changeToCross();
    void changeToStop();
    // Zelly or a patrolling townsperson stands in tile area n.
    static bool isModelInPhy(int number);

    void onPhyClick(eng::Node* node, YKTouchEvent* event);
    void onSpecificClick(eng::Node* node, YKTouchEvent* event);

    // Starts a waiting train (crossing 1) or ship (crossing 3 or 4) when
    // nobody stands in the way; true when started.
    bool runTrainAni();
    bool runShipAni();
    void onTrainAniComplete();
    void onShipAniComplete();

    void onExit() override;

    // --- inspection ----------------------------------------------------------------------
    int getNumber() const { return _number; }
    Kind getKind() const { return _kind; }
    const std::string& getPhyName() const { return _phyName; }
    bool isOpen() const { return _isOpen; }
    // Opening now, or a re-opening pending.
    bool isOpeningPending() const { return _openingPending; }
    // A run of this crossing is under way (train or ship).
    bool isRunActive() const { return _runKind != 0; }
    // The wharf place of a bridge (1 for crossing 3, 2 for 4); 0 for road blocks.
    int shipPlace() const;
    YKSkeletonAnimation* getCrossing() const { return _crossing; }
    YKSkeletonAnimation* getTrafficLight() const { return _light; }
    const std::vector<std::string>& getPartNames() const { return _partNames; }

private:
    Phy() = default;
    [[nodiscard]] bool initCrossing(P000* scene, YKLayerJson1x* layout, const std::string& name, int number);
    template <typename T, typename Init>
    friend T* eng::createInitialisedBy(Init&& init);

    void onCrossingCompleted(int track, int loopCount);
    void onLightCompleted(int track, int loopCount);
    void setCrossingTouchable(bool on);
    // Drops a pending automatic re-opening (an opening under way goes on).
    void cancelPendingReopen();
    void showParts(bool show);
    // The train run of the pair, started on this crossing (the one tapped,
    // or crossing 1): both stop taking touches, the open ones close.
    // `stopClosedActions`: a closed crossing of the pair also drops its
    // pending re-opening (the automatic start).
    void startTrainRun(bool stopClosedActions);
    // The ship run of this bridge; counted here, whoever started it.
    void startShipRun();
    // The layout sequence: wait, mark the event running and play the
    // animation, wait the run, then the completion.
    void runOnLayout(float delay, int kind, int place, const char* animation);
    // Ends a run that the scene left: counted and removed once, crossings
    // stored open.
    void settleRun();
    // The sparkles, Zelly's joy and the achievements after a run.
    void rewardRun();

    P000* _scene = nullptr;               // the map scene (owns this node)
    YKLayerJson1x* _layout = nullptr;     // the map layout (owns this node)
    std::string _phyName;
    Kind _kind = kRoadBlock;
    int _number = 0;
    YKSkeletonAnimation* _crossing = nullptr;  // child
    YKSkeletonAnimation* _light = nullptr;     // in the layout, at its part's place
    std::vector<std::string> _partNames;
    Phy* _team = nullptr;  // not owned: the map holds both
    bool _isOpen = true;
    bool _openingPending = false;
    int _runKind = 0;        // 0 none, else the scene-event kind under way
    bool _runCounted = false;
};
