#pragma once
// The framework UI tests: the bridge fixture plus pictures written for the
// tests into the program's picture folder, searched before the asset pack,
// and helpers for keys, touches and time.
#include <string>

#include "BridgeFixture.h"
#include "engine/base/Types.h"
#include "engine/events/Event.h"
#include "engine/math/Math.h"

namespace eng {
class Node;
class Texture2D;
} // namespace eng

namespace bridgetest {

class UiTest : public BridgeTest {
protected:
    void SetUp() override;

    // A PNG of w x h pixels in one colour under the picture folder (written
    // once per program: a name stands for one size and colour); its name.
    static std::string picture(const std::string& name, int w, int h,
                               const eng::Color4B& colour = {200, 60, 60, 255});
    // The texture cached for a picture of the folder.
    static eng::Texture2D* textureOf(const std::string& name);

    static void key(eng::EventKeyboard::KeyCode code);
    static void back() { key(eng::EventKeyboard::KeyCode::KEY_BACK); }
    static void menu() { key(eng::EventKeyboard::KeyCode::KEY_MENU); }
    // A tap (down and up at once) at a world point.
    static void tap(const eng::Vec2& p, int id = 1);
    // Moves the engine clock on by exactly ms milliseconds of YKUtils::millisecond, without a frame.
    static void waitMs(int ms);
    // Frames of 1/60 s for `seconds` (the last one shorter).
    void play(double seconds) { runFor(seconds); }
};

} // namespace bridgetest
