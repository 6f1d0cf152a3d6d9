/*
 * Plays real sound files, written to a temporary folder, through AudioEngine and moves time by
 * advancing eng::Clock instead of waiting. The fixture sets the clock to 0, fills the folder and
 * makes it the search path; the tests then play files by bare name and follow each sound by its
 * id. Queries such as getState see the end of a sound as soon as the clock reaches it, but finish
 * callbacks wait for AudioEngine::update(), which Director frames also bring about. The MP3 header
 * walk is tested apart from playback, on raw bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "support/LibrariesFixture.h"
#include "support/SoundFiles.h"
#include "support/TestFiles.h"

namespace {

using eng::AudioEngine;
using State = eng::AudioEngine::AudioState;
using testsupport::SoundFormat;

// GoogleTest builds a new fixture object for each test, so the files are written afresh each time
// and no test sees what another did to the folder.
class AudioEngineTest : public testsupport::LibrariesTest {
protected:
    // The base class sets up first. A failed ASSERT in here makes GoogleTest skip the test body,
    // so no test runs on a half-filled folder.
    void SetUp() override {
        testsupport::LibrariesTest::SetUp();
        // Starting from 0 lets tests compare Clock::now() with absolute times, as the finish time
        // of 0.5 in the frame test does.
        eng::Clock::reset(0);
        _folder = std::make_unique<testsupport::TempFolder>("audio");
        _dir = _folder->dir();
        // This must come before the first play: the tests pass names such as "one.wav" and rely on
        // this folder to resolve them.
        eng::FileUtils::getInstance()->setSearchPaths({_dir});
        ASSERT_TRUE(testsupport::writeTone(_dir + "/one.wav", 1.0));
        ASSERT_TRUE(testsupport::writeTone(_dir + "/half.ogg", 0.5, SoundFormat::OGG));
        ASSERT_TRUE(testsupport::writeTone(_dir + "/quarter.flac", 0.25, SoundFormat::FLAC));
        // At 22050 Hz an MP3 frame holds 576 samples rather than 1152, which the bounds of the
        // header walk test build on.
        ASSERT_TRUE(testsupport::writeTone(_dir + "/half.mp3", 0.5, SoundFormat::MP3, 22050));
        // These files exist but hold no sound, a different failure from "missing.wav", which is
        // never written.
        ASSERT_TRUE(testsupport::writeGarbage(_dir + "/bad.wav"));
        ASSERT_TRUE(testsupport::writeGarbage(_dir + "/bad.mp3"));
    }
    static void advance(double seconds) { eng::Clock::advance(seconds); }

    std::unique_ptr<testsupport::TempFolder> _folder;
    std::string _dir;
};

// The MP3 is expected at 0.5 s although its frames hold more, so fileDuration has to leave out the
// encoder's padding. A file that cannot be read and one that does not exist both give -1.
TEST_F(AudioEngineTest, LengthsComeFromTheFiles) {
    const std::pair<const char*, double> cases[] = {
        {"one.wav", 1.0}, {"half.ogg", 0.5}, {"quarter.flac", 0.25}, {"half.mp3", 0.5},
        {"bad.wav", -1},  {"bad.mp3", -1},   {"missing.wav", -1},
    };
    // The tolerance is far below one sample (about 4.5e-5 s at 22050 Hz), so a length that is a
    // single sample off fails.
    for (const auto& [file, seconds] : cases) EXPECT_NEAR(AudioEngine::fileDuration(file), seconds, 1e-9) << file;
}

TEST_F(AudioEngineTest, Mp3HeaderWalkGivesTheLengthOfTheFrames) {
    std::ifstream in(_dir + "/half.mp3", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream that failed to open gives an empty vector, so stop here rather than walk no bytes.
    ASSERT_GT(bytes.size(), 100u);
    // The frames hold the 0.5 s plus the encoder's padding (whole 576-sample frames).
    const double seconds = eng::audio::mp3DurationFromHeaders(bytes.data(), bytes.size());
    EXPECT_GE(seconds, 0.5);
    // Four frames of 576 samples last about 0.1045 s, so the walk may report anything from 0.5 up
    // to just under 0.6045 s.
    EXPECT_LT(seconds, 0.5 + 4 * 576.0 / 22050);
    // No byte is 0xFF, so there is no frame sync to find. The answer is -1, not a length of 0, and
    // the same holds for no data at all.
    std::vector<unsigned char> junk(512, 0x55);
    EXPECT_EQ(eng::audio::mp3DurationFromHeaders(junk.data(), junk.size()), -1);
    EXPECT_EQ(eng::audio::mp3DurationFromHeaders(nullptr, 0), -1);
}

// A hand-made constant-bit-rate stream: MPEG-1 layer III, 128 kbit/s, 44.1 kHz,
// frames of 417 bytes (418 with padding), 1152 samples each.
std::vector<unsigned char> cbrStream(int frames, bool id3, bool junkBetween) {
    std::vector<unsigned char> out;
    if (id3) {
        // The last four bytes of an ID3v2 header give the size of what follows, without the header
        // itself. Here that is 20, so the walk has 30 bytes to skip in all.
        const unsigned char tag[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
        out.insert(out.end(), tag, tag + 10);
        out.insert(out.end(), 20, 0);
    }
    for (int i = 0; i < frames; ++i) {
        // Frames 1, 4 and 7 of ten are one byte longer. A walk that ignored the padding bit would
        // look for the next header one byte too early.
        const bool padded = i % 3 == 1;
        // 0xFF 0xFB is the sync of MPEG-1 layer III without a checksum; 0x90 selects 128 kbit/s
        // and 44.1 kHz, and 0x02 is the padding bit.
        const unsigned char header[4] = {0xFF, 0xFB, static_cast<unsigned char>(0x90 | (padded ? 2 : 0)), 0x44};
        out.insert(out.end(), header, header + 4);
        // The frame length includes the four header bytes already written. The filler has no 0xFF,
        // so nothing inside a frame looks like a sync.
        out.insert(out.end(), (padded ? 418 : 417) - 4, 0x11);
        // Seven stray bytes follow the fifth frame, so the next header is not where the frame
        // length says it is.
        if (junkBetween && i == 4) out.insert(out.end(), 7, 0x00);
    }
    return out;
}

TEST_F(AudioEngineTest, Mp3HeaderWalkOfAConstantBitRateStream) {
    const double frame = 1152.0 / 44100;
    struct Case { int frames; bool id3; bool junk; size_t cut; double seconds; };
    const Case cases[] = {
        {10, false, false, 0, 10 * frame},
        {10, true, false, 0, 10 * frame},
        {10, true, true, 0, 10 * frame},  // lost sync, found again
        {10, false, false, 200, 9 * frame},  // a cut-off last frame does not count
        {1, false, false, 0, frame},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = cbrStream(c.frames, c.id3, c.junk);
        // Ten frames take 10 * 417 + 3 = 4173 bytes. Cutting 200 leaves 217 bytes of the last
        // frame, so nine whole frames remain, about 0.235 s.
        bytes.resize(bytes.size() - c.cut);
        EXPECT_NEAR(eng::audio::mp3DurationFromHeaders(bytes.data(), bytes.size()), c.seconds, 1e-9)
            << c.frames << " " << c.id3 << " " << c.junk << " " << c.cut;
    }
}

TEST_F(AudioEngineTest, EveryPlayRequestIsLoggedAndBadFilesGiveMinusOne) {
    eng::LogCapture log;
    const std::pair<const char*, bool> cases[] = {
        {"one.wav", true}, {"missing.wav", false}, {"bad.wav", false}, {"bad.mp3", false}, {"", false},
        {"half.mp3", true},
    };
    // Starting at -1 makes the first good id at least 0. Later ids must keep growing, also across
    // the failed plays in between.
    int lastId = -1;
    for (const auto& [file, plays] : cases) {
        const int id = AudioEngine::play2d(file);
        if (plays) {
            EXPECT_GT(id, lastId) << file;
            lastId = id;
            EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
        } else {
            EXPECT_EQ(id, AudioEngine::INVALID_AUDIO_ID) << file;
        }
        // Captured lines pile up over the loop, but each name occurs once in the table, so the
        // count stays 1. Comparing the whole text lets the empty name match just the bare prefix.
        size_t exact = 0;
        for (const eng::LogLine& line : log.lines()) exact += line.text == std::string("Play Sound : ") + file;
        EXPECT_EQ(exact, 1u) << file;
    }
    int tagged = 0;
    for (const eng::LogLine& line : log.lines())
        if (line.tag == "YKUtils" && line.priority == eng::LOG_DEBUG && line.text.rfind("Play Sound : ", 0) == 0)
            ++tagged;
    // Two plays that work and four that fail make six lines: the request is logged whatever
    // becomes of it.
    EXPECT_EQ(tagged, 6);
}

TEST_F(AudioEngineTest, SoundEndsAtItsRealLength) {
    const int id = AudioEngine::play2d("one.wav");
    int finished = 0;
    AudioEngine::setFinishCallback(id, [&](int audioId, const std::string& file) {
        EXPECT_EQ(audioId, id);
        EXPECT_EQ(file, "one.wav");
        ++finished;
    });
    EXPECT_FLOAT_EQ(AudioEngine::getDuration(id), 1.0f);
    // One millisecond before the end the sound still plays, and update() must not report it yet.
    advance(0.999);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.999, 1e-6);
    AudioEngine::update();
    EXPECT_EQ(finished, 0);
    advance(0.001);
    // Reaching the length exactly counts as ended. The id is then no longer known and reads as
    // ERROR, the same answer a stopped sound gives.
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_EQ(finished, 0);  // callbacks come from update
    AudioEngine::update();
    // A second update() shows that the callback runs once and is then dropped.
    AudioEngine::update();
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioEngineTest, FramesDeliverTheFinishCallbacks) {
    // A new Director brings no scenes or timing from earlier tests into the frames counted here.
    eng::Director::destroyInstance();
    const int id = AudioEngine::play2d("half.ogg");
    std::vector<float> at;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { at.push_back(static_cast<float>(eng::Clock::now())); });
    // 0.125 is exact in binary, so four frames add up to exactly 0.5 and the times can be compared
    // without a tolerance. The six frames after that must not call back again.
    for (int i = 0; i < 10; ++i) eng::Director::getInstance()->advance(0.125f);
    EXPECT_EQ(at, (std::vector<float>{0.5f}));
    eng::Director::destroyInstance();
}

TEST_F(AudioEngineTest, LoopedSoundsGoOnAndStoppedOnesAreNotFinished) {
    const int loop = AudioEngine::play2d("half.ogg", true);
    const int once = AudioEngine::play2d("half.ogg");
    int finished = 0;
    AudioEngine::setFinishCallback(loop, [&](int, const std::string&) { ++finished; });
    AudioEngine::setFinishCallback(once, [&](int, const std::string&) { ++finished; });
    AudioEngine::stop(once);
    // Twenty full passes of 0.5 s take 10 s, which leaves the loop 0.2 s into its next pass.
    // Neither a completed pass nor the stop() above may count as finished.
    advance(10.2);
    AudioEngine::update();
    EXPECT_EQ(AudioEngine::getState(loop), State::PLAYING);
    EXPECT_NEAR(AudioEngine::getCurrentTime(loop), 0.2, 1e-6);
    EXPECT_TRUE(AudioEngine::isLoop(loop));
    EXPECT_EQ(finished, 0);
    // Let go of the loop: the current pass plays out.
    AudioEngine::setLoop(loop, false);
    // 0.2 + 0.29 = 0.49 s is still inside the pass; the next 0.01 s reaches 0.5 and ends it.
    advance(0.29);
    EXPECT_EQ(AudioEngine::getState(loop), State::PLAYING);
    advance(0.01);
    AudioEngine::update();
    EXPECT_EQ(AudioEngine::getState(loop), State::ERROR);
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioEngineTest, PausedTimeDoesNotCount) {
    const int id = AudioEngine::play2d("one.wav");
    advance(0.4);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    // Ten seconds is longer than the whole sound, so it would have ended if paused time counted.
    advance(10);
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.4, 1e-6);
    AudioEngine::resume(id);
    // Played time goes on from 0.4: adding 0.59 gives 0.99, and the last 0.01 completes the
    // second.
    advance(0.59);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    advance(0.01);
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
}

TEST_F(AudioEngineTest, OwnVolumeMasterVolumeAndTheIgnoreFlag) {
    EXPECT_FLOAT_EQ(AudioEngine::getMasterVolume(), 1.0f);
    // This has to run before the first play2d, because playing is what starts the engine and lets
    // the master volume take effect.
    AudioEngine::setMasterVolume(0.5f);  // not started yet: nothing
    EXPECT_FLOAT_EQ(AudioEngine::getMasterVolume(), 1.0f);

    const int a = AudioEngine::play2d("one.wav", true, 0.8f);
    const int b = AudioEngine::play2d("one.wav", true, 0.6f, true);
    const int c = AudioEngine::play2d("one.wav", true, 1.7f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(c), 1.0f);  // clamped

    // The second argument is the id to leave alone. The others get own volume times master: a is
    // 0.8 * 0.5 = 0.4 and c is 1.0 * 0.5 = 0.5.
    AudioEngine::setMasterVolume(0.5f, b);
    EXPECT_FLOAT_EQ(AudioEngine::getAppliedVolume(a), 0.4f);
    EXPECT_FLOAT_EQ(AudioEngine::getAppliedVolume(b), 0.6f);  // spared
    EXPECT_FLOAT_EQ(AudioEngine::getAppliedVolume(c), 0.5f);

    const int d = AudioEngine::play2d("one.wav", true, 0.8f, true);
    EXPECT_FLOAT_EQ(AudioEngine::getAppliedVolume(d), 0.8f);
    // The flag belongs to one volume setting and does not stay with the sound: set again without
    // it, d gets 0.2 * 0.5 = 0.1.
    AudioEngine::setVolume(d, 0.2f);
    EXPECT_FLOAT_EQ(AudioEngine::getAppliedVolume(d), 0.1f);
    AudioEngine::setVolume(d, -3.0f, true);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(d), 0.0f);

    // Re-applying treats every sound alike, the ones played with the flag too.
    AudioEngine::setMasterVolume(2.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getMasterVolume(), 1.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getAppliedVolume(b), 0.6f);
    // No sound has the id -1, so none is spared.
    AudioEngine::setMasterVolume(0.0f, -1);
    EXPECT_FLOAT_EQ(AudioEngine::getAppliedVolume(b), 0.0f);

    // Storing only: no clamp, playing sounds keep their volume; the next play uses it.
    AudioEngine::setMasterVolumeOnly(1.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getMasterVolume(), 1.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getAppliedVolume(a), 0.0f);
    AudioEngine::setMasterVolumeOnly(0.0f);
    // The stored 0 silences the new sound, yet its own volume still reads 0.7, so a later master
    // change has something to scale.
    const int e = AudioEngine::play2d("one.wav", false, 0.7f);
    EXPECT_FLOAT_EQ(AudioEngine::getAppliedVolume(e), 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(e), 0.7f);

    // Unknown ids.
    AudioEngine::setVolume(999, 0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(999), 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(-1), 0.0f);
}

TEST_F(AudioEngineTest, AllButOperations) {
    auto states = [](const std::vector<int>& ids) {
        std::vector<State> out;
        for (int id : ids) out.push_back(AudioEngine::getState(id));
        return out;
    };
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(AudioEngine::play2d("one.wav", true));
    // Paused on its own first, to show that resumeAllExcept also wakes sounds that pauseAllExcept
    // did not pause.
    AudioEngine::pause(ids[3]);
    AudioEngine::pauseAllExcept(ids[0]);
    EXPECT_EQ(states(ids), (std::vector<State>{State::PLAYING, State::PAUSED, State::PAUSED, State::PAUSED}));
    AudioEngine::resumeAllExcept(ids[1]);
    EXPECT_EQ(states(ids), (std::vector<State>{State::PLAYING, State::PAUSED, State::PLAYING, State::PLAYING}));
    AudioEngine::pauseAll();
    AudioEngine::resumeAll();
    EXPECT_EQ(states(ids), (std::vector<State>(4, State::PLAYING)));

    AudioEngine::stopAllExcept(std::vector<int>{ids[1], ids[3]});
    EXPECT_EQ(states(ids), (std::vector<State>{State::ERROR, State::PLAYING, State::ERROR, State::PLAYING}));
    AudioEngine::stopAllExcept(ids[3]);
    EXPECT_EQ(AudioEngine::getAudioIds(), (std::vector<int>{ids[3]}));
    // An id that matches nothing spares nothing, so this stops all sounds.
    AudioEngine::stopAllExcept(-1);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);

    for (int i = 0; i < 2; ++i) AudioEngine::play2d("one.wav", true);
    // The vector is spelled out because a bare {} would also be a valid int argument. An empty
    // list spares nothing.
    AudioEngine::stopAllExcept(std::vector<int>{});
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

TEST_F(AudioEngineTest, PreloadAndUncache) {
    // The value is the opposite of what the next callback should report, here and before the
    // missing file. A callback that never ran, or ran only later, would show.
    bool outcome = false;
    EXPECT_TRUE(AudioEngine::preload("one.wav", [&](bool ok) { outcome = ok; }));
    EXPECT_TRUE(outcome);
    EXPECT_TRUE(AudioEngine::isCached("one.wav"));
    EXPECT_FALSE(AudioEngine::preload("missing.wav", [&](bool ok) { outcome = ok; }));
    EXPECT_FALSE(outcome);
    EXPECT_FALSE(AudioEngine::preload("bad.wav"));

    const int a = AudioEngine::play2d("one.wav", true);
    const int b = AudioEngine::play2d("half.ogg", true);
    const int c = AudioEngine::play2d("one.wav");
    AudioEngine::pause(c);
    // Uncaching stops the sounds of that file whether playing or paused, and leaves those of other
    // files alone.
    AudioEngine::uncache("one.wav");
    EXPECT_EQ(AudioEngine::getState(a), State::ERROR);
    EXPECT_EQ(AudioEngine::getState(c), State::ERROR);
    EXPECT_EQ(AudioEngine::getState(b), State::PLAYING);
    EXPECT_FALSE(AudioEngine::isCached("one.wav"));
    // A later play loads it again.
    EXPECT_GE(AudioEngine::play2d("one.wav"), 0);
    EXPECT_TRUE(AudioEngine::isCached("one.wav"));
    AudioEngine::uncache("missing.wav");  // nothing to do
    AudioEngine::uncacheAll();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

TEST_F(AudioEngineTest, TooManySoundsGiveMinusOne) {
    // The clock stands still in this loop, so no sound ends while the places fill up.
    for (int i = 0; i < AudioEngine::MAX_INSTANCES; ++i) ASSERT_GE(AudioEngine::play2d("half.ogg"), 0);
    EXPECT_EQ(AudioEngine::play2d("half.ogg"), -1);
    // The ended sounds give back their places without a call to update().
    advance(0.5);  // they all end: room again
    EXPECT_GE(AudioEngine::play2d("half.ogg"), 0);
}

TEST_F(AudioEngineTest, EndForgetsEverything) {
    const int id = AudioEngine::play2d("one.wav", true);
    // Set to something other than 1.0, so the check after end() shows a reset and not an untouched
    // default.
    AudioEngine::setMasterVolumeOnly(0.3f);
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
    EXPECT_FALSE(AudioEngine::isStarted());
    EXPECT_FLOAT_EQ(AudioEngine::getMasterVolume(), 1.0f);
    EXPECT_FALSE(AudioEngine::isCached("one.wav"));
}

}  // namespace
