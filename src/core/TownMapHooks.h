#pragma once
// What the core's scenes ask of the town map while it is the running scene.
// The town map's scene layer (a higher layer) implements this interface; the
// core finds it in the running scene and does nothing when it is not there.
// The two button operations move the map's heads-up buttons by 150 points
// per call and always come in pairs: every buttonOutScreen is followed by
// exactly one buttonInScreen (or the map is left).
//
// Main thread only.
class TownMapHooks {
public:
    virtual ~TownMapHooks() = default;

    // The heads-up buttons come back / go off screen.
    virtual void buttonInScreen() = 0;
    virtual void buttonOutScreen() = 0;
    // The map's completion marks are cleared when the day's events are done.
    virtual void resetAllComplete() = 0;
    // Zelly says it is time to sleep when nothing is left to do today.
    virtual void zellySleepTips() = 0;
    // The heart bar shows the achievements newly reached (the map's
    // getMapHeart()->showAchievement(); nothing without a heart bar).
    virtual void showAchievement() = 0;

    // The town map of the running scene: the first child of the running
    // scene that implements this interface; null when there is none.
    static TownMapHooks* running();
};
