/*
 * Builds a map character from a numbered JSON layout and drives its skeleton, voice, hint arrows,
 * thought bubble and clothes. The number selects a layout name and a sound group, and the layout
 * supplies the skeleton that the animation methods play on track 0. When an animation completes,
 * onSkeletonCompleted chooses the follow-up from its name, from whether the character is Zelly and
 * from the wait mode. Standing still is done with a hold action that stopAllActions removes, so a
 * hold has to be started after such a call. A missing layout leaves an empty character, and the
 * methods here test for that.
 */
#include "world/Model.h"

#include <cstdio>
#include <string_view>

#include "core/Common.h"
#include "core/GameManager.h"
#include "core/ResourceNames.h"
#include "core/TipArrowSprite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"
#include "world/ClothesCatalogue.h"
#include "world/ThoughtBubble.h"

namespace {
const char* const kTag = "YKUtils";

// The layout name goes into the JSON path, the sound group in front of the colon of a sound name.
struct ModelNames {
    const char* layout;
    const char* soundGroup;
};
// The position is the model number, so entries must not be reordered, and a new model needs both a
// row and a larger kModelCount.
constexpr ModelNames kModelNames[Model::kModelCount] = {
    {"zellyMain", "Zelly"}, {"vampire", "Vampire"}, {"dragon", "Dragon"}, {"zombie", "Zombie"},
    {"primitive", "Primitive"}, {"boy", "Boy"}, {"wolf", "Wolf"}, {"alien", "Alien"},
};

bool isModelNo(int n) { return n >= 0 && n < Model::kModelCount; }

// A text shorter than the prefix simply does not match, which covers the empty name returned
// without a skeleton.
bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

Model::Model() = default;
Model::~Model() = default;

// Checked before an object is made, so a bad number costs a log line and no half-built character.
// The kind just labels the log.
bool Model::isCreatableModelNo(int n, const char* kind) {
    if (isModelNo(n)) return true;
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", kind, "no such model number; no character made", n);
    return false;
}

Model* Model::createWithModelNo(int n) {
    if (!isCreatableModelNo(n, "Model")) return nullptr;
    return eng::createInitialisedBy<Model>([n](Model* m) { return m->initWithModelNo(n); });
}

std::string Model::getModelName(int n) { return isModelNo(n) ? kModelNames[n].layout : ""; }

std::string Model::getModelSoundGroup(int n) { return isModelNo(n) ? kModelNames[n].soundGroup : ""; }

// The number is checked again because this can be reached without createWithModelNo, and it
// indexes the name table. A missing layout is logged but still counts as success, so the caller
// gets a character without skeleton, tips or bubble layer.
bool Model::initWithModelNo(int n) {
    if (!Base::init()) return false;
    if (!isModelNo(n)) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "Model", "no such model number", n);
        return false;
    }
    _modelNo = n;
    _modelName = kModelNames[n].layout;
    _modelNameBig = kModelNames[n].soundGroup;

    // Model 0 loads "game/json/model_zellyMain.json".
    const std::string file = "game/json/model_" + _modelName + ".json";
    _layout = YKLayerJson1x::create(file.c_str());
    if (_layout) {
        _layout->setAnchorPoint(eng::Vec2(0, 0));
        _layout->setIgnoreAnchorPointForPosition(false);
        addChild(_layout);
        _skeleton = _layout->getSubSkeleton("stand");
    } else {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", file.c_str(), "character layout missing; the character is empty");
    }

    setTouchPriority(1);
    if (YKSprite* tips = getTips()) tips->setVisible(false);
    if (_skeleton) {
        _skeleton->saveCurrentScale();
        // One-shot animations depend on this listener: without it a greeting would end with
        // nothing played after it and a townsperson would stay held.
        _skeleton->setCompleteListener([this](int track, int loops) { onSkeletonCompleted(track, loops); });
    }
    return true;
}

void Model::onEnter() { Base::onEnter(); }

YKSprite* Model::getTips() const { return _layout ? _layout->getSubSprite("tips") : nullptr; }

YKLayer* Model::getBubbleLayer() const { return _layout ? _layout->getSubLayer("bubbleLayer") : nullptr; }

// --- thought bubble ---------------------------------------------------------------------

void Model::setThoughtBubble(ThoughtBubble* bubble) { setUserObject(bubble); }

// Gives null both when no user object is set and when it is of another type; loadModelThought then
// does nothing.
ThoughtBubble* Model::getThoughtBubble() const { return dynamic_cast<ThoughtBubble*>(getUserObject()); }

void Model::loadModelThought(const char* file) {
    if (ThoughtBubble* bubble = getThoughtBubble()) bubble->setToughtContent(file);
}

// The game number is recorded even when there is no bubble to show the icon. Job 3 gives
// "job03.png", and the longest int still fits the 64 bytes.
void Model::loadModelThought(int job, GameNumber game) {
    setGameNumber(game);
    char file[64];
    std::snprintf(file, sizeof file, "game/p000_map/icon/job%02d.png", job);
    loadModelThought(file);
}

// --- hint arrows ------------------------------------------------------------------------

void Model::playZellyTipsAction(bool now) {
    static constexpr const char* kArrowNames[kArrowCount] = {"arrow_l", "arrow_r", "arrow_u", "arrow_d"};
    constexpr float kPause = 5;
    YKLayer* arrowLayer = _layout ? _layout->getSubLayer("arrowLayer") : nullptr;
    for (int i = 0; i < kArrowCount; ++i) {
        // Arrows are made on first use and kept, so later calls restart the same sprites. One that
        // could not be made is tried again next time.
        if (!_arrows[i] && arrowLayer) {
            _arrows[i] = TipArrowSprite::create(_layout->getSubSprite(kArrowNames[i]));
            if (_arrows[i]) arrowLayer->addChild(_arrows[i]);
        }
        // With now set, the first pause is 0 instead of 5; the second pause argument stays at 5.
        if (_arrows[i]) _arrows[i]->playTipAniDelay(QMAniTypeArrowShortSlide, true, now ? 0 : kPause, kPause);
    }
}

void Model::stopZellyTipsAction() {
    for (TipArrowSprite* arrow : _arrows) {
        if (arrow) arrow->stopTipAni();
    }
}

// --- animations -------------------------------------------------------------------------

std::string Model::getCurrentAnimation() const { return _skeleton ? _skeleton->getAnimationName(0) : ""; }

// The animation methods go through track 0, the same track getCurrentAnimation reads, so their
// checks see what was last started here.
void Model::playTrack0(const char* name, bool loop) {
    if (_skeleton) _skeleton->playAnimation(name, loop, 0);
}

// A move by (0, 0) repeated for ever keeps the character in place while an action with the walk
// tag is running. It does not end by itself; stopAllActions has to remove it.
void Model::startHold() {
    eng::Action* hold = eng::RepeatForever::create(eng::MoveBy::create(1, eng::Vec2(0, 0)));
    hold->setTag(kModelWalkActionTag);
    runAction(hold);
}

void Model::playSkeletonAniIdle() { playTrack0("aniIdle", true); }
void Model::playSkeletonAniPain() { playTrack0("aniPain", true); }
void Model::playSkeletonAniDance() { playTrack0("aniDance", true); }

// The name check lets this be called repeatedly without starting the walk cycle over. Run, call
// and the two help animations do the same.
void Model::playSkeletonAniWalk() {
    if (getCurrentAnimation() != "aniWalk") playTrack0("aniWalk", true);
}

void Model::playSkeletonAniRun() {
    if (getCurrentAnimation() != "aniRun") playTrack0("aniRun", true);
}

void Model::playSkeletonAniCall() {
    if (getCurrentAnimation() != "aniCall") playTrack0("aniCall", true);
}

void Model::playSkeletonAniHelp() {
    if (getCurrentAnimation() != "aniHelp") playTrack0("aniHelp", false);
}

void Model::playSkeletonAniPainHelp() {
    if (getCurrentAnimation() != "aniPainhelp") playTrack0("aniPainhelp", false);
}

// Acts just on a walking or running character, so a greeting or a call for help is not cut short.
void Model::playSkeletonAniToIdle() {
    const std::string current = getCurrentAnimation();
    if (current == "aniWalk" || current == "aniRun") playTrack0("aniIdle", true);
}

// The counterpart of playSkeletonAniToIdle; the idle variations count as idle here.
void Model::playSkeletonAniToWalk() {
    const std::string current = getCurrentAnimation();
    if (current == "aniIdle" || startsWith(current, "aniSpecial")) playTrack0("aniWalk", true);
}

// A greeting already under way is left alone, voice included. The old actions are stopped before
// the hold starts, since the reverse order would remove the hold too.
void Model::playSkeletonAniHello(bool withVoice) {
    if (startsWith(getCurrentAnimation(), "aniHello")) return;
    stopAllActions();
    startHold();
    if (withVoice) playSkeletonSound("hello");
    playTrack0("aniHello", false);
}

void Model::inWaitMode() {
    if (_waitMode) return;
    // Set before the animation check, so outWaitMode works even when the waiting animation was
    // already running.
    _waitMode = true;
    if (startsWith(getCurrentAnimation(), "aniIdle02")) return;
    stopAllActions();
    startHold();
    playSkeletonSound("hello");
    playTrack0("aniIdle02", true);
}

// Does nothing unless inWaitMode came first, so a stray call cannot stop a patrol. Stopping the
// actions also removes the hold.
void Model::outWaitMode() {
    if (!_waitMode) return;
    _waitMode = false;
    stopAllActions();
    playTrack0("aniWalk", true);
}

void Model::playSkeletonAniHappy() {
    // Zelly gets no hold. A townsperson's hold ends in onSkeletonCompleted, or stays on while in
    // wait mode.
    if (!isZelly()) startHold();
    if (getCurrentAnimation() == "aniHappy") return;
    playSkeletonSound("thank");
    playTrack0("aniHappy", false);
}

void Model::playSkeletonAniUnhappy() {
    playSkeletonSound("unhappy");
    startHold();
    playTrack0("aniUnhappy", false);
}

// Looping animations report here too, once per loop, so each finished idle loop gets a new chance
// of a variation. A name without a branch gets no follow-up.
void Model::onSkeletonCompleted(int track, int /*loopCount*/) {
    if (!_skeleton) return;
    const std::string finished = _skeleton->getAnimationName(track);
    if (finished == "aniIdle") {
        switch (YKUtils::randomInt(5)) {
        case 0: playTrack0("aniSpecial01", false); break;
        case 1: playTrack0("aniSpecial02", false); break;
        default: break;  // keeps looping
        }
    } else if (startsWith(finished, "aniSpecial")) {
        // Variations play once, so idle has to be started again by hand.
        playTrack0("aniIdle", true);
    } else if (finished == "aniHello" || finished == "aniHappy" || finished == "aniUnhappy") {
        if (isZelly()) {
            playTrack0("aniIdle", true);
        } else if (_waitMode) {
            // The hold is kept on purpose here: a waiting townsperson must not walk off after a
            // greeting.
            playTrack0("aniIdle02", true);
        } else {
            playTrack0("aniWalk", true);
            stopAllActions();  // the hold ends: the patrol takes the townsperson up again
        }
    } else if (startsWith(finished, "aniHelp")) {
        if (!isZelly()) playTrack0("aniIdle", true);
    } else if (startsWith(finished, "aniPainhelp")) {
        if (!isZelly()) playTrack0("aniPain", true);
    }
}

// --- voices -----------------------------------------------------------------------------

void Model::playSkeletonSound(const std::string& name) { Common::sound().play(_modelNameBig + ":" + name); }

const char* Model::helpSoundName(int gameNumber) {
    switch (gameNumber) {
    case kGameNumberP011:
    case kGameNumberP021:
    case kGameNumberP022: return "fire";
    case kGameNumberP031:
    case kGameNumberP041: return "thief";
    default: return "help";
    }
}

// Looks for this character among the running game events and takes the first match. With no match
// the result has no case in helpSoundName, which then falls back to "help".
int Model::getEventGameNumber() const {
    const MapCharacter* self = this;
    for (GameEvent* event : GameManager::getInstance()->getGameEventList()) {
        if (event && event->getModel() == self) return event->getGameNumber();
    }
    return kGameNumberNone;
}

// A zombie in an event of game kGameNumberP031 asks for "Zombie:thief".
void Model::playSkeletonHelpSound() { playSkeletonSound(helpSoundName(getEventGameNumber())); }

// --- clothes ------------------------------------------------------------------------------

Model::ClothesTable Model::mapClothesTable() { return clothes::tableOf(res::mapClothes()); }

void Model::setFilePathMap() { _clothesFiles = mapClothesTable(); }

// An unknown category gives an empty list, so callers can loop without a check.
std::vector<std::string> Model::getFilesListFromVector(const std::string& category) const {
    auto it = _clothesFiles.find(category);
    return it == _clothesFiles.end() ? std::vector<std::string>{} : it->second;
}

// The same rule as the pictures put in (itemPictures), so a slot filled is a slot cleared.
std::string Model::getSlotName(const std::string& file) { return clothes::slotOfFile(file); }

int Model::getItemSelect(const std::string& category) { return clothes::storedItem(category); }

// Works on _currentClothesCategory, which loadClothes sets for each round. Outside that loop it is
// empty and no pictures are found.
Model::SlotPictures Model::getSlotPathMultiple(int item) const {
    return clothes::itemPictures(_clothesFiles, _currentClothesCategory, item,
                                 clothes::mapImageFolder(_currentClothesCategory));
}

void Model::loadClothes(int suit) {
    // Suit 2 becomes item 5 in each category, while -1 is passed on and means the stored choice
    // per category.
    const int item = suit == -1 ? -1 : clothes::suitItem(suit);
    setFilePathMap();
    for (const char* category : kClothesCategories) {
        _currentClothesCategory = category;
        if (!_skeleton) continue;
        // Clears the slots of the whole category, not just those of the new item. Otherwise a long
        // sleeve in "armrlong" would stay on when the next item has no picture for that slot.
        // Clearing must come before filling, or it would wipe the new pictures.
        for (const std::string& file : getFilesListFromVector(category)) _skeleton->clearSlotTexture(getSlotName(file));
        for (const auto& [slot, path] : getSlotPathMultiple(item)) _skeleton->setSlotTexture(slot, path, "RGBA8888", false);
    }
    _currentClothesCategory.clear();
}
