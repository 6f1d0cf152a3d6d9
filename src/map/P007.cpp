/*
 * Asks whether a building is to be deleted and turns every way out into a single answer. init()
 * fills in the layout and connects the taps, then show() wraps the dialog in its modal parent. The
 * buttons, BACK and the background tap all end in answer(), which runs the callback for Yes and
 * closes. _answered and _dialog make answering and showing happen once per object.
 */
#include "map/P007.h"

#include <cstdio>

#include "core/Common.h"
#include "core/GameManager.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Label.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"

namespace {
const char* const kTag = "YKUtils";
}

P007* P007::create(int place, int buildingId, int price) {
    return eng::createInitialisedBy<P007>(
        [place, buildingId, price](P007* dialog) { return dialog->init(place, buildingId, price); });
}

P007::P007() = default;
P007::~P007() = default;

bool P007::init(int place, int buildingId, int price) {
    if (!mapdialog::readDialogLayout(this, kLayout, nullptr, false)) return false;
    _place = place;
    mapdialog::placeAtWindowCentre(this);

    YKSprite* background = getSubSprite("bg");
    (void)_backgroundPicture.copyFrom(background);  // without it every tap on "bg" closes the dialog

    if (eng::Label* number = getSubLabel("num")) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", price);
        number->setString(text);
    }
    if (YKSprite* icon = getSubSprite("icon")) {
        char file[64];
        // The id is padded to two digits: building 3 loads icon_03.png.
        std::snprintf(file, sizeof file, kIconFormat, buildingId);
        icon->loadSpriteTexture(file, false, true);
    }

    setSubNodeOnClick("no", [this](eng::Node* n, YKTouchEvent* e) { onNoButtonClick(n, e); }, -1, 0, true);
    setSubNodeOnClick("yes", [this](eng::Node* n, YKTouchEvent* e) { onYesButtonClick(n, e); }, -1, 0, true);
    if (YKBase* bg = setSubNodeOnClick("bg", [this](eng::Node* n, YKTouchEvent* e) { onBgButtonClick(n, e); }, -1,
                                       0, true))
        bg->noClickMoveEffect();
    return true;
}

void P007::onEnter() { YKLayerJson1x::onEnter(); }
void P007::onEnterTransitionDidFinish() { YKLayerJson1x::onEnterTransitionDidFinish(); }

bool P007::show(eng::Node* parent, int zOrder) {
    if (_dialog) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "P007::show", "already shown");
        return false;
    }
    // BACK counts as No. If the wrapping fails, _dialog stays null and show() may be tried again.
    _dialog = mapdialog::wrapInModalDialog(this, parent, zOrder, [this] { answer(false); });
    if (!_dialog) return false;
    Common::sound().play("Common:popup");
    _dialog->show(QMModalDialogAnimationZoom);
    GameManager::getInstance()->setHavePop(true);
    return true;
}

void P007::onYesButtonClick(eng::Node*, YKTouchEvent*) { answer(true); }

void P007::onNoButtonClick(eng::Node*, YKTouchEvent*) { answer(false); }

void P007::onBgButtonClick(eng::Node* sender, YKTouchEvent* event) {
    if (!event || !event->touch) return;
    // A tap on a visible part of the picture hits the dialog itself and is ignored.
    if (_backgroundPicture.isOpaqueAt(sender ? sender : getSubNode("bg"), event->touch)) return;
    answer(false);
}

void P007::answer(bool deleteIt) {
    if (_answered) return;
    // Set before the callback runs, so an answer arriving from within it does nothing.
    _answered = true;
    // The callback may take the plot's building away; keep this alive until done.
    eng::RefPtr<P007> keep(this);
    // Runs before the close, while the dialog is still in its modal parent.
    if (deleteIt && _deleteCallback) _deleteCallback(_place);
    Common::sound().play("Common:button");
    Common::sound().play("Common:close");
    if (_dialog) _dialog->close(-1);
    GameManager::getInstance()->setHavePop(false);
}
