/*
 * Puts the test picture folder ahead of the asset pack on the search path, writes solid-colour
 * pictures there on demand, and turns key presses, taps and waits into direct calls on the input
 * and clock classes.
 */
#include "UiFixture.h"

#include <filesystem>

#include "engine/base/Clock.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "nodes/YKUtils.h"
#include "support/PicturesFixture.h"

namespace bridgetest {

void UiTest::SetUp() {
    BridgeTest::SetUp();
    eng::FileUtils::getInstance()->setSearchPaths({pictest::pictureFolder(), ZELLY_ASSETS_DIR});
}

std::string UiTest::picture(const std::string& name, int w, int h, const eng::Color4B& c) {
    // An existing file wins whatever its size or colour, so asking again for the same name with
    // another w, h or c changes nothing.
    if (std::filesystem::exists(pictest::pictureFolder() + name)) return name;
    return pictest::writeSolid(name, w, h, c);
}

eng::Texture2D* UiTest::textureOf(const std::string& name) {
    return eng::TextureCache::getInstance()->getTextureForKey(name);
}

void UiTest::key(eng::EventKeyboard::KeyCode code) {
    eng::TouchInput::keyPressed(code);
    eng::TouchInput::keyReleased(code);
}

void UiTest::tap(const eng::Vec2& p, int id) {
    eng::TouchInput::began(id, p);
    eng::TouchInput::ended(id, p);
}

void UiTest::waitMs(int ms) {
    const int64_t target = YKUtils::millisecond() + ms;
    eng::Clock::advance(ms / 1000.0);
    // The clock counts in double seconds: land on the exact millisecond.
    while (YKUtils::millisecond() < target) eng::Clock::advance(0.0001);
    // Fails if the 0.1 ms steps, or the first advance, went past the target.
    ASSERT_EQ(YKUtils::millisecond(), target);
}

} // namespace bridgetest
