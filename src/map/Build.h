#pragma once
// Build: one of the town's nine building plots. It shows either the
// construction site or the building the player bought for it with hearts.
//
//   empty (site "aniIdle") --bought--> building (site "aniBuilding", no
//   touches) --> built (building "aniIdle", site hidden) --removed-->
//   crumbling (site "aniRuin") --> empty
//
// A tap on the site opens the build shop; buying stores the building at once
// ("gamemanager_build_list", entry place - 1) and starts the site's building
// animation, at whose end the building stands amid a burst of particles. A
// tap on a built building plays its reaction and pops up the delete icon for
// 3 s; a tap on the shown icon opens the delete dialog, which removes the
// building, gives its recovery price back and lets the site crumble.
//
// User tags: the building skeleton's carries its event of the day (0 none,
// 1 fire, 2 thief; the map's event placement sets it), the delete icon's its
// state (0 hidden, 1 popping up, 2 shown, 3 closing).
//
// Main thread only.
#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Node.h"

class P000;
class YKSkeletonAnimation;
class YKSprite;
class YKTouchEvent;

class Build : public eng::Node {
public:
    static constexpr int kPlots = 9;
    static constexpr int kTouchPriority = 3;
    static constexpr long kDebounceMs = 150;
    static constexpr int kDeleteIconZOrder = 100;
    static constexpr int kParticleZOrder = 9999;
    static constexpr float kIconSeconds = 1;       // popping up and closing
    static constexpr float kIconShownSeconds = 3;  // shown before it closes by itself
    static constexpr float kPulseSeconds = 0.15f;
    // Event tags of the building skeleton.
    static constexpr int kNoEvent = 0;
    static constexpr int kFireEvent = 1;
    static constexpr int kThiefEvent = 2;
    // States of the delete icon.
    enum IconState : int { kIconHidden = 0, kIconOpening = 1, kIconShown = 2, kIconClosing = 3 };
    // Squared reach of Zelly to a building's event townsperson.
    static constexpr float kEventReachSquared = 40000;

    // Constructs and initialises; autoreleased; null when the site's skeleton
    // cannot be made. buildingId 0 is an empty plot.
    static Build* create(P000* scene, int place, int buildingId);
    ~Build() override;

    // Puts the building of that id on the plot; false (logged) for an id
    // without a row or a skeleton that cannot be made (the plot stays as it was).
    bool createBuild(int buildingId);
    bool isBuild() const { return _isBuild; }
    void showDeleteIcon();
    void hideDeleteIcon();

    // Touch callbacks of the site, the building and the icon.
    bool onConstructionTouchAble(eng::Node* node, YKTouchEvent* event);
    bool onConstructionWillMoveTo(eng::Node*, YKTouchEvent*) { return false; }
    void onConstructionTouchEnded(eng::Node* node, YKTouchEvent* event);
    bool onBuildTouchAble(eng::Node* node, YKTouchEvent* event);
    bool onBuildWillMoveTo(eng::Node*, YKTouchEvent*) { return false; }
    void onBuildTouchEnded(eng::Node* node, YKTouchEvent* event);
    void onDeleteIconClick(eng::Node* node, YKTouchEvent* event);

    // The build shop's answer: the plot and the building bought, or -1 and -1
    // when it was closed without buying.
    void onConstructionCallBack(eng::Node* node, int place, int buildingId);
    // The delete dialog's answer: the player confirmed.
    void removeBuildCallBack(int place);

    // --- fields -----------------------------------------------------------------------------
    virtual YKSkeletonAnimation* getConstruction() const { return _construction; }
    virtual void setConstruction(YKSkeletonAnimation* site) { _construction = site; }
    virtual YKSkeletonAnimation* getBuild() const { return _build; }
    virtual void setBuild(YKSkeletonAnimation* building) { _build = building; }
    // The building's skeleton name ("" while the plot is empty).
    virtual const std::string& getBuildName() const { return _buildName; }
    virtual void setBuildName(const std::string& name) { _buildName = name; }
    virtual int getBuyPrice() const { return _buyPrice; }
    virtual void setBuyPrice(int price) { _buyPrice = price; }
    virtual int getRecoveryPrice() const { return _recoveryPrice; }
    virtual void setRecoveryPrice(int price) { _recoveryPrice = price; }
    virtual int getPlace() const { return _place; }
    virtual void setPlace(int place) { _place = place; }
    // The building held or being built (0 for none; kept after a removal
    // until the next purchase).
    int getBuildId() const { return _buildId; }
    YKSprite* getDeleteIcon() const { return _deleteIcon; }
    int getDeleteIconState() const;

private:
    Build() = default;
    [[nodiscard]] bool initPlot(P000* scene, int place, int buildingId);
    template <typename T, typename Init>
    friend T* eng::createInitialisedBy(Init&& init);

    // Taps on the map objects are refused while a bubble is touched, the
    // theme show runs, Zelly sleeps or is on the phone.
    static bool isMapBusy();
    static void pulse(eng::Node* node);
    void onConstructionCompleted(int track, int loopCount);
    void onBuildCompleted(int track, int loopCount);
    void playBuildParticle();
    void openBuildShop();
    void openDeleteDialog();

    P000* _scene = nullptr;  // the map scene (owns this node)
    int _place = 0;
    int _buildId = 0;
    bool _isBuild = false;
    YKSkeletonAnimation* _construction = nullptr;  // child
    YKSkeletonAnimation* _build = nullptr;         // child while a building stands
    std::string _buildName;
    int _buyPrice = 0;
    int _recoveryPrice = 0;
    YKSprite* _deleteIcon = nullptr;  // child
};
