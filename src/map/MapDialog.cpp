/*
 * Prepares, places and wraps the map's dialogs, and tests taps against the pixels of a copied
 * picture. A dialog's layout is read first; then the dialog can be centred and handed to a modal
 * wrapper that sits on the scene. HitPicture owns one image at a time: copyFrom fills it,
 * isOpaqueAt takes a touch into node space and alphaAt looks up the pixel there.
 */
#include "map/MapDialog.h"

#include <algorithm>

#include "core/PBase.h"
#include "core/ScreenScale.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"
#include "platform/QMModalDialog.h"
#include "platform/QMToolbar.h"

namespace mapdialog {
namespace {
const char* const kTag = "YKUtils";
}

bool readDialogLayout(YKLayerJson1x* dialog, const char* file, const eng::Node* scene, bool needsScene) {
    YKUtils::randomize();
    // The scene is checked before the file is read, so a dialog with nowhere to go is left
    // untouched.
    if (needsScene && !scene) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", file, "no scene to show the dialog on; no dialog");
        return false;
    }
    if (!dialog || !dialog->initFromJsonFile(file)) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", file, "dialog layout missing; no dialog");
        return false;
    }
    return true;
}

void placeAtWindowCentre(YKLayer* dialog) {
    if (!dialog) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    dialog->setScale(TO_SCALE_HEIGHT);
    dialog->setIgnoreAnchorPointForPosition(false);
    dialog->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    dialog->setPosition(eng::Vec2(win.width / 2, win.height / 2));
}

void anchorAtCentreInPlace(eng::Node* node) {
    if (!node) return;
    const eng::Size& size = node->getContentSize();
    // Worked out before the anchor changes, since the transform depends on it: an unscaled 200 x
    // 100 node with its corner at (30, 40) gets (130, 90).
    const eng::Vec2 middle = node->getNodeToParentAffineTransform().apply(eng::Vec2(size.width / 2, size.height / 2));
    node->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    node->setIgnoreAnchorPointForPosition(false);
    node->setPosition(middle);
}

eng::Vec2 anchorPointInParent(const eng::Node* node) {
    if (!node) return eng::Vec2(0, 0);
    return node->getNodeToParentAffineTransform().apply(node->getAnchorPointInPoints());
}

QMModalDialogEx* wrapInModalDialog(YKLayer* dialog, eng::Node* parent, int zOrder, std::function<void()> onBack) {
    if (!dialog || !parent) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "wrapInModalDialog", "no dialog or no scene to put it on");
        return nullptr;
    }
    QMModalDialogEx* modal = QMModalDialogEx::create(dialog, true);
    if (!modal) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "wrapInModalDialog", "modal dialog could not be made");
        return nullptr;
    }
    parent->addChild(modal, zOrder);
    // With the wrapper's own BACK closing off, the key is left to the catcher below and onBack
    // decides what happens. The catcher is the dialog's child and goes with it.
    modal->setKeyEscapeClose(false);
    if (QMToolbar* back = QMToolbar::createBackKey(std::move(onBack))) dialog->addChild(back);
    return modal;
}

HitPicture::~HitPicture() { free(); }

bool HitPicture::copyFrom(YKSprite* sprite) {
    free();
    _image = PBase::createImageFromSprite(sprite);
    if (!_image)
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "HitPicture", "picture could not be copied; taps on it count as outside");
    return _image != nullptr;
}

void HitPicture::free() {
    if (!_image) return;
    _image->release();
    // Cleared so that a later free, from copyFrom or the destructor, does not release the image
    // twice.
    _image = nullptr;
}

int HitPicture::alphaAt(const eng::Vec2& local) const {
    if (!_image || !_image->getData()) return 0;
    const int width = _image->getWidth(), height = _image->getHeight();
    if (width <= 0 || height <= 0) return 0;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (!(local.x >= 0 && local.x <= w && local.y >= 0 && local.y <= h)) return 0;  // NaN falls out here too
    // The right and the lower edge belong to the picture: they read its last
    // column and row, not the ones past it.
    const int column = std::min(static_cast<int>(local.x), width - 1);
    const int row = std::min(static_cast<int>(h - local.y), height - 1);
    // Four bytes a pixel, alpha last: in a 10 x 4 picture the point (10, 0) reads column 9 of row
    // 3, byte (3 * 10 + 9) * 4 + 3 = 159, the last of 160.
    const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 4 + 3;
    if (at >= _image->getDataLen()) return 0;
    return _image->getData()[at];
}

bool HitPicture::isOpaqueAt(eng::Node* node, eng::Touch* touch) const {
    if (!node || !touch) return false;
    // Node units are taken as image pixels, so the node must have the picture's size. Alpha 49
    // misses, 50 hits.
    return alphaAt(node->convertTouchToNodeSpace(touch)) >= kOpaqueAlpha;
}

} // namespace mapdialog
