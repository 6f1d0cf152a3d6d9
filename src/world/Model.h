#pragma once
// Model: one character of the town map, Zelly (model number 0) or one of the
// seven kinds of townspeople (1 to 7). A scene base set up by the base's own
// init alone (no scene layout, menu, snapshot or banner) that holds the
// character's editor layout "game/json/model_<layout name>.json" with its
// skeleton "stand", wears clothes (Zelly), speaks short voice lines through
// the global sound controller and runs a small animation state machine driven
// by the skeleton's animation-complete events.
//
// Layout nodes: the skeleton "stand", the sprite "tips" (hidden at creation),
// the layer "bubbleLayer" and the layer "arrowLayer" with the sprites
// "arrow_l", "arrow_r", "arrow_u", "arrow_d". A missing node is not reported:
// every operation that needs it does nothing.
//
// Holding in place: greetings, wait mode and the happy and unhappy reactions
// run an endless one-second move by (0, 0) tagged kModelWalkActionTag. It does
// not move the character; it marks it busy, because the town map sends a
// townsperson on its next patrol walk only while no action with that tag runs.
//
// Main thread only.
#include <map>
#include <string>
#include <vector>

#include "core/Base.h"
#include "core/GameNumber.h"
#include "core/WorldSeam.h"
#include "engine/math/Math.h"
#include "world/ClothesCatalogue.h"

class ThoughtBubble;
class TipArrowSprite;
class YKLayerJson1x;
class YKSkeletonAnimation;
class YKSprite;

// The tag of a map character's walking sequence and of its holds.
inline constexpr int kModelWalkActionTag = 10001;

class Model : public Base, public MapCharacter {
public:
    static constexpr int kZellyModelNo = 0;
    static constexpr int kModelCount = 8;  // model numbers 0 .. 7
    // The game number of a character that stands for no event yet.
    static constexpr GameNumber kNoEventGameNumber = kGameNumberCloth;

    // Clothes: the categories in dressing order.
    static constexpr const auto& kClothesCategories = clothes::kCategories;
    // Category -> picture file names, in catalogue order (the folder and the
    // stored choice: clothes::mapImageFolder, clothes::storedItem).
    using ClothesTable = clothes::Table;
    // Slot name -> picture path.
    using SlotPictures = clothes::SlotPictures;

    // An autoreleased character of model number n (0 to 7); null for another
    // number (logged) or when the scene base cannot be set up.
    static Model* createWithModelNo(int n);
    // The layout name of model number n ("" outside 0 .. 7).
    static std::string getModelName(int n);
    // The sound group of model number n ("" outside 0 .. 7).
    static std::string getModelSoundGroup(int n);

    ~Model() override;
    [[nodiscard]] virtual bool initWithModelNo(int n);
    void onEnter() override;

    // --- fields ---------------------------------------------------------------------
    int getModelNo() const override { return _modelNo; }
    virtual void setModelNo(int n) { _modelNo = n; }
    virtual std::string getModelName() const { return _modelName; }
    virtual void setModelName(const std::string& name) { _modelName = name; }
    virtual std::string getModelNameBig() const { return _modelNameBig; }
    virtual void setModelNameBig(const std::string& name) { _modelNameBig = name; }
    virtual GameNumber getGameNumber() const { return _gameNumber; }
    virtual void setGameNumber(GameNumber number) { _gameNumber = number; }
    virtual eng::Vec2 getLastPatrolPoint() const { return _lastPatrolPoint; }
    virtual void setLastPatrolPoint(const eng::Vec2& tile) { _lastPatrolPoint = tile; }
    eng::Vec2 getCurrentPatrolPoint() const override { return _currentPatrolPoint; }
    void setCurrentPatrolPoint(const eng::Vec2& tile) override { _currentPatrolPoint = tile; }
    virtual eng::Vec2 getStartPoint() const { return _startPoint; }
    virtual void setStartPoint(const eng::Vec2& position) { _startPoint = position; }
    virtual bool getNearZelly() const { return _nearZelly; }
    virtual void setNearZelly(bool near) { _nearZelly = near; }

    bool isZelly() const { return _modelNo == kZellyModelNo; }
    bool isInWaitMode() const { return _waitMode; }
    eng::Node* characterNode() override { return this; }

    // --- layout nodes (null when the layout lacks them) ----------------------------
    YKLayerJson1x* getModelLayout() const { return _layout; }
    YKSkeletonAnimation* getModelSkeleton() const { return _skeleton; }
    YKSprite* getTips() const;
    YKLayer* getBubbleLayer() const;

    // --- thought bubble ---------------------------------------------------------------
    // The bubble the town map gives the character, kept as its user object
    // (retained: the character outlives the map scene that made the bubble).
    void setThoughtBubble(ThoughtBubble* bubble);
    // The bubble, or null when none was given.
    ThoughtBubble* getThoughtBubble() const;
    // Puts a picture into the bubble (nothing without one).
    void loadModelThought(const char* file);
    // Stands for the event of `game` and shows the job's icon
    // ("game/p000_map/icon/job%02d.png").
    void loadModelThought(int job, GameNumber game);

    // --- hint arrows ------------------------------------------------------------------
    // The four arrows around the character (left, right, up, down), made on
    // first use from the layout's "arrow_l", "arrow_r", "arrow_u", "arrow_d"
    // into "arrowLayer": each slides out and back, looped with a 5 s pause,
    // starting at once (now) or after 5 s.
    void playZellyTipsAction(bool now);
    void stopZellyTipsAction();
    // Arrow 0 .. 3 (left, right, up, down); null before the first use.
    TipArrowSprite* getTipArrow(int n) const { return n >= 0 && n < kArrowCount ? _arrows[n] : nullptr; }
    static constexpr int kArrowCount = 4;

    // --- animations (track 0) ---------------------------------------------------------
    // The name last started on track 0 ("" without a skeleton).
    std::string getCurrentAnimation() const;
    void playSkeletonAniIdle();
    void playSkeletonAniPain();
    void playSkeletonAniDance();
    void playSkeletonAniWalk() override;  // not restarted while "aniWalk" plays
    void playSkeletonAniRun() override;   // not restarted while "aniRun" plays
    void playSkeletonAniCall();
    void playSkeletonAniHelp();
    void playSkeletonAniPainHelp();
    // Walking or running -> "aniIdle" looped; anything else is left playing.
    void playSkeletonAniToIdle();
    // "aniIdle" or a special idle -> "aniWalk" looped.
    void playSkeletonAniToWalk();
    // Stops and holds the character and greets once (voice "hello" when asked).
    void playSkeletonAniHello(bool withVoice);
    void playSkeletonAniHappy();
    void playSkeletonAniUnhappy() override;
    // The townsperson stands and waits for Zelly ("aniIdle02") until outWaitMode.
    void inWaitMode();
    void outWaitMode();
    // The skeleton's animation-complete listener.
    void onSkeletonCompleted(int track, int loopCount);

    // --- voices -------------------------------------------------------------------------
    // Plays "<sound group>:<name>"; a key the sound table lacks plays nothing.
    void playSkeletonSound(const std::string& name) override;
    // "fire" for the events of games 1 to 3, "thief" for 4 and 5, else "help".
    void playSkeletonHelpSound();
    // The voice name of the call for help of an event game.
    static const char* helpSoundName(int gameNumber);
    // The game number of this character's event among today's events, 0 when none.
    int getEventGameNumber() const;

    // --- clothes ------------------------------------------------------------------------
    // Dresses the four categories: suit -1 wears the stored choice of each
    // category, any other number wears item suit + 3 in all four.
    void loadClothes(int suit) override;
    // Rebuilds the clothes table from the map's clothes catalogue.
    void setFilePathMap();
    const ClothesTable& getClothesTable() const { return _clothesFiles; }
    // A copy of a category's file list; empty for a category not in the table.
    std::vector<std::string> getFilesListFromVector(const std::string& category) const;
    // Slot -> picture path of one item of the category being dressed (item -1:
    // the stored choice); the first file that names a slot counts.
    SlotPictures getSlotPathMultiple(int item) const;
    // The slot a picture fills: the text after its "_", without ".png"
    // (clothes::slotOfFile).
    static std::string getSlotName(const std::string& file);
    // The stored choice of a category ("zelly_select_<category>", 0 when absent).
    static int getItemSelect(const std::string& category);
    // The catalogue grouped by category (the text before the two item digits).
    static ClothesTable mapClothesTable();

protected:
    Model();
    // True for a model number 0 .. 7; otherwise logs that no `kind` is made.
    static bool isCreatableModelNo(int n, const char* kind);

    // The endless hold tagged kModelWalkActionTag.
    void startHold();
    // Plays on track 0 (nothing without a skeleton).
    void playTrack0(const char* name, bool loop);

private:
    template <typename T, typename Init>
    friend T* eng::createInitialisedBy(Init&& init);

    YKLayerJson1x* _layout = nullptr;       // child of the character
    YKSkeletonAnimation* _skeleton = nullptr;  // held by the layout
    int _modelNo = 0;
    std::string _modelName;
    std::string _modelNameBig;
    GameNumber _gameNumber = kNoEventGameNumber;
    eng::Vec2 _lastPatrolPoint{0, 0};
    eng::Vec2 _currentPatrolPoint{0, 0};
    eng::Vec2 _startPoint{0, 0};
    bool _nearZelly = false;
    bool _waitMode = false;
    TipArrowSprite* _arrows[kArrowCount] = {};  // children of "arrowLayer"
    std::string _currentClothesCategory;  // only while dressing
    ClothesTable _clothesFiles;
};
