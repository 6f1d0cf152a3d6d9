#pragma once
// The home page's toolbar and its info dialog.
//
// The toolbar holds, in this order and when their channel allows it: the
// parents' corner (131, top left), the info button (126, bottom left), the
// music switch (3102, bottom right), the privacy button (132, bottom left),
// the channel's own button on "OPPO" (115, left middle) and the age badge
// (also 115, top right, not clickable). The buttons wait off screen
// (restoreToolBarPosition) until the home page brings in its start button
// (playBottomAni), together with the more-games button the Java side draws.
//
// Held by the home page in a shared pointer; the toolbar node is a child of
// the container. Main thread only.
#include <memory>

namespace eng {
class Node;
}
class PBase;
class QMModalDialog;
class QMToolbar;
class YKButton;
struct YKTouchEvent;

class ToolBarAndDialog : public std::enable_shared_from_this<ToolBarAndDialog> {
public:
    static constexpr int kTagParents = 131;
    static constexpr int kTagInfo = 126;
    static constexpr int kTagMusic = 3102;
    static constexpr int kTagPrivacy = 132;
    // The channel button and the age badge share this tag; the first child
    // with it is the one that slides.
    static constexpr int kTagChannelOrAge = 115;
    // The info dialog sits in the container at this z-order.
    static constexpr int kInfoDialogZOrder = 1000;
    // Buttons off screen: down for 126, 3102 and 132, up for 131, left for 115.
    static constexpr float kBottomOffset = 100;
    static constexpr float kTopOffset = 100;
    static constexpr float kSideOffset = 225;
    static constexpr float kSlideSeconds = 0.2f;
    // The more-games button the Java side draws, in design points.
    static constexpr int kMoreGamesSize = 74;

    // Java side actions.
    static constexpr int kChannelPageAction = 7000;

    // The links the buttons open.
    static const char* const kParentsPageLink;
    static const char* const kPrivacyLink;
    static const char* const kStoreSearchLink;

    static std::shared_ptr<ToolBarAndDialog> create(PBase* container);
    virtual ~ToolBarAndDialog() = default;

    virtual PBase* getContainer() const { return _container; }
    virtual void setContainer(PBase* container) { _container = container; }

    // Builds the toolbar for the present channel and adds it to the container.
    void initToolbar();
    // Saves each button's properties and moves it off screen at once.
    void restoreToolBarPosition();
    // Slides the buttons back in and shows the more-games button.
    void playBottomAni();
    void onToolbarClick(eng::Node* button, YKTouchEvent* event);
    // Pops the info dialog into the container; null when it cannot be shown.
    QMModalDialog* showInfoDialog();

    QMToolbar* getToolbar() const { return _toolbar; }
    // The toolbar's button with the tag (the first, for 115), or null.
    YKButton* getButton(int tag) const;

protected:
    ToolBarAndDialog() = default;

private:
    QMToolbar* _toolbar = nullptr;
    PBase* _container = nullptr;
};
