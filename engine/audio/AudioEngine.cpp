/*
 * Tracks sounds as records timed against the clock: each holds a duration, a start time and
 * volumes, and its position and end are worked out from these on demand. play2d resolves the file,
 * takes its duration from a cache filled through libsndfile or, failing that, the MP3 header walk
 * at the end, and stores a record under a new id. Lookups by id first drop sounds whose time is
 * up, and those with a callback go to a waiting list. A scheduler tick set up by play2d runs
 * update, which makes these calls. Everything shares one static state.
 */
#include "engine/audio/AudioEngine.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace eng {

namespace {

const char* const kTag = "AudioEngine";
const char* const kUpdateKey = "eng.AudioEngine.update";
// A sound counts as ended this close to its end, so that sums of frame times
// that miss the end by a rounding error do not keep it alive for a frame.
const double kEndTolerance = 1e-9;

// Failed decodes are kept as well, so a bad file is read and warned about once, until its entry is
// erased.
struct CachedFile {
    double duration = -1;  // seconds; < 0: cannot play
};

// Time is banked on pause and counted from resumedAt while playing. Started at 10 and paused at
// 13, playedBefore is 3; resumed at 20, the position at 21 is 3 + 1 = 4.
struct Sound {
    int id = AudioEngine::INVALID_AUDIO_ID;
    std::string file;      // as given to play2d
    std::string cacheKey;  // the resolved path
    bool loop = false;
    float ownVolume = 1;
    // ownVolume times the master volume, or ownVolume alone when the caller asked to ignore the
    // master.
    float appliedVolume = 1;
    AudioEngine::AudioState state = AudioEngine::AudioState::PLAYING;
    double duration = 0;
    double playedBefore = 0;  // seconds played before the last start or resume
    double resumedAt = 0;     // clock time of the last start or resume
    AudioEngine::FinishCallback onFinish;

    // Not folded for loops: it grows past the duration, and callers that want the place within a
    // pass use fmod.
    double position(double now) const {
        return state == AudioEngine::AudioState::PLAYING ? playedBefore + (now - resumedAt) : playedBefore;
    }
};

struct State {
    bool started = false;
    float masterVolume = 1.0f;
    // Only grows until end() sets it back to 0.
    int nextId = 0;
    std::map<int, Sound> sounds;  // by id: ascending start order
    std::map<std::string, CachedFile> cache;
    std::vector<std::pair<int, Sound>> finished;  // waiting for their callbacks
    char tickTarget = 0;                          // address used as scheduler target
};

// Built on first use, so it does not depend on the order in which static objects of other files
// are set up.
State& st() {
    static State s;
    return s;
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Ends the sounds whose time is up; their callbacks wait for update().
void sync() {
    State& s = st();
    if (s.sounds.empty()) return;
    const double now = Clock::now();
    for (auto it = s.sounds.begin(); it != s.sounds.end();) {
        Sound& snd = it->second;
        // Loops and paused sounds never end here.
        if (!snd.loop && snd.state == AudioEngine::AudioState::PLAYING && snd.position(now) >= snd.duration - kEndTolerance) {
            // The record is moved out before the erase destroys it. No callback runs here, so a
            // mere getter that calls sync() never enters the caller's code.
            if (snd.onFinish) s.finished.emplace_back(it->first, std::move(snd));
            it = s.sounds.erase(it);
        } else {
            ++it;
        }
    }
}

// Null for an unknown id and for a sound that has just ended, even if its callback is still
// waiting. The pointer leads into the map and lasts until that sound is erased, which a later
// sync() may do.
Sound* find(int id) {
    sync();
    auto it = st().sounds.find(id);
    return it == st().sounds.end() ? nullptr : &it->second;
}

std::string resolve(const std::string& file) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    return full;
}

// Duration of an existing file at `path` (already resolved).
double decodeDuration(const std::string& path) {
    SF_INFO info;
    // libsndfile wants the format field zero when a file is opened for reading.
    std::memset(&info, 0, sizeof info);
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f) {
        sf_close(f);
        // 88200 frames at 44100 Hz give 2 seconds. A missing or unusable frame count falls through
        // to the MP3 headers.
        if (info.samplerate > 0 && info.frames > 0 && info.frames != SF_COUNT_MAX)
            return static_cast<double>(info.frames) / info.samplerate;
    }
    Data data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull() || data.empty()) return -1;
    return audio::mp3DurationFromHeaders(data.getBytes(), data.getSize());
}

// Looks the file up in the cache, decoding it on a miss. Returns the cache
// key (the resolved path) or "" when the file does not exist.
const CachedFile* cached(const std::string& file, std::string* keyOut) {
    std::string key = resolve(file);
    // Null means not found, and keyOut is then left alone. A file that exists but cannot be
    // decoded still yields an entry, with a negative duration, so callers check for both.
    if (key.empty()) return nullptr;
    State& s = st();
    auto it = s.cache.find(key);
    if (it == s.cache.end()) {
        CachedFile c;
        c.duration = decodeDuration(key);
        if (c.duration < 0) logPrint(LOG_WARN, kTag, "cannot decode sound file %s", file.c_str());
        it = s.cache.emplace(key, c).first;
    }
    if (keyOut) *keyOut = key;
    return &it->second;
}

// The key and the address of tickTarget together identify the tick, so repeated plays share one.
// Without a scheduler nothing is set up: sounds still end through sync(), but their callbacks wait
// until someone calls update().
void ensureTick() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (!scheduler) return;
    State& s = st();
    if (!scheduler->isScheduled(kUpdateKey, &s.tickTarget))
        scheduler->schedule([](float) { AudioEngine::update(); }, &s.tickTarget, 0.0f, Scheduler::REPEAT_FOREVER,
                            0.0f, false, kUpdateKey);
}

void pauseSound(Sound& snd) {
    if (snd.state != AudioEngine::AudioState::PLAYING) return;
    // Must come before the state change: position() adds the running time only while the state is
    // PLAYING.
    snd.playedBefore = snd.position(Clock::now());
    snd.state = AudioEngine::AudioState::PAUSED;
}

void resumeSound(Sound& snd) {
    // Restarting the clock of a sound that is already playing would lose the time since its last
    // start.
    if (snd.state != AudioEngine::AudioState::PAUSED) return;
    snd.resumedAt = Clock::now();
    snd.state = AudioEngine::AudioState::PLAYING;
}

}  // namespace

// Until this has run, setMasterVolume and stopAllExcept do nothing.
bool AudioEngine::lazyInit() {
    st().started = true;
    return true;
}

bool AudioEngine::isStarted() { return st().started; }

// Callbacks still waiting are dropped without being called. Ids start again from 0, so an id kept
// from before may come to name a new sound. The scheduler tick is left in place.
void AudioEngine::end() {
    State& s = st();
    s.sounds.clear();
    s.cache.clear();
    s.finished.clear();
    s.masterVolume = 1.0f;
    s.started = false;
    s.nextId = 0;
}

int AudioEngine::play2d(const std::string& file, bool loop, float volume, bool ignoreMaster) {
    logPrint(LOG_DEBUG, "YKUtils", "Play Sound : %s", file.c_str());
    lazyInit();
    // Clears ended sounds first, so they do not count towards MAX_INSTANCES below; paused ones do
    // count.
    sync();
    State& s = st();
    std::string key;
    const CachedFile* c = cached(file, &key);
    if (!c) {
        logPrint(LOG_WARN, kTag, "sound file not found: %s", file.c_str());
        return INVALID_AUDIO_ID;
    }
    // cached() has already logged the failed decode.
    if (c->duration < 0) return INVALID_AUDIO_ID;
    if (static_cast<int>(s.sounds.size()) >= MAX_INSTANCES) {
        logPrint(LOG_WARN, kTag, "too many sounds playing, %s not played", file.c_str());
        return INVALID_AUDIO_ID;
    }
    Sound snd;
    snd.id = s.nextId++;
    snd.file = file;
    snd.cacheKey = key;
    snd.loop = loop;
    snd.ownVolume = clamp01(volume);
    // With volume 0.5 and master 0.5 this is 0.25. ignoreMaster itself is not stored, so a later
    // setMasterVolume applies the master unless this id is spared.
    snd.appliedVolume = ignoreMaster ? snd.ownVolume : snd.ownVolume * s.masterVolume;
    snd.duration = c->duration;
    // Read after the file was decoded, so the decoding time does not count as played.
    snd.resumedAt = Clock::now();
    snd.state = AudioState::PLAYING;
    const int id = snd.id;
    s.sounds.emplace(id, std::move(snd));
    ensureTick();
    return id;
}

AudioEngine::AudioState AudioEngine::getState(int audioId) {
    Sound* snd = find(audioId);
    return snd ? snd->state : AudioState::ERROR;
}

float AudioEngine::getVolume(int audioId) {
    Sound* snd = find(audioId);
    return snd ? snd->ownVolume : 0.0f;
}

float AudioEngine::getAppliedVolume(int audioId) {
    Sound* snd = find(audioId);
    return snd ? snd->appliedVolume : 0.0f;
}

void AudioEngine::setVolume(int audioId, float volume, bool ignoreMaster) {
    Sound* snd = find(audioId);
    if (!snd) return;
    snd->ownVolume = clamp01(volume);
    snd->appliedVolume = ignoreMaster ? snd->ownVolume : snd->ownVolume * st().masterVolume;
}

float AudioEngine::getMasterVolume() { return st().masterVolume; }

void AudioEngine::setMasterVolume(float volume, int sparedAudioId) {
    State& s = st();
    if (!s.started) return;
    sync();
    s.masterVolume = clamp01(volume);
    for (auto& [id, snd] : s.sounds)
        if (id != sparedAudioId) snd.appliedVolume = snd.ownVolume * s.masterVolume;
}

// Leaves the applied volume of current sounds as it is; the new value counts for later plays and
// setVolume calls.
void AudioEngine::setMasterVolumeOnly(float volume) { st().masterVolume = volume; }

void AudioEngine::pause(int audioId) {
    if (Sound* snd = find(audioId)) pauseSound(*snd);
}

void AudioEngine::resume(int audioId) {
    if (Sound* snd = find(audioId)) resumeSound(*snd);
}

void AudioEngine::stop(int audioId) {
    // A sound that is already over gets its callback queued before the erase; one stopped in
    // mid-play gets none.
    sync();
    st().sounds.erase(audioId);
}

// Relies on no sound having INVALID_AUDIO_ID, so nothing is excepted.
void AudioEngine::pauseAll() { pauseAllExcept(INVALID_AUDIO_ID); }
void AudioEngine::resumeAll() { resumeAllExcept(INVALID_AUDIO_ID); }

void AudioEngine::stopAll() {
    sync();
    st().sounds.clear();
}

void AudioEngine::pauseAllExcept(int audioId) {
    sync();
    for (auto& [id, snd] : st().sounds)
        if (id != audioId) pauseSound(snd);
}

void AudioEngine::resumeAllExcept(int audioId) {
    sync();
    for (auto& [id, snd] : st().sounds)
        if (id != audioId) resumeSound(snd);
}

void AudioEngine::stopAllExcept(const std::vector<int>& audioIds) {
    State& s = st();
    if (!s.started) return;
    sync();
    for (auto it = s.sounds.begin(); it != s.sounds.end();) {
        if (std::find(audioIds.begin(), audioIds.end(), it->first) == audioIds.end()) it = s.sounds.erase(it);
        else ++it;
    }
}

void AudioEngine::stopAllExcept(int audioId) {
    if (audioId == INVALID_AUDIO_ID) stopAllExcept(std::vector<int>{});
    else stopAllExcept(std::vector<int>{audioId});
}

// The callback runs before this returns, and gets false both for a missing file and for one that
// cannot be decoded.
bool AudioEngine::preload(const std::string& file, const PreloadCallback& callback) {
    lazyInit();
    const CachedFile* c = cached(file, nullptr);
    const bool ok = c && c->duration >= 0;
    if (!c) logPrint(LOG_WARN, kTag, "preload: sound file not found: %s", file.c_str());
    if (callback) callback(ok);
    return ok;
}

void AudioEngine::uncache(const std::string& file) {
    sync();
    State& s = st();
    std::string key = resolve(file);
    // A file that no longer resolves can still be matched if it was given by its full path.
    if (key.empty()) key = file;
    for (auto it = s.sounds.begin(); it != s.sounds.end();) {
        // Compares resolved paths, so sounds started under another name for the same file stop
        // too, without callbacks.
        if (it->second.cacheKey == key) it = s.sounds.erase(it);
        else ++it;
    }
    s.cache.erase(key);
}

void AudioEngine::uncacheAll() {
    stopAll();
    st().cache.clear();
}

bool AudioEngine::isCached(const std::string& file) {
    std::string key = resolve(file);
    return !key.empty() && st().cache.count(key) > 0;
}

// Does nothing for a sound that is already over. A looping sound calls back only if its loop is
// let go and it then plays out.
void AudioEngine::setFinishCallback(int audioId, const FinishCallback& callback) {
    if (Sound* snd = find(audioId)) snd->onFinish = callback;
}

bool AudioEngine::isLoop(int audioId) {
    Sound* snd = find(audioId);
    return snd && snd->loop;
}

void AudioEngine::setLoop(int audioId, bool loop) {
    Sound* snd = find(audioId);
    if (!snd || snd->loop == loop) return;
    if (!loop && snd->state == AudioState::PLAYING) {
        // Keep the position within the current pass when a loop is let go.
        const double now = Clock::now();
        // With duration 2 and position 7 this gives 1, leaving one second to play; unfolded, the
        // next sync() would end the sound at once.
        snd->playedBefore = std::fmod(snd->position(now), snd->duration);
        snd->resumedAt = now;
    }
    snd->loop = loop;
}

float AudioEngine::getDuration(int audioId) {
    Sound* snd = find(audioId);
    return snd ? static_cast<float>(snd->duration) : -1.0f;
}

float AudioEngine::getCurrentTime(int audioId) {
    Sound* snd = find(audioId);
    if (!snd) return -1.0f;
    double pos = snd->position(Clock::now());
    // Position 5 in a loop of 2 seconds reads as 1. The duration check avoids fmod by zero, which
    // gives NaN.
    if (snd->loop && snd->duration > 0) pos = std::fmod(pos, snd->duration);
    return static_cast<float>(pos);
}

std::string AudioEngine::getFile(int audioId) {
    Sound* snd = find(audioId);
    return snd ? snd->file : std::string();
}

// Paused sounds are counted too.
int AudioEngine::getPlayingAudioCount() {
    sync();
    return static_cast<int>(st().sounds.size());
}

std::vector<int> AudioEngine::getAudioIds() {
    sync();
    std::vector<int> ids;
    for (auto& entry : st().sounds) ids.push_back(entry.first);
    return ids;
}

// Goes past the cache: the file is decoded on each call and no entry is left behind.
double AudioEngine::fileDuration(const std::string& file) {
    std::string path = resolve(file);
    return path.empty() ? -1 : decodeDuration(path);
}

void AudioEngine::update() {
    sync();
    State& s = st();
    while (!s.finished.empty()) {
        std::vector<std::pair<int, Sound>> done;
        // Callbacks may start, stop or query sounds, and so add to s.finished; the swap keeps the
        // list being walked untouched, and the outer loop picks up the additions. The sound has
        // already left s.sounds, so its id finds nothing.
        done.swap(s.finished);
        for (auto& [id, snd] : done)
            if (snd.onFinish) snd.onFinish(id, snd.file);
    }
}

// --- MP3 frame headers -----------------------------------------------------

namespace audio {

namespace {

struct FrameHeader {
    int version = 0;  // 1: MPEG-1, 2: MPEG-2, 25: MPEG-2.5
    int layer = 0;
    int sampleRate = 0;
    int samples = 0;  // per frame
    int length = 0;   // bytes
    int channels = 0;
};

// Needs four readable bytes at p. On false, h may be partly filled and must not be used.
bool parseHeader(const unsigned char* p, FrameHeader& h) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = (p[2] >> 4) & 15;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    // Reserved values, and bitrate index 0 (free format), which gives no rate to work out a length
    // from.
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    h.version = versionBits == 3 ? 1 : (versionBits == 2 ? 2 : 25);
    h.layer = 4 - layerBits;
    static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    h.sampleRate = rates[h.version == 1 ? 0 : (h.version == 2 ? 1 : 2)][rateIndex];
    static const int kbps[5][16] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // V1 L1
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // V1 L2
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // V1 L3
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // V2 L1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // V2 L2, L3
    };
    // MPEG-1 has a row for each layer; MPEG-2 and 2.5 share row 3 for layer 1 and row 4 for the
    // others.
    const int row = h.version == 1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    const int bitrate = kbps[row][bitrateIndex] * 1000;
    if (h.layer == 1) {
        h.samples = 384;
        h.length = (12 * bitrate / h.sampleRate + padding) * 4;
    } else if (h.layer == 2 || h.version == 1) {
        h.samples = 1152;
        // 128 kbps at 44100 Hz: 144 * 128000 / 44100 = 417 bytes, or 418 with padding.
        h.length = 144 * bitrate / h.sampleRate + padding;
    } else {
        h.samples = 576;
        h.length = 72 * bitrate / h.sampleRate + padding;
    }
    h.channels = ((p[3] >> 6) & 3) == 3 ? 1 : 2;
    // Callers step forward by the length, so it has to reach beyond the header itself.
    return h.length > 4;
}

uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Frame count of a Xing/Info header in the frame at p, or -1.
long xingFrames(const unsigned char* p, const FrameHeader& h, size_t avail) {
    // The tag follows the 4 header bytes and the side information, whose size depends on version
    // and channels: 36 for MPEG-1 stereo, 21 for mono.
    size_t offset = 4 + (h.version == 1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17));
    // Twelve bytes are read: the tag name, the flags and the frame count.
    if (h.layer != 3 || offset + 12 > avail || offset + 12 > static_cast<size_t>(h.length)) return -1;
    const unsigned char* x = p + offset;
    if (std::memcmp(x, "Xing", 4) != 0 && std::memcmp(x, "Info", 4) != 0) return -1;
    const uint32_t flags = be32(x + 4);
    if (!(flags & 1)) return -2;  // a tag frame without a count: skip it
    return static_cast<long>(be32(x + 8));
}

}  // namespace

double mp3DurationFromHeaders(const unsigned char* bytes, size_t size) {
    if (!bytes || size < 4) return -1;
    size_t pos = 0;
    if (size >= 10 && std::memcmp(bytes, "ID3", 3) == 0) {
        // The ID3v2 size has 7 bits per byte: 0, 0, 2, 1 means 2 * 128 + 1 = 257. It excludes the
        // 10-byte header and the optional footer, so audio is sought from 267, or 277 with a
        // footer.
        const size_t tag = (size_t(bytes[6] & 0x7F) << 21) | (size_t(bytes[7] & 0x7F) << 14) |
                           (size_t(bytes[8] & 0x7F) << 7) | size_t(bytes[9] & 0x7F);
        pos = 10 + tag + ((bytes[5] & 0x10) ? 10 : 0);
    }
    size_t end = size;
    // Cuts off an ID3v1 tag, so that it neither hides the end of the last frame nor is searched
    // for headers.
    if (end >= 128 && std::memcmp(bytes + end - 128, "TAG", 3) == 0) end -= 128;

    // First frame: a valid header followed by another one (or by the end).
    FrameHeader first;
    for (; pos + 4 <= end; ++pos) {
        if (!parseHeader(bytes + pos, first)) continue;
        const size_t next = pos + first.length;
        FrameHeader h2;
        // Sync bits can turn up by chance in other data, hence the demand for a second header at
        // the same sample rate.
        if (next == end || (next + 4 <= end && parseHeader(bytes + next, h2) && h2.sampleRate == first.sampleRate))
            break;
    }
    if (pos + 4 > end) return -1;

    const long xing = xingFrames(bytes + pos, first, end - pos);
    // The count spares the walk: 1000 frames of 1152 samples at 44100 Hz make about 26.12 seconds.
    if (xing >= 0) return static_cast<double>(xing) * first.samples / first.sampleRate;
    if (xing == -2) pos += first.length;

    // Summed frame by frame, so a changing bitrate does not distort the result.
    double seconds = 0;
    long frames = 0;
    while (pos + 4 <= end) {
        FrameHeader h;
        if (!parseHeader(bytes + pos, h)) {
            ++pos;  // lost sync: look for the next header
            continue;
        }
        if (pos + h.length > end) break;  // a cut-off last frame does not play
        seconds += static_cast<double>(h.samples) / h.sampleRate;
        ++frames;
        pos += h.length;
    }
    // Without one whole frame the answer is -1, which callers take as not playable, rather than a
    // length of 0.
    return frames > 0 ? seconds : -1;
}

}  // namespace audio

}  // namespace eng
