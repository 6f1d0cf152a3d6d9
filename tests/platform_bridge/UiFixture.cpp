/*
 * Extends the bridge fixture for UI tests by pointing file lookup at a folder of generated
 * pictures and by resetting sound, toolbar and touch state both before and after each test.
 * Pictures are written when first asked for and then found by name through the search paths. Input
 * and time helpers act on the process-wide input and clock classes.
 */
#include "UiFixture.h"

#include <filesystem>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "nodes/YKUtils.h"
#include "platform/QMToolbar.h"
#include "support/SoundFiles.h"

namespace bridgetest {

namespace {
// These YKUtils statics outlive a test, so a mute flag, a volume or a list of effects left by one
// test would otherwise reach the next.
void resetSoundState() {
    YKUtils::s_bgMusicMute = -1;
    YKUtils::s_effectMute = -1;
    YKUtils::s_bgMusicVolume = 1.0f;
    YKUtils::s_bgMusicIsPlaying = false;
    YKUtils::s_currentBGMusic = "";
    YKUtils::s_bgMusicEffectId = -1;
    YKUtils::s_effectVector.clear();
    YKUtils::s_effectKeyVector.clear();
}
} // namespace

void UiTest::SetUp() {
    BridgeTest::SetUp();
    // One folder for the program: a picture is written once and kept (names stand for one size and colour).
    static const std::string folder = testsupport::scratchFolder("ui-pictures") + "/";
    pictures = folder;
    // The generated folder comes first, so a picture there hides an asset of the same name.
    eng::FileUtils::getInstance()->setSearchPaths({pictures, ZELLY_ASSETS_DIR});
    resetSoundState();
    QMToolbar::resetForProcess();
    eng::TouchInput::reset();
}

void UiTest::TearDown() {
    // The UI state goes before the base tear-down, which ends audio and drops the textures.
    eng::TouchInput::reset();
    QMToolbar::resetForProcess();
    resetSoundState();
    BridgeTest::TearDown();
    eng::FileUtils::getInstance()->setSearchPaths({});
}

std::string UiTest::picture(const std::string& name, int w, int h, const eng::Color4B& c) {
    const std::string full = pictures + name;
    if (std::filesystem::exists(full)) return name;
    // Four bytes per pixel, widened to size_t before multiplying: 2 x 3 pixels give 24 bytes, and
    // the loop fills six pixels.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    eng::Image img;
    img.initWithRawData(px.data(), px.size(), w, h, 8, false);
    // A name may hold subfolders, which must exist before the file is saved.
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    // A failed save marks the test as failed but does not stop it; the name is still returned.
    EXPECT_TRUE(img.saveToFile(full, false)) << full;
    return name;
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
    // ASSERT leaves only this function, so after a failure the calling test goes on.
    ASSERT_EQ(YKUtils::millisecond(), target);
}

void UiTest::play(double seconds) { runFor(seconds); }

} // namespace bridgetest
