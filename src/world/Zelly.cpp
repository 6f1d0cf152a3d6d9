/*
 * Dresses a skeleton by turning catalogue picture files into slot names and swapping the slots'
 * textures, and runs its animations on track 0. Creation finds the skeleton, fills the clothes
 * table and then dresses from the stored choice; the dressing code depends on that order. Wearing
 * a piece stores it first and redresses from storage. Idle returns in two ways: as an entry queued
 * behind another animation, and through a repeating watcher that acts once the track has
 * completed.
 */
#include "world/Zelly.h"

#include "core/Common.h"
#include "core/GameManager.h"
#include "core/ParticleSystemQuadEx.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Skeleton.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTag = "YKUtils";
const char* const kIdleWatcherKey = "zellyIdleWatcher";
} // namespace

Zelly::Zelly() = default;
Zelly::~Zelly() = default;

Zelly* Zelly::create() {
    return eng::createInitialisedBy<Zelly>([](Zelly* zelly) {
        if (zelly->initFromJsonFile()) return true;
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayoutFile, "layout missing; Zelly stands without a skeleton");
        // The fallback sets up the bare layer only: _skeleton stays null, the clothes table stays
        // empty and no idle watcher is started.
        return zelly->YKLayer::init();
    });
}

bool Zelly::initFromJsonFile() {
    if (!YKLayerJson1x::initFromJsonFile(kLayoutFile)) return false;
    YKUtils::randomize();
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    loadZelly();
    setFilePathMap();
    // Needs the two calls before it: without the skeleton or the table, clearing and dressing
    // return having done nothing.
    loadClothes(-1);
    if (_skeleton) {
        runAction(eng::Sequence::create(eng::DelayTime::create(kIdleWatchDelay), eng::CallFunc::create([this] {
            schedule([this](float dt) { onPlayIdleAni(dt); }, kIdleWatchInterval, kIdleWatcherKey);
        })));
    }
    return true;
}

void Zelly::loadZelly() {
    _skeleton = getSubSkeleton(kSkeletonNode);
    // A node without skeleton data counts as no node, so the other methods test _skeleton alone
    // before they use getSkeleton().
    if (!_skeleton || !_skeleton->getSkeleton()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayoutFile, "no skeleton \"stand\"");
        _skeleton = nullptr;
    }
}

eng::Node* Zelly::characterNode() { return this; }

void Zelly::setFilePathMap() { _filePathMap = clothes::wardrobeCatalogue(); }

std::vector<std::string> Zelly::getFilesListFromVector(const std::string& category) const {
    auto it = _filePathMap.find(category);
    return it == _filePathMap.end() ? std::vector<std::string>{} : it->second;
}

// For example "a_b_c.png" gives "b_c": only the first underscore splits, later ones stay in the
// slot name.
std::string Zelly::getSlotName(const std::string& fileName) {
    std::string name = fileName;
    const size_t png = name.find(".png");
    if (png != std::string::npos) name.erase(png, 4);
    const size_t underscore = name.find('_');
    return underscore == std::string::npos ? name : name.substr(underscore + 1);
}

std::map<std::string, std::string> Zelly::getSlotPathMultiple(const std::string& category, int item) const {
    return clothes::itemPictures(_filePathMap, category, item, clothes::imageFolder(category));
}

void Zelly::clearCategory(const std::string& category) {
    if (!_skeleton) return;
    auto it = _filePathMap.find(category);
    if (it == _filePathMap.end()) return;
    // Goes through the files of all items, not just the worn one, because the old item may fill
    // slots that the new one leaves alone.
    for (const std::string& file : it->second) _skeleton->clearSlotTexture(getSlotName(YKUtils::getFileName(file.c_str())));
}

void Zelly::dressCategory(const std::string& category, int item) {
    if (!_skeleton) return;
    eng::skel::Skeleton* skeleton = _skeleton->getSkeleton();
    for (const auto& [slotName, path] : getSlotPathMultiple(category, item)) {
        const eng::skel::Slot* slot = skeleton->findSlot(slotName);
        if (!slot) continue;
        const std::string& setup = slot->data().attachmentName;
        if (setup.empty() || !skeleton->getAttachment(slot->data().index, setup)) continue;
        _skeleton->setSlotTexture(slotName, path, "RGBA8888", false);
    }
}

void Zelly::loadClothes(int item) {
    for (const char* category : clothes::kCategories) {
        clearCategory(category);
        dressCategory(category, item);
    }
}

void Zelly::changeSuit(int suit) { loadClothes(clothes::suitItem(suit)); }

void Zelly::onWearMultiple(int item, const char* category) {
    if (!category) return;
    const int previous = getItemSelect(category);
    clearCategory(category);
    // With item 5 worn, choosing 5 again stores 0 and shows no burst; choosing 6 stores 6 and
    // does. The store must come before the burst, whose happy animation reads the stored items to
    // detect a full suit.
    if (previous == item) {
        setItemSelect(category, 0);
    } else {
        setItemSelect(category, item);
        onPlayChangeParticle();
    }
    // Item -1 reads back what was just stored, so this one call serves both putting on and taking
    // off.
    dressCategory(category, -1);
}

int Zelly::getItemSelect(const char* category) { return category ? clothes::storedItem(category) : 0; }

void Zelly::setItemSelect(const char* category, int item) {
    if (category) clothes::storeItem(category, item);
}

// --- animations ----------------------------------------------------------------------------

void Zelly::playIdleAni() {
    if (_skeleton) _skeleton->playAnimation(kIdleAnimation, true, 0);
}

// The queued idle is delayed by the animation's own duration, so even a looping one such as
// aniYeah gives way after one pass: at 2 seconds for a length of 2 seconds. If the animation
// cannot be played, nothing is queued and the track is left as it was.
void Zelly::playOnceThenIdle(const std::string& name, bool loop) {
    if (!_skeleton || !_skeleton->playAnimation(name, loop, 0)) return;
    const eng::skel::Animation* animation = _skeleton->getAnimation(name);
    _skeleton->addAnimation(kIdleAnimation, true, 0, animation ? animation->duration : 0);
}

void Zelly::playYeahAni() { playOnceThenIdle(kYeahAnimation, true); }

void Zelly::playSuitAni(int suit) {
    if (!_skeleton) return;
    Common::sound().play(YKUtils::stringAddInt("Zelly:suit", suit, 2));
    playOnceThenIdle(YKUtils::stringAddInt("aniSuit", suit, 2), false);
}

void Zelly::onPlayChangeParticle() {
    // A call inside the debounce time skips the happy animation as well as the burst.
    if (!YKUtils::canClick("playChangeParticle", kChangeParticleDebounceMs)) return;
    if (ParticleSystemQuadEx* burst = ParticleSystemQuadEx::create(kChangeParticle)) {
        const eng::Vec2 at = _skeleton ? _skeleton->getPosition() : eng::Vec2(0, 0);
        burst->setPosition(at + eng::Vec2(0, 150));
        burst->setAutoRemoveOnFinish(true);
        addChild(burst, kChangeParticleZOrder);
    }
    onPlayHappyAni();
}

void Zelly::onPlayHappyAni() {
    if (!_skeleton) return;
    const std::string happy = YKUtils::stringAddInt("aniHappy", YKUtils::randomInt(2) + 1, 2);
    // The prefix matches each numbered happy animation, so wearing pieces in quick succession lets
    // the current one run on instead of restarting it.
    if (!YKUtils::startWith(_skeleton->getPlayingAnimationName(0), "aniHappy")) {
        // Resets the bones first, because those the new animation does not move would otherwise
        // keep the pose of the previous one.
        _skeleton->getSkeleton()->setBonesToSetupPose();
        _skeleton->playAnimation(happy, false, 0);
    }
    const int hat = getItemSelect("hat");
    // The hat alone picks the candidate suit; the other three categories must then hold the same
    // item. Suit items are suit + 3, so four times item 4 announces suit 1, while a hat of 3 or
    // less stops here. The suit animation takes over track 0 from the happy one.
    if (hat < clothes::suitItem(1) || hat > clothes::suitItem(clothes::kSuitCount)) return;
    for (const char* category : {"head", "cloth", "item"})
        if (getItemSelect(category) != hat) return;
    playSuitAni(hat - clothes::kSuitItemOffset);
}

void Zelly::onPlayIdleAni(float) {
    if (!_skeleton) return;
    GameManager* progress = GameManager::getInstance();
    const int64_t now = YKUtils::millisecond();
    const int64_t sinceDress = now - progress->getLastRandomDressTime();
    const int64_t sinceVoice = now - progress->getLastClothVoiceTime();
    // Ticks during a running animation end here, so the voice line is considered only when an
    // animation has finished.
    if (!_skeleton->isSkeletonAniCompleted(0)) return;
    if (_isInWardrobe) {
        // Both waits must have passed: exactly 12000 ms since the last line is still too soon,
        // 12001 is enough. Storing the time restarts that wait.
        if (sinceDress > kWardrobeDressWait && sinceVoice > kWardrobeVoiceWait) {
            progress->setLastClothVoiceTime(now);
            Common::sound().play(kClothVoice);
        }
    } else if (sinceDress > kOutsideDressWait && sinceVoice > kOutsideVoiceWait) {
        progress->setLastClothVoiceTime(now);
    }
    _skeleton->getSkeleton()->setBonesToSetupPose();
    // Played without looping so that the track completes again and a later tick gets past the
    // check above.
    _skeleton->playAnimation(kIdleAnimation, false, 0);
}
