/*
 * Builds the question from its layout, centres it on the window and leads both taps and the BACK
 * key into one answer path. The caller creates it, sets the text and answers, then shows it inside
 * a modal dialog. The first answer closes that dialog and runs the matching function, if one was
 * set.
 */
#include "core/QuestionStandIn.h"

#include "core/ScreenScale.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "layout/YKLayerJson1x.h"
#include "platform/QMModalDialog.h"
#include "platform/QMToolbar.h"

namespace {
const char* const kTag = "YKUtils";
const char* const kLayout = "game/json/p006_popup.json";
}  // namespace

QuestionStandIn* QuestionStandIn::create() {
    return eng::createInitialisedBy<QuestionStandIn>([](QuestionStandIn* q) { return q->initQuestion(); });
}

bool QuestionStandIn::initQuestion() {
    if (!YKLayer::init()) return false;
    _layout = YKLayerJson1x::create(kLayout);
    if (!_layout) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayout, "question layout missing; no question");
        return false;
    }
    const eng::Size size = _layout->getContentSize();
    setContentSize(size);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setPosition(eng::Vec2(win.width / 2, win.height / 2));
    setScale(TO_SCALE_HEIGHT);
    addChild(_layout);
    if (eng::Node* ok = _layout->getSubNode("ok")) ok->setVisible(false);
    _layout->setSubNodeOnClick("yes", [this](eng::Node*, YKTouchEvent* event) { answer(true, event); }, -1, 0, true);
    _layout->setSubNodeOnClick("no", [this](eng::Node*, YKTouchEvent* event) { answer(false, event); }, -1, 0, true);
    // Drawn above the scene's own catcher, so it takes the press first.
    if (QMToolbar* back = QMToolbar::createBackKey([this] { answer(false, nullptr); })) addChild(back);
    return true;
}

void QuestionStandIn::setText(const std::string& text) {
    _text = text;
    if (!_layout) return;
    if (eng::Label* label = _layout->getSubLabel("textImage")) label->setString(text);
}

void QuestionStandIn::show(eng::Node* parent, int zOrder) {
    // Once a dialog exists, further calls return here, since _dialog is not cleared again; after a
    // failed creation it is still null, so another try is possible.
    if (!parent || _dialog) return;
    _dialog = QMModalDialog::create(this, true);
    if (!_dialog) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayout, "question dialog could not be made");
        return;
    }
    _dialog->setKeyEscapeClose(false);
    parent->addChild(_dialog, zOrder);
    _dialog->show(QMModalDialogAnimationPop);
}

void QuestionStandIn::answer(bool yes, YKTouchEvent* event) {
    if (_answered) return;
    // Set before the dialog closes and the function runs, so a second answer arriving during
    // either step stops at the check above.
    _answered = true;
    // The answer may leave the scene; keep this alive until it has run.
    retain();
    if (_dialog) _dialog->close(-1);
    const Answer& run = yes ? _onYes : _onNo;
    if (run) run(_userObject, event);
    release();
}
