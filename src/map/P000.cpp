// The town map's set-up, entry, frame and heads-up buttons.
#include "map/P000.h"

#include <new>

#include "core/Common.h"
#include "core/GameManager.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "layout/YKLayerJson1x.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKLayer.h"
#include "platform/QMPopupMenu.h"
#include "platform/YKPlatform.h"
#include "world/ModelSprite.h"
#include "world/TiledMapHelper.h"

namespace {
const char* const kTag = "YKUtils";

// The layouts the map's scene and its dialogs read, preloaded in this order.
const char* const kPreloadedLayouts[] = {
    "game/json/p000_map.json",    "game/json/p000_map_heart.json", "game/json/p002_prepare.json",
    "game/json/p004_minimap.json", "game/json/p005_build.json",     "game/json/p006_popup.json",
    "game/json/p007_delete.json",  "game/json/p008_achievement.json",
};

// The hospital games' sounds the map keeps ready.
const char* const kPreloadedSounds[] = {"P051:sfx_04", "P061:sfx_04", "P052:sfx_02", "P062:sfx_02"};

// The move is relative, so a shift of -dx followed by one of +dx ends exactly where it began,
// wherever the node stood.
eng::ActionInterval* buttonMove(float dx) {
    return eng::EaseBackOut::create(eng::MoveBy::create(P000::kButtonMoveSeconds, eng::Vec2(dx, 0)));
}
} // namespace

bool P000::s_isFirstEntry = true;

// The next map built counts as the first entry again and so starts a day.
void P000::resetForProcess() { s_isFirstEntry = true; }

P000::P000() = default;

P000::~P000() {
    // The lists hold references of their own to the map's objects, so dropping the child tree
    // alone would not free them.
    releaseObjectLists();
    releaseSiteLists();
}

eng::Scene* P000::createScene(void* argument) {
    P000* map = new (std::nothrow) P000();
    if (!map) return nullptr;
    // Set before init, so that the argument is already there while the map is being set up.
    map->setSceneArgument(argument);
    map->autorelease();
    // A map whose set-up failed still goes into its scene: it then holds no
    // more than the game scene base, and the change to it ends as any other.
    if (!map->init()) eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "P000", "the town map could not be set up");
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    scene->addChild(map);
    return scene;
}

bool P000::asyncLoadSceneResource() {
    YKLayerJsonPreload* preload = YKLayerJsonPreload::getInstance();
    // The files are only asked for here: no callback is passed, nothing waits for them, and the
    // result is true whatever becomes of them.
    for (const char* file : kPreloadedLayouts) preload->asyncPreload(file, nullptr, nullptr);
    return true;
}

P000* P000::running() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    // Looks only at the scene's direct children, which is where createScene puts the map; null
    // when another scene is running.
    for (eng::Node* child : scene->getChildren())
        if (auto* map = dynamic_cast<P000*>(child)) return map;
    return nullptr;
}

// --- construction -------------------------------------------------------------------------------

bool P000::init() {
    if (!PBase::init()) return false;
    for (const char* key : kPreloadedSounds) Common::sound().preloadOne(key);
    GameManager* progress = GameManager::getInstance();
    progress->initCommon();
    // Comes before the element steps because it makes _sceneJson, the parent that ornaments and
    // characters are placed in.
    initSceneJson(kLayoutFile);

    // The first entry of a process always starts a day, as if from the home page.
    if (s_isFirstEntry) {
        s_isFirstEntry = false;
        // Overwrites whatever jump type was stored. onEnterTransitionDidFinish reads it again
        // later and so takes the start branch, matching the new day begun here.
        progress->setJumpType(kJumpTypeStart);
        _isNewDay = true;
    } else {
        // On later entries the stored type decides: kJumpTypeBack, for example, gives _isNewDay =
        // false, so initNewDay is skipped and the entry ends in gameCompleteAni instead of the
        // wake-up.
        const JumpType jump = progress->getJumpType();
        _isNewDay = jump == kJumpTypeNewDay || jump == kJumpTypeStart;
    }
    // The progress moves to the new day before any element is built from it.
    if (_isNewDay) progress->initNewDay();

    initHeartLayer();
    initModel(_isNewDay);
    initModelControl();
    initFixedLayer();
    initAiElement();
    initPhyElement();
    initBuildingElement();
    initBuildFeildElement();
    initTreeElement();
    initAchievementLayer();
    initMarlixBird(_isNewDay);
    initGameEventSkeleton();  // after the trees and buildings it marks
    initSceneEvent();
    initZellyHome();
    setViewPoint(true);
    return true;
}

void P000::initSceneJson(const char* file) {
    // A second call keeps the layout already loaded. When loading fails, _sceneJson stays null
    // while the empty container remains, and the later steps that need the layout must test for
    // it.
    if (_sceneJson) return;
    _mapContainer = YKLayer::create();
    if (!_mapContainer) return;
    _mapContainer->setPosition(_visibleOrigin);
    _mapContainer->saveCurrentPosition();
    addChild(_mapContainer, kSceneJsonZOrder);

    _sceneJson = YKLayerJson1x::create(file);
    if (!_sceneJson) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", file ? file : "(null)", "town map layout missing; the map is empty");
        return;
    }
    // With the anchor honoured and set to (0, 0), the layout's lower left corner lies on the
    // container's origin, so positions in the layout equal positions in the container.
    _sceneJson->setIgnoreAnchorPointForPosition(false);
    _sceneJson->setAnchorPoint(eng::Vec2(0, 0));
    _sceneJson->setPosition(eng::Vec2(0, 0));
    _mapContainer->addChild(_sceneJson, kSceneJsonZOrder);

    TiledMapHelper* tiles = TiledMapHelper::getInstance();
    // The helper is shared by the process, so only the first map reads the file; later maps find
    // it loaded and go straight on to taking over its node.
    if (!tiles->isLoaded() && !tiles->initTmxData(kTileMapFile))
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kTileMapFile, "tile map missing; nobody can walk");
    if (eng::TMXTiledMap* tmx = tiles->getTmxMap()) {
        // One tile map for the process: taken from the layout of an earlier map.
        if (tmx->getParent()) tmx->removeFromParentAndCleanup(true);
        tmx->setAnchorPoint(eng::Vec2(0, 0));
        tmx->setPosition(eng::Vec2(0, 0));
        tmx->setVisible(false);
        _sceneJson->addChild(tmx, kTileMapZOrder);
    }

    initSceneEventTips(_mapContainer);

    if (eng::Node* notice = _sceneJson->getSubNode("HealthNotice")) {
        if (YKPlatform::getMarlixChannel() == "AUDIT") {
            layerChange(notice, this);  // it stays on the screen while the map scrolls
        } else {
            // On every channel but "AUDIT" the notice stays in the layout, hidden.
            notice->setVisible(false);
        }
    }
}

void P000::initFixedLayer() {
    if (!_sceneJson) return;
    if (eng::Node* layer = _sceneJson->getSubNode("bgLayer")) layer->setLocalZOrder(kBgLayerZOrder);
    if (eng::Node* layer = _sceneJson->getSubNode("ornamentDownLayer")) layer->setLocalZOrder(kOrnamentDownZOrder);
    if (eng::Node* layer = _sceneJson->getSubNode("ornamentUpLayer")) layer->setLocalZOrder(kOrnamentUpZOrder);
    eng::Node* others = _sceneJson->getSubNode("ornamentOtherLayer");
    if (!others) return;
    // A copy of the list, each child held while it changes parent.
    const eng::Vector<eng::Node*> children = others->getChildren();
    // Walking the live list would go wrong, since each layerChange takes a child out of it. The
    // ornaments move up into the layout because z-order sorts only children of one parent: there
    // they can pass in front of or behind the characters.
    for (eng::Node* ornament : children) {
        layerChange(ornament, _sceneJson);
        setZOrderWithMap(ornament);
    }
}

void P000::addCharacterToLayout(eng::Node* character) {
    if (!character || !_sceneJson) return;
    // A character already in the layout is left alone, keeping its z-order and running actions.
    if (character->getParent() == _sceneJson) return;
    // The old parent may hold the last reference; without this retain, removing the character
    // could free it before addChild takes it.
    character->retain();
    if (character->getParent()) character->removeFromParentAndCleanup(true);
    _sceneJson->addChild(character, kCharacterAddZOrder);
    character->release();
}

// --- entry and frame ----------------------------------------------------------------------------

void P000::onEnter() { PBase::onEnter(); }

void P000::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // Frame updates start only once the transition is over, so nobody walks and no event is
    // checked while the scene is still coming in.
    scheduleUpdate();
    _isWalking = false;
    GameManager* progress = GameManager::getInstance();
    switch (progress->getJumpType()) {
    case kJumpTypeStart:
        // Only a start resets the events' completion day; a plain new day just plays the wake-up.
        // Jump types not listed play nothing.
        progress->updateAllGameEventCompleteDay(0);
        wakeUpAni();
        break;
    case kJumpTypeNewDay:
        wakeUpAni();
        break;
    case kJumpTypeBack:
        gameCompleteAni();
        break;
    default:
        break;
    }
}

void P000::onExit() {
    PBase::onExit();
    YKPlatform::hideMoreGameButton();
}

void P000::update(float dt) {
    // Movement comes first, then the view and the z-orders, so both are worked out from this
    // frame's positions and not from the last one's.
    zellyMove(dt);
    setViewPoint(false);
    dynamicSetZOrder();
    _idleTime += dt;
    // In theme mode the patrol and the home, game and scene event checks pause, while the idle
    // time still grows and the ship, train and call checks below go on.
    if (!GameManager::getInstance()->getThemeMode()) {
        autoPatrol();
        closeToHome();
        checkGameEvent();
        checkSceneEvent();
    }
    checkAddShipEvent(dt);
    checkAddTrainEvent();
    checkZellyCall();
}

// --- heads-up buttons ---------------------------------------------------------------------------

void P000::buttonOutScreen() {
    stopZellyTips();
    if (_popupMenu) {
        if (_popupMenu->isOpened()) _popupMenu->closeMenu(true, false);
        // Each call shifts the menu by a full kButtonShift from where it is, so calls must
        // alternate with buttonInScreen: two in a row would leave the menu one shift too far out
        // after a single return.
        _popupMenu->runAction(buttonMove(-kButtonShift));
    }
    heartBarOutScreen();
}

void P000::buttonInScreen() {
    startZellyTips(false);
    heartBarInScreen();
    if (_popupMenu)
        _popupMenu->runAction(eng::Sequence::create(eng::DelayTime::create(kButtonInDelay), buttonMove(kButtonShift)));
}

// --- characters of the progress -------------------------------------------------------------------

ModelSprite* P000::asModel(MapCharacter* character) { return dynamic_cast<ModelSprite*>(character); }

// Null when the progress has no such character or it is not a ModelSprite, so callers test the
// result before use.
ModelSprite* P000::zelly() { return asModel(GameManager::getInstance()->getModelZelly()); }

void P000::startZellyTips(bool now) {
    if (ModelSprite* z = zelly()) z->playZellyTipsAction(now);
}

void P000::stopZellyTips() {
    if (ModelSprite* z = zelly()) z->stopZellyTipsAction();
}

YKTouchCallback P000::whileAlive(void (P000::*handler)(eng::Node*, YKTouchEvent*)) {
    // The callback keeps a weak handle instead of a bare this, since it may outlive the map.
    // Locking it gives a pointer to the map's address and does not keep the map itself alive; once
    // _alive is gone, the call does nothing.
    std::weak_ptr<P000*> alive = _alive;
    return [alive, handler](eng::Node* node, YKTouchEvent* event) {
        if (std::shared_ptr<P000*> map = alive.lock()) ((*map)->*handler)(node, event);
    };
}

YKTouchCheckCallback P000::whileAlive(bool (P000::*handler)(eng::Node*, YKTouchEvent*)) {
    std::weak_ptr<P000*> alive = _alive;
    return [alive, handler](eng::Node* node, YKTouchEvent* event) {
        std::shared_ptr<P000*> map = alive.lock();
        // A check has to return something, so after the map is gone it answers false and the touch
        // is not accepted.
        return map ? ((*map)->*handler)(node, event) : false;
    };
}
