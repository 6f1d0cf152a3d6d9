#pragma once
// STAND-IN for the popup question of the game (listed in ARCHITECTURE.md): the
// yes/no question that the game scene base asks before a mini-game is left.
// The question is the content of a modal dialog that removes itself after
// closing; it shows the layout "game/json/p006_popup.json" (its "ok" button
// hidden). A tap on "yes" or "no" closes it and then runs that answer; the
// BACK key answers no. Its calls are
// the ones the full popup question offers, so the scene base's code stays
// when it takes its place. Main thread only.
#include <functional>
#include <string>

#include "nodes/YKLayer.h"

class QMModalDialog;
class YKLayerJson1x;

class QuestionStandIn : public YKLayer {
public:
    using Answer = std::function<void(eng::Node* userObject, YKTouchEvent* event)>;

    // Null (and a log line) when the layout cannot be read.
    static QuestionStandIn* create();

    void setText(const std::string& text);
    const std::string& getText() const { return _text; }
    void setUserObject(eng::Node* node) { _userObject = node; }
    void setOnYesClick(Answer answer) { _onYes = std::move(answer); }
    void setOnNoClick(Answer answer) { _onNo = std::move(answer); }
    // Adds the question to `parent` at `zOrder` and pops it in.
    void show(eng::Node* parent, int zOrder);

    YKLayerJson1x* getLayout() const { return _layout; }
    QMModalDialog* getDialog() const { return _dialog; }

private:
    [[nodiscard]] bool initQuestion();
    // Closes the dialog and runs the answer once (later answers do nothing).
    void answer(bool yes, YKTouchEvent* event);

    YKLayerJson1x* _layout = nullptr;
    QMModalDialog* _dialog = nullptr;
    eng::Node* _userObject = nullptr;
    std::string _text;
    Answer _onYes;
    Answer _onNo;
    bool _answered = false;
};
