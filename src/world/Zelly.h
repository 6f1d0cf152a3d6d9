#pragma once
// Zelly: the player's character shown large and dressed outside the town map
// (the wardrobe, the loading screen before a mini-game, the finish dialog, the
// tower puzzle). A 1.x layout layer holding her skeleton "stand", dressed by
// putting single clothes pictures into skeleton slots.
//
// The clothes choice is stored per category under "zelly_select_<category>"
// (the worn item, 0 when absent). The character reads it when it is made and
// whenever it is redressed with item -1; only onWearMultiple stores.
//
// Five seconds after it is made an idle watcher starts (every 0.1 s, for as
// long as the node lives): whenever the animation on track 0 has run to its end
// it plays "aniIdle01" once more, so she idles between every other animation;
// in the wardrobe it also lets her say "Zelly:cloth" now and then (no sooner
// than 12 s after her last such line and 5 s after the last random outfit).
//
// A layout that cannot be read leaves the layer without a skeleton; create()
// still hands it back and every operation that needs the skeleton does nothing.
// Main thread only.
#include <map>
#include <string>
#include <vector>

#include "core/WorldSeam.h"
#include "layout/YKLayerJson1x.h"
#include "world/ClothesCatalogue.h"

class YKSkeletonAnimation;

class Zelly : public YKLayerJson1x, public DressedCharacter {
public:
    static constexpr const char* kLayoutFile = "game/json/model_zelly.json";
    static constexpr const char* kSkeletonNode = "stand";
    static constexpr const char* kIdleAnimation = "aniIdle01";
    static constexpr const char* kYeahAnimation = "aniYeah";
    static constexpr const char* kChangeParticle = "particles/change01.plist";
    static constexpr const char* kClothVoice = "Zelly:cloth";
    static constexpr float kIdleWatchDelay = 5.0f;
    static constexpr float kIdleWatchInterval = 0.1f;
    // The idle watcher's waits in milliseconds (all comparisons strict).
    static constexpr int64_t kWardrobeDressWait = 5000;
    static constexpr int64_t kWardrobeVoiceWait = 12000;
    static constexpr int64_t kOutsideDressWait = 6000;
    static constexpr int64_t kOutsideVoiceWait = 15000;
    static constexpr long kChangeParticleDebounceMs = 500;
    static constexpr int kChangeParticleZOrder = 1000;

    // An autoreleased character, dressed in the stored choice; never null
    // (see the failure rule above).
    static Zelly* create();
    ~Zelly() override;

    using YKLayerJson1x::initFromJsonFile;
    // Reads the layout and dresses the character; false when the layout cannot be read.
    [[nodiscard]] virtual bool initFromJsonFile();

    // Looks up the skeleton node "stand" and keeps it.
    void loadZelly();
    // Empties the clothes table and fills it from the catalogue.
    void setFilePathMap();
    // A copy of a category's picture files; empty for a category not in the table.
    std::vector<std::string> getFilesListFromVector(const std::string& category) const;
    // The slot a picture file fills: its first ".png" removed, then the text
    // after its first "_" (the whole name when it has none).
    static std::string getSlotName(const std::string& fileName);
    // Slot -> picture path of one item of a category (item -1: the stored
    // choice); the first file of a slot wins.
    std::map<std::string, std::string> getSlotPathMultiple(const std::string& category, int item) const;

    // Dresses all four categories in the item (-1: each one's stored choice); stores nothing.
    void loadClothes(int item) override;
    // loadClothes(suit + 3).
    void changeSuit(int suit) override;
    // The wardrobe's wear: puts the item on, or takes it off when it is already
    // worn (the category goes back to item 0); stores the choice and redresses
    // the category.
    void onWearMultiple(int item, const char* category);
    static int getItemSelect(const char* category);
    static void setItemSelect(const char* category, int item);

    void playIdleAni() override;
    void playYeahAni() override;
    void playSuitAni(int suit) override;
    // The reaction to a new piece: the change burst (at most once per 500 ms),
    // then the happy animation.
    void onPlayChangeParticle();
    // A happy animation unless one already plays; wearing the four pieces of
    // one suit makes her announce it.
    void onPlayHappyAni();
    // One tick of the idle watcher (the argument is ignored).
    void onPlayIdleAni(float dt);

    eng::Node* characterNode() override;
    void setInWardrobe(bool inWardrobe) override { _isInWardrobe = inWardrobe; }
    bool isInWardrobe() const { return _isInWardrobe; }

    // The skeleton "stand" (null without a layout). Owned by the layout; the
    // scenes that show her play further animations on it and set its touches.
    YKSkeletonAnimation* getSkeleton() const { return _skeleton; }
    const clothes::Table& getFilePathMap() const { return _filePathMap; }

protected:
    Zelly();
    template <typename T, typename Init>
    friend T* eng::createInitialisedBy(Init&& init);

private:
    // Empties every slot that any item of the category uses.
    void clearCategory(const std::string& category);
    // Puts the item's pictures into the slots whose setup pose names an
    // attachment the skeleton holds; other slots are skipped.
    void dressCategory(const std::string& category, int item);
    // Plays `name` once on track 0 and queues the idle loop after one length of it.
    void playOnceThenIdle(const std::string& name, bool loop);

    clothes::Table _filePathMap;
    YKSkeletonAnimation* _skeleton = nullptr;
    bool _isInWardrobe = false;
};
