#pragma once
// Input as the player gives it to the town map's dialogs, for both map
// fixtures: where to touch a node, a tap, the BACK key, and the dialog of a
// kind open on a scene.
#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Node.h"
#include "nodes/YKBase.h"
#include "platform/QMModalDialog.h"
#include "platform/QMToolbar.h"

namespace dialoginput {

// The middle of a node on the screen.
inline eng::Vec2 middleOf(eng::Node* node) {
    YKBase* yk = YKBase::convertToYKBase(node);
    EXPECT_NE(yk, nullptr);
    if (!yk) return eng::Vec2(-1, -1);
    const eng::Rect r = yk->getContentRectInWorld();
    return eng::Vec2(r.getMidX(), r.getMidY());
}

// A tap with a frame after the finger goes down and after it comes up.
template <typename Frame>
void tapAt(const eng::Vec2& p, Frame frame, int id = 1) {
    eng::TouchInput::began(id, p);
    frame();
    eng::TouchInput::ended(id, p);
    frame();
}

// The dialog of a kind in a modal dialog on the scene layer, or null.
template <typename Dialog>
Dialog* dialogOn(eng::Node* scene) {
    for (eng::Node* child : scene->getChildren())
        if (auto* modal = dynamic_cast<QMModalDialog*>(child))
            if (auto* content = dynamic_cast<Dialog*>(modal->getContentNode())) return content;
    return nullptr;
}

// BACK pressed and released, past the 800 ms every toolbar waits between presses.
inline void pressBackKey() {
    eng::Clock::advance((QMToolbar::KEY_INTERVAL_MS + 1) / 1000.0);
    eng::TouchInput::keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
    eng::TouchInput::keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
}

} // namespace dialoginput
