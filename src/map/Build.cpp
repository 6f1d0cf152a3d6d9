/*
 * Runs one plot of the town map, which alternates between a construction site and a finished
 * building. The site skeleton stays for the life of the plot and is merely hidden, while the
 * building is made by createBuild() and removed on demolition. Buying goes from a tap on the site
 * through the shop to "aniBuilding", whose end creates the building; demolition goes from the
 * delete icon through the dialog to "aniRuin", whose end makes the site usable again. User tags on
 * the building and the icon hold the state that the tap handlers branch on.
 */
#include "map/Build.h"

#include <cstdio>

#include "config/BuildTemplate.h"
#include "core/Common.h"
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "core/ParticleSystemQuadEx.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "map/MapDialog.h"
#include "map/MapSkeletons.h"
#include "map/P000.h"
#include "map/P005.h"
#include "map/P007.h"
#include "nodes/YKActions.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"
#include "platform/YKPlatform.h"
#include "world/ModelSprite.h"

namespace {

const char* const kTag = "YKUtils";
const char* const kSiteSkeleton = "construction";
const char* const kDeleteIconFile = "game/general/delete_icon.png";
const char* const kBuildParticle = "particles/build.plist";
const eng::Vec2 kIconOffset(130, 150);
const int kIconPlotOnTheLeft = 5;

} // namespace

Build* Build::create(P000* scene, int place, int buildingId) {
    return eng::createInitialisedBy<Build>([&](Build* plot) { return plot->initPlot(scene, place, buildingId); });
}

Build::~Build() = default;

bool Build::initPlot(P000* scene, int place, int buildingId) {
    if (!eng::Node::init()) return false;
    _scene = scene;
    _place = place;
    _buildId = buildingId;
    _isBuild = false;

    _construction = createMapSkeleton(kSiteSkeleton);
    if (!_construction) return false;
    _construction->setTouchPriority(kTouchPriority);
    _construction->setClickAble(true);
    _construction->noClickMoveEffect();
    _construction->setOnTouchAble([this](eng::Node* n, YKTouchEvent* e) { return onConstructionTouchAble(n, e); });
    _construction->setOnWillMoveTo([this](eng::Node* n, YKTouchEvent* e) { return onConstructionWillMoveTo(n, e); });
    _construction->setOnTouchEnded([this](eng::Node* n, YKTouchEvent* e) { onConstructionTouchEnded(n, e); });
    _construction->setCompleteListener([this](int track, int loops) { onConstructionCompleted(track, loops); });
    addChild(_construction);
    _construction->playAnimation("aniIdle", true);

    // Saved progress uses 0 for an empty plot. If the building cannot be made, the site stays
    // visible and the plot can still be used.
    if (buildingId > 0 && createBuild(buildingId)) _construction->setVisible(false);

    _deleteIcon = YKSprite::create(kDeleteIconFile);
    // The icon is optional: without it getDeleteIconState() reports hidden and the show and hide
    // methods return at once.
    if (_deleteIcon) {
        _deleteIcon->setUserTag(kIconHidden);
        // This is the icon's home; opening and closing both compute their targets from it, so
        // repeated use causes no drift.
        _deleteIcon->saveCurrentPosition();
        _deleteIcon->setClickAble(true);
        _deleteIcon->setOnClick([this](eng::Node* n, YKTouchEvent* e) { onDeleteIconClick(n, e); });
        addChild(_deleteIcon, kDeleteIconZOrder);
        _deleteIcon->setVisible(false);
    }
    return true;
}

int Build::getDeleteIconState() const {
    return _deleteIcon ? static_cast<int>(_deleteIcon->getUserTag()) : static_cast<int>(kIconHidden);
}

// Both steps that can fail come before any member changes, so a false result leaves the present
// building, its name and its prices as they were.
bool Build::createBuild(int buildingId) {
    const BuildTemplate* row = BuildTemplate::getRow(std::to_string(buildingId));
    if (!row) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "Build", "no such building", buildingId);
        return false;
    }
    YKSkeletonAnimation* building = createMapSkeleton(row->name);
    if (!building) return false;
    if (_build) _build->removeFromParent();
    _isBuild = true;
    _buildName = row->name;
    _buyPrice = row->price;
    _recoveryPrice = row->recoveryPrice;
    _build = building;
    addChild(_build);
    _build->setTouchPriority(kTouchPriority);
    _build->setClickAble(true);
    _build->noClickMoveEffect();
    _build->saveCurrentPosition();
    // The tag says which event the building is in; the tap handlers read it to choose between the
    // delete icon and the event.
    _build->setUserTag(kNoEvent);
    _build->setOnTouchAble([this](eng::Node* n, YKTouchEvent* e) { return onBuildTouchAble(n, e); });
    _build->setOnWillMoveTo([this](eng::Node* n, YKTouchEvent* e) { return onBuildWillMoveTo(n, e); });
    _build->setOnTouchEnded([this](eng::Node* n, YKTouchEvent* e) { onBuildTouchEnded(n, e); });
    _build->playAnimation("aniIdle", true);
    _build->setCompleteListener([this](int track, int loops) { onBuildCompleted(track, loops); });
    return true;
}

bool Build::isMapBusy() {
    GameManager* progress = GameManager::getInstance();
    return progress->isBubbleTouched() || progress->getThemeMode() || progress->getIsSleep() != 0 ||
           progress->getIsCall() != 0;
}

void Build::pulse(eng::Node* node) {
    // The second step returns to an absolute scale of 1, so a node passed here must rest at that
    // scale.
    node->runAction(eng::Sequence::create(eng::ScaleTo::create(kPulseSeconds, 1.1f), eng::ScaleTo::create(kPulseSeconds, 1)));
}

// --- the site ---------------------------------------------------------------------------------

bool Build::onConstructionTouchAble(eng::Node*, YKTouchEvent* event) {
    if (!YKUtils::canClick("buildFeild", kDebounceMs) || isMapBusy()) return false;
    // The box decides only about sound and pulse here; true is returned outside it as well. The
    // release tests the box again, so a finger that slid off opens nothing.
    if (isTouchInSkeletonBox(_construction, event)) {
        Common::sound().play("P000:sfx_06");
        pulse(_construction);
    }
    return true;
}

void Build::onConstructionTouchEnded(eng::Node*, YKTouchEvent* event) {
    if (!isTouchInSkeletonBox(_construction, event)) return;
    // The matching buttonInScreen() is in onConstructionCallBack(), so each way out of the shop
    // has to end there.
    if (_scene) _scene->buttonOutScreen();
    openBuildShop();
}

void Build::onConstructionCallBack(eng::Node*, int place, int buildingId) {
    if (_scene) _scene->buttonInScreen();
    // A -1 in either value means nothing was bought; the buttons still return and achievements are
    // still checked.
    if (place != -1 && buildingId != -1) {
        if (_scene) _scene->refreshMapHeartCount();
        char value[16];
        // The reported number is one higher than the id: building 3 is sent as "c4".
        std::snprintf(value, sizeof value, "c%d", buildingId + 1);
        YKPlatform::umengEvent1("build", value);
        Common::sound().play("Common:sfx_07");
        _construction->playAnimation("aniBuilding", false);
        // Keeps a second purchase from starting while the first is being built. The site is
        // enabled again if the building cannot be created, or after "aniRuin".
        _construction->setEnabled(false, false);
        // Places count from 1 and the progress from 0, so place 5 is stored at index 4. The
        // purchase is recorded now, before the animation has ended.
        GameManager::getInstance()->updateBuild(place - 1, buildingId);
        _buildId = buildingId;
    }
    if (_scene) _scene->showMapAchievement();
}

void Build::playBuildParticle() {
    if (ParticleSystemQuadEx* burst = ParticleSystemQuadEx::create(kBuildParticle)) {
        burst->setAutoRemoveOnFinish(true);
        burst->setPosition(eng::Vec2(0, 0));
        addChild(burst, kParticleZOrder);
    }
}

void Build::onConstructionCompleted(int, int) {
    // The listener gets no animation name, so it is read from track 0. The looping "aniIdle"
    // matches neither branch and is left running.
    const std::string name = _construction->getPlayingAnimationName(0);
    if (name == "aniBuilding") {
        if (!createBuild(_buildId)) {
            // The site stays a site, ready for another try.
            _construction->playAnimation("aniIdle", true);
            _construction->setEnabled(true, false);
            return;
        }
        _construction->setVisible(false);
        playBuildParticle();
        GameManager* progress = GameManager::getInstance();
        // updateBuild() ran at the purchase, so the count is read with this building already
        // recorded and the last free plot gets "Zelly:all".
        Common::sound().play(progress->getBuildCount() == kPlots ? "Zelly:all" : "Zelly:upgrade");
        if (_scene) _scene->showMapAchievement();
        // The new building joins the theme show.
        if (progress->getThemeMode()) _build->playAnimation("aniTap", true);
    } else if (name == "aniRuin") {
        _construction->playAnimation("aniIdle", true);
        // A site bought earlier has been disabled since the purchase, so it must be enabled before
        // it can be sold again.
        _construction->setEnabled(true, false);
        playBuildParticle();
    }
}

// --- the building -----------------------------------------------------------------------------

void Build::onBuildCompleted(int, int) {
    // During the theme show "aniTap" loops, and falling back to idle here would break the loop.
    // Otherwise each tap animation returns to the loop of its own kind, so a burning building goes
    // on burning.
    if (!_build || GameManager::getInstance()->getThemeMode()) return;
    const std::string name = _build->getPlayingAnimationName(0);
    if (name == "aniTap")
        _build->playAnimation("aniIdle", true);
    else if (name == "aniFire_tap")
        _build->playAnimation("aniFire", true);
    else if (name == "aniThief_tap")
        _build->playAnimation("aniThief", true);
}

bool Build::onBuildTouchAble(eng::Node*, YKTouchEvent* event) {
    if (!YKUtils::canClick("build", kDebounceMs) || isMapBusy()) return false;
    if (isTouchInSkeletonBox(_build, event)) {
        char key[32];
        // Two digits at least: building 7 plays "Building:build_07".
        std::snprintf(key, sizeof key, "Building:build_%02d", _buildId);
        Common::sound().play(key);
        if (static_cast<int>(_build->getUserTag()) == kNoEvent) pulse(_build);
    }
    return true;
}

void Build::onBuildTouchEnded(eng::Node*, YKTouchEvent* event) {
    if (!isTouchInSkeletonBox(_build, event)) return;
    const int eventTag = static_cast<int>(_build->getUserTag());
    if (eventTag == kNoEvent) {
        _build->playAnimation("aniTap", false);
        // While the icon is opening or closing neither branch applies, so a tap in mid-movement
        // plays the animation and leaves the icon alone.
        if (getDeleteIconState() == kIconHidden)
            showDeleteIcon();
        else if (getDeleteIconState() == kIconShown)
            hideDeleteIcon();
        return;
    }
    // Any tag other than kNoEvent and kFireEvent is treated as the thief.
    _build->playAnimation(eventTag == kFireEvent ? "aniFire_tap" : "aniThief_tap", false);
    GameEvent* gameEvent = GameManager::getInstance()->getGameEvent(static_cast<eng::Node*>(_build));
    ModelSprite* townsperson = gameEvent ? P000::asModel(gameEvent->getModel()) : nullptr;
    ModelSprite* zelly = P000::zelly();
    if (!_scene || !townsperson || !zelly) return;
    // The distance is between the townsperson and Zelly, not from the building. Squares are
    // compared, which saves the root.
    if (townsperson->getPosition().distanceSquared(zelly->getPosition()) <= kEventReachSquared)
        _scene->ckeckModelGameEvent(townsperson);
}

// --- the delete icon --------------------------------------------------------------------------

void Build::showDeleteIcon() {
    if (!_deleteIcon) return;
    _deleteIcon->setUserTag(kIconOpening);
    // Plot 5 opens its icon at (-130, 150) from home, the others at (130, 150).
    const eng::Vec2 offset(_place == kIconPlotOnTheLeft ? -kIconOffset.x : kIconOffset.x, kIconOffset.y);
    // The icon is shrunk to nothing while still hidden, so it does not flash at full size when
    // shown. The tag turns to kIconShown only after the opening movement, and the last step closes
    // the icon if nobody has done so.
    _deleteIcon->runAction(eng::Sequence::create(
        eng::ScaleTo::create(0, 0), eng::Show::create(),
        eng::Spawn::create(eng::EaseBackOut::create(eng::ScaleTo::create(kIconSeconds, 1)),
                           eng::EaseBackOut::create(eng::MoveTo::create(kIconSeconds, _deleteIcon->getSavedPosition() + offset))),
        YKActionSetUserTag::create(kIconShown), eng::DelayTime::create(kIconShownSeconds),
        eng::CallFunc::create([this] { hideDeleteIcon(); })));
}

void Build::hideDeleteIcon() {
    if (!_deleteIcon) return;
    // Drops the pending automatic close, which could otherwise shut an icon that had been reopened
    // in the meantime.
    _deleteIcon->stopAllActions();
    _deleteIcon->setUserTag(kIconClosing);
    // The hidden tag is set last, so the icon cannot be reopened before it is back home and
    // invisible.
    _deleteIcon->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::EaseBackOut::create(eng::ScaleTo::create(kIconSeconds, 0)),
                           eng::EaseBackOut::create(eng::MoveTo::create(kIconSeconds, _deleteIcon->getSavedPosition()))),
        eng::Hide::create(), YKActionSetUserTag::create(kIconHidden)));
}

void Build::onDeleteIconClick(eng::Node*, YKTouchEvent*) {
    if (getDeleteIconState() != kIconShown || isMapBusy()) return;
    // Hiding sets the closing tag at once, so a second click fails the state test and opens no
    // second dialog.
    hideDeleteIcon();
    openDeleteDialog();
}

void Build::removeBuildCallBack(int place) {
    // Stops a repeated callback from paying the recovery price twice.
    if (!_isBuild) return;
    _isBuild = false;
    Common::sound().play("Common:sfx_07");
    _construction->setVisible(true);
    _construction->playAnimation("aniRuin", false);
    if (_build) {
        _build->removeFromParent();
        // Other methods use this pointer to tell whether a building exists, so it must not keep
        // the removed node.
        _build = nullptr;
    }
    _buildName.clear();
    GameManager* progress = GameManager::getInstance();
    // 0 marks the plot as empty, which initPlot() reads as having no building.
    progress->updateBuild(place - 1, 0);
    // The amount was stored by createBuild(). It is added before the heart display is refreshed so
    // that the new total appears.
    progress->addHeart(_recoveryPrice);
    if (_scene) _scene->refreshMapHeartCount();
}

// --- the dialogs --------------------------------------------------------------------------------

void Build::openBuildShop() {
    P005* shop = _scene ? P005::create(_scene, _place) : nullptr;
    if (!shop) {
        // No shop to close: the map's buttons come straight back.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "Build", "no build shop", _place);
        onConstructionCallBack(nullptr, -1, -1);
        return;
    }
    // The callback holds a plain this, so the plot must outlive the shop; the same goes for the
    // delete dialog below.
    shop->setOnBuyClick([this](eng::Node* sender, int place, int id) { onConstructionCallBack(sender, place, id); });
    shop->show();
}

void Build::openDeleteDialog() {
    P007* dialog = P007::create(_place, _buildId, _recoveryPrice);
    if (!dialog) return;  // logged; the building stays
    dialog->setDeleteCallBack([this](int place) { removeBuildCallBack(place); });
    (void)dialog->show(_scene, mapdialog::kDeleteDialogZOrder);  // without a scene it is not shown (logged)
}
