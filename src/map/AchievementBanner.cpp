/*
 * Announces waiting achievements through a chain of actions on the banner node: show() queues a
 * delayed showNext(), and each sequence ends by calling showNext() again, so the run needs no
 * timer of its own. _isShowing links the steps: show() sets it, stop() clears it, and showNext()
 * clears it when no slot waits. attach() has to come first, since show() does nothing without a
 * banner.
 */
#include "map/AchievementBanner.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "config/ConfigLanguageSetting.h"
#include "config/MessageTemplate.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/ParticleSystemQuadEx.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Label.h"
#include "engine/render/TextureCache.h"
#include "nodes/YKSprite.h"
#include "platform/YKPlatform.h"

namespace {
// The format must hold exactly one int conversion. With kPictureFormat, 3 gives
// "game/p008_achievement/achieve_03.png".
std::string numbered(const char* format, int n) {
    char text[96];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

void storeLastAchievement(int slot) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(AchievementBanner::kLastAchievementKey, slot);
    store->flush();
}
} // namespace

void AchievementBanner::attach(YKSprite* banner, GemCallback onGem) {
    _banner = banner;
    _onGem = std::move(onGem);
    _isShowing = false;
    if (!_banner) return;
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    for (int slot = 0; slot < GameManager::kAchievementCount; ++slot) textures->addImage(numbered(kPictureFormat, slot + 1));
}

int AchievementBanner::firstWaitingSlot(const std::vector<int>& showList) {
    // The smaller bound keeps a short list from being overrun and ignores entries past the known
    // achievements. {0, 0, 1} gives slot 2.
    const int slots = std::min(static_cast<int>(showList.size()), GameManager::kAchievementCount);
    for (int s = 0; s < slots; ++s)
        if (showList[s] != 0) return s;
    return -1;
}

void AchievementBanner::show() {
    if (_isShowing || !_banner) return;
    // Set before the delay, so a second show() during it cannot start a second chain.
    _isShowing = true;
    _banner->runAction(eng::Sequence::create(eng::DelayTime::create(kStartDelay),
                                             eng::CallFunc::create([this] { showNext(); })));
}

void AchievementBanner::stop() {
    _isShowing = false;
    // The run goes on unseen: its last step finds the flag clear.
    if (_banner) _banner->runActionFadeOut(0, 0, false, -1, false);
}

void AchievementBanner::showNext() {
    // After stop() the chain ends here, before any flag is cleared, so slots still waiting are
    // found by a later run.
    if (!_isShowing) return;
    GameManager* progress = GameManager::getInstance();
    const int slot = firstWaitingSlot(progress->getAchievementShowList());
    if (slot < 0 || !_banner) {
        _isShowing = false;
        return;
    }
    const std::string number = numbered("c%d", slot + 1);
    YKPlatform::umengEvent1(kAnalyticsEvent, number.c_str());
    storeLastAchievement(slot);
    // Cleared before the animation: the next showNext() searches from slot 0 again and would
    // otherwise announce this slot forever.
    progress->updateAchievementShow(slot, 0);

    _banner->runActionFadeIn(0, 0, true, -1, false);
    if (auto* icon = _banner->getChildByName<eng::Sprite*>("icon")) icon->setTexture(numbered(kPictureFormat, slot + 1));
    setName(slot);

    // Start and landing derive from the saved position, so the final rise does not add up over
    // several banners. With a saved y of 400 the banner starts at 600, lands at 400 and leaves for
    // 750.
    const eng::Vec2 rest = _banner->getSavedPosition();
    YKSprite* banner = _banner;
    _banner->runAction(eng::Sequence::create(
        eng::Place::create(rest + eng::Vec2(0, kDropHeight)),
        eng::EaseInOut::create(eng::MoveTo::create(kMoveSeconds, rest), 1), eng::CallFunc::create([this, banner] {
            if (!_isShowing) return;
            if (ParticleSystemQuadEx* sparkle = ParticleSystemQuadEx::create(kSparkle)) {
                sparkle->setPosition(eng::Vec2(200, 200));
                sparkle->setAutoRemoveOnFinish(true);
                banner->addChild(sparkle, kSparkleZOrder);
            }
        }),
        eng::DelayTime::create(kGemDelay), eng::CallFunc::create([this, slot] {
            // Unlike the sparkle, this step does not test _isShowing, so the gem is shown after
            // stop() too.
            if (_onGem) _onGem(slot);
        }),
        eng::DelayTime::create(kRestSeconds), eng::EaseInOut::create(eng::MoveBy::create(kMoveSeconds, eng::Vec2(0, kRaise)), 1),
        eng::CallFunc::create([this] {
            // This must precede showNext(), which stores the next slot; the other order would
            // overwrite it with -1.
            storeLastAchievement(-1);
            showNext();
        })));
}

void AchievementBanner::setName(int slot) {
    MessageTemplate::InitData();
    const MessageTemplate* row = MessageTemplate::getRow(numbered(kNameFormat, slot + 1));
    const std::string text = row ? row->Text : std::string();
    // The layout's label, and the system-font copy made for Arabic (which
    // takes the label's place and name).
    auto* copy = dynamic_cast<eng::Label*>(_banner->getChildByTag(kSystemNameTag));
    eng::Label* label = nullptr;
    // The copy can bear the same name, so it is excluded by pointer. A "name" child that is not a
    // Label is passed over.
    for (eng::Node* child : _banner->getChildren())
        if (child != copy && child->getName() == "name")
            if ((label = dynamic_cast<eng::Label*>(child))) break;
    if (ConfigLanguageSetting::instance()->getCurLanguage() != kArabic) {
        if (!label) return;
        label->setHorizontalAlignment(eng::TextHAlignment::CENTER);
        label->setString(text);
        return;
    }
    // The bitmap font has no Arabic glyphs: a system-font copy, made once.
    if (label) label->setVisible(false);
    if (!copy) {
        copy = label ? Common::convertBMFontLabelToSystemFontLabel(label) : nullptr;
        if (!copy) return;
        copy->setTag(kSystemNameTag);
        // The source label was hidden just above, so visibility is set here whatever the
        // conversion carries over.
        copy->setVisible(true);
        copy->setHorizontalAlignment(eng::TextHAlignment::CENTER);
    }
    copy->setString(text);
}
