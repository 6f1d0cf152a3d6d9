/*
 * Builds the info dialog from its layout and routes a click on one of its four buttons by the
 * button's key. show checks the parent, loads and centres the layout, wraps it in a modal dialog,
 * then adapts the buttons to channel and language before adding it to the scene. The clicks end in
 * onButton, which closes the dialog, opens a page, starts an e-mail or asks for a rating. Both
 * link lookups fall back to a general page for values they do not list.
 */
#include "core/InfoDialog.h"

#include <string>

#include "config/ConfigLanguageSetting.h"
#include "core/Common.h"
#include "core/StoreFacts.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"
#include "platform/YKPlatform.h"

namespace InfoDialog {

const char* const kDisplayName = "Zelly Town";
const char* const kSupportAddress = "support@zellytown.example";
const char* const kRatingMessage = "If you like this game please rate it to keep free updates coming. Thanks!";

namespace {

const char* const kTag = "YKUtils";
const char* const kLayout = "infoDialog/infoDialog.json";
constexpr int kLanguageChinese = 1;
constexpr int kLanguageArabic = 12;
constexpr int kEmailAction = 2;

// An exact, case-sensitive comparison: "vivo" would not match "VIVO".
bool isOneOf(const std::string& text, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (text == name) return true;
    return false;
}

// Asked afresh at each use, so the link follows the language in force at the click, while the
// button picture follows the one in force when the dialog was built.
int language() { return ConfigLanguageSetting::instance()->getCurLanguage(); }

void onButton(YKLayerJson1x* layout, QMModalDialog* dialog, eng::Node* node) {
    const char* key = layout->getSubKeyByNode(node);
    // A std::string must not be built from null, so a node without a key ends here. A key that
    // matches no branch below also does nothing.
    if (!key) return;
    const std::string name = key;
    if (name == "close") {
        Common::sound().play("Common:close");
        dialog->close(-1);
    } else if (name == "likeUs") {
        Common::sound().play("Common:button");
        YKPlatform::openURL(makerPageForLanguage(language()), false);
    } else if (name == "contactUs") {
        Common::sound().play("Common:button");
        // Never a garbled answer in the mail's "|"-separated fields.
        const std::string version = StoreFacts::appVersion();
        // Two fields parted by "|": the address first, then the subject, which ends in "(Android)
        // V" and the version. A "|" inside the version would add a field.
        const std::string data = std::string(kSupportAddress) + "|Feedback about " + kDisplayName + "!(Android) V" + version;
        YKPlatform::callaction_void(kEmailAction, data.c_str());
    } else if (name == "rateUs") {
        Common::sound().play("Common:button");
        YKPlatform::promptForRating(nullptr, kRatingMessage, storePageForChannel(YKPlatform::getMarlixChannel()), false);
    }
}

} // namespace

const char* makerPageForLanguage(int lang) {
    if (lang == kLanguageChinese) return "https://www.zellytown.example/cn/";
    if (lang == kLanguageArabic) return "https://photos.example/zellytown";
    return "https://social.example/zellytown";
}

// Channels without an entry, such as XIAOMI or HUAWEI_GAME, get the general store page.
const char* storePageForChannel(const std::string& channel) {
    if (channel == "VIVO") return "https://appstore.vivo.example/zellytown";
    if (channel == "OPPO") return "https://store.oppo.example/zellytown";
    return "https://play.example/store/apps/details?id=com.zellytown";
}

// Returns the dialog already added and showing; the parent's child list keeps it. Each early
// return comes before addChild, so a failure leaves the parent unchanged.
QMModalDialog* show(eng::Node* parent, int zOrder) {
    if (!parent) return nullptr;
    YKLayerJson1x* layout = YKLayerJson1x::create(kLayout);
    if (!layout) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayout, "info dialog layout missing; not shown");
        return nullptr;
    }
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // With the anchor ignored, the position would place the bottom left corner. Counting the
    // anchor in centres the layout: in a window of 1280 by 720 its middle lands on (640, 360).
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    layout->setPosition(eng::Vec2(win.width / 2, win.height / 2));

    QMModalDialog* dialog = QMModalDialog::create(layout, true);
    if (!dialog) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayout, "info dialog could not be made");
        return nullptr;
    }
    // Both pointers are captured by value because these locals are gone by the time a click
    // arrives.
    auto click = [layout, dialog](eng::Node* node, YKTouchEvent*) { onButton(layout, dialog, node); };
    for (const char* key : {"close", "likeUs", "contactUs", "rateUs"}) layout->setSubNodeOnClick(key, click, -1, 0, true);
    if (eng::Node* close = layout->getSubNode("close")) close->setTag(QMModalDialog::TAG_BACK);

    const std::string channel = YKPlatform::getMarlixChannel();
    // The two channel rules are independent: on VIVO both likeUs and rateUs disappear, on OPPO
    // likeUs alone. The node tests let a layout without one of these buttons still work.
    if (eng::Node* likeUs = layout->getSubNode("likeUs")) {
        if (isOneOf(channel, {"XIAOMI", "VIVO", "HUAWEI_GAME", "OPPO"})) likeUs->setVisible(false);
    }
    if (eng::Node* rateUs = layout->getSubNode("rateUs")) {
        if (channel == "VIVO") rateUs->setVisible(false);
    }
    // Arabic has its own picture because likeUs leads to a different page in that language.
    if (language() == kLanguageArabic) {
        if (YKSprite* likeUs = layout->getSubSprite("likeUs")) likeUs->loadSpriteTexture("infoDialog/likeUs_arabic.png", false, true);
    }
    parent->addChild(dialog, zOrder);
    dialog->show(1);
    return dialog;
}

} // namespace InfoDialog
