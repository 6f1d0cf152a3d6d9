/*
 * Drives the YKUtils sound functions against AudioEngine and checks both sides: the ids, keys and
 * flags that YKUtils keeps, and the volume the engine ends up applying. The usual path is to write
 * a short sound, register it by file, play it by key and step frames so that sounds end and fades
 * advance. The state is static and carries over from call to call: one current music, the effect
 * list and two cached mute flags. Muting lowers the applied volume and leaves the sound running,
 * so many checks look at both.
 */
#include "support/SoundFixture.h"
#include "engine/base/Log.h"

namespace {

using eng::AudioEngine;

class SoundPlaybackTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // The lengths matter: the half second of button.wav is measured out in frames by the test
        // of an effect's real length.
        makeSound("sound/button.wav", 0.5);
        makeSound("sound/other.wav", 1.0);
        makeSound("sound/music.wav", 2.0);
        makeSound("sound/theme.wav", 3.0);
    }
    // The volume after muting, as opposed to getVolume, which gives the level asked for. It is 0
    // for a muted sound that is still playing.
    static float heard(int id) { return AudioEngine::getAppliedVolume(id); }
    // Runs fn and counts the store's finished writes. The observer is told of several stages by
    // name, and only "renamed" is counted, so one write adds one however many stages it passes.
    static int storeWrites(const std::function<void()>& fn) {
        int writes = 0;
        eng::UserDefault::setWriteObserverForTesting([&](const char* stage) { writes += std::string(stage) == "renamed"; });
        fn();
        // The observer holds a reference to the local counter, so it has to be taken off before
        // the function returns.
        eng::UserDefault::setWriteObserverForTesting({});
        return writes;
    }
};

// --- mute flags --------------------------------------------------------------

TEST_F(SoundPlaybackTest, MuteFlagsLiveInTheStore) {
    EXPECT_FALSE(YKUtils::getIsBGMusicMute());
    EXPECT_FALSE(YKUtils::getIsEffectMute());

    // With write-through off, a plain set does not reach the file by itself, so the single write
    // counted next must come from the mute setter flushing the store.
    eng::UserDefault::getInstance()->setWriteThrough(false);
    EXPECT_EQ(storeWrites([] { YKUtils::setIsBGMusicMute(true); }), 1);  // written and flushed at once
    EXPECT_EQ(storeWrites([] { YKUtils::setIsEffectMute(true); }), 1);
    EXPECT_EQ(storeWrites([] { YKUtils::setIsBGMusicMute(true); }), 0);  // no change, nothing written
    EXPECT_EQ(storeWrites([] { YKUtils::setIsEffectMute(true); }), 0);

    // A new run reads what was stored.
    eng::UserDefault::destroyInstance();
    YKUtils::resetState();  // the sound state of a fresh run
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("isBGMusicMute", -1), 1);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("isEffectMute", -1), 1);
    EXPECT_TRUE(YKUtils::getIsBGMusicMute());
    EXPECT_TRUE(YKUtils::getIsEffectMute());
    YKUtils::setIsEffectMute(false);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("isEffectMute", -1), 0);
}

TEST_F(SoundPlaybackTest, FlagsAreCachedAfterTheFirstRead) {
    EXPECT_FALSE(YKUtils::getIsEffectMute());
    // Changes the store behind the back of YKUtils. The flag was already read once, so the cached
    // false stays in force; only the setters change it from here on.
    eng::UserDefault::getInstance()->setIntegerForKey("isEffectMute", 1);
    EXPECT_FALSE(YKUtils::getIsEffectMute());
}

// --- background music ----------------------------------------------------------

TEST_F(SoundPlaybackTest, OneBackgroundMusic) {
    const int first = YKUtils::playBackgroundMusic("sound/music.wav", 0.6f);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(AudioEngine::isLoop(first));
    // Asking for the file that is already current returns the running id and ignores the new
    // volume, which is why 0.6 is still reported.
    EXPECT_EQ(YKUtils::playBackgroundMusic("sound/music.wav", 0.2f), first);
    EXPECT_FLOAT_EQ(YKUtils::getBackgroundMusicVolume(), 0.6f);
    YKUtils::pauseBackgroundMusic();
    EXPECT_EQ(YKUtils::playBackgroundMusic("sound/music.wav", 0.2f), first);  // paused counts as alive

    // Another file replaces the music: the first id is stopped, not merely forgotten.
    const int second = YKUtils::playBackgroundMusic("sound/theme.wav", 0.8f);
    EXPECT_NE(second, first);
    EXPECT_FALSE(YKUtils::isEffectPlayingOrPaused(first));
    EXPECT_EQ(YKUtils::getBackgroundMusicId(), second);
    EXPECT_EQ(YKUtils::s_currentBGMusic, "sound/theme.wav");

    // Forgotten by the platform: the same file starts again.
    AudioEngine::stop(second);
    const int third = YKUtils::playBackgroundMusic("sound/theme.wav", 0.8f);
    EXPECT_GE(third, 0);
    EXPECT_NE(third, second);

    YKUtils::stopBackgroundMusic();
    EXPECT_EQ(YKUtils::getBackgroundMusicId(), -1);
    EXPECT_FALSE(YKUtils::s_bgMusicIsPlaying);
    EXPECT_EQ(YKUtils::s_currentBGMusic, "");
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);

    // A file that cannot play stores -1; asking again tries again.
    EXPECT_EQ(YKUtils::playBackgroundMusic("sound/none.wav", 1.0f), -1);
    EXPECT_EQ(YKUtils::getBackgroundMusicId(), -1);
    // The file appears only after the failed attempt, so the same name now succeeds. A remembered
    // failure would have blocked it.
    makeSound("sound/none.wav", 1.0);
    EXPECT_GE(YKUtils::playBackgroundMusic("sound/none.wav", 1.0f), 0);
}

TEST_F(SoundPlaybackTest, MutedMusicPlaysSilently) {
    const int music = YKUtils::playBackgroundMusic("sound/music.wav", 0.7f);
    YKUtils::setIsBGMusicMute(true);
    EXPECT_TRUE(YKUtils::isEffectPlaying(music));
    EXPECT_FLOAT_EQ(heard(music), 0.0f);
    // A volume set during the mute is kept but not applied: it stays at 0 here and comes out as
    // 0.4 once the mute is lifted.
    YKUtils::setBackgroundMusicVolume(0.4f);
    EXPECT_FLOAT_EQ(heard(music), 0.0f);
    YKUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(heard(music), 0.4f);

    YKUtils::setIsBGMusicMute(true);
    // Music started under the mute is silent from its start yet remembers its own 0.9.
    const int other = YKUtils::playBackgroundMusic("sound/theme.wav", 0.9f);
    EXPECT_FLOAT_EQ(heard(other), 0.0f);
    YKUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(heard(other), 0.9f);
}

TEST_F(SoundPlaybackTest, MusicIgnoresTheEffectMute) {
    const int music = YKUtils::playBackgroundMusic("sound/music.wav", 0.5f);
    YKUtils::addEffect("sound/button.wav");
    YKUtils::setIsEffectMute(true);
    // Looped so that the effect cannot run out before its volume is read.
    const int effect = YKUtils::playEffect("button", true, 1.0f);
    EXPECT_FLOAT_EQ(heard(music), 0.5f);
    EXPECT_FLOAT_EQ(heard(effect), 0.0f);
}

// --- effect registry -------------------------------------------------------------

TEST_F(SoundPlaybackTest, EffectsAreRegisteredByKey) {
    // The key is what follows the last slash, up to the last dot after it. So "dir/name.tar.gz"
    // gives "name.tar", and the dot in the folder of "a.b/c" cuts nothing off.
    const std::pair<const char*, const char*> stems[] = {
        {"sound/zelly_tone01.mp3", "zelly_tone01"}, {"sound/camera.wav", "camera"}, {"plain", "plain"},
        {"a.b/c", "c"}, {"dir/name.tar.gz", "name.tar"}, {"", ""}, {"sound/", ""},
    };
    for (const auto& [file, stem] : stems) EXPECT_EQ(YKUtils::getEffectKeyByFileName(file), stem) << file;

    eng::LogCapture log;
    // A file that is not found is logged and left out of the list, so its key has no index and
    // playing it gives -1.
    YKUtils::addEffect("sound/missing.wav");
    EXPECT_TRUE(log.contains("WARNING addEffect: Not found sound file: sound/missing.wav"));
    EXPECT_EQ(YKUtils::getEffectIndexByKey("missing"), -1);
    EXPECT_EQ(YKUtils::playEffect("missing"), -1);

    YKUtils::addEffect("sound/button.wav");
    YKUtils::addEffect("sound/button.wav");
    YKUtils::addEffectOnce("sound/button.wav");
    YKUtils::addEffect("click", "sound/other.wav");
    YKUtils::addEffect("click", "sound/music.wav");
    YKUtils::addEffectOnce("sound/other.wav");
    // addEffect appends even a key that is already there, while addEffectOnce skips it. The Once
    // check goes by key and not by file: other.wav is already listed under "click" and is still
    // added as "other".
    EXPECT_EQ(YKUtils::s_effectKeyVector, (std::vector<std::string>{"button", "button", "click", "click", "other"}));
    EXPECT_TRUE(AudioEngine::isCached("sound/button.wav"));  // registering preloads
    EXPECT_EQ(YKUtils::getEffectIndexByKey("button"), 0);
    // Of several entries with one key the first wins, so "click" means index 2 and other.wav, not
    // the music.wav registered after it.
    EXPECT_EQ(YKUtils::getEffectIndexByKey("click"), 2);
    EXPECT_EQ(YKUtils::getEffectFileNameByKey("click"), "sound/other.wav");
    EXPECT_EQ(YKUtils::getEffectFileNameByKey("nope"), "");

    const int id = YKUtils::playEffect("click", false, 0.5f);
    EXPECT_EQ(AudioEngine::getFile(id), "sound/other.wav");
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.5f);
    const int byIndex = YKUtils::playEffectByIndex(4);
    EXPECT_EQ(AudioEngine::getFile(byIndex), "sound/other.wav");
    // Five entries make 4 the last index; one past it and a negative one give -1, as does a null
    // key.
    EXPECT_EQ(YKUtils::playEffectByIndex(5), -1);
    EXPECT_EQ(YKUtils::playEffectByIndex(-1), -1);
    EXPECT_EQ(YKUtils::playEffect(nullptr), -1);
}

TEST_F(SoundPlaybackTest, EffectEndsAtItsRealLength) {
    YKUtils::addEffect("sound/button.wav");
    const int id = YKUtils::playEffect("button");
    // 0.5 s at 60 frames a second is 30 frames: after 29 the sound still plays, and the 30th ends
    // it.
    frames(29, 1.0f / 60);
    EXPECT_TRUE(YKUtils::isEffectPlaying(id));
    frame(1.0f / 60);
    EXPECT_FALSE(YKUtils::isEffectPlaying(id));
    EXPECT_FALSE(YKUtils::isEffectPlayingOrPaused(id));
}

TEST_F(SoundPlaybackTest, ClearingAndReleasing) {
    YKUtils::addEffect("sound/button.wav");
    YKUtils::addEffect("sound/other.wav");
    YKUtils::addEffect("sound/music.wav");
    const int button = YKUtils::playEffect("button", true);
    const int other = YKUtils::playEffect("other", true);

    // Unlike clearing, releasing keeps the entry in both its list and its place, so the key can be
    // played again later without being registered again.
    YKUtils::releaseEffectByKey("other");  // unloads and stops, the entry stays
    EXPECT_FALSE(YKUtils::isEffectPlayingOrPaused(other));
    EXPECT_EQ(YKUtils::getEffectIndexByKey("other"), 1);
    EXPECT_GE(YKUtils::playEffect("other"), 0);  // loads again
    YKUtils::releaseEffectByKey("nope");

    // The names to keep are files, not keys, and the list ends with a null pointer. Files and keys
    // are separate vectors that must shrink together, and a kept effect goes on playing.
    YKUtils::clearAllEffectExcept("sound/button.wav", nullptr);
    EXPECT_EQ(YKUtils::s_effectVector, (std::vector<std::string>{"sound/button.wav"}));
    EXPECT_EQ(YKUtils::s_effectKeyVector, (std::vector<std::string>{"button"}));
    EXPECT_TRUE(YKUtils::isEffectPlaying(button));

    YKUtils::addEffect("sound/other.wav");
    // A null as the first name ends the list at once, so nothing is kept and the looping button
    // sound stops too.
    YKUtils::clearAllEffectExcept(static_cast<const char*>(nullptr));
    EXPECT_TRUE(YKUtils::s_effectVector.empty());
    EXPECT_FALSE(YKUtils::isEffectPlaying(button));

    YKUtils::addEffect("sound/other.wav");
    YKUtils::clearAllEffect();
    EXPECT_TRUE(YKUtils::s_effectKeyVector.empty());
}

// --- muting effects and the master volume -------------------------------------------

TEST_F(SoundPlaybackTest, MutedEffectsPlaySilentlyAndComeBack) {
    YKUtils::addEffect("sound/other.wav");
    YKUtils::setIsEffectMute(true);
    const int id = YKUtils::playEffect("other", true, 0.6f);
    // A muted effect still gets a real id, so callers can stop or fade it as usual.
    ASSERT_GE(id, 0);
    EXPECT_FLOAT_EQ(heard(id), 0.0f);
    YKUtils::setIsEffectMute(false);
    EXPECT_FLOAT_EQ(heard(id), 0.6f);
}

TEST_F(SoundPlaybackTest, StoredEffectMuteTakesHoldAtTheFirstPlay) {
    eng::UserDefault::getInstance()->setIntegerForKey("isEffectMute", 1);
    YKUtils::addEffect("sound/other.wav");
    EXPECT_FLOAT_EQ(AudioEngine::getMasterVolume(), 1.0f);
    // addEffect and playEffectForce do not look at the stored flag, so this one is heard in full.
    // The first playEffect reads the flag and puts the mute in force, and from then on a forced
    // play is silent as well.
    const int early = YKUtils::playEffectForce("other", true, 1.0f);
    EXPECT_FLOAT_EQ(heard(early), 1.0f);
    const int muted = YKUtils::playEffect("other", true, 1.0f);
    EXPECT_FLOAT_EQ(heard(muted), 0.0f);
    const int late = YKUtils::playEffectForce("other", true, 1.0f);
    EXPECT_FLOAT_EQ(heard(late), 0.0f);
}

TEST_F(SoundPlaybackTest, GameWideSilence) {
    struct Case { bool musicMute; bool effectMute; float music; float effect; };
    const Case cases[] = {
        {false, false, 0.5f, 0.8f}, {true, false, 0.0f, 0.8f}, {false, true, 0.5f, 0.0f}, {true, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Each case needs a clean start, in the engine and in YKUtils, or the mutes of the case
        // before would carry over.
        AudioEngine::end();
        YKUtils::resetState();  // the sound state of a fresh run
        YKUtils::addEffect("sound/other.wav");
        const int music = YKUtils::playBackgroundMusic("sound/music.wav", 0.5f);
        const int effect = YKUtils::playEffect("other", true, 0.8f);
        YKUtils::setIsBGMusicMute(c.musicMute);
        YKUtils::setIsEffectMute(c.effectMute);
        // Silences everything without pausing it: both sounds count as playing while nothing is
        // heard. Resuming restores each side by its own flag, so with only the music muted the
        // result is 0 for music and 0.8 for the effect.
        YKUtils::pauseGameSound();
        EXPECT_FLOAT_EQ(heard(music), 0.0f);
        EXPECT_FLOAT_EQ(heard(effect), 0.0f);
        EXPECT_TRUE(YKUtils::isEffectPlaying(music));
        EXPECT_TRUE(YKUtils::isEffectPlaying(effect));
        YKUtils::resumeGameSound();
        EXPECT_FLOAT_EQ(heard(music), c.music) << c.musicMute << c.effectMute;
        EXPECT_FLOAT_EQ(heard(effect), c.effect) << c.musicMute << c.effectMute;
    }
}

// --- stopping, pausing ----------------------------------------------------------------

TEST_F(SoundPlaybackTest, EffectOperationsSpareTheMusic) {
    YKUtils::addEffect("sound/other.wav");
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(YKUtils::playEffect("other", true));
    YKUtils::stopAllEffect();  // no music: every sound stops
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);

    const int music = YKUtils::playBackgroundMusic("sound/music.wav", 1.0f);
    ids.clear();
    for (int i = 0; i < 4; ++i) ids.push_back(YKUtils::playEffect("other", true));
    YKUtils::pauseAllEffect();
    EXPECT_TRUE(YKUtils::isEffectPlaying(music));
    EXPECT_TRUE(YKUtils::isEffectPaused(ids[0]));
    YKUtils::resumeAllEffect();
    EXPECT_TRUE(YKUtils::isEffectPlaying(ids[0]));

    // One effect is paused by hand before the general pause. resumeSound does not tell the two
    // apart, so this effect plays again along with the music.
    YKUtils::pauseEffect(ids[1]);
    YKUtils::pauseSound3x();
    EXPECT_TRUE(YKUtils::isEffectPaused(music));
    YKUtils::resumeSound();
    EXPECT_TRUE(YKUtils::isEffectPlaying(music));
    EXPECT_TRUE(YKUtils::isEffectPlaying(ids[1]));

    // The ids to keep end with a 0. The music survives without being named, here and with the
    // empty vector below.
    YKUtils::stopAllEffectExcept(ids[1], ids[3], 0);
    EXPECT_EQ(AudioEngine::getAudioIds(), (std::vector<int>{music, ids[1], ids[3]}));
    YKUtils::stopAllEffectExcept(std::vector<int>{});
    EXPECT_EQ(AudioEngine::getAudioIds(), (std::vector<int>{music}));

    // Ids that belong to no sound are ignored by stop and pause, and the queries answer false.
    YKUtils::stopEffect(-1);
    YKUtils::pauseEffect(12345);
    EXPECT_FALSE(YKUtils::isEffectPlaying(-1));
    EXPECT_FALSE(YKUtils::isEffectPaused(-1));
    EXPECT_FALSE(YKUtils::isEffectPlayingOrPaused(12345));
}

TEST_F(SoundPlaybackTest, ZeroCanBeTheFirstIdToKeep) {
    YKUtils::addEffect("sound/other.wav");
    const int first = YKUtils::playEffect("other", true);
    const int second = YKUtils::playEffect("other", true);
    const int third = YKUtils::playEffect("other", true);
    ASSERT_EQ(first, 0);
    // The engine's first id is 0, the same value that ends the list. In first place it is
    // therefore taken as an id, and only a later 0 ends the list; otherwise the first sound would
    // be stopped here.
    YKUtils::stopAllEffectExcept(0, third, 0);
    EXPECT_EQ(AudioEngine::getAudioIds(), (std::vector<int>{first, third}));
    EXPECT_FALSE(YKUtils::isEffectPlaying(second));
}

// --- fades ------------------------------------------------------------------------------

TEST_F(SoundPlaybackTest, FadeStepsTowardsItsVolume) {
    YKUtils::addEffect("sound/other.wav");
    const int id = YKUtils::playEffect("other", true, 0.8f);
    int done = 0;
    // The arguments after the id are duration, target volume, delay and whether to stop at the
    // end. Each call returns its own timer name, even for an id that is not playing, and that name
    // is what breaks the fade.
    const std::string name = YKUtils::setEffectVolumeFadeTo(id, 1.0f, 0.0f, 0.0f, false, [&] { ++done; });
    const std::string second = YKUtils::stopEffectFadeOut(-1, 0.5f, 0.0f, nullptr);
    EXPECT_EQ(name.rfind("_effectTimer", 0), 0u);
    EXPECT_NE(name, second);
    frame(0.25f);  // reads the start volume; its dt does not count
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.8f);
    // The fade is linear: a quarter of the 1 s duration takes a quarter off 0.8 and leaves 0.6,
    // three quarters leave 0.2.
    frame(0.25f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.6f);
    frames(2, 0.25f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.2f);
    EXPECT_EQ(done, 0);
    frame(0.25f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.0f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(YKUtils::isEffectPlaying(id));  // not asked to stop
    // Further frames must not call the end function again.
    frames(4, 0.25f);
    EXPECT_EQ(done, 1);
}

TEST_F(SoundPlaybackTest, FadeWithDelayZeroDurationAndBreak) {
    YKUtils::addEffect("sound/other.wav");
    const int a = YKUtils::playEffect("other", true, 1.0f);
    const int b = YKUtils::playEffect("other", true, 1.0f);
    int doneA = 0, doneB = 0;
    // Duration 0 with a delay of 1 s and a stop at the end: nothing changes while the delay runs,
    // then the first step finishes the fade, stops the sound and reports.
    YKUtils::setEffectVolumeFadeTo(a, 0.0f, 0.3f, 1.0f, true, [&] { ++doneA; });
    const std::string nameB = YKUtils::setEffectVolumeFadeTo(b, 2.0f, 0.0f, 0.0f, false, [&] { ++doneB; });
    frames(9, 0.1f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(a), 1.0f);  // still waiting out its delay
    frames(3, 0.1f);
    EXPECT_EQ(doneA, 1);  // duration 0 ends on its first step
    EXPECT_FALSE(YKUtils::isEffectPlayingOrPaused(a));
    const float before = AudioEngine::getVolume(b);
    EXPECT_LT(before, 1.0f);
    // Breaking leaves the volume where the fade had brought it, keeps the sound playing and never
    // calls the end function. The 3 s that follow exceed the whole fade of 2 s.
    YKUtils::breakEffectVolumeFade(nameB);
    frames(30, 0.1f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(b), before);
    EXPECT_TRUE(YKUtils::isEffectPlaying(b));
    EXPECT_EQ(doneB, 0);
}

TEST_F(SoundPlaybackTest, FadingOutTheMusicForgetsIt) {
    const int music = YKUtils::playBackgroundMusic("sound/music.wav", 0.8f);
    bool done = false;
    YKUtils::stopEffectFadeOut(music, 0.5f, 0.0f, [&] { done = true; });
    // One frame to read the start volume, five for the half second and one to spare for rounding.
    frames(7, 0.1f);
    EXPECT_TRUE(done);
    EXPECT_FALSE(YKUtils::isEffectPlayingOrPaused(music));
    // Ending the fade on the current music also clears its id and name, so the same file can be
    // started afresh. The kept volume is the 0 the fade ended on.
    EXPECT_EQ(YKUtils::getBackgroundMusicId(), -1);
    EXPECT_EQ(YKUtils::s_currentBGMusic, "");
    EXPECT_FLOAT_EQ(YKUtils::getBackgroundMusicVolume(), 0.0f);
}

}  // namespace
