/*
 * Lays out a toolbar's buttons as a menu that slides out of a main button and back under it. Four
 * tag lists drive it: the row, the column, and for each the fixed buttons that stay in view when
 * closed. Buttons are looked up by tag at each use, so a tag without a child is skipped. Opening
 * goes through layOut and closing through collapse, both measuring from the main button with the
 * vectors steps computes. snapClosed puts the closed layout in place without animation, and
 * setMainButton has to run first because it supplies the size that spaces the buttons.
 */
#include "platform/QMPopupMenu.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "nodes/YKSprite.h"

QMPopupMenu* QMPopupMenu::create(const YKTouchCallback& clickCallback) {
    return eng::createWithInit<QMPopupMenu>(clickCallback);
}

QMPopupMenu::QMPopupMenu() { _invisibleBackKey = true; }

QMPopupMenu::~QMPopupMenu() = default;

bool QMPopupMenu::init(const YKTouchCallback& callback) {
    if (!QMToolbar::init(callback)) return false;
    // The menu's own touch side covers the window without ever claiming a
    // touch: it only closes the open menu when auto-close is on.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(false);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setCustomizeTouchRect(eng::Rect(0, 0, win.width, win.height), false);
    // closeMenu returns at once when the menu is closed, so touches report a main-button click
    // only while it is open.
    setOnTouchAble([this](eng::Node*, YKTouchEvent*) {
        if (_autoCloseMenu) closeMenu(true, false);
        return false;
    });
    return true;
}

bool QMPopupMenu::touchBegan(eng::Touch* touch, eng::Event* event) {
    // An auto-close reports a main-button click, whose callback may remove the menu.
    eng::RefPtr<QMPopupMenu> keep(this);
    return QMToolbar::touchBegan(touch, event);
}

// Buttons are added at 0,0, so entry gives them their closed places and their draw order under the
// main button.
void QMPopupMenu::onEnter() {
    QMToolbar::onEnter();
    snapClosed();
}

void QMPopupMenu::onMenuButtonClick(eng::Node* node, YKTouchEvent* event) {
    // The toolbar's handler may run a callback that releases the menu, so it is held until this
    // method ends.
    eng::RefPtr<QMPopupMenu> keep(this);
    // Toggles with false because the handler on the next line already reports this click; true
    // would report it twice.
    if (node && node == mainButton()) toggleMenu(false);
    QMToolbar::onMenuButtonClick(node, event);
}

// --- buttons ---------------------------------------------------------------------------------

YKButton* QMPopupMenu::setMainButton(const char* file, float x, float y, int tag, float scale, const char* separator,
                                     const char* suffix, int zOrder, int touchPriority) {
    // Stored before the button is made, so mainButton() looks for the new tag from here on, even
    // if addButton returns null.
    _mainButtonTag = tag;
    YKButton* button = addButton(file, x, y, tag, scale, separator, suffix, zOrder, touchPriority);
    if (button) {
        // The size is kept as drawn, scale included, since steps uses it as the spacing: a 100
        // point picture at scale 0.8 counts as 80.
        const eng::Size s = button->getContentSize();
        _mainButtonSize = eng::Size(s.width * button->getScaleX(), s.height * button->getScaleY());
    }
    return button;
}

// The 0,0 position is a placeholder; the next layout places the button. The order of adding is the
// order in the row, counted outwards from the main button.
YKButton* QMPopupMenu::addHorizontalButton(const char* file, int tag, float scale, const char* separator,
                                           const char* suffix, int touchPriority) {
    _horizontalTags.push_back(tag);
    return addButton(file, 0, 0, tag, scale, separator, suffix, 0, touchPriority);
}

YKButton* QMPopupMenu::addVerticalButton(const char* file, int tag, float scale, const char* separator,
                                         const char* suffix, int touchPriority) {
    _verticalTags.push_back(tag);
    return addButton(file, 0, 0, tag, scale, separator, suffix, 0, touchPriority);
}

// A fixed tag goes into both lists. The row list gives the button its place when open, the fixed
// list its place when closed.
YKButton* QMPopupMenu::addFixedHorizontalButton(const char* file, int tag, float scale, const char* separator,
                                                const char* suffix, int touchPriority) {
    _fixedHorizontalTags.push_back(tag);
    return addHorizontalButton(file, tag, scale, separator, suffix, touchPriority);
}

YKButton* QMPopupMenu::addFixedVerticalButton(const char* file, int tag, float scale, const char* separator,
                                              const char* suffix, int touchPriority) {
    _fixedVerticalTags.push_back(tag);
    return addVerticalButton(file, tag, scale, separator, suffix, touchPriority);
}

YKButton* QMPopupMenu::setVerticalMoreGameButton(const char* file, int tag, float scale, const char* separator,
                                                 const char* suffix, int, int touchPriority) {
    return addFixedVerticalButton(file, tag, scale, separator, suffix, touchPriority);
}

// Replaces the order and membership of the row but leaves the fixed list alone, then applies the
// closed layout at once without sliding.
void QMPopupMenu::setHorizontalButtonTags(const std::vector<int>& tags) {
    _horizontalTags = tags;
    snapClosed();
}

void QMPopupMenu::setVerticalButtonTags(const std::vector<int>& tags) {
    _verticalTags = tags;
    snapClosed();
}

void QMPopupMenu::setMainButtonTag(int tag) {
    _mainButtonTag = tag;
    snapClosed();
}

// Index of the first match, or -1 when the tag is absent. collapse uses -1 to tell a button that
// hides from one that stays.
int QMPopupMenu::getTagIndex(const std::vector<int>& list, int tag) {
    auto it = std::find(list.begin(), list.end(), tag);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void QMPopupMenu::removeItem(int tag) {
    eng::Node* button = getChildByTag(tag);
    if (!button) return;
    // An open menu closes first, with the tag still listed so this button slides too. The 0.2 s
    // slide is over when the button is removed at 0.5 s.
    if (_opened) {
        closeMenu(true, false);
        button->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::RemoveSelf::create(true)));
    } else {
        button->removeFromParentAndCleanup(true);
    }
    // A fixed button's tag sits in two lists, so each is searched; the first match in each goes.
    for (std::vector<int>* list : {&_horizontalTags, &_verticalTags, &_fixedHorizontalTags, &_fixedVerticalTags}) {
        auto it = std::find(list->begin(), list->end(), tag);
        if (it != list->end()) list->erase(it);
    }
}

// --- opening and closing -----------------------------------------------------------------------

eng::Node* QMPopupMenu::mainButton() { return getChildByTag(_mainButtonTag); }

// Callers check that the main button exists. Its position is converted to world space because it
// is compared with the window's middle. In a 960 x 640 window, a main button 80 x 80 at world
// (900, 60) with space 10 gives row (-90, 0) and column (0, 90). Exactly in the middle, the row
// goes right and the column up.
void QMPopupMenu::steps(eng::Vec2* row, eng::Vec2* column) {
    eng::Node* main = mainButton();
    const eng::Vec2 p = convertToWorldSpace(main->getPosition());
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float space = static_cast<float>(_buttonSpace);
    *row = eng::Vec2(space + _mainButtonSize.width, 0);
    *column = eng::Vec2(0, space + _mainButtonSize.height);
    if (p.x > win.width / 2) *row = -*row;           // the row opens to the left
    if (p.y > win.height / 2) *column = -*column;    // the column opens downwards
}

void QMPopupMenu::openMenu(bool reportMainClick) {
    if (_opened || !mainButton()) return;
    _openMenu();
    if (reportMainClick) QMToolbar::onMenuButtonClick(mainButton(), nullptr);
}

void QMPopupMenu::toggleMenu(bool reportMainClick) {
    if (_opened)
        closeMenu(reportMainClick, false);
    else
        openMenu(reportMainClick);
}

void QMPopupMenu::_openMenu() {
    if (!mainButton()) return;
    // Set before the open callback runs, so an openMenu call from inside it returns at once. The
    // callback runs before the buttons start to slide.
    _opened = true;
    eng::Vec2 row, column;
    steps(&row, &column);
    if (_openMenuCallback) _openMenuCallback();
    layOut(_horizontalTags, row);
    layOut(_verticalTags, column);
    refreshMainItem();
}

void QMPopupMenu::layOut(const std::vector<int>& tags, const eng::Vec2& step) {
    // Each button found goes one step beyond the last: from x 100 with step 90, at 190, 280 and so
    // on.
    eng::Vec2 p = mainButton()->getPosition();
    for (int tag : tags) {
        eng::Node* button = getChildByTag(tag);
        if (!button) continue;  // takes no place
        p += step;
        // A closing slide still under way ends with Hide, which would make the button vanish after
        // the menu reopened, so it is stopped first.
        button->stopActionByTag(SLIDE_ACTION_TAG);
        eng::Action* slide = eng::Sequence::create(eng::Show::create(),
                                                   eng::EaseBackOut::create(eng::MoveTo::create(SLIDE_SECONDS, p)));
        slide->setTag(SLIDE_ACTION_TAG);
        button->runAction(slide);
    }
}

// force runs the layout even when the menu is already closed and places the buttons at once
// instead of sliding them. The state changes before the callbacks, so an unforced closeMenu from
// one of them does nothing.
void QMPopupMenu::closeMenu(bool reportMainClick, bool force) {
    if (!mainButton() || (!_opened && !force)) return;
    _opened = false;
    eng::Vec2 row, column;
    steps(&row, &column);
    collapse(_horizontalTags, _fixedHorizontalTags, row, !force);
    collapse(_verticalTags, _fixedVerticalTags, column, !force);
    if (_closeMenuCallback) _closeMenuCallback();
    refreshMainItem();
    // Calls the toolbar's handler directly, since this class's own override would toggle the menu
    // again.
    if (reportMainClick) QMToolbar::onMenuButtonClick(mainButton(), nullptr);
}

void QMPopupMenu::collapse(const std::vector<int>& tags, const std::vector<int>& fixedTags, const eng::Vec2& step,
                           bool animated) {
    eng::Node* main = mainButton();
    const eng::Vec2 home = main->getPosition();
    // Counts the buttons found, so a missing one leaves no gap in the draw order below.
    int i = 0;
    for (int tag : tags) {
        eng::Node* button = getChildByTag(tag);
        if (!button) continue;
        ++i;
        const int k = getTagIndex(fixedTags, tag);
        const bool fixed = k >= 0;
        // Fixed buttons are placed by their index in the fixed list, not in the row. With home x
        // 100 and step 90, fixed index 1 gives 100 + 90 * 2 = 280, even if it is fifth in the open
        // row. The others go to the main button itself.
        const eng::Vec2 target = fixed ? home + step * static_cast<float>(k + 1) : home;
        if (animated) {
            button->stopActionByTag(SLIDE_ACTION_TAG);
            // A button that does not stay must remain visible while it moves, so Hide comes after
            // the move.
            eng::Action* slide = fixed ? static_cast<eng::Action*>(eng::MoveTo::create(SLIDE_SECONDS, target))
                                       : eng::Sequence::create(eng::MoveTo::create(SLIDE_SECONDS, target),
                                                               eng::Hide::create());
            slide->setTag(SLIDE_ACTION_TAG);
            button->runAction(slide);
        } else {
            button->setPosition(target);
            if (!fixed) button->setVisible(false);
            // Earlier buttons lie higher: with the main button at 5, the first gets 4 and the
            // second 3.
            button->setLocalZOrder(main->getLocalZOrder() - i);
        }
    }
}

void QMPopupMenu::snapClosed() {
    // Tags may be set before a main button exists; there is then nothing to measure from, so
    // nothing moves.
    if (!mainButton()) return;
    eng::Vec2 row, column;
    steps(&row, &column);
    collapse(_horizontalTags, _fixedHorizontalTags, row, false);
    collapse(_verticalTags, _fixedVerticalTags, column, false);
}

void QMPopupMenu::refreshMainItem() {
    // Leaves the picture alone when the main button is missing or is not a YKSprite.
    auto* sprite = dynamic_cast<YKSprite*>(mainButton());
    if (!sprite) return;
    if (_opened)
        sprite->loadSpriteTextureAddSuffix("_", "opened", false);
    else
        sprite->loadSpriteTextureRemoveSuffix("_", false);
}
