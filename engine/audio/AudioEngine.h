#pragma once
// The audio engine stand-in. There is no sound device: a sound "plays" on the
// engine clock (eng::Clock) for the real length of its file, read with
// libsndfile (WAV, OGG, FLAC, MP3; MP3 falls back to a frame-header walk when
// libsndfile cannot open it), and ends on time.
//
// Timing: the state of every sound is brought up to the clock whenever the
// engine is asked anything (state, volume, play, stop, ...), so a query is
// exact without any frame having run. Finish callbacks are delivered by
// update(), which the engine schedules on the director's scheduler every frame
// once a sound has been played (and which tests may call themselves).
//
// Volumes: every sound has its own volume (0..1); a process-wide master volume
// (1.0 at start) multiplies it unless the sound was played or last set with the
// ignore-master flag. Audio ids count up from 0; -1 is never an id.
//
// Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    // How many sounds may play (or be paused) at once; a play beyond it gives -1.
    static constexpr int MAX_INSTANCES = 32;

    enum class AudioState { ERROR = -1, INITIALIZING = 0, PLAYING = 1, PAUSED = 2 };

    using FinishCallback = std::function<void(int audioId, const std::string& file)>;
    using PreloadCallback = std::function<void(bool ok)>;

    // Starts the engine (nothing to do but note it); play and preload call it.
    static bool lazyInit();
    static bool isStarted();
    // Stops every sound, empties the cache, forgets every callback, puts the
    // master volume back to 1 and the ids back to 0; the next call starts
    // afresh (tests).
    static void end();

    // Plays a file found through the file lookup. Logs "Play Sound : <file>"
    // at debug priority under "YKUtils" for every request. The volume is
    // clamped to 0..1 and kept as the sound's own volume. Returns the audio id,
    // or -1 when the file is missing, cannot be decoded or too many sounds play.
    static int play2d(const std::string& file, bool loop = false, float volume = 1.0f, bool ignoreMaster = false);

    // ERROR for an id that the engine does not know or that has ended.
    static AudioState getState(int audioId);

    // Own volume of a sound (0.0 for an unknown id).
    static float getVolume(int audioId);
    // The volume the sound is heard at: own volume, times the master volume
    // unless the sound was last played or set with the ignore flag (0 for an
    // unknown id).
    static float getAppliedVolume(int audioId);
    // Unknown id: nothing. Else clamp, store as own volume and apply.
    static void setVolume(int audioId, float volume, bool ignoreMaster = false);

    static float getMasterVolume();
    // Before the engine has started: nothing. Else clamp to 0..1, store, and
    // apply own volume x master to every sound but `sparedAudioId` (-1 spares none).
    static void setMasterVolume(float volume, int sparedAudioId = INVALID_AUDIO_ID);
    // Stores the value as it is; playing sounds keep their applied volume.
    static void setMasterVolumeOnly(float volume);

    static void pause(int audioId);
    static void resume(int audioId);
    // Stopping drops the sound; its finish callback is not called.
    static void stop(int audioId);
    static void pauseAll();
    static void resumeAll();
    static void stopAll();
    // Every playing sound whose id differs is paused / every paused one resumed.
    static void pauseAllExcept(int audioId);
    static void resumeAllExcept(int audioId);
    // Before the engine has started: nothing. An empty list stops every sound.
    static void stopAllExcept(const std::vector<int>& audioIds);
    // -1 stops every sound.
    static void stopAllExcept(int audioId);

    // Decodes the file's header into the cache. The callback (optional) runs
    // at once with the outcome. Returns the outcome.
    static bool preload(const std::string& file, const PreloadCallback& callback = nullptr);
    // Drops the file from the cache and stops its playing sounds.
    static void uncache(const std::string& file);
    static void uncacheAll();
    static bool isCached(const std::string& file);

    // Called once when the sound ends by itself (never for looped sounds or
    // stopped ones), from update().
    static void setFinishCallback(int audioId, const FinishCallback& callback);

    static bool isLoop(int audioId);
    static void setLoop(int audioId, bool loop);
    // Length of the sound in seconds; -1 for an unknown id.
    static float getDuration(int audioId);
    // Position in seconds (within the current pass for looped sounds); -1 for
    // an unknown id.
    static float getCurrentTime(int audioId);
    // The file as it was given to play2d; "" for an unknown id.
    static std::string getFile(int audioId);
    // Sounds playing or paused.
    static int getPlayingAudioCount();
    static std::vector<int> getAudioIds();

    // Length of a sound file in seconds, from its headers; -1 when it cannot
    // be read or decoded. Does not touch the cache.
    static double fileDuration(const std::string& file);

    // Brings every sound up to the clock and delivers finish callbacks.
    static void update();
};

namespace audio {
// Length of an MP3 stream held in memory by walking its frame headers (an
// ID3v2 tag in front and a trailing ID3v1 tag are skipped; a Xing or Info
// header gives the frame count at once); -1 when no frame is found.
double mp3DurationFromHeaders(const unsigned char* bytes, size_t size);
}  // namespace audio

}  // namespace eng
