#pragma once
// Building: a fixed building of the town map (Zelly's house "zelly_home", the
// opera "opera", the wharf "wharf", the fire station, police office, road
// management, hospital and forest bureau). See MapObject.h for what all map
// objects share.
//
// A tap, unless a thought bubble is being touched:
//   "opera"  starts the theme-music show (the stage pulses for 187 s, after
//            which the show counts and ends), or ends it early when it runs;
//            the opera needs no hit on its "box";
//   others   only outside the show and inside the "box": "Building:<key>"
//            and "aniTap"; the wharf also opens today's wharf event when its
//            townsperson stands within 200 points of Zelly.
// Zelly's house opens and closes its door for the day cycle.
#include <string>

#include "map/MapObject.h"

class Building : public MapObject {
public:
    static constexpr const char* kHomeKey = "zelly_home";
    static constexpr const char* kOperaKey = "opera";
    static constexpr const char* kWharfKey = "wharf";
    // The show lasts this long when nobody ends it.
    static constexpr float kOperaShowSeconds = 187;
    static constexpr float kOperaPulseSeconds = 0.6f;
    static constexpr float kOperaPulseScale = 1.1f;
    static constexpr float kWharfReachSquared = 40000;

    // Null for an empty key or a skeleton that cannot be loaded (logged).
    static Building* create(P000* scene, const std::string& key);

    virtual YKSkeletonAnimation* getSkBuilding() const { return skeleton(); }
    virtual void setSkBuilding(YKSkeletonAnimation* skeleton) { replaceSkeleton(skeleton); }

    // "aniOpen" once.
    void playOpenAni();
    // "aniClose" once, then "aniIdle" looped after it.
    void playClosedAni();
    // Ends the theme-music show and stops the stage's pulse and show timer.
    void playStopOpera();
    void onBuildingClick(eng::Node* node, YKTouchEvent* event);

protected:
    void onSkeletonClick(eng::Node* node, YKTouchEvent* event) override { onBuildingClick(node, event); }

private:
    template <typename T, typename Init>
    friend T* eng::createInitialisedBy(Init&& init);
    Building() = default;
    [[nodiscard]] bool initWith(P000* scene, const std::string& key) { return initObject(scene, key); }

    void onOperaClick();
};
