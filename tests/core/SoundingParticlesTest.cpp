// Sounding particles: a particle list plays its "Effect:" sound once when the
// system is made, through the game's sound controller; lists without such a
// key, and names without a folder or an extension, burst silently; a list
// that cannot be loaded gives no system and no sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "EffectsFixture.h"
#include "core/Common.h"
#include "core/ParticleSystemQuadEx.h"
#include "engine/audio/AudioEngine.h"
#include "support/TestFiles.h"

namespace {

using eng::AudioEngine;

class SoundingParticlesTest : public EffectsFixture {};

struct SoundCase {
    const char* file;
    const char* key;        // "" when silent
    const char* soundFile;  // the file the key's row plays, or null
};

// The table's rows decide the file: "Effect:end01" plays the second end sound.
const SoundCase kSoundCases[] = {
    {"particles/correct01.plist", "Effect:correct01", "sound/Effect_correct01.mp3"},
    {"particles/correct02.plist", "Effect:correct02", "sound/Effect_correct02.mp3"},
    {"particles/step01.plist", "Effect:step01", "sound/Effect_step01.mp3"},
    {"particles/end01.plist", "Effect:end01", "sound/Effect_end02.mp3"},
    {"particles/heartrise.plist", "Effect:heartrise", "sound/Effect_heartrise.mp3"},
    {"particles/water01.plist", "", nullptr},
    {"particles/correct03.plist", "", nullptr},
};

TEST_F(SoundingParticlesTest, AListSoundsItsEffectKeyOnceWhenMade) {
    for (const SoundCase& c : kSoundCases) {
        SCOPED_TRACE(c.file);
        _log.clear();
        ParticleSystemQuadEx* ps = ParticleSystemQuadEx::create(c.file);
        ASSERT_NE(ps, nullptr);
        scene->addChild(ps);
        if (c.soundFile) {
            // Playing at once, through the game's controller.
            const ConParam* record = Common::sound().findConParam(c.key);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(AudioEngine::getFile(record->audioId), c.soundFile);
            EXPECT_EQ(AudioEngine::getState(record->audioId), AudioEngine::AudioState::PLAYING);
        }
        frames(30);
        if (c.soundFile) {
            EXPECT_EQ(plays(c.soundFile), 1u);
            EXPECT_EQ(allPlays(), 1u);
        } else {
            EXPECT_EQ(allPlays(), 0u);
        }
        EXPECT_GT(ps->getParticleCount(), 0);
        ps->removeFromParent();
    }
}

TEST_F(SoundingParticlesTest, TheSoundKeyIsEffectAndTheStemOfANameInAFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"particles/correct01.plist", "Effect:correct01"},
        {"a/b/c.d.plist", "Effect:c.d"},
        {"/abs/end01.plist", "Effect:end01"},
        {"particles/.plist", "Effect:"},
        {"end01.plist", ""},           // no folder
        {"particles/end01", ""},       // no extension
        {"particles.d/end01", ""},     // the dot is in the folder only
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& [file, key] : cases) {
        SCOPED_TRACE(file ? file : "(null)");
        EXPECT_EQ(ParticleSystemQuadEx::soundKeyOf(file), key);
    }
}

TEST_F(SoundingParticlesTest, NamesWithoutAFolderOrAnExtensionBurstSilently) {
    // The same end burst, found without a folder and under a name without an extension.
    testsupport::TempFolder folder("particles-names");
    std::filesystem::create_directories(folder / "particles");
    std::filesystem::copy_file(std::string(ZELLY_ASSETS_DIR) + "/particles/end01.plist", folder / "end01.plist");
    std::filesystem::copy_file(std::string(ZELLY_ASSETS_DIR) + "/particles/end01.plist", folder / "particles/end01");
    eng::FileUtils::getInstance()->setSearchPaths({folder.dir(), ZELLY_ASSETS_DIR});
    for (const char* file : {"end01.plist", "particles/end01"}) {
        SCOPED_TRACE(file);
        ParticleSystemQuadEx* ps = ParticleSystemQuadEx::create(file);
        ASSERT_NE(ps, nullptr);
        scene->addChild(ps);
        frames(10);
        EXPECT_GT(ps->getParticleCount(), 0);
    }
    EXPECT_EQ(allPlays(), 0u);
    EXPECT_EQ(Common::sound().findConParam("Effect:end01"), nullptr);
}

TEST_F(SoundingParticlesTest, AListThatCannotBeLoadedGivesNothingAndALogLine) {
    // A broken list under a name that sounds, searched before the pack.
    testsupport::TempFolder folder("particles-bad");
    std::filesystem::create_directories(folder / "particles");
    std::ofstream(folder / "particles/correct01.plist") << "<plist><dict><key>maxParticles</key>";
    eng::FileUtils::getInstance()->setSearchPaths({folder.dir(), ZELLY_ASSETS_DIR});
    for (const char* file : {"particles/correct01.plist", "particles/missing.plist", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(file ? file : "(null)");
        _log.clear();
        EXPECT_EQ(ParticleSystemQuadEx::create(file), nullptr);
        EXPECT_TRUE(_log.contains("ParticleSystemQuadEx::create: no particles from"));
        EXPECT_EQ(allPlays(), 0u);
    }
    EXPECT_EQ(Common::sound().findConParam("Effect:correct01"), nullptr);
}

TEST_F(SoundingParticlesTest, PlaySoundEffectAloneSoundsOnlyKeysOfTheTable) {
    ParticleSystemQuadEx::playSoundEffect("anything/correct02.xyz");
    EXPECT_EQ(plays("sound/Effect_correct02.mp3"), 1u);
    ParticleSystemQuadEx::playSoundEffect("particles/water01.plist");
    ParticleSystemQuadEx::playSoundEffect("correct02.plist");
    ParticleSystemQuadEx::playSoundEffect(nullptr);
    EXPECT_EQ(allPlays(), 1u);
}

// A burst lives until its last particle has died; with auto-remove it then
// leaves its parent.
TEST_F(SoundingParticlesTest, ABurstEndsAndRemovesItselfWhenAskedTo) {
    ParticleSystemQuadEx* ps = ParticleSystemQuadEx::create("particles/step01.plist");
    ASSERT_NE(ps, nullptr);
    ps->setAutoRemoveOnFinish(true);
    scene->addChild(ps);
    runFor(0.25);
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParent(), scene);
    runFor(3);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

} // namespace
