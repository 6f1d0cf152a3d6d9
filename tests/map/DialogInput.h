#pragma once
// Input as the player gives it to the town map's dialogs, for both map
// fixtures: where to touch a node, and the BACK key.
#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Node.h"
#include "nodes/YKBase.h"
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

// BACK pressed and released, past the 800 ms every toolbar waits between presses.
inline void pressBackKey() {
    eng::Clock::advance((QMToolbar::KEY_INTERVAL_MS + 1) / 1000.0);
    eng::TouchInput::keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
    eng::TouchInput::keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
}

} // namespace dialoginput
