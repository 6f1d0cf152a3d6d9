#pragma once
// QMPopupMenu: a toolbar whose main button (tag 3101 by default) folds out a
// row and a column of buttons, always towards the middle of the screen (the
// row sideways, the column up or down), each button sliding out of the main
// button in 0.2 s (action tag 9681). Closed, the buttons lie under the main
// button, hidden, except the "fixed" ones, which stay visible in a row or
// column of their own next to it. BACK clicks the home button even while the
// menu is closed and it is hidden.
#include <functional>
#include <vector>

#include "platform/QMToolbar.h"

class QMPopupMenu : public QMToolbar {
public:
    static constexpr int SLIDE_ACTION_TAG = 9681;
    static constexpr float SLIDE_SECONDS = 0.2f;

    static QMPopupMenu* create(const YKTouchCallback& clickCallback);
    QMPopupMenu();
    ~QMPopupMenu() override;

    using QMToolbar::init;
    bool init(const YKTouchCallback& clickCallback) override;
    void onEnter() override;
    bool touchBegan(eng::Touch* touch, eng::Event* event) override;
    // A main-button click toggles the menu; every click then goes on to the toolbar's handler.
    void onMenuButtonClick(eng::Node* node, YKTouchEvent* event) override;

    YKButton* setMainButton(const char* file, float x, float y, int tag, float scale, const char* separator,
                            const char* suffix, int zOrder, int touchPriority);
    YKButton* addHorizontalButton(const char* file, int tag, float scale, const char* separator, const char* suffix,
                                  int touchPriority);
    YKButton* addVerticalButton(const char* file, int tag, float scale, const char* separator, const char* suffix,
                                int touchPriority);
    YKButton* addFixedHorizontalButton(const char* file, int tag, float scale, const char* separator,
                                       const char* suffix, int touchPriority);
    YKButton* addFixedVerticalButton(const char* file, int tag, float scale, const char* separator,
                                     const char* suffix, int touchPriority);
    // A fixed column button; n has no effect.
    YKButton* setVerticalMoreGameButton(const char* file, int tag, float scale, const char* separator,
                                        const char* suffix, int n, int touchPriority);

    void setHorizontalButtonTags(const std::vector<int>& tags);
    void setVerticalButtonTags(const std::vector<int>& tags);
    void setMainButtonTag(int tag);
    int getMainButtonTag() const { return _mainButtonTag; }
    int getHorizontalButtonCount() const { return static_cast<int>(_horizontalTags.size()); }
    int getVerticalButtonCount() const { return static_cast<int>(_verticalTags.size()); }

    // With reportMainClick the click callback then sees a main-button click (null event).
    void openMenu(bool reportMainClick);
    void closeMenu(bool reportMainClick, bool force);
    void toggleMenu(bool reportMainClick);
    bool isOpened() const { return _opened; }

    void setButtonSpace(int space) { _buttonSpace = space; }
    int getButtonSpace() const { return _buttonSpace; }
    // A touch anywhere closes the open menu (and reports a main-button click); the touch goes on.
    void setAutoCloseMenu(bool on) { _autoCloseMenu = on; }
    bool isAutoCloseMenu() const { return _autoCloseMenu; }
    void setOpenMenuCallBack(const std::function<void()>& fn) { _openMenuCallback = fn; }
    void setCloseMenuCallBack(const std::function<void()>& fn) { _closeMenuCallback = fn; }

    // Removes the button of the tag (after 0.5 s when the menu has to close first) and its tag.
    void removeItem(int tag);
    static int getTagIndex(const std::vector<int>& list, int tag);

protected:
    eng::Node* mainButton();
    // The steps between buttons of the row and of the column, pointing towards the screen's middle.
    void steps(eng::Vec2* row, eng::Vec2* column);
    void _openMenu();
    void layOut(const std::vector<int>& tags, const eng::Vec2& step);
    void collapse(const std::vector<int>& tags, const std::vector<int>& fixedTags, const eng::Vec2& step,
                  bool animated);
    void snapClosed();
    void refreshMainItem();

    int _mainButtonTag = TAG_MENU;
    std::function<void()> _openMenuCallback;
    std::function<void()> _closeMenuCallback;
    eng::Size _mainButtonSize;
    std::vector<int> _horizontalTags;
    std::vector<int> _verticalTags;
    std::vector<int> _fixedHorizontalTags;
    std::vector<int> _fixedVerticalTags;
    bool _opened = false;
    int _buttonSpace = 10;
    bool _autoCloseMenu = false;
};
