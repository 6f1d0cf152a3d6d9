/*
 * Runs a question box that takes one answer: it is built from its layout, shown in a modal dialog,
 * and hands the answer to the caller's callback. init wires the three buttons and picks the
 * labels, and onEnter shows the buttons that fit the kind. The buttons and the BACK key all lead
 * to answer, where _answered lets only the first one through. _dialog is set by show and not
 * cleared again, so each question needs a new popup.
 */
#include "core/P006.h"

#include <cstdio>

#include "config/ConfigLanguageSetting.h"
#include "core/Common.h"
#include "core/ScreenScale.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"
#include "platform/QMToolbar.h"

namespace {
const char* const kTag = "YKUtils";
constexpr int kLanguageArabic = 12;
}  // namespace

P006* P006::create() {
    P006* popup = eng::createInitialisedBy<P006>([](P006* p) { return p->init(); });
    if (!popup) eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayout, "popup layout missing; no popup");
    return popup;
}

P006::P006() = default;
P006::~P006() = default;

bool P006::init() {
    if (!initFromJsonFile(kLayout)) return false;
    for (const char* key : {"Common:button", "Common:close", "Common:popup"}) Common::sound().preloadOne(key);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _popupType = kPopupTypeYesNo;
    setScale(TO_SCALE_HEIGHT);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setPosition(eng::Vec2(win.width / 2, win.height / 2));
    // All three buttons are wired whatever the kind, because the kind may still change until
    // onEnter hides the ones not needed.
    setSubNodeOnClick("ok", [this](eng::Node* node, YKTouchEvent* event) { onOkButtonClick(node, event); }, -1, 0, true);
    setSubNodeOnClick("no", [this](eng::Node* node, YKTouchEvent* event) { onNoButtonClick(node, event); }, -1, 0, true);
    setSubNodeOnClick("yes", [this](eng::Node* node, YKTouchEvent* event) { onYesButtonClick(node, event); }, -1, 0,
                      true);
    if (eng::Node* no = getSubNode("no")) no->setTag(kTagNo);
    if (eng::Node* ok = getSubNode("ok")) ok->setTag(kTagOk);
    initLabels();
    return true;
}

void P006::initLabels() {
    _textLabel = getSubLabel("textImage");
    _buildLabel = getSubLabel("textImage005");
    // Outside Arabic the layout's own labels are kept. In Arabic the returned labels take over the
    // pointers, so setText and setBuild write to the replacements; that is why this runs in init,
    // before a text can be set.
    if (ConfigLanguageSetting::instance()->getCurLanguage() != kLanguageArabic) return;
    _textLabel = Common::convertBMFontLabelToSystemFontLabel(_textLabel);
    _buildLabel = Common::convertBMFontLabelToSystemFontLabel(_buildLabel);
}

void P006::onEnter() {
    YKLayerJson1x::onEnter();
    eng::Node* yes = getSubNode("yes");
    eng::Node* no = getSubNode("no");
    eng::Node* ok = getSubNode("ok");
    auto visible = [](eng::Node* node, bool on) {
        if (node) node->setVisible(on);
    };
    // A missing button is skipped, and a kind other than these two leaves the visibility as the
    // layout set it.
    if (_popupType == kPopupTypeYesNo) {
        visible(yes, true);
        visible(no, true);
        visible(ok, false);
    } else if (_popupType == kPopupTypeOk) {
        visible(yes, false);
        visible(no, false);
        visible(ok, true);
    }
}

void P006::onEnterTransitionDidFinish() { YKLayerJson1x::onEnterTransitionDidFinish(); }

void P006::setText(const char* text) {
    if (!_textLabel) return;
    _textLabel->setHorizontalAlignment(eng::TextHAlignment::CENTER);
    // A null text gives an empty message.
    _textLabel->setString(text ? text : "");
}

void P006::setBuild(const char* name, int iconId, int number) {
    // Nothing here shows the message again: a later setText changes the label but leaves it
    // hidden.
    if (_textLabel) _textLabel->setVisible(false);
    if (eng::Node* part = getSubNode("p005")) part->setVisible(true);
    if (_buildLabel) {
        _buildLabel->setHorizontalAlignment(eng::TextHAlignment::CENTER);
        _buildLabel->setString(name ? name : "");
    }
    if (YKSprite* building = getSubSprite("building")) {
        char file[64];
        // Icon 7 gives "icon_07.png". The path takes at most 42 characters with its end mark, even
        // for the longest int, so 64 is enough.
        std::snprintf(file, sizeof file, "game/p005_build/icon/icon_%02d.png", iconId);
        building->loadSpriteTexture(file, false, true);
    }
    if (eng::Label* num = getSubLabel("num")) num->setString(std::to_string(number));
}

bool P006::show(eng::Node* parent, int zOrder) {
    // A null parent and a second show share this branch; the parent tells which of the two is
    // logged.
    if (!parent || _dialog) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "P006::show", parent ? "shown already" : "no parent; not shown");
        return false;
    }
    _dialog = QMModalDialogEx::create(this, true);
    if (!_dialog) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "P006::show", "the dialog could not be made; not shown");
        return false;
    }
    parent->addChild(_dialog, zOrder);
    _dialog->setKeyEscapeClose(false);
    // Drawn above the scene's own catchers, so it takes the press first.
    QMToolbar* back = QMToolbar::createBackKey([this] {
        // The kind is read at the press, not when the popup is shown.
        if (_popupType == kPopupTypeYesNo) onNoButtonClick(nullptr, nullptr);
        else onOkButtonClick(nullptr, nullptr);
    });
    if (back) addChild(back);
    Common::sound().play("Common:popup");
    _dialog->show(QMModalDialogAnimationFade);
    return true;
}

void P006::onYesButtonClick(eng::Node* node, YKTouchEvent* event) { answer(_onYes, node, event); }
void P006::onOkButtonClick(eng::Node* node, YKTouchEvent* event) { answer(_onYes, node, event); }
void P006::onNoButtonClick(eng::Node* node, YKTouchEvent* event) { answer(_onNo, node, event); }

void P006::answer(const Callback& callback, eng::Node* node, YKTouchEvent* event) {
    // One answer per question: a BACK press while the dialog closes would
    // otherwise answer again.
    if (_answered) return;
    // Set before the callback runs, so a callback that leads back here cannot answer a second
    // time.
    _answered = true;
    // The callback may leave the scene; keep this alive until it has run.
    retain();
    // The parameter refers to the member _onYes or _onNo. The copy keeps the function whole if the
    // callback sets a new one while it runs.
    const Callback run = callback;
    if (run) run(node, event);
    Common::sound().play("Common:button");
    Common::sound().play("Common:close");
    // Closed only after the callback, which can therefore still use the dialog. It is null when a
    // button method is called without show.
    if (_dialog) _dialog->close(-1);
    // Pairs with the retain above and may destroy this popup, so no member may be used after it.
    release();
}
