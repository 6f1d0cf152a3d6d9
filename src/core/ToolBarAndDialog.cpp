/*
 * Builds the home page's buttons for one channel, parks them off screen, slides them in and
 * answers their clicks. The calls go in that order: initToolbar() makes and places the buttons,
 * restoreToolBarPosition() saves those places before shifting, and playBottomAni() slides back to
 * the saved places. Buttons are looked up by tag at each step, so one the channel leaves out is
 * simply skipped.
 */
#include "core/ToolBarAndDialog.h"

#include <string>

#include "core/PBase.h"
#include "core/StoreFacts.h"
#include "core/Common.h"
#include "core/GameApplication.h"
#include "core/InfoDialog.h"
#include "engine/scene/Director.h"
#include "nodes/YKButton.h"
#include "platform/QMToolbar.h"
#include "platform/YKPlatform.h"

const char* const ToolBarAndDialog::kParentsPageLink = "https://www.zellytown.example/parents/";
const char* const ToolBarAndDialog::kPrivacyLink = "https://www.zellytown.example/privacy/";
const char* const ToolBarAndDialog::kStoreSearchLink = "https://play.example/store/search?q=pub:ZellyTown";

namespace {

struct ButtonPlan {
    int tag;
    const char* file;
    eng::Vec2 anchor;
    float scale;
};

bool isOneOf(const std::string& text, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (text == name) return true;
    return false;
}

} // namespace

std::shared_ptr<ToolBarAndDialog> ToolBarAndDialog::create(PBase* container) {
    // The constructor is protected, which rules out std::make_shared; shared ownership is needed
    // for weak_from_this() in initToolbar().
    std::shared_ptr<ToolBarAndDialog> made(new ToolBarAndDialog());
    made->setContainer(container);
    return made;
}

YKButton* ToolBarAndDialog::getButton(int tag) const { return _toolbar ? _toolbar->getButtonByTag(tag) : nullptr; }

void ToolBarAndDialog::initToolbar() {
    if (!_container || _toolbar) return;
    eng::Director* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    const float ox = origin.x, oy = origin.y, right = ox + visible.width, top = oy + visible.height;

    // The toolbar is a child of the container and can outlive this object, so its callback holds a
    // weak pointer and drops clicks that come afterwards.
    std::weak_ptr<ToolBarAndDialog> self = weak_from_this();
    _toolbar = QMToolbar::create([self](eng::Node* button, YKTouchEvent* event) {
        if (auto alive = self.lock()) alive->onToolbarClick(button, event);
    });
    // _toolbar stays null here, so a later call can try again.
    if (!_toolbar) return;

    const std::string channel = StoreFacts::channel();
    const bool audit = channel == "AUDIT";
    const bool smallScreen = YKPlatform::isSmallScreen();
    // The anchor names the point of the button that lies at `at`: {0, 1} at (ox + 20, top - 20)
    // puts the top left corner 20 in from both edges.
    auto add = [this](const ButtonPlan& plan, eng::Vec2 at) {
        YKButton* button = _toolbar->addButton(plan.file, at.x, at.y, plan.tag, plan.scale, nullptr, nullptr, 0, 0);
        if (button) button->setAnchorPoint(plan.anchor);
        return button;
    };
    if (!audit) {
        add({kTagParents, "button/parent.png", {0, 1}, 1}, {ox + 20, top - 20});
        add({kTagInfo, "button/uiButton014.png", {0, 0}, 1}, {ox + 20, oy + 20});
    }
    add({kTagMusic, "base/none.png", {1, 0}, 1}, smallScreen ? eng::Vec2(right - 160, oy + 20) : eng::Vec2(right - 115, oy + 25));
    // The exclusion list is the whole test: an empty or unlisted channel gets the privacy button,
    // and so does AUDIT.
    if (!isOneOf(channel, {"iOS", "GOOGLE_PLAY", "AMAZON", "CAFE_BAZAAR"}))
        add({kTagPrivacy, "button/privacy.png", {0, 0}, 0.8f}, {ox + 190, oy + 20});
    // Added before the age badge so that on OPPO the shared tag finds this button; elsewhere it
    // finds the badge.
    if (channel == "OPPO") add({kTagChannelOrAge, "button/moreoppo.png", {0, 0.5f}, 1}, {ox + 20, oy + visible.height / 2});
    if (YKButton* age = add({kTagChannelOrAge, "button/age8.png", {0, 0.5f}, 1}, {right - 180, top - 130}))
        age->setClickAble(false);
    _toolbar->setMusicButtonFile("button/uiButton015.png", "button/uiButton016.png");
    _container->addChild(_toolbar);
}

void ToolBarAndDialog::restoreToolBarPosition() {
    auto park = [this](int tag, eng::Vec2 offset) {
        YKButton* button = getButton(tag);
        if (!button) return;
        // Saving must precede the shift, as playBottomAni() returns to what is saved here. A
        // second call while the buttons are parked would save the off-screen place, and they would
        // stay there.
        button->saveCurrentProperties();
        button->setPosition(button->getPosition() + offset);
    };
    park(kTagInfo, {0, -kBottomOffset});
    park(kTagMusic, {0, -kBottomOffset});
    park(kTagPrivacy, {0, -kBottomOffset});
    park(kTagParents, {0, kTopOffset});
    park(kTagChannelOrAge, {-kSideOffset, 0});
}

void ToolBarAndDialog::playBottomAni() {
    for (int tag : {kTagInfo, kTagMusic, kTagPrivacy})
        if (YKButton* button = getButton(tag)) button->restoreSavedPosition(kSlideSeconds);
    YKPlatform::showMoreGameButton(-1, -1, kMoreGamesSize, kMoreGamesSize, GameApplication::kMoreGamesAppKey, kStoreSearchLink,
                                   YKAlignmentDesign, '1');
    for (int tag : {kTagParents, kTagChannelOrAge}) {
        if (YKButton* button = getButton(tag)) {
            button->setVisible(true);
            button->restoreSavedPosition(kSlideSeconds);
        }
    }
}

void ToolBarAndDialog::onToolbarClick(eng::Node* button, YKTouchEvent*) {
    if (!button) return;
    switch (button->getTag()) {
    // Clicks with this tag come from the channel button, since the badge was made unclickable.
    case kTagChannelOrAge:
        YKPlatform::callaction_void(kChannelPageAction, "");
        break;
    case kTagInfo:
        showInfoDialog();
        break;
    case kTagParents:
        Common::sound().play("Common:button");
        YKPlatform::showForParentDialog(GameApplication::kMoreGamesAppKey, kParentsPageLink);
        break;
    case kTagPrivacy:
        YKPlatform::openURL(kPrivacyLink, true);
        break;
    default:  // the music button switches itself
        break;
    }
}

QMModalDialog* ToolBarAndDialog::showInfoDialog() {
    if (!_container) return nullptr;
    Common::sound().play("Common:popup");
    return InfoDialog::show(_container, kInfoDialogZOrder);
}
