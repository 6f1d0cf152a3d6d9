/*
 * Base layer for scenes that supplies a menu layer, a centred JSON layout, a popup menu, a
 * snapshot flow and a strip that makes room for the ad banner. init must succeed first, because
 * the other builders place their nodes by the sizes it caches and the popup menu hangs from its
 * menu layer. The builders do nothing when their node exists and leave the pointer null on
 * failure, so a later call tries again. The snapshot flow and a repeating poll both go through
 * refreshAdBanner, which moves the strip and the menu layer together.
 */
#include "core/Base.h"

#include <string>

#include "core/Common.h"
#include "core/GameManager.h"
#include "core/InfoDialog.h"
#include "core/Loading.h"
#include "core/ScreenScale.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/LayerColor.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/Skeleton.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "platform/QMPopupMenu.h"
#include "platform/QMSnapshotLayer.h"
#include "platform/YKPlatform.h"

namespace {
const char* const kTag = "YKUtils";
constexpr int kEmailAction = 2;
// Serves as both the poll interval and the length of the slide that a poll starts.
constexpr float kBannerPollSeconds = 0.2f;
// Extra distance that keeps the hidden strip clear of the visible top edge.
constexpr float kBannerGap = 5;
} // namespace

Base::Base() = default;
Base::~Base() = default;

bool Base::init() {
    if (!YKLayer::init()) return false;
    YKUtils::randomize();
    eng::Director* director = eng::Director::getInstance();
    _winSize = director->getWinSize();
    _visibleSize = director->getVisibleSize();
    _visibleOrigin = director->getVisibleOrigin();
    _visibleRect = eng::Rect(_visibleOrigin.x, _visibleOrigin.y, _visibleSize.width, _visibleSize.height);
    _menuLayer = YKLayer::create();
    if (!_menuLayer) return false;
    // Records the resting place before anything moves the layer. refreshAdBanner measures the
    // lowered position from it and returns to it when the ad goes.
    _menuLayer->saveCurrentPosition();
    addChild(_menuLayer, kMenuLayerZOrder);
    return true;
}

void Base::onEnter() { YKLayer::onEnter(); }

void Base::onEnterTransitionDidFinish() { YKLayer::onEnterTransitionDidFinish(); }

void Base::onExit() {
    YKLayer::onExit();
    YKPlatform::hideAds();
}

void Base::initSceneJson(const char* file) {
    if (_sceneJson) return;
    _sceneJson = YKLayerJson1x::create(file);
    if (!_sceneJson) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", file ? file : "(null)", "scene layout missing; the scene runs without it");
        return;
    }
    // With the anchor honoured and set to the middle, the layout's centre lands on the window's
    // centre: a 1024 by 768 window gives (512, 384).
    _sceneJson->setIgnoreAnchorPointForPosition(false);
    _sceneJson->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _sceneJson->setPosition(eng::Vec2(_winSize.width / 2, _winSize.height / 2));
    addChild(_sceneJson, kSceneJsonZOrder);
}

// --- popup menu ------------------------------------------------------------------------

void Base::initPopupMenu() {
    if (_popupMenu) return;
    // The callback captures this layer, so the menu must not outlive it.
    _popupMenu = QMPopupMenu::create([this](eng::Node* button, YKTouchEvent* event) { onPopupMenuClick(button, event); });
    if (!_popupMenu) return;
    const float top = _visibleRect.getMaxY();
    YKButton* main = _popupMenu->setMainButton("button/menu.png", _visibleOrigin.x + 10, top - 10, kTagMenu, 1, nullptr,
                                               nullptr, 100, 0);
    // A top-left anchor makes the position given above the button's upper left corner, 10 in from
    // the left and top of the visible area.
    if (main) main->setAnchorPoint(eng::Vec2(0, 1));
    auto anchorTopLeft = [](YKButton* button) {
        if (button) button->setAnchorPoint(eng::Vec2(0, 1));
    };
    anchorTopLeft(_popupMenu->addHorizontalButton("button/home.png", kTagHome, 1, nullptr, nullptr, 0));
    anchorTopLeft(_popupMenu->addVerticalButton("button/music_on.png", kTagMusic, 1, nullptr, nullptr, 0));
    anchorTopLeft(_popupMenu->addVerticalButton("button/camera.png", kTagCamera, 1, nullptr, nullptr, 0));
    // On the "AUDIT" channel the kTagInfo button is left out, so the popup menu offers no way to
    // the info dialog there.
    if (YKPlatform::getMarlixChannel() != "AUDIT")
        anchorTopLeft(_popupMenu->addVerticalButton("button/rate.png", kTagInfo, 1, nullptr, nullptr, 0));
    _popupMenu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    _popupMenu->saveCurrentPosition();
    _menuLayer->addChild(_popupMenu, kPopupMenuZOrder);
}

// Dispatches on the button's tag. kTagMusic has no case and falls through to default, so a tap on
// that button changes nothing here.
void Base::onPopupMenuClick(eng::Node* button, YKTouchEvent*) {
    if (!button) return;
    switch (button->getTag()) {
    case kTagCamera:
        // No sound is played here because showSnapshot plays the camera sound itself; a refused
        // click stays silent.
        if (YKUtils::canClick("camera", 2000)) showSnapshot(nullptr);
        break;
    case kTagInfo:
        Common::sound().play("Common:popup");
        showInfoDialog();
        break;
    case kTagMenu:
        Common::sound().play("Common:button");
        break;
    case kTagHome:
        Common::sound().play("Common:button");
        // The jump type is set before the scene change is requested, so it is already in place
        // when loading starts.
        GameManager::getInstance()->setJumpType(kJumpTypeHome);
        Loading::gotoNextScene(kGameNumberHomePage, nullptr);
        break;
    default:
        break;
    }
}

// --- snapshot --------------------------------------------------------------------------

void Base::initSnapshot() {
    if (_snapshotLayer) return;
    _snapshotLayer = QMSnapshotLayer::create([this](eng::Node* button, YKTouchEvent* event) { onSnapshotClick(button, event); });
    if (!_snapshotLayer) return;
    const float small = TO_SCALE_HEIGHT * 0.7f;
    _snapshotLayer->addButton("button/snapshot/close.png", kTagSnapshotClose, 1, 0, 0, nullptr, nullptr, 0);
    _snapshotLayer->addButton("button/snapshot/email.png", kTagSnapshotEmail, small, 0, 0, "_", "selected", 0);
    _snapshotLayer->addButton("button/snapshot/photos.png", kTagSnapshotAlbum, small, 0, 0, "_", "selected", 0);
    addChild(_snapshotLayer, kSnapshotZOrder);
}

// Hides the menu and banner, dresses the scene for the capture, takes it, then removes the
// temporary nodes. With a usable picture the capture rectangle is that picture's bounds; otherwise
// it stays default-constructed. The menu and strip stay hidden until the close button leads to
// onSnapshotClosed.
void Base::showSnapshot(const char* picture) {
    onSnapshotBefore();
    Common::sound().play("Common:camera");
    eng::Rect capture;
    YKSprite* pictureSprite = nullptr;
    if (picture) {
        pictureSprite = YKSprite::create(picture);
        if (pictureSprite && pictureSprite->getContentSize().width > 0) {
            // Fits the picture to the visible width and keeps its proportions: a 512 wide picture
            // on a 1024 wide view is scaled by 2. The width check above rules out a division by
            // zero.
            pictureSprite->setScale(_visibleSize.width / pictureSprite->getContentSize().width);
            pictureSprite->setAnchorPoint(eng::Vec2(0, 0));
            pictureSprite->setPosition(_visibleOrigin);
            addChild(pictureSprite, kSnapshotZOrder);
            capture = pictureSprite->getBoundingBox();
        } else {
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", picture, "snapshot picture missing; capturing the scene");
            // Cleared so that the cleanup below skips a sprite that was never added to the scene.
            pictureSprite = nullptr;
        }
    }
    // The icon is in the scene only during the capture, placed 20 in from the lower right corner
    // of the visible area.
    YKSprite* icon = YKSprite::create("appIcon.png");
    if (icon) {
        icon->setScale(TO_SCALE_HEIGHT);
        icon->setAnchorPoint(eng::Vec2(1, 0));
        icon->setPosition(eng::Vec2(_visibleRect.getMaxX() - 20, _visibleOrigin.y + 20));
        addChild(icon, kSnapshotZOrder);
    }
    initSnapshot();
    if (_snapshotLayer) _snapshotLayer->snapShow(this, capture, picture == nullptr, true);
    if (icon) icon->removeFromParentAndCleanup(true);
    if (pictureSprite) {
        // The texture is read before the sprite is removed, since removal can destroy the sprite.
        // Dropping it from the cache keeps a full picture from staying in memory after one
        // snapshot.
        eng::Texture2D* texture = pictureSprite->getTexture();
        pictureSprite->removeFromParentAndCleanup(true);
        if (texture) eng::TextureCache::getInstance()->removeTexture(texture);
    }
    onSnapshotAfter();
}

std::string Base::snapshotEmailSubject() { return std::string(InfoDialog::kDisplayName) + "!"; }

std::string Base::snapshotEmailBody() {
    return std::string("找到一个很好玩的儿童游戏，赶快下载下来玩玩吧！") + "\n\n" + "这是下载地址： 请打开“软件商店”搜索“" +
           InfoDialog::kDisplayName + "”";
}

void Base::onSnapshotClick(eng::Node* button, YKTouchEvent*) {
    if (!button) return;
    switch (button->getTag()) {
    case kTagSnapshotEmail: {
        Common::sound().play("Common:button");
        const std::string path = YKUtils::saveLastScreenShot(true, false);
        // Fields are joined by "|" with one in front: "|subject|body", plus "|path" when a picture
        // was saved. A "|" inside an overridden subject or body would add a field.
        std::string data = "|" + snapshotEmailSubject() + "|" + snapshotEmailBody();
        // Without a saved picture the mail goes out without an attachment
        // rather than naming a file that does not exist.
        if (!path.empty())
            data += "|" + path;
        else
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "snapshot", "screenshot not saved; e-mail without attachment");
        YKPlatform::callaction_void(kEmailAction, data.c_str());
        break;
    }
    case kTagSnapshotAlbum:
        if (YKUtils::canClick("photos", 2000)) {
            Common::sound().play("Common:button");
            YKUtils::saveLastScreenShotToSystemAlbum("Fennimoor", true, false);
        }
        break;
    case kTagSnapshotClose:
        Common::sound().play("Common:close");
        onSnapshotClosed();
        break;
    default:
        break;
    }
}

void Base::onSnapshotBefore() {
    if (_popupMenu) _popupMenu->setVisible(false);
    if (_adsBannerLayer) _adsBannerLayer->setVisible(false);
    YKPlatform::hideAds();
    // Duration 0 makes the strip and menu layer jump instead of slide, so that no half-finished
    // movement shows in the picture once the platform reports the ad gone.
    refreshAdBanner(0);
}

void Base::onSnapshotClosed() {
    if (_popupMenu) _popupMenu->setVisible(true);
    if (_adsBannerLayer) _adsBannerLayer->setVisible(true);
    // Only asks for the ad; the strip and menu layer move when a later poll finds it visible.
    Common::showAds();
    Common::showChartBoost(false, false, YKChartboostLocationDefault);
}

// --- banner strip ----------------------------------------------------------------------

float Base::bannerHiddenY() const { return _visibleRect.getMaxY() + Common::getAdsSize().height + kBannerGap; }

void Base::initAdsBanner() {
    if (_adsBannerLayer) return;
    const eng::Size banner = Common::getAdsSize();
    _adsBannerLayer = eng::LayerColor::create(eng::Color4B(110, 110, 110, 0), _winSize.width, banner.height);
    if (!_adsBannerLayer) return;
    _adsBannerLayer->setIgnoreAnchorPointForPosition(false);
    _adsBannerLayer->setAnchorPoint(eng::Vec2(0, 1));
    _adsBannerLayer->setPosition(eng::Vec2(0, _visibleRect.getMaxY() + banner.height + kBannerGap));
    // Must match the off-screen position set above, because refreshAdBanner acts only when this
    // flag and the platform's answer differ.
    _adsBannerShown = false;
    addChild(_adsBannerLayer, kAdsBannerZOrder);
    refreshAdBanner(0);
    // The poll runs on this layer, not on the strip or the menu layer, so the stopAllActions calls
    // in refreshAdBanner do not end it.
    runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(kBannerPollSeconds), eng::CallFunc::create([this] { refreshAdBanner(kBannerPollSeconds); }))));
}

// Moves things only on a change between shown and hidden; repeated polls with the same answer
// leave a running slide alone. Does nothing until initAdsBanner has made the strip.
void Base::refreshAdBanner(float duration) {
    if (!_adsBannerLayer) return;
    const bool visible = YKPlatform::isAdsReallyVisible();
    if (visible && !_adsBannerShown) {
        _adsBannerShown = true;
        _adsBannerLayer->stopAllActions();
        _adsBannerLayer->runAction(eng::MoveTo::create(duration, eng::Vec2(0, _visibleRect.getMaxY())));
        _menuLayer->stopAllActions();
        // Measured from the saved position, not the current one, so an interrupted slide cannot
        // add up: with a strip 50 high the menu layer always ends 50 below its resting place.
        const eng::Vec2 lowered = _menuLayer->getSavedPosition() - eng::Vec2(0, _adsBannerLayer->getContentSize().height);
        _menuLayer->runAction(eng::MoveTo::create(duration, lowered));
    } else if (!visible && _adsBannerShown) {
        _adsBannerShown = false;
        _adsBannerLayer->stopAllActions();
        _adsBannerLayer->runAction(eng::MoveTo::create(duration, eng::Vec2(0, bannerHiddenY())));
        _menuLayer->stopAllActions();
        _menuLayer->restoreSavedPosition(duration);
    }
}

// --- info dialog and hit tests ---------------------------------------------------------

void Base::showInfoDialog() { InfoDialog::show(this, kInfoDialogZOrder); }

// Tests the point against the bounding box polygon attached to the named slot. A missing skeleton,
// pose or slot, or an attachment of another type, counts as a miss. The point is not converted
// here, so it must be in the same coordinate space as the polygon's vertices.
bool Base::isClickInSkeleton(YKSkeletonAnimation* skeleton, eng::Vec2 point, const char* slotName) {
    if (!skeleton || !slotName) return false;
    eng::skel::Skeleton* pose = skeleton->getSkeleton();
    if (!pose) return false;
    const eng::skel::Slot* slot = pose->findSlot(slotName);
    if (!slot || !slot->attachment() || slot->attachment()->type() != eng::skel::AttachmentType::BoundingBox) return false;
    // Brings the bone transforms up to date first; otherwise the polygon could be built from an
    // earlier pose.
    skeleton->updateWorldTransform();
    eng::skel::SkeletonBounds bounds;
    bounds.update(*pose);
    const eng::skel::SkeletonBounds::Polygon* polygon = bounds.polygonForSlot(slotName);
    if (!polygon) return false;
    return eng::skel::pointInPolygon(polygon->vertices.data(), polygon->vertices.size(), point.x, point.y);
}
