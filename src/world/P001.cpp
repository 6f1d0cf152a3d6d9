/*
 * Runs a wardrobe in which the player dresses Zelly from a sliding drawer of clothes icons. init
 * places Zelly and the controls from the layout; a tap on a category tab then fills the drawer
 * through loadFrameItems and slides it in. A tapped or dropped icon and the random button all end
 * in loadSelectedItems, which dresses Zelly and schedules a refill of the icons. The handlers
 * share _currentCategory (-1 once the drawer is closed), _drawerOpen, which gates the icons, and
 * _moveCharacter, which must be set before the drawer moves because it decides whether Zelly moves
 * along.
 */
#include "world/P001.h"

#include <cmath>
#include <string>

#include "core/Common.h"
#include "core/GameManager.h"
#include "core/ParticleSystemQuadEx.h"
#include "core/ScreenScale.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "layout/YKLayerJson1x.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKButton.h"
#include "nodes/YKSprite.h"
#include "nodes/YKTouchEvent.h"
#include "nodes/YKUtils.h"
#include "world/ClothesCatalogue.h"
#include "world/Zelly.h"

namespace {
const char* const kTag = "YKUtils";
const char* const kEnvironmentParticle = "particles/enviroment01.plist";
const char* const kCameraPicture = "button/camera.png";
// Tags of the stage moves, so that a move still running is replaced.
constexpr int kStageMoveTag = 21001;
constexpr int kDrawerMoveTag = 21002;
constexpr int kCloseButtonTag = 21003;
constexpr float kFloatingScale = 1.3f;
constexpr float kFloatingSeconds = 0.2f;
constexpr float kCopyFadeSeconds = 0.01f;

std::string numbered(const char* name, int n) { return YKUtils::stringAddInt(name, n, 2); }

eng::ActionInterval* eased(eng::ActionInterval* action) { return eng::EaseInOut::create(action, 1); }

// A floating copy on its way out is no longer the floating copy: a new drag
// makes a new one, and nothing sends this one back again.
constexpr int kLeavingCopyTag = -1;
} // namespace

P001::P001() = default;
P001::~P001() = default;

eng::Scene* P001::createScene(void* argument) {
    P001* layer = eng::createInitialisedBy<P001>([argument](P001* wardrobe) {
        wardrobe->setSceneArgument(argument);
        return wardrobe->init();
    });
    if (!layer) return nullptr;
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    scene->addChild(layer);
    return scene;
}

bool P001::asyncLoadSceneResource() {
    YKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {});
    return true;
}

eng::Node* P001::layoutNode(const char* name) const { return _sceneJson ? _sceneJson->getSubNode(name) : nullptr; }

bool P001::init() {
    if (!PBase::init()) return false;
    YKUtils::randomize();
    initSceneJson(kLayoutFile);
    if (!_sceneJson) {
        // The back button of the scene base still takes the player home.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayoutFile, "wardrobe layout missing; only the way back works");
        return true;
    }
    if (ParticleSystemQuadEx* air = ParticleSystemQuadEx::create(kEnvironmentParticle)) {
        air->setPosition(eng::Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
        eng::Node* background = layoutNode("background");
        _sceneJson->addChild(air, (background ? background->getLocalZOrder() : 0) + 1);
    }
    if (eng::Node* background = layoutNode("background")) _backgroundRestPosition = background->getPosition();
    initZellyModel();
    initFrameLayer();
    if (eng::Node* mirror = layoutNode("mirror")) mirror->setPositionX(_visibleOrigin.x);
    return true;
}

void P001::initZellyModel() {
    _zellyLayer = layoutNode("zellyLayer");
    if (!_zellyLayer) return;
    _zellyLayer->setPositionX(_winSize.width * 0.5f - 60);
    // Read after the shift above, since closing the drawer brings Zelly's layer back to this
    // point. In a window 1000 wide it lies at x 440.
    _zellyRestPosition = _zellyLayer->getPosition();
    if (auto* yk = dynamic_cast<YKBase*>(_zellyLayer)) yk->setSavedPosition(_zellyRestPosition);

    eng::Node* place = layoutNode("zelly");
    eng::Node* frame = layoutNode("frameLayer");
    if (place) {
        // The layout's own "zelly" node stays hidden and lends its position and z order. The z
        // order is set here, one below the frame's (5 gives 4), because Zelly takes it over when
        // she is added below.
        place->setVisible(false);
        if (frame) place->setLocalZOrder(frame->getLocalZOrder() - 1);
    }
    _zelly = Zelly::create();
    if (!_zelly) return;
    _zelly->setPosition(place ? place->getPosition() : eng::Vec2(0, 0));
    _zelly->setInWardrobe(true);
    _zellyLayer->addChild(_zelly, place ? place->getLocalZOrder() : 0);
}

void P001::initFrameLayer() {
    if (eng::Node* frame = layoutNode("frameLayer")) frame->setPositionX(frame->getPositionX() - _visibleOrigin.x);
    eng::Node* closedMark = layoutNode("frameLeft1");
    if (closedMark) closedMark->setVisible(false);

    _leftLayer = layoutNode("leftLayer");
    if (_leftLayer) {
        // The drawer's place in the layout is its open place. It is kept first and the drawer then
        // put at the x of the hidden mark; the other way round, opening would slide to the closed
        // place.
        _leftLayerOpenPosition = _leftLayer->getPosition();
        if (auto* yk = dynamic_cast<YKBase*>(_leftLayer)) yk->setSavedPosition(_leftLayerOpenPosition);
        if (closedMark) _leftLayer->setPositionX(closedMark->getPositionX());
    }

    _closeButton = _sceneJson->getSubButton("close2");
    if (_closeButton) {
        _closeButton->setVisible(false);
        _closeButton->setOnClick([this](eng::Node* node, YKTouchEvent* event) { onCloseClick(node, event); });
    }

    _cameraButton = YKSprite::create(kCameraPicture);
    if (_cameraButton) {
        _cameraButton->setScale(TO_SCALE_HEIGHT);
        _cameraButton->defaultClickMoveEffect();
        // With this anchor the position is the picture's top left corner, 10 right of and 95 below
        // the back button's position: (20, 600) gives (30, 505). Without a back button the offset
        // counts from the visible left edge and the window's full height.
        _cameraButton->setAnchorPoint(eng::Vec2(0, 1));
        const eng::Vec2 back = _backButton ? _backButton->getPosition() : eng::Vec2(_visibleOrigin.x, _winSize.height);
        _cameraButton->setPosition(back + eng::Vec2(10, -95));
        _cameraButton->setOnClick([this](eng::Node* node, YKTouchEvent* event) { onCameraClick(node, event); });
        _menuLayer->addChild(_cameraButton, kCameraButtonZOrder);
    } else {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kCameraPicture, "camera picture missing; no camera button");
    }

    for (int category = 1; category <= clothes::kCategoryCount; ++category) {
        YKButton* tab = _sceneJson->getSubButton(clothes::categoryName(category));
        if (!tab) continue;
        tab->setTag(category);
        tab->setOnClick([this](eng::Node* node, YKTouchEvent* event) { onButtonClick(node, event); });
    }
    if (YKButton* random = _sceneJson->getSubButton("random")) {
        random->setPositionX(random->getPositionX() + _visibleOrigin.x);
        random->noClickMoveEffect();
        random->setOnClick([this](eng::Node* node, YKTouchEvent* event) { onRandomClick(node, event); });
    }
    for (int category = 1; category <= clothes::kCategoryCount; ++category) setFrameButtonVisible(category, false);
}

void P001::onEnterTransitionDidFinish() { PBase::onEnterTransitionDidFinish(); }

// --- drawer ------------------------------------------------------------------------------------

void P001::setFrameButtonVisible(int category, bool visible) {
    // All highlights go off first, so at most one is lit after a call. Without a name for the
    // number, the call ends there.
    for (const char* name : clothes::kCategories)
        if (eng::Node* highlight = layoutNode((std::string(name) + "_back").c_str())) highlight->setVisible(false);
    const char* name = clothes::categoryName(category);
    if (!name) return;
    if (eng::Node* highlight = layoutNode((std::string(name) + "_back").c_str())) highlight->setVisible(visible);
}

// Zelly's place beside the open drawer: midway between the camera's x plus its width and the
// frame's x in world coordinates, less 5. A camera at 20, 80 wide, and a frame at 700 give (20 +
// 700 + 80) / 2 - 5 = 395. The height stays as it is, and a missing node gives the rest position.
eng::Vec2 P001::zellyAsidePosition() const {
    eng::Node* camera = layoutNode("camera");
    eng::Node* frame = layoutNode("frameLayer");
    if (!camera || !frame || !_zellyLayer) return _zellyRestPosition;
    const float frameWorldX = frame->getParent()->convertToWorldSpace(frame->getPosition()).x;
    const float x = (camera->getPositionX() + frameWorldX + camera->getContentSize().width) * 0.5f - 5;
    return eng::Vec2(x, _zellyLayer->getPositionY());
}

// Both moves bear the same tag without clashing, since each is stopped and started on its own
// node. The ease flag concerns Zelly's layer; the background's move is eased either way.
void P001::moveStage(const eng::Vec2& to, bool ease) {
    if (!_zellyLayer) return;
    _zellyLayer->stopActionByTag(kStageMoveTag);
    eng::Action* stage = ease ? static_cast<eng::Action*>(eased(eng::MoveTo::create(kDrawerSeconds, to)))
                              : eng::MoveTo::create(kDrawerSeconds, to);
    stage->setTag(kStageMoveTag);
    _zellyLayer->runAction(stage);
    // Half as far as Zelly from where she rests, in the same direction, so
    // that a move cut short by the next one never leaves the picture shifted.
    if (eng::Node* background = layoutNode("background")) {
        background->stopActionByTag(kStageMoveTag);
        // A rest x of 440 and a target of 395 make a shift of -45, so the background goes 22.5 to
        // the left of its own rest. When the target is the rest position, the shift is 0 and the
        // background returns home.
        const eng::Vec2 target(_backgroundRestPosition.x + (to.x - _zellyRestPosition.x) * 0.5f,
                               background->getPositionY());
        eng::Action* slide = eased(eng::MoveTo::create(kDrawerSeconds, target));
        slide->setTag(kStageMoveTag);
        background->runAction(slide);
    }
}

void P001::onPlayOpenFrame() {
    // Set as the slide starts, not when it ends, so the icons already answer while the drawer is
    // still moving.
    _drawerOpen = true;
    Common::sound().play("general:sfx_01");
    if (_leftLayer) {
        _leftLayer->stopActionByTag(kDrawerMoveTag);
        eng::Action* slide = eased(eng::MoveTo::create(kDrawerSeconds, _leftLayerOpenPosition));
        slide->setTag(kDrawerMoveTag);
        _leftLayer->runAction(slide);
    }
    if (_closeButton) {
        // A closing turn still running ends in a Hide, which would make the button vanish from the
        // open drawer, so it is stopped here.
        _closeButton->stopActionByTag(kCloseButtonTag);
        _closeButton->setVisible(true);
        eng::Action* turn = eng::RotateTo::create(kDrawerSeconds, _closeButton->getSavedRotation());
        turn->setTag(kCloseButtonTag);
        _closeButton->runAction(turn);
    }
    // False while switching between categories: Zelly then already stands aside and stays there.
    if (_moveCharacter) moveStage(zellyAsidePosition(), false);
}

void P001::onPlayCloseFrame() {
    // Cleared before anything moves, so from here on onItemTouchAble, onItemClick and
    // onItemWillMoveTo refuse the icons.
    _drawerOpen = false;
    // A drag under way can no longer end in a drop.
    dismissFloatingCopy(true, kCopyFadeSeconds);
    if (_leftLayer) {
        eng::Node* closedMark = layoutNode("frameLeft1");
        const float x = closedMark ? closedMark->getPositionX() : _leftLayer->getPositionX();
        _leftLayer->stopActionByTag(kDrawerMoveTag);
        eng::Action* slide = eased(eng::MoveTo::create(kDrawerSeconds, eng::Vec2(x, _leftLayer->getPositionY())));
        slide->setTag(kDrawerMoveTag);
        _leftLayer->runAction(slide);
    }
    if (_closeButton) {
        eng::Node* closedLook = layoutNode("close1");
        const float rotation = closedLook ? closedLook->getRotation() : _closeButton->getRotation();
        _closeButton->stopActionByTag(kCloseButtonTag);
        // Hide comes after the turn, so the button is seen turning to the rotation of "close1"
        // before it goes.
        eng::Action* turn = eng::Sequence::create(eng::RotateTo::create(kDrawerSeconds, rotation), eng::Hide::create());
        turn->setTag(kCloseButtonTag);
        _closeButton->runAction(turn);
    }
    if (_moveCharacter) moveStage(_zellyRestPosition, true);
}

const char* P001::currentCategoryName() const {
    // A number outside 2 to kCategoryCount counts as 1, so -1 for a closed drawer still gives a
    // category whose icons can be loaded.
    const int category = _currentCategory >= 2 && _currentCategory <= clothes::kCategoryCount ? _currentCategory : 1;
    return clothes::categoryName(category);
}

YKSprite* P001::getIcon(int item) const {
    // Icons are not layout nodes: loadFrameItems adds each one beside its hidden "item" node,
    // under the same parent. Before the first load the result is therefore null.
    eng::Node* place = layoutNode(numbered("item", item).c_str());
    if (!place || !place->getParent()) return nullptr;
    return dynamic_cast<YKSprite*>(place->getParent()->getChildByTag(kIconTagBase + item));
}

YKSprite* P001::getFloatingCopy() const { return dynamic_cast<YKSprite*>(getChildByTag(kFloatingCopyTag)); }

void P001::loadFrameItems() {
    const char* category = currentCategoryName();
    // Stricter than currentCategoryName, which falls back to category 1: with _currentCategory at
    // -1 the icons of category 1 are loaded, but selected is -1 and no item gets its mark.
    const bool worn = _currentCategory >= 1 && _currentCategory <= clothes::kCategoryCount;
    const int selected = worn ? Zelly::getItemSelect(category) : -1;
    for (int item = clothes::kFirstOfferedItem; item <= clothes::kLastOfferedItem; ++item) {
        eng::Node* place = layoutNode(numbered("item", item).c_str());
        if (place && place->getParent()) {
            place->setVisible(false);
            place->setTag(item);
            eng::Node* parent = place->getParent();
            if (eng::Node* old = parent->getChildByTag(kIconTagBase + item)) {
                // The finger on this icon loses it: its copy goes too.
                if (old == _draggedIcon) dismissFloatingCopy(true, kCopyFadeSeconds);
                parent->removeChild(old, true);
            }
            if (YKSprite* icon = YKSprite::create(clothes::iconFile(category, item).c_str())) {
                icon->defaultClickMoveEffect();
                icon->setOnClick([this](eng::Node* node, YKTouchEvent* event) { onItemClick(node, event); });
                icon->setOnTouchAble([this](eng::Node* node, YKTouchEvent* event) { return onItemTouchAble(node, event); });
                icon->setOnWillMoveTo([this](eng::Node* node, YKTouchEvent* event) { return onItemWillMoveTo(node, event); });
                icon->setOnMoveEnded([this](eng::Node* node, YKTouchEvent* event) { onItemMoveEnded(node, event); });
                icon->setPosition(place->getPosition());
                parent->addChild(icon, place->getLocalZOrder(), kIconTagBase + item);
            }
        }
        if (eng::Node* mark = layoutNode(numbered("correct", item).c_str())) mark->setVisible(item == selected);
    }
}

// --- wearing -------------------------------------------------------------------------------------

void P001::loadSelectedItems(eng::Node* icon) {
    Common::sound().play("Zelly:change");
    // Undoes the offset given to icon tags: kIconTagBase + 7 gives item 7. Without an icon the
    // item is 0.
    const int item = icon ? icon->getTag() - kIconTagBase : 0;
    if (_zelly && clothes::categoryName(_currentCategory)) _zelly->onWearMultiple(item, clothes::categoryName(_currentCategory));
    // The refill runs from an action, not here, so a tapped icon is not removed inside its own
    // handler. loadFrameItems then reads _currentCategory afresh and shows the category selected
    // at that moment.
    if (_sceneJson)
        _sceneJson->runAction(eng::Sequence::create(eng::DelayTime::create(kRefreshDelay),
                                                    eng::CallFunc::create([this] { loadFrameItems(); })));
}

void P001::onButtonClick(eng::Node* node, YKTouchEvent*) {
    if (!node || !YKUtils::canClick("button", kTabDebounceMs)) return;
    Common::sound().play("P001:sfx_04");
    Common::sound().play("P001:sfx_01");
    const int tab = node->getTag();
    // A tap on the open tab closes the drawer. _moveCharacter must be true before
    // onPlayCloseFrame, which reads it to send Zelly back to her rest position.
    if (tab == _currentCategory) {
        _moveCharacter = true;
        setFrameButtonVisible(_currentCategory, false);
        onPlayCloseFrame();
        _currentCategory = -1;
        return;
    }
    const bool wasClosed = _currentCategory == -1;
    _currentCategory = tab;
    auto highlight = eng::CallFunc::create([this, tab] { setFrameButtonVisible(tab, true); });
    auto icons = eng::CallFunc::create([this] { loadFrameItems(); });
    auto open = eng::CallFunc::create([this] { onPlayOpenFrame(); });
    if (wasClosed) {
        _moveCharacter = true;
        runAction(eng::Sequence::create(icons, open, eng::DelayTime::create(kDrawerSeconds), highlight));
    } else {
        _moveCharacter = false;
        // The drawer goes out with the old icons, and the new ones are loaded after that slide, so
        // the exchange happens at the closed position. The highlight comes on after two slides;
        // the earlier tab keeps its own until then.
        runAction(eng::Sequence::create(eng::CallFunc::create([this] { onPlayCloseFrame(); }),
                                        eng::DelayTime::create(kDrawerSeconds), icons, open,
                                        eng::DelayTime::create(kDrawerSeconds), highlight));
    }
}

void P001::onCloseClick(eng::Node*, YKTouchEvent*) {
    Common::sound().play("Common:button");
    setFrameButtonVisible(_currentCategory, false);
    _currentCategory = -1;
    _moveCharacter = true;
    onPlayCloseFrame();
}

void P001::onCameraClick(eng::Node*, YKTouchEvent*) {
    if (YKUtils::canClick("camera", kCameraDebounceMs)) showSnapshot(nullptr);
}

void P001::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // Takes the controls off the screen for the snapshot. onSnapshotClosed names the same nodes;
    // one hidden here and left out there would stay hidden.
    for (const char* name : {"frameLayer", "random"})
        if (eng::Node* node = layoutNode(name)) node->setVisible(false);
    _menuLayer->setVisible(false);
}

void P001::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    for (const char* name : {"frameLayer", "random"})
        if (eng::Node* node = layoutNode(name)) node->setVisible(true);
    _menuLayer->setVisible(true);
}

void P001::onRandomClick(eng::Node*, YKTouchEvent*) {
    if (!YKUtils::canClick("random", kRandomDebounceMs)) return;
    GameManager::getInstance()->setLastRandomDressTime(YKUtils::millisecond());
    Common::sound().stop(Zelly::kClothVoice);
    if (!Common::sound().isPlaying("Zelly:change")) Common::sound().play("Zelly:change");
    for (int category = 1; category <= clothes::kCategoryCount; ++category) {
        const int item = YKUtils::randomInt(clothes::kLastOfferedItem) + clothes::kFirstOfferedItem;
        // A node only to carry the item number, as an icon would.
        eng::RefPtr<eng::Node> carrier(eng::Node::create());
        carrier->setTag(kIconTagBase + item);
        const int shown = _currentCategory;
        // loadSelectedItems dresses _currentCategory, so each category is lent to it for one call.
        // The shown one must be back before icons are loaded, here or by the delayed refill, or
        // the drawer would fill with another category.
        _currentCategory = category;
        loadSelectedItems(carrier.get());
        _currentCategory = shown;
        // Compares the stored choice with the drawn number, so the particles and the immediate
        // refill come only when the item is now the stored choice.
        if (_zelly && Zelly::getItemSelect(clothes::categoryName(category)) == item) {
            _zelly->onPlayChangeParticle();
            loadFrameItems();
        }
    }
}

// --- icons ---------------------------------------------------------------------------------------

void P001::onItemClick(eng::Node* node, YKTouchEvent*) {
    if (!YKUtils::canClick("item", kItemDebounceMs) || !_drawerOpen) return;
    if (!Common::sound().isPlaying("Zelly:change")) Common::sound().play("Zelly:change");
    Common::sound().stop(Zelly::kClothVoice);
    loadSelectedItems(node);
    dismissFloatingCopy(false, kCopyFadeSeconds);
}

bool P001::onItemTouchAble(eng::Node*, YKTouchEvent*) { return _drawerOpen; }

bool P001::onItemWillMoveTo(eng::Node* node, YKTouchEvent* event) {
    auto* icon = dynamic_cast<YKSprite*>(node);
    if (!_drawerOpen || !icon || !event || !event->touch) return false;
    // Movement up to the threshold on both axes does not count as a drag yet; passing it on one
    // axis is enough.
    if (std::fabs(event->offsetInWorld.x) <= kDragThreshold && std::fabs(event->offsetInWorld.y) <= kDragThreshold)
        return false;
    YKSprite* copy = getFloatingCopy();
    if (!copy) {
        copy = YKSprite::create(icon->getSpriteFileName());
        if (!copy) return false;
        copy->setMoveAble(true);
        copy->setClickAble(false);
        copy->noClickMoveEffect();
        copy->setVisible(false);
        // The icon's place goes from its parent's coordinates through the world's into this
        // layer's. It is saved at once, before the copy follows the finger, because
        // dismissFloatingCopy flies back to the saved place.
        copy->setPosition(convertToNodeSpace(icon->getParent()->convertToWorldSpace(icon->getPosition())));
        copy->saveCurrentPosition();
        copy->setScale(icon->getScaleX(), icon->getScaleY());
        addChild(copy, kFloatingCopyZOrder, kFloatingCopyTag);
        _draggedIcon = icon;
    }
    // A fresh copy is hidden and is shown here, so the growth starts once per drag instead of with
    // every move.
    if (!copy->isVisible()) {
        copy->setVisible(true);
        copy->runAction(eng::ScaleTo::create(kFloatingSeconds, kFloatingScale));
    }
    copy->setPosition(convertToNodeSpace(event->touch->getLocation()));
    return false;
}

void P001::onItemMoveEnded(eng::Node* node, YKTouchEvent*) {
    YKSprite* copy = getFloatingCopy();
    if (!copy) return;
    if (!_drawerOpen) {
        dismissFloatingCopy(true, kCopyFadeSeconds);
        return;
    }
    const int item = node ? node->getTag() - kIconTagBase : 0;
    eng::Node* mark = layoutNode(numbered("correct", item).c_str());
    const bool onZelly = _zelly && copy->getContentRectInWorld().intersectsRect(_zelly->getContentRectInWorld());
    // A visible mark means the item is already worn. Dropping it on Zelly again, or dropping an
    // item beside her, sends the copy back without dressing her.
    if (onZelly && mark && !mark->isVisible()) {
        loadSelectedItems(node);
        dismissFloatingCopy(false, kFloatingSeconds);
        return;
    }
    dismissFloatingCopy(true, kCopyFadeSeconds);
}

void P001::dismissFloatingCopy(bool flyBack, float fadeSeconds) {
    _draggedIcon = nullptr;
    YKSprite* copy = getFloatingCopy();
    if (!copy) return;
    copy->setTag(kLeavingCopyTag);
    // The growth to kFloatingScale may still be running and would work against the shrinking to 1.
    copy->stopAllActions();
    eng::FiniteTimeAction* fade = eng::FadeOut::create(fadeSeconds);
    if (flyBack) {
        // Move and shrink run together for 0.2 s; with a fade of 0.01 s the copy is gone after
        // about 0.21 s. RemoveSelf stands last because the steps before it need the copy in the
        // tree.
        copy->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveTo::create(kFloatingSeconds, copy->getSavedPosition()),
                               eng::ScaleTo::create(kFloatingSeconds, 1)),
            fade, eng::Hide::create(), eng::RemoveSelf::create(true)));
    } else {
        copy->runAction(eng::Sequence::create(fade, eng::Hide::create(), eng::RemoveSelf::create(true)));
    }
}
