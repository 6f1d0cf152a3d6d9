#pragma once
// P007: the delete-building dialog. A building plot's delete icon opens it
// with the plot's place, the building's id and its recovery price: it shows
// the building's icon ("game/p005_build/icon/icon_%02d.png") and the hearts
// given back ("num"). Yes runs the delete callback with the place; No, the
// BACK key and a tap on a transparent part of the dialog's picture ("bg")
// only close it. While it is open the popup-open flag of the game progress is
// set; every way out clears it.
//
// Shown in a modal dialog on the map scene (z-order 9999) that removes itself,
// and the dialog, once closed. One answer per dialog: the first of Yes, No,
// BACK and the background tap closes it and later ones do nothing.
//
// Main thread only.
#include <functional>

#include "layout/YKLayerJson1x.h"
#include "map/MapDialog.h"

class QMModalDialogEx;
class YKSprite;

class P007 : public YKLayerJson1x {
public:
    static constexpr const char* kLayout = "game/json/p007_delete.json";
    static constexpr const char* kIconFormat = "game/p005_build/icon/icon_%02d.png";
    using DeleteCallback = std::function<void(int place)>;

    // A new autoreleased dialog; null (and a log line) when the layout cannot be read.
    static P007* create(int place, int buildingId, int price);
    P007();
    ~P007() override;

    using YKLayerJson1x::init;
    [[nodiscard]] virtual bool init(int place, int buildingId, int price);
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    void setDeleteCallBack(DeleteCallback callback) { _deleteCallback = std::move(callback); }
    // Wraps the dialog in its modal dialog on `parent` at `zOrder`, pops it in
    // and sets the popup-open flag; false (logged) for a null parent, a second
    // show or a modal dialog that cannot be made.
    bool show(eng::Node* parent, int zOrder);

    void onYesButtonClick(eng::Node* sender, YKTouchEvent* event);
    void onNoButtonClick(eng::Node* sender, YKTouchEvent* event);
    // A tap on "bg": closes on a transparent part of its picture.
    void onBgButtonClick(eng::Node* sender, YKTouchEvent* event);

    int getPlace() const { return _place; }
    QMModalDialogEx* getDialog() const { return _dialog; }
    const mapdialog::HitPicture& getBackgroundPicture() const { return _backgroundPicture; }
    bool isAnswered() const { return _answered; }

private:
    // The first answer: the callback (Yes only), the sounds, the close and
    // the popup-open flag cleared. Later answers do nothing.
    void answer(bool deleteIt);

    mapdialog::HitPicture _backgroundPicture;
    int _place = 0;
    DeleteCallback _deleteCallback;
    QMModalDialogEx* _dialog = nullptr;  // our parent once shown
    bool _answered = false;
};
