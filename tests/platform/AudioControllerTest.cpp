/*
 * Plays sounds by key through the controller, moves time on in steps of 0.1 s, and checks which
 * requests are refused, when delayed sounds start and when limited ones are cut off. A key leads
 * to a configuration row with its files, and playing it creates a record whose phase goes through
 * WAITING, TIMED and DONE as the ticks run. The usual path is to write the row's files, play the
 * key, step the time, then compare the record, the controller and the audio engine. The files have
 * to exist before play, or the record runs its course without a sound. The engine and the effect
 * list in YKUtils are static state outside the controller, so what one call leaves there is
 * visible to the next.
 */
#include <algorithm>
#include <set>

#include "support/SoundFixture.h"
#include "config/ConfigLanguageSetting.h"
#include "engine/scene/Scheduler.h"
#include "platform/QMAudioControllerT.h"

namespace {

using eng::AudioEngine;
using testsupport::SoundFormat;

class AudioControllerTest : public SoundFixture {
protected:
    void SetUp() override {
        // The base fixture is set up before the controller exists and torn down after it is
        // released, so the controller lives entirely inside the prepared audio state.
        SoundFixture::SetUp();
        _controller = new QMAudioController();
    }
    void TearDown() override {
        // The object is given up through release, not delete, and the pointer is not used
        // afterwards.
        _controller->release();
        SoundFixture::TearDown();
    }

    // Writes every file of the key's row, each `seconds` long.
    void makeFilesOf(const std::string& key, double seconds) {
        const SoundTemplate* row = SoundTemplate::getRow(key);
        // ASSERT leaves only this helper, not the calling test, so after a wrong key the test goes
        // on without its files.
        ASSERT_NE(row, nullptr) << key;
        std::vector<std::string> files;
        QMAudioController::split(row->files, ":", files);
        // The format argument is MP3 for each file, whatever its extension says; the Common group
        // includes a .wav name.
        for (const std::string& file : files) makeSound(file, seconds, SoundFormat::MP3);
    }
    // One 0.1 s frame: the controller's tick runs once.
    static void tick() { frame(0.1f); }
    // Runs n separate frames instead of one long one, because limits and delays are counted down
    // tick by tick.
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // Asks the engine, not the controller, so it also shows sounds for which the controller has no
    // record.
    static std::vector<std::string> playingFiles() {
        std::vector<std::string> out;
        for (int id : AudioEngine::getAudioIds()) out.push_back(AudioEngine::getFile(id));
        return out;
    }

    QMAudioController* _controller = nullptr;
};

// A key without a row must not leave a record behind, or later calls would find something that
// could block. Keys are matched exactly, and the empty key is refused like the others.
TEST_F(AudioControllerTest, KeyWithoutARowPlaysNothing) {
    for (const char* key : {"Zelly:win", "zelly:new", "Intro:sfx_01", ""}) {
        EXPECT_EQ(_controller->play(key), -1) << key;
        EXPECT_EQ(_controller->findConParam(key), nullptr) << key;
        EXPECT_FALSE(_controller->isPlaying(key));
    }
    // This key does have a row; it just hasn't been played, and that alone must not count as
    // playing.
    EXPECT_FALSE(_controller->isPlaying("Common:button"));
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

// Being busy follows the time limit, not the sound. The 1 s sound is over after 10 ticks, yet the
// key stays blocked until the 5 s limit runs out on tick 51.
TEST_F(AudioControllerTest, TimedKeyIsBlockedUntilItsTickEndsIt) {
    makeFilesOf("Zelly:suit01", 1.0);  // 5 s limit, blocked by itself
    const int id = _controller->play("Zelly:suit01");
    ASSERT_GE(id, 0);
    EXPECT_EQ(_controller->findConParam("Zelly:suit01")->phase, ConParam::TIMED);
    ticks(10);
    EXPECT_FALSE(YKUtils::isEffectPlaying(id));  // the sound itself has ended
    EXPECT_TRUE(_controller->isPlaying("Zelly:suit01"));
    EXPECT_EQ(_controller->play("Zelly:suit01"), -1);
    ticks(40);  // 50 ticks: 5.0f - 50 x 0.1f is not yet below 0
    EXPECT_EQ(_controller->play("Zelly:suit01"), -1);
    tick();
    EXPECT_EQ(_controller->findConParam("Zelly:suit01")->phase, ConParam::DONE);
    EXPECT_FALSE(_controller->isPlaying("Zelly:suit01"));
    // A greater id proves that a new sound was started; the old id coming back would fail here.
    EXPECT_GT(_controller->play("Zelly:suit01"), id);
}

// The limit works in both directions: it cuts off the 6 s sound and keeps the key of the 1 s sound
// busy for about 3 s of silence. The phase ends only when the remaining time drops below zero, so
// 40 ticks of 0.1 s are not enough for 4 s.
TEST_F(AudioControllerTest, FourSecondLimitEndsOnThe41stTick) {
    makeFilesOf("Vampire:pain_help", 6.0);  // 4 s limit, longer sound
    makeFilesOf("Zelly:all", 1.0);          // 4 s limit, shorter sound
    const int longer = _controller->play("Vampire:pain_help");
    const int shorter = _controller->play("Zelly:all");
    ASSERT_GE(longer, 0);
    ASSERT_GE(shorter, 0);
    ticks(40);
    EXPECT_TRUE(YKUtils::isEffectPlaying(longer));
    EXPECT_FALSE(YKUtils::isEffectPlaying(shorter));
    EXPECT_TRUE(_controller->isPlaying("Vampire:pain_help"));
    EXPECT_TRUE(_controller->isPlaying("Zelly:all"));
    tick();
    // Checking for paused as well makes sure the sound was really stopped and not just halted.
    EXPECT_FALSE(YKUtils::isEffectPlayingOrPaused(longer));
    EXPECT_FALSE(_controller->isPlaying("Vampire:pain_help"));
    EXPECT_FALSE(_controller->isPlaying("Zelly:all"));
}

TEST_F(AudioControllerTest, FireKeysBlockEachOther) {
    const char* fires[] = {"Vampire:fire", "Boy:fire", "Wolf:fire", "Primitive:fire",
                           "Zombie:fire",  "Dragon:fire", "Alien:fire"};
    for (const char* key : fires) makeFilesOf(key, 1.0);
    // The sound lasts 1 s, but the block lasts as long as the timed phase. All seven keys are
    // refused meanwhile, including the one that is playing.
    ASSERT_GE(_controller->play("Dragon:fire"), 0);  // 5 s timed phase
    for (const char* key : fires) EXPECT_EQ(_controller->play(key), -1) << key;
    ticks(51);  // the timed phase ends
    const int wolf = _controller->play("Wolf:fire");  // no time limit: busy while its sound plays
    ASSERT_GE(wolf, 0);
    // A key without a limit is DONE from the moment it starts, so DONE doesn't mean silent.
    // Whether it still blocks is decided by asking for its sound.
    EXPECT_EQ(_controller->findConParam("Wolf:fire")->phase, ConParam::DONE);
    // The pause comes before the first tick, so the full 1 s is still left. The 20 ticks that
    // follow would have outlasted the sound if it were running, and after the resume 10 ticks are
    // exactly enough to finish it.
    YKUtils::pauseEffect(wolf);
    ticks(20);
    for (const char* key : fires) EXPECT_EQ(_controller->play(key), -1) << key;  // paused counts as busy
    YKUtils::resumeEffect(wolf);
    ticks(10);
    EXPECT_FALSE(YKUtils::isEffectPlayingOrPaused(wolf));
    EXPECT_GE(_controller->play("Alien:fire"), 0);
}

TEST_F(AudioControllerTest, IdleIsRefusedOnlyByKeysWithRecords) {
    makeFilesOf("Zelly:idle", 1.0);
    makeFilesOf("Zelly:wake", 1.0);
    makeFilesOf("Zelly:sleep", 1.0);
    ASSERT_GE(_controller->play("Zelly:idle"), 0);
    ticks(10);
    _controller->preloadOne("Zelly:sleep");  // a record that never played blocks nothing
    ASSERT_GE(_controller->play("Zelly:wake"), 0);
    // The idle sound itself ended earlier, so this refusal comes from the wake sound, which has
    // just started. Ten ticks later that one is over and idle is accepted.
    EXPECT_EQ(_controller->play("Zelly:idle"), -1);
    ticks(10);
    EXPECT_GE(_controller->play("Zelly:idle"), 0);
}

TEST_F(AudioControllerTest, DelayedKeyStartsOnTheSecondTick) {
    makeFilesOf("P011:sfx_07", 1.0);  // 0.2 s delay
    // Here -1 is not a refusal: the start has been accepted but there is no sound id yet. The
    // phase on the record tells the two cases apart.
    EXPECT_EQ(_controller->play("P011:sfx_07"), -1);
    EXPECT_EQ(_controller->findConParam("P011:sfx_07")->phase, ConParam::WAITING);
    EXPECT_FALSE(_controller->isPlaying("P011:sfx_07"));
    tick();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    tick();
    // ASSERT guards the front() call below, which needs at least one id in the list.
    ASSERT_EQ(playingFiles(), (std::vector<std::string>{"sound/P011_sfx_07.mp3"}));
    const int started = AudioEngine::getAudioIds().front();
    EXPECT_EQ(_controller->findConParam("P011:sfx_07")->audioId, started);
    EXPECT_TRUE(_controller->isPlaying("P011:sfx_07"));

    // Again: the old id comes back at once, the new sound two ticks later.
    EXPECT_EQ(_controller->play("P011:sfx_07"), started);
    tick();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
    tick();
    // The first sound is only 0.2 s into its 1 s, so both are heard together. The record now holds
    // the newer id.
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 2);
    EXPECT_GT(_controller->findConParam("P011:sfx_07")->audioId, started);
}

// A waiting start is busy only through the sound its record started before:
// it neither blocks nor counts as playing by itself.
TEST_F(AudioControllerTest, WaitingKeyIsBusyOnlyThroughItsPreviousSound) {
    makeFilesOf("Zelly:suit01", 1.0);  // blocked by itself
    // The second argument is the time limit and the third the delay, given here in place of the
    // row's own values. Limit 0 and delay 0.2 make a start that only waits.
    EXPECT_EQ(_controller->play("Zelly:suit01", 0.0f, 0.2f, false, nullptr, 1.0f), -1);
    EXPECT_EQ(_controller->findConParam("Zelly:suit01")->phase, ConParam::WAITING);
    EXPECT_FALSE(_controller->isPlaying("Zelly:suit01"));
    // The plain call uses the same record and the row's 5 s limit, so the phase goes from WAITING
    // straight to TIMED without a tick in between.
    const int timed = _controller->play("Zelly:suit01");  // not refused by the waiting record
    ASSERT_GE(timed, 0);
    EXPECT_EQ(_controller->findConParam("Zelly:suit01")->phase, ConParam::TIMED);
    ticks(51);  // the timed phase ends (the 1 s sound ended long before)
    ASSERT_FALSE(_controller->isPlaying("Zelly:suit01"));

    // Delay and time limit together: waits, then plays timed, then stops.
    makeFilesOf("Common:popup", 5.0);
    EXPECT_EQ(_controller->play("Common:popup", 0.3f, 0.2f, false, nullptr, 1.0f), -1);
    ticks(2);
    // This pointer is read again after the next play, so that call has to reuse the record and not
    // put a new one in its place.
    const ConParam* popup = _controller->findConParam("Common:popup");
    ASSERT_EQ(popup->phase, ConParam::TIMED);
    const int started = popup->audioId;
    ASSERT_GE(started, 0);
    // Played again with a delay: waiting, but busy through the sound still playing.
    _controller->play("Common:popup", 0.0f, 0.5f, false, nullptr, 1.0f);
    EXPECT_EQ(popup->phase, ConParam::WAITING);
    EXPECT_TRUE(_controller->isPlaying("Common:popup"));
    // No tick runs after this, so the new start is still waiting. With the earlier sound gone,
    // nothing is left to make the key busy.
    YKUtils::stopEffect(started);
    EXPECT_FALSE(_controller->isPlaying("Common:popup"));
}

// After 3 ticks the 0.55 s delay is still running, and the 10 ticks after the stop go well past
// it. Silence then shows that the start was dropped and not merely put off.
TEST_F(AudioControllerTest, StopDropsAWaitingStart) {
    makeFilesOf("P082:sfx_09", 1.0);  // 0.55 s delay
    _controller->play("P082:sfx_09");
    ticks(3);
    _controller->stop("P082:sfx_09");
    ticks(10);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    // Stopping a key that has no record is allowed and does nothing to be checked.
    _controller->stop("Never:played");
}

// A record holds one sound id, that of the latest start. The first sound is out of the
// controller's reach from then on and plays to its own end.
TEST_F(AudioControllerTest, PlayingTwiceLeavesBothAndStopTakesTheSecond) {
    makeFilesOf("Common:button", 1.0);
    const int first = _controller->play("Common:button");
    const int second = _controller->play("Common:button");
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    EXPECT_TRUE(YKUtils::isEffectPlaying(first));
    _controller->stop("Common:button");
    EXPECT_TRUE(YKUtils::isEffectPlaying(first));
    EXPECT_FALSE(YKUtils::isEffectPlaying(second));
}

TEST_F(AudioControllerTest, OrderPlaysTheFilesInTurn) {
    // The row is built by hand and passed in, so the choice doesn't depend on the configuration.
    // Seven picks from three files go round twice and begin a third round.
    SoundTemplate row;
    row.key = "Test:order";
    row.files = "a.mp3:b.mp3:c.mp3";
    row.playMode = "Order";
    std::vector<std::string> chosen;
    for (int i = 0; i < 7; ++i) chosen.push_back(_controller->getSoundFilePath(row.key, &row));
    EXPECT_EQ(chosen, (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "a.mp3", "b.mp3", "c.mp3", "a.mp3"}));

    row.playMode = "Whatever";  // any other mode: a random alternative each time
    std::set<std::string> seen;
    // If each file is equally likely, the chance that 60 draws miss one of the three is about 3 x
    // (2/3)^60, far below one in a billion, so the random choice doesn't make this unstable.
    for (int i = 0; i < 60; ++i) seen.insert(_controller->getSoundFilePath("Test:other", &row));
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AudioControllerTest, NoRepetitionRandomNeverRepeats) {
    std::vector<std::string> wake;
    // With a null row the controller looks the row up by key. Once the last file is ruled out, two
    // files leave just one choice, so only the first pick is random.
    for (int i = 0; i < 8; ++i) wake.push_back(_controller->getSoundFilePath("Zelly:wake", nullptr));
    for (size_t i = 1; i < wake.size(); ++i) EXPECT_NE(wake[i], wake[i - 1]);  // two files alternate
    EXPECT_EQ(wake[0], wake[2]);

    std::set<std::string> idle;
    // It starts empty, so the first comparison passes as long as a file was found at all. After
    // that each pick is compared with the one just before it.
    std::string last;
    for (int i = 0; i < 60; ++i) {
        std::string file = _controller->getSoundFilePath("Zelly:idle", nullptr);
        EXPECT_NE(file, last);
        idle.insert(file);
        last = file;
    }
    EXPECT_EQ(idle.size(), 3u);

    // This key gives the same file five times in a row, so no-repeat can't be relied on for each
    // key.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(_controller->getSoundFilePath("Zelly:home", nullptr), "sound/zelly_idle01.mp3");
    EXPECT_EQ(_controller->getSoundFilePath("No:row", nullptr), "");
}

TEST_F(AudioControllerTest, PlayUsesTheChosenFileByItsStem) {
    makeFilesOf("Zelly:tone", 1.0);
    std::set<std::string> files;
    for (int i = 0; i < 12; ++i) {
        // The file may differ from call to call, so the record's effect key has to be set anew
        // each time from the file actually playing.
        const int id = _controller->play("Zelly:tone");
        ASSERT_GE(id, 0);
        files.insert(AudioEngine::getFile(id));
        EXPECT_EQ(_controller->findConParam("Zelly:tone")->effectKey, YKUtils::getEffectKeyByFileName(AudioEngine::getFile(id)));
    }
    EXPECT_GE(files.size(), 2u);
    // Twelve plays leave four entries: files that are already listed are not added again.
    EXPECT_EQ(YKUtils::s_effectVector.size(), 4u);  // registered once each
}

TEST_F(AudioControllerTest, GroupPreloadRegistersASharedFileOnce) {
    for (SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common")) makeFilesOf(row->key, 0.5);
    // The whole group is loaded by the part of the key before the colon. Several rows may name the
    // same file, so the number of registered files can be smaller than the number of rows.
    _controller->preload("Common");
    EXPECT_EQ(_controller->registeredFiles().size(), 10u);
    EXPECT_EQ(YKUtils::s_effectVector.size(), 10u);
    EXPECT_EQ(std::count(YKUtils::s_effectVector.begin(), YKUtils::s_effectVector.end(), "sound/_temp.mp3"), 1);
    // The lookup key is the file name without folder and extension.
    EXPECT_EQ(YKUtils::getEffectFileNameByKey("camera"), "sound/camera.wav");
    ASSERT_NE(_controller->findConParam("Common:sfx_09"), nullptr);
    EXPECT_EQ(_controller->findConParam("Common:sfx_09")->phase, ConParam::CREATED);
    EXPECT_EQ(_controller->findConParam("Common:sfx_09")->effectKey, "none");
    // The prefix with its colon is accepted too. Loading the group or one of its keys again leaves
    // the list at ten.
    _controller->preload("Common:");
    _controller->preloadOne("Common:button");
    EXPECT_EQ(YKUtils::s_effectVector.size(), 10u);
    EXPECT_FALSE(_controller->isTickScheduled());  // preloading plays nothing
}

TEST_F(AudioControllerTest, MissingFileStillGoesThroughItsPhases) {
    const int id = _controller->play("Zelly:suit03");  // no file written; 3 s limit
    // There is no sound, so the id is -1, but the record was still made and its limit runs. The
    // next -1 has another cause: the timed phase refuses the key although nothing can be heard.
    EXPECT_EQ(id, -1);
    EXPECT_EQ(_controller->findConParam("Zelly:suit03")->phase, ConParam::TIMED);
    EXPECT_EQ(_controller->play("Zelly:suit03"), -1);
    // 3 s are 30 ticks, plus one to drop below zero.
    ticks(31);
    EXPECT_EQ(_controller->findConParam("Zelly:suit03")->phase, ConParam::DONE);
}

TEST_F(AudioControllerTest, BackgroundMusicByKeyLoops) {
    makeFilesOf("BGM:p000_map", 2.0);
    _controller->playBackgroundMusic("BGM:p000_map", -1);
    const int music = YKUtils::getBackgroundMusicId();
    ASSERT_GE(music, 0);
    EXPECT_EQ(AudioEngine::getFile(music), "sound/BGM_map.mp3");
    EXPECT_TRUE(AudioEngine::isLoop(music));
    // The volume of -1 passed above reaches the engine as 1.0.
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(music), 1.0f);
    EXPECT_EQ(_controller->findConParam("BGM:p000_map"), nullptr);  // no record
    // An unknown key must not disturb the music already running, so the id stays the same.
    _controller->playBackgroundMusic("BGM:nothing", 0.5f);
    EXPECT_EQ(YKUtils::getBackgroundMusicId(), music);
    // 50 ticks are 5 s, more than twice the length of the file, so only looping can keep it going.
    ticks(50);
    EXPECT_TRUE(YKUtils::isEffectPlaying(music));
    // stopAll spares the music.
    makeFilesOf("Common:popup", 1.0);
    const int popup = _controller->play("Common:popup");
    _controller->stopAll();
    EXPECT_FALSE(YKUtils::isEffectPlaying(popup));
    EXPECT_TRUE(YKUtils::isEffectPlaying(music));
}

// One key is in its timed phase and the other is waiting when stopAll comes. Both states have to
// go: a leftover limit would refuse the next play, and a leftover delay would start a sound later.
TEST_F(AudioControllerTest, StopAllForgetsTimedAndWaitingKeys) {
    makeFilesOf("Zelly:suit02", 1.0);
    makeFilesOf("P011:sfx_07", 1.0);
    _controller->play("Zelly:suit02");
    _controller->play("P011:sfx_07");
    _controller->stopAll();
    EXPECT_FALSE(_controller->isPlaying("Zelly:suit02"));
    EXPECT_GE(_controller->play("Zelly:suit02"), 0);  // no longer blocked
    _controller->stopAll();
    // Five ticks go past the 0.2 s delay of the waiting key, so a start that had survived would be
    // heard by now.
    ticks(5);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

TEST_F(AudioControllerTest, ReleaseAllForgetsEverything) {
    makeFilesOf("Zelly:wake", 1.0);
    _controller->play("Zelly:wake");
    _controller->getSoundFilePath("Zelly:idle", nullptr);
    _controller->releaseAll();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_EQ(_controller->findConParam("Zelly:wake"), nullptr);
    EXPECT_TRUE(_controller->registeredFiles().empty());
    EXPECT_TRUE(YKUtils::s_effectVector.empty());
    // The sound files themselves are still there, so playing works again. It registers both files
    // of the key, not just the one chosen.
    EXPECT_GE(_controller->play("Zelly:wake"), 0);  // registers again
    EXPECT_EQ(_controller->registeredFiles().size(), 2u);
}

// Finishing every record drops the waiting start and the pending timed stop,
// and stops nothing: the timed sound plays on to its own end.
TEST_F(AudioControllerTest, FinishAllLeavesNoStartOrStopPendingAndStopsNothing) {
    makeFilesOf("Zelly:suit01", 8.0);  // 5 s limit
    makeFilesOf("P011:sfx_07", 1.0);   // 0.2 s delay
    const int timed = _controller->play("Zelly:suit01");
    ASSERT_GE(timed, 0);
    _controller->play("P011:sfx_07");
    _controller->finishAll();
    EXPECT_EQ(_controller->findConParam("Zelly:suit01")->phase, ConParam::DONE);
    EXPECT_EQ(_controller->findConParam("P011:sfx_07")->phase, ConParam::DONE);
    EXPECT_TRUE(YKUtils::isEffectPlaying(timed));
    // After 6 s the 8 s sound has not ended by itself, and a limit still in force would have cut
    // it on tick 51. The sound still playing therefore proves that the limit is gone.
    ticks(60);  // past the 5 s limit: no timed stop, no delayed start
    EXPECT_TRUE(YKUtils::isEffectPlaying(timed));
    EXPECT_EQ(playingFiles().size(), 1u);
    EXPECT_EQ(_controller->registeredFiles().size(), 2u);
}

// Forgetting every record keeps the effect registry and what plays.
TEST_F(AudioControllerTest, ForgetAllKeepsTheEffectRegistryAndTheSounds) {
    makeFilesOf("Zelly:wake", 3.0);
    const int id = _controller->play("Zelly:wake");
    ASSERT_GE(id, 0);
    // The count is taken before forgetAll, so the later comparison shows that the list in YKUtils
    // was left alone while the controller's own list was emptied.
    const size_t effects = YKUtils::s_effectVector.size();
    ASSERT_EQ(effects, 2u);
    _controller->forgetAll();
    EXPECT_TRUE(_controller->recordKeys().empty());
    EXPECT_TRUE(_controller->registeredFiles().empty());
    EXPECT_EQ(YKUtils::s_effectVector.size(), effects);
    EXPECT_TRUE(YKUtils::isEffectPlaying(id));
    // The sound can still be heard, but the controller finds it only through a record. After
    // forgetAll it can be reached only by its id.
    EXPECT_FALSE(_controller->isPlaying("Zelly:wake"));  // no record any more
    // Preloading builds the record and the controller's file list again without playing anything.
    _controller->preloadOne("Zelly:wake");
    EXPECT_EQ(_controller->recordKeys(), (std::vector<std::string>{"Zelly:wake"}));
    EXPECT_EQ(_controller->registeredFiles().size(), 2u);
}

TEST_F(AudioControllerTest, DestructionUnschedulesTheTick) {
    makeFilesOf("Zelly:suit01", 1.0);
    auto* other = new QMAudioController();
    other->play("Zelly:suit01");
    EXPECT_TRUE(other->isTickScheduled());
    // Finding the tick under this name first gives the check after release its meaning; a misspelt
    // name would report false both times.
    EXPECT_TRUE(eng::Director::getInstance()->getScheduler()->isScheduled("QMAudioControllerT::tick", other));
    other->release();
    // The wait is longer than the 51 ticks the timed phase would need, so a tick left behind would
    // have had work to do on the destroyed object.
    ticks(60);  // would crash if the tick still ran
    // The pointer serves only as a lookup key in the scheduler here and is not followed.
    EXPECT_FALSE(eng::Director::getInstance()->getScheduler()->isScheduled("QMAudioControllerT::tick", other));
}

// The rules differ from YKUtils::split: each separator makes a cut, so "a::b" has an empty piece
// in the middle and "a:" one at the end. The separator is matched as a whole string, so "a--b" by
// "--" gives two pieces. The entry "kept" shows that pieces are appended and the vector is not
// cleared.
TEST_F(AudioControllerTest, Split) {
    struct Case { const char* text; const char* sep; std::vector<std::string> pieces; };
    const Case cases[] = {
        {"a:b:c", ":", {"a", "b", "c"}},
        {"", ":", {""}},
        {"a:", ":", {"a", ""}},
        {":a", ":", {"", "a"}},
        {"a::b", ":", {"a", "", "b"}},
        {"Zelly:idle,Zelly:wake", ",", {"Zelly:idle", "Zelly:wake"}},
        {"abc", ",", {"abc"}},
        {"a--b", "--", {"a", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out = {"kept"};
        QMAudioController::split(c.text, c.sep, out);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << c.text;
    }
}

}  // namespace
