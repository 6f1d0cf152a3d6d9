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

protected:
    GameManager() = default;

private:
    // Creates the list from `defaults` when it holds no entry; pads a shorter
    // one with the defaults' tail and rewrites a garbled one (logged).
    static void ensureList(const char* key, const std::vector<int>& defaults);
    // The stored list, padded to the length of `defaults` with its tail.
    static std::vector<int> readList(const char* key, const std::vector<int>& defaults);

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
