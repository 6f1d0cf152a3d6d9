#pragma once
// The player's progress: the in-memory state of the running process (why the
// next scene is entered, the chosen game, townsperson, job and car, hearts,
// today's events and the flags the town map shares) and the stored progress in
// the key-value store (cooldowns, completion counters, achievements,
// buildings, bird colours, counters).
//
// Stored lists keep the entry of game, plot, kind or colour n at index n - 1.
// They are created at their full length by initCommon() and never shortened;
// a stored list found shorter than its length is padded (its entries kept),
// and the list getters always give at least the full length.
//
// One instance per process (getInstance); the process reset destroys it and
// re-arms initCommon(). Main thread only.
#include <cstdint>
#include <vector>

#include "core/GameEvent.h"
#include "core/GameNumber.h"
#include "engine/base/Ref.h"
#include "engine/math/Math.h"

namespace eng {
class Node;
}
class MapCharacter;
class YKSkeletonAnimation;

enum JumpType : int {
    kJumpTypeNone = 0,
    kJumpTypeStart = 1,    // from the home page; the map draws a new day
    kJumpTypeHome = 2,     // to the home page
    kJumpTypeCloth = 3,    // to the wardrobe
    kJumpTypePlay = 4,     // into a mini-game
    kJumpTypeNewDay = 5,   // back to the map for a new day
    kJumpTypeBack = 6,     // back to the map after a mini-game or the wardrobe
    kJumpTypeRestart = 7,  // the same mini-game again
};

class GameManager : public eng::Ref {
public:
    // Keys of the stored progress.
    static constexpr const char* kCurrentCdKey = "gamemanager_current_cd";
    static constexpr const char* kAchievementKey = "achievement_list";
    static constexpr const char* kAchievementShowKey = "achievement_show_list";
    static constexpr const char* kGameEventCompleteKey = "game_event_complete_list";
    static constexpr const char* kSceneEventCompleteKey = "scene_event_complete_list";
    static constexpr const char* kBuildKey = "gamemanager_build_list";
    static constexpr const char* kBirdColorKey = "marlix_bird_color_list";
    static constexpr const char* kBirdLastColorKey = "marlix_bird_last_color";
    static constexpr const char* kAllCompleteDayKey = "all_game_event_complete_day";
    static constexpr const char* kThemeMusicKey = "theme_music";
    static constexpr const char* kHeartCountKey = "gamemanager_hear_count";
    static constexpr const char* kFirstDayKey = "isFirstDay";
    static constexpr const char* kTileMapPath = "game/p000_map/tiledMap/map_64.tmx";

    static constexpr int kAchievementCount = 12;
    static constexpr int kSceneEventKinds = 4;
    static constexpr int kBuildPlots = 9;
    static constexpr int kBirdColors = 4;

    static GameManager* getInstance();
    // Deletes the instance; the next getInstance() makes a new one.
    static void destroy();
    // The process reset: destroy() and re-arm initCommon().
    static void resetForProcess();

    ~GameManager() override;
    // Clears the two wardrobe times and seeds the random generator.
    virtual bool init();

    // Once per process: loads the tile map, creates the missing stored lists
    // (repairing short ones) and clears the shared flags. Later calls do nothing.
    void initCommon();
    // Creates the cooldown list from the control table when it is empty.
    void initCurrentCd();
    void initAchievementList();
    void initAchievementShowList();
    void initGameEventCompleteList();
    void initSceneEventCompleteList();
    void initBuildList();
    void initMarlixBirdColor();

    // --- accessors -------------------------------------------------------------
    virtual bool getThemeMode() const { return _themeMode; }
    virtual void setThemeMode(bool v) { _themeMode = v; }
    virtual int getIsSleep() const { return _isSleep; }
    virtual void setIsSleep(int v) { _isSleep = v; }
    virtual int getIsCall() const { return _isCall; }
    virtual void setIsCall(int v) { _isCall = v; }
    virtual int getGameCompleteCount() const { return _gameCompleteCount; }
    virtual void setGameCompleteCount(int v) { _gameCompleteCount = v; }
    virtual int getIsFirstDay() const { return _isFirstDay; }
    virtual void setIsFirstDay(int v) { _isFirstDay = v; }
    virtual bool getHavePop() const { return _havePop; }
    virtual void setHavePop(bool v) { _havePop = v; }
    virtual GameNumber getCurrentGameNumber() const { return _currentGameNumber; }
    virtual void setCurrentGameNumber(GameNumber v) { _currentGameNumber = v; }
    virtual int getCurrentModelNo() const { return _currentModelNo; }
    virtual void setCurrentModelNo(int v) { _currentModelNo = v; }
    virtual JumpType getJumpType() const { return _jumpType; }
    virtual void setJumpType(JumpType v) { _jumpType = v; }
    virtual int getCurrentJobId() const { return _currentJobId; }
    virtual void setCurrentJobId(int v) { _currentJobId = v; }
    virtual int getCurrentCarId() const { return _currentCarId; }
    virtual void setCurrentCarId(int v) { _currentCarId = v; }
    virtual int getHeartCount() const { return _heartCount; }
    virtual void setHeartCount(int v) { _heartCount = v; }
    virtual std::vector<GameEvent*>& getGameEventList() { return _gameEventList; }
    virtual std::vector<SceneEvent*>& getSceneEventList() { return _sceneEventList; }
    virtual std::vector<MapCharacter*>& getPatrolNpcList() { return _patrolNpcList; }
    virtual MapCharacter* getModelZelly() const { return _modelZelly; }
    virtual YKSkeletonAnimation* getMarlixBird() const { return _marlixBird; }
    virtual int getGameEventCompleteHeartCount() const { return _gameEventCompleteHeartCount; }
    virtual void setGameEventCompleteHeartCount(int v) { _gameEventCompleteHeartCount = v; }

    // Shared with the wardrobe, the dressed character, thought bubbles and the
    // loading screen.
    int64_t getLastRandomDressTime() const { return _lastRandomDressTime; }
    void setLastRandomDressTime(int64_t ms) { _lastRandomDressTime = ms; }
    int64_t getLastClothVoiceTime() const { return _lastClothVoiceTime; }
    void setLastClothVoiceTime(int64_t ms) { _lastClothVoiceTime = ms; }
    bool isBubbleTouched() const { return _isBubbleTouched; }
    void setBubbleTouched(bool v) { _isBubbleTouched = v; }
    float getLoadingPlantRotation() const { return _loadingPlantRotation; }
    void setLoadingPlantRotation(float v) { _loadingPlantRotation = v; }
    float getLoadingCloudRotation() const { return _loadingCloudRotation; }
    void setLoadingCloudRotation(float v) { _loadingCloudRotation = v; }
    float getLoadingCloud0Rotation() const { return _loadingCloud0Rotation; }
    void setLoadingCloud0Rotation(float v) { _loadingCloud0Rotation = v; }

    // --- hearts ------------------------------------------------------------------
    // Adds n (negative to pay), loading the stored count first when not yet
    // loaded, and stores the sum. The sum saturates at the int range.
    void addHeart(int n);

    // --- stored lists --------------------------------------------------------------
    // The cooldowns of the control table for games 1 .. 19 (0 for a missing row).
    static std::vector<int> initialCooldowns();
    std::vector<int> getCurrentCdList();
    std::vector<int> getAchievementList();
    void updateAchievement(int index);
    std::vector<int> getAchievementShowList();
    void updateAchievementShow(int index, int value);
    std::vector<int> getGameEventCompleteList();
    void updateGameEventComplete(int index);
    std::vector<int> getSceneEventCompleteList();
    void updateSceneEventComplete(int index);
    std::vector<int> getBuildList();
    void updateBuild(int index, int buildingId);
    int getBuildCount();
    std::vector<int> getMarlixBirdColor();
    void updateMarlixBirdColor(int index);
    int getColorCount();

    // --- counters --------------------------------------------------------------------
    int getAllGameEventCompleteDay();
    // n != 0 adds n; n == 0 stores 0.
    void updateAllGameEventCompleteDay(int n);
    int getThemeMusicCount();
    void updateThemeMusicCount();
    int getMarlixBirdLastColor();
    void setMarlixBirdLastColor(int colour);

    // --- the day's draw (GameManagerDraw.cpp) ------------------------------------------
    // Every random choice of the draw is one rand() (randomInt or the shuffle of
    // shuffleInPlace), in a fixed number and order, so a seeded generator gives
    // one day exactly.
    //
    // Draws a new day: four events on the first day after installation, four or
    // five on later days, the games of lowest cooldown first (ties at random),
    // never more building games than buildings; each event gets a townsperson
    // of its own and a point of the tile map; the rest of the townspeople
    // patrol. The previous day's events, scene events, townspeople, Zelly and
    // bird are let go.
    void initNewDay();
    // A fresh candidate event for every game 1 .. 19, sorted by cooldown.
    void getAllGameList(std::vector<GameEvent*>& list);
    // The same restricted to the games of the first day.
    void getFirstDayGameList(std::vector<GameEvent*>& list);
    // Inserts and retains the event in front of the first entry whose key is
    // greater or equal: the cooldown (byCooldown) or the number of candidate
    // townspeople.
    static void insertGameEvent(GameEvent* event, std::vector<GameEvent*>& list, bool byCooldown);
    // Moves `count` candidates (lowest cooldowns, ties at random) into today's list.
    void getRandomGame(std::vector<GameEvent*>& candidates, int count);
    // Drops the event that makes the second farm or the second wharf game of
    // the day; true when one was dropped.
    bool tooMuchWharfGame();
    // True, after raising the drawn building games' cooldowns, when the day
    // holds more building games than there are buildings.
    bool buildIsNotEnough();
    // Lowers the cooldown of every game not drawn (not below 0).
    void reduceCdForNoSleected();
    // A different townsperson for every event (depth-first over the events'
    // shuffled candidates), then a new walking character of that kind each.
    void randomModelForGame();
    // An event point of the tile map for every event, a free one while the
    // type has enough; events whose type has no point leave the day.
    void randomPointForGame();
    // True when one of today's events stands exactly at the point.
    bool isSamePointGameEventList(const eng::Vec2& point) const;

    // The first-day games, in game order.
    static const std::vector<int>& firstDayGames();
    static constexpr int kPointTries = 500;
    // Attempts of a draw before the building games a day cannot hold are
    // dropped instead of drawn again.
    static constexpr int kMaxDrawAttempts = 200;

    // --- event completion, townspeople, scene events (GameManagerEvents.cpp) -----
    // Play or leave of the event of game n (1 .. 19): its prop is reset and its
    // townsperson goes back to patrolling. Other numbers do nothing.
    void gameEventComplete(GameNumber n);
    // Puts the prop of game n's event back (skeletons idle) or fades it away.
    void reseGametEventSkeleton(GameNumber n);
    // Raises the game's cooldown, takes its event out of the day and lets its
    // townsperson patrol from the patrol point nearest to it.
    void moveToPatrolNpcList(GameNumber n);
    // Zelly's map character, the bird and a patrolling townsperson of every
    // kind no event holds, for a new day (the old Zelly and bird let go).
    void initZellyAndPatrolNpc();
    // The patrolling townsperson of model number currentModelNo, or null.
    MapCharacter* getNewPatrolNpc();

    // Four times in five starts a delivery between two patrolling townspeople
    // (none while one exists).
    void createOneSceneEvent();
    // A ship at a free wharf place; its place, 0 when both are taken.
    int createShipEvent();
    void createTrainEvent();
    // The first scene event of the kind (and, for ships only, of the place).
    bool isHaveSceneEvent(int kind, int place);
    SceneEvent* getSceneEvent(int kind, int place);
    void earseSceneEvent(int kind, int place);

    // Today's events, first match in today's order; null or 0 when none.
    GameEvent* getGameEvent(GameNumber n);
    GameEvent* getGameEvent(MapCharacter* townsperson);
    GameEvent* getGameEvent(eng::Node* node);
    GameEvent* getWharfGameEvent();
    int getGameEventNumber(MapCharacter* townsperson);

    // --- achievements (GameManagerAchievements.cpp) -----------------------------------
    // Tests the rule of every achievement not yet reached, marks the newly
    // reached ones reached and to be shown, and stores both lists.
    void checkAchievementComplete();
    bool isAllGameComplete();
    bool isPoliceGameComplete(int k);
    bool isRoadGameComplete(int k);
    bool isSendGameComplete(int k);
    bool isShipGameComplete(int k);

protected:
    GameManager() = default;

private:
    // Creates the list from `defaults` when it holds no entry; pads a shorter
    // one with the defaults' tail and rewrites a garbled one (logged).
    static void ensureList(const char* key, const std::vector<int>& defaults);
    // The stored list, padded to the length of `defaults` with its tail.
    static std::vector<int> readList(const char* key, const std::vector<int>& defaults);

    // Lets go of today's events with their townspeople, the scene events and
    // the patrolling townspeople.
    void releaseDay();
    // Takes event `index` out of today's list, releasing it and its townsperson.
    void dropGameEvent(size_t index);
    // True when the achievement's rule holds now.
    bool achievementReached(int number);

    static GameManager* s_instance;
    static bool s_initCommonPending;

    int64_t _lastRandomDressTime = 0;
    int64_t _lastClothVoiceTime = 0;
    bool _isBubbleTouched = false;
    bool _themeMode = false;
    int _isSleep = 0;
    int _isCall = 0;
    int _gameCompleteCount = 0;
    int _isFirstDay = 0;
    bool _havePop = false;
    GameNumber _currentGameNumber = kGameNumberNone;
    int _currentModelNo = -1;
    JumpType _jumpType = kJumpTypeNone;
    int _currentJobId = 0;
    int _currentCarId = 1;
    int _heartCount = -1;
    std::vector<GameEvent*> _gameEventList;
    std::vector<SceneEvent*> _sceneEventList;
    std::vector<MapCharacter*> _patrolNpcList;
    MapCharacter* _modelZelly = nullptr;
    YKSkeletonAnimation* _marlixBird = nullptr;
    int _gameEventCompleteHeartCount = 0;
    float _loadingPlantRotation = 0;
    float _loadingCloudRotation = 0;
    float _loadingCloud0Rotation = 0;
};
