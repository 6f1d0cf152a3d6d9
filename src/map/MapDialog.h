#pragma once
// What the town map's dialogs (the minimap, the build shop, the delete dialog
// and the achievements board) share: their place on the screen, the modal
// dialog around them with its BACK catcher, and the tap test against the
// drawn part of a picture.
//
// Main thread only.
#include <functional>

#include "engine/math/Math.h"

namespace eng {
class Image;
class Node;
class Touch;
} // namespace eng
class QMModalDialogEx;
class YKLayer;
class YKLayerJson1x;
class YKSprite;

namespace mapdialog {

// Where the dialogs sit on the map scene.
inline constexpr int kDeleteDialogZOrder = 9999;
inline constexpr int kDialogZOrder = 99999;
// A pixel whose alpha is below this is not part of the picture.
inline constexpr int kOpaqueAlpha = 50;

// The start of a dialog's init: the random generator seeded, then the
// layout read into the dialog. False, with a log line, for a null scene to
// show it on (when one is needed) or a layout that cannot be read.
bool readDialogLayout(YKLayerJson1x* dialog, const char* file, const eng::Node* scene, bool needsScene);

// Scales the dialog by TO_SCALE_HEIGHT and puts its centre (the anchor
// counting for its position) at the middle of the window.
void placeAtWindowCentre(YKLayer* dialog);

// Makes the node's position its centre (anchor (0.5, 0.5), counting for its
// position) without moving it on the screen: layout layers are placed by
// their corner, and a node that scales or moves about its middle needs this.
void anchorAtCentreInPlace(eng::Node* node);
// Where the node's anchor point lies in its parent's space, whether or not
// the anchor counts for its position (a way-point layer's mark).
eng::Vec2 anchorPointInParent(const eng::Node* node);

// Wraps the dialog in a modal dialog that removes itself, and the dialog with
// it, once closed; adds that to `parent` at `zOrder`, switches its own BACK
// closing off and gives the dialog a BACK catcher that runs `onBack`. Null
// (and a log line) for a null parent or a modal dialog that cannot be made.
QMModalDialogEx* wrapInModalDialog(YKLayer* dialog, eng::Node* parent, int zOrder, std::function<void()> onBack);

// A sprite's picture kept as an image, for telling taps on its drawn part from
// taps on its transparent part.
class HitPicture {
public:
    HitPicture() = default;
    ~HitPicture();
    HitPicture(const HitPicture&) = delete;
    HitPicture& operator=(const HitPicture&) = delete;

    // Draws the sprite's picture into a new image (a held one is let go
    // first); false (and a log line) when it cannot be drawn.
    bool copyFrom(YKSprite* sprite);
    // Lets go of the image; nothing when none is held.
    void free();
    bool isHeld() const { return _image != nullptr; }
    const eng::Image* getImage() const { return _image; }

    // The alpha at a point of the sprite's node space, read at column int(x)
    // and row int(height - y) counted from the top. A point on the right or
    // the lower edge reads the last column or row; a point further out, or
    // no image held, reads 0.
    int alphaAt(const eng::Vec2& local) const;
    // Whether the touch, taken into the node's space, lies on a drawn part of
    // the picture (alpha kOpaqueAlpha or more). False for a null touch or node.
    bool isOpaqueAt(eng::Node* node, eng::Touch* touch) const;

private:
    eng::Image* _image = nullptr;
};

} // namespace mapdialog
