#pragma once
// P006: the game's small question box, the layout "game/json/p006_popup.json"
// in a modal dialog over the scene. Two kinds: yes and no (0), or OK alone
// (1). The build shop's variant also shows a building with its icon and a
// number (the price in hearts) in place of the message.
//
// The caller creates it, sets the kind, the text (or the building) and the
// callbacks, and shows it once; a button or the BACK key (no, or OK) runs
// its callback first, then sounds and closes the dialog, which removes
// itself and the popup. An unset callback is skipped. The kind takes effect
// when the popup enters the scene, so it is set before show().
//
// Layout nodes: "yes", "no" (tag 3103), "ok" (tag 3104), the labels
// "textImage" (message) and "textImage005" (building name), the layer "p005"
// (building part), the sprite "building" and the label "num". In Arabic the
// two labels are replaced by system-font labels.
//
// Main thread only.
#include <functional>

#include "layout/YKLayerJson1x.h"

namespace eng {
class Label;
}
class QMModalDialog;

class P006 : public YKLayerJson1x {
public:
    enum kPopupType : int { kPopupTypeYesNo = 0, kPopupTypeOk = 1 };
    using Callback = std::function<void(eng::Node*, YKTouchEvent*)>;

    static constexpr const char* kLayout = "game/json/p006_popup.json";
    static constexpr int kTagNo = 3103;
    static constexpr int kTagOk = 3104;

    // A new autoreleased popup of kind 0; null (and a log line) when the
    // layout cannot be read.
    static P006* create();
    P006();
    ~P006() override;

    using YKLayerJson1x::init;
    [[nodiscard]] bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    virtual kPopupType getPopupType() const { return _popupType; }
    virtual void setPopupType(kPopupType type) { _popupType = type; }
    virtual eng::Label* getText() const { return _textLabel; }
    virtual void setText(eng::Label* label) { _textLabel = label; }
    virtual eng::Label* getBuild() const { return _buildLabel; }
    virtual void setBuild(eng::Label* label) { _buildLabel = label; }

    // The yes button and the OK button share one callback (the later call wins).
    void setOnYesClick(Callback callback) { _onYes = std::move(callback); }
    void setOnOKClick(Callback callback) { _onYes = std::move(callback); }
    void setOnNoClick(Callback callback) { _onNo = std::move(callback); }

    // The message, centred horizontally.
    void setText(const char* text);
    // The building variant: the message hidden, the building part shown with
    // the name, the icon "game/p005_build/icon/icon_%02d.png" and the number.
    void setBuild(const char* name, int iconId, int number);

    // Wraps the popup in a modal dialog added to `parent` at `zOrder` and pops
    // it in; false (logged) for a null parent, a second show, or a dialog that
    // cannot be made.
    bool show(eng::Node* parent, int zOrder);

    // The buttons; BACK calls them with null arguments.
    void onYesButtonClick(eng::Node* node, YKTouchEvent* event);
    void onOkButtonClick(eng::Node* node, YKTouchEvent* event);
    void onNoButtonClick(eng::Node* node, YKTouchEvent* event);

    QMModalDialog* getDialog() const { return _dialog; }

private:
    void initLabels();
    // Runs the callback, sounds and closes; a second answer does nothing.
    void answer(const Callback& callback, eng::Node* node, YKTouchEvent* event);

    kPopupType _popupType = kPopupTypeYesNo;
    eng::Label* _textLabel = nullptr;
    eng::Label* _buildLabel = nullptr;
    Callback _onYes;
    Callback _onNo;
    QMModalDialog* _dialog = nullptr;
    bool _answered = false;
};
