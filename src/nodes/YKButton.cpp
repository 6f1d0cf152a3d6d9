/*
 * Implements a touch button with an optional title label, a click sound and tagged animations on
 * top of its base class's touch handling. Entering the stage saves the current scale and starts
 * the idle loop; the scaling animations are multiples of that saved value, so entry comes before
 * they make sense. Tags let one animation stop another, and both the click bounce and the bounce
 * at touch end finish by restarting the idle loop. The touch hooks choose their effect from the
 * click animation type, then hand the event to the base class, except for clicks dropped during a
 * bounce.
 */
#include "nodes/YKButton.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "nodes/YKUtils.h"

YKButton::ClickAniType YKButton::s_defaultClickAniType = YKButton::CLICK_ANI_NONE;
YKButton::NormalAniType YKButton::s_defaultNormalAniType = YKButton::NORMAL_ANI_NONE;
std::string YKButton::s_defaultClickSoundName;

void YKButton::resetDefaults() {
    s_defaultClickAniType = CLICK_ANI_NONE;
    s_defaultNormalAniType = NORMAL_ANI_NONE;
    s_defaultClickSoundName.clear();
}

YKButton* YKButton::create(const char* file) {
    // As the image view: only a button without an inner sprite is given up.
    return eng::createInitialisedBy<YKButton>([&](YKButton* b) {
        (void)b->initWithFile(file, true);
        return b->getScale9Sprite() != nullptr;
    });
}

YKButton* YKButton::create() {
    return eng::createWithInit<YKButton>();
}

YKButton::YKButton()
    : _clickAniType(s_defaultClickAniType),
      _normalAniType(s_defaultNormalAniType),
      _clickSoundName(s_defaultClickSoundName) {
    // Set during construction, so it already applies when create(file) loads the first picture.
    keepContentSize(true);
}

YKButton::~YKButton() = default;

// --- settings ------------------------------------------------------------------

void YKButton::setClickAniType(ClickAniType type) {
    _clickAniType = type;
    // A button that is not running yet gets the same call from onEnterTransitionDidFinish.
    if (type == CLICK_ANI_PRESS && isRunning()) setMoveAble(true);
}

void YKButton::setNormalAniType(NormalAniType type) {
    _normalAniType = type;
    if (isRunning()) playNormalAni();
}

// --- title ----------------------------------------------------------------------

namespace {
eng::Vec2 centreOf(const eng::Size& s) { return eng::Vec2(s.width / 2, s.height / 2); }

// A title label made with a font, coloured and centred above the button's
// picture; null (logged) when the font gave no label.
eng::Label* placeTitle(YKButton& button, eng::Label* label, const char* font, const eng::Color3B& color) {
    if (!label) {
        eng::logPrint(eng::LOG_DEBUG, "YKButton", "no title label with font %s", font ? font : "(null)");
        return nullptr;
    }
    label->setTextColor(eng::Color4B(color, 255));
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Uses the size at this moment; nothing in this class recentres the label if the content size
    // changes later.
    label->setPosition(centreOf(button.getContentSize()));
    button.getProtectedNode()->addChild(label, 1);
    return label;
}
} // namespace

// Does nothing once a label exists. Creation can fail, so callers test _titleLabel again
// afterwards.
void YKButton::checkLabelControl() {
    if (_titleLabel) return;
    eng::Label* label = eng::Label::create();
    if (!label) return;
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setPosition(centreOf(getContentSize()));
    label->setVisible(false);
    getProtectedNode()->addChild(label, 1);
    _titleLabel = label;
}

void YKButton::setTitle(const char* text) {
    checkLabelControl();
    if (!_titleLabel) return;
    const std::string s = text ? text : "";
    _titleLabel->setString(s);
    _titleLabel->setVisible(!s.empty());
}

void YKButton::setTitle(const char* text, const char* fontFile, float fontSize, const eng::Color3B& color) {
    // Any existing label blocks this overload, even the hidden empty one that setTitleColor or
    // setTitleFont creates, so choose the font here before calling those.
    if (_titleLabel) return;
    eng::Label* label = eng::Label::createWithTTF(text ? text : "", fontFile ? fontFile : "", fontSize,
                                                  eng::Size::ZERO, eng::TextHAlignment::LEFT,
                                                  eng::TextVAlignment::TOP);
    // A failed creation leaves the pointer null, so a later call can try again.
    _titleLabel = placeTitle(*this, label, fontFile, color);
}

void YKButton::setTitleSystemFont(const char* text, const char* fontName, float fontSize, const eng::Color3B& color) {
    if (_titleLabel) return;
    eng::Label* label = eng::Label::createWithSystemFont(text ? text : "", fontName ? fontName : "", fontSize);
    _titleLabel = placeTitle(*this, label, fontName, color);
}

void YKButton::setTitleFont(const char* fontFile) {
    checkLabelControl();
    if (!_titleLabel) return;
    // Reading the current config first keeps its other fields, such as the size, when only the
    // font file changes.
    eng::TTFConfig config = _titleLabel->getTTFConfig();
    config.fontFilePath = fontFile ? fontFile : "";
    _titleLabel->setTTFConfig(config);
}

void YKButton::setTitleColor(const eng::Color3B& color) {
    checkLabelControl();
    if (_titleLabel) _titleLabel->setColor(color);
}

void YKButton::setTitleFontSize(float size) {
    checkLabelControl();
    if (!_titleLabel) return;
    eng::TTFConfig config = _titleLabel->getTTFConfig();
    if (!config.fontFilePath.empty()) {
        config.fontSize = size;
        _titleLabel->setTTFConfig(config);
    } else {
        _titleLabel->setSystemFontSize(size);
    }
}

// --- animations ----------------------------------------------------------------------

eng::FiniteTimeAction* YKButton::scaleTo(float duration, float k) const {
    // k is a factor, not an absolute scale: with a saved scale of 0.5, 1.2 gives 0.6. The target
    // is fixed when the action is created, so a running action ignores a scale saved later.
    return eng::ScaleTo::create(duration, k * restScale());
}

eng::FiniteTimeAction* YKButton::scaleTo(float duration, float kx, float ky) const {
    return eng::ScaleTo::create(duration, kx * restScale(), ky * restScale());
}

void YKButton::runTagged(eng::Action* action, int tag) {
    action->setTag(tag);
    runAction(action);
}

bool YKButton::playClickAniScale() {
    // The six steps of 0.1 s keep the tag occupied for about 0.6 s, during which further calls
    // return false.
    if (getActionByTag(TAG_CLICK_ANI)) return false;
    stopAllActionsByTag(TAG_NORMAL_ANI);
    stopAllActionsByTag(TAG_JUMP_ANI);
    runTagged(eng::Sequence::create(scaleTo(0.1f, 1.2f), scaleTo(0.1f, 1.0f), scaleTo(0.1f, 1.15f),
                                    scaleTo(0.1f, 1.0f), scaleTo(0.1f, 1.1f), scaleTo(0.1f, 1.0f),
                                    eng::CallFunc::create([this] { playNormalAni(); })),
              TAG_CLICK_ANI);
    return true;
}

void YKButton::playNormalAni() {
    // Stopping first keeps a repeated call from stacking two loops that both drive the scale.
    stopAllActionsByTag(TAG_NORMAL_ANI);
    eng::ActionInterval* loop = nullptr;
    switch (_normalAniType) {
        case NORMAL_ANI_BOUNCE:
            // The 5 s wait comes first, so one cycle lasts 5.6 s and nothing moves right after a
            // start.
            loop = eng::Sequence::create(eng::DelayTime::create(5), scaleTo(0.1f, 1.2f), scaleTo(0.1f, 1.0f),
                                         scaleTo(0.1f, 1.15f), scaleTo(0.1f, 1.0f), scaleTo(0.1f, 1.1f),
                                         scaleTo(0.1f, 1.0f));
            break;
        case NORMAL_ANI_PULSE:
            loop = eng::Sequence::create(scaleTo(1, 0.8f), scaleTo(1, 1.0f));
            break;
        case NORMAL_ANI_SQUASH:
            // Width and height take turns at 95 percent, one second each way.
            loop = eng::Sequence::create(scaleTo(1, 0.95f, 1.0f), scaleTo(1, 1.0f, 0.95f));
            break;
        default:
            return;  // the idle animation stays stopped
    }
    runTagged(eng::RepeatForever::create(loop), TAG_NORMAL_ANI);
}

void YKButton::playJumpAni() {
    stopAllActionsByTag(TAG_NORMAL_ANI);
    // The vertical offsets run 5, 0, -5, 0 and sum to zero, so repeats do not drift. Three bobs of
    // 1.2 s plus the 3 s pause make a 6.6 s cycle.
    auto* bob = eng::Sequence::create(eng::MoveBy::create(0.3f, eng::Vec2(0, 5)), eng::MoveBy::create(0.3f, eng::Vec2(0, -5)),
                                      eng::MoveBy::create(0.3f, eng::Vec2(0, -5)), eng::MoveBy::create(0.3f, eng::Vec2(0, 5)));
    runTagged(eng::RepeatForever::create(eng::Sequence::create(eng::Repeat::create(bob, 3), eng::DelayTime::create(3))),
              TAG_JUMP_ANI);
}

// A single step that ends at 1.1 wide and 0.8 high; a release bounce brings the scale back to 1.0.
void YKButton::startPressSquash() { runTagged(scaleTo(0.1f, 1.1f, 0.8f), TAG_PRESS_ANI); }

// --- touch-model hooks ------------------------------------------------------------------

bool YKButton::doEventTouchAble(eng::Node* node, YKTouchEvent* event) {
    if (_clickAniType == CLICK_ANI_PRESS) {
        stopAllActionsByTag(TAG_NORMAL_ANI);
        // A release bounce still running from the previous touch would compete with the squash for
        // the scale.
        stopAllActionsByTag(TAG_RELEASE_ANI);
        _pressed = true;
        startPressSquash();
    }
    return YKSpriteImageView::doEventTouchAble(node, event);
}

bool YKButton::doEventWillMoveTo(eng::Node* node, YKTouchEvent* event) {
    if (_clickAniType != CLICK_ANI_PRESS) return YKSpriteImageView::doEventWillMoveTo(node, event);
    // A missing event or touch counts as being off the button.
    const bool over = event && event->touch && containsTouchLocation(event->touch);
    // Only a change between on and off starts an animation; moves that stay on one side leave the
    // running one alone.
    if (over && !_pressed) {
        _pressed = true;
        stopAllActionsByTag(TAG_RELEASE_ANI);
        startPressSquash();
    } else if (!over && _pressed) {
        _pressed = false;
        stopAllActionsByTag(TAG_RELEASE_ANI);
        runTagged(eng::Sequence::create(scaleTo(0.1f, 1.2f), scaleTo(0.1f, 1.0f), scaleTo(0.1f, 1.12f),
                                        scaleTo(0.1f, 1.0f), scaleTo(0.1f, 1.05f), scaleTo(0.1f, 1.0f)),
                  TAG_RELEASE_ANI);
    }
    // The base hook still sees the move, but its answer is discarded.
    YKSpriteImageView::doEventWillMoveTo(node, event);
    return false;  // a pressing button never moves
}

void YKButton::doEventClick(eng::Node* node, YKTouchEvent* event) {
    // For the bounce type this test also starts the bounce. A dropped click returns here, before
    // the sound and the base class's click handling.
    if (_clickAniType == CLICK_ANI_BOUNCE && !playClickAniScale()) return;  // dropped while bouncing
    if (!_clickSoundName.empty()) YKUtils::playEffect(_clickSoundName.c_str(), false, 1.0f);
    YKSpriteImageView::doEventClick(node, event);
}

void YKButton::doEventTouchEnded(eng::Node* node, YKTouchEvent* event) {
    // A touch that slid off has already cleared _pressed and played its bounce in
    // doEventWillMoveTo, so it is skipped here.
    if (_clickAniType == CLICK_ANI_PRESS && _pressed) {
        stopAllActionsByTag(TAG_RELEASE_ANI);
        runTagged(eng::Sequence::create(scaleTo(0.07f, 1.2f), scaleTo(0.1f, 1.0f), scaleTo(0.08f, 1.1f),
                                        scaleTo(0.1f, 1.0f), scaleTo(0.09f, 1.05f), scaleTo(0.1f, 1.0f),
                                        eng::CallFunc::create([this] { playNormalAni(); })),
                  TAG_RELEASE_ANI);
    }
    YKSpriteImageView::doEventTouchEnded(node, event);
}

// --- lifecycle ------------------------------------------------------------------------------

void YKButton::onEnterTransitionDidFinish() {
    YKSpriteImageView::onEnterTransitionDidFinish();
    // Must precede playNormalAni, whose scale targets are computed from the saved scale.
    saveCurrentScale();
    playNormalAni();
    if (_clickAniType == CLICK_ANI_PRESS) setMoveAble(true);
}
