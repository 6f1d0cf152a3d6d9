// The platform's sound playback behind YKUtils' sound functions: background
// music, the effect registry, the mute flags, game-wide silence and volume
// fades, on top of eng::AudioEngine.
#include <algorithm>
#include <cstdarg>
#include <map>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "nodes/YKUtils.h"
#include "platform/YKUtilsSound.h"

using eng::AudioEngine;

namespace {

// These names are the storage keys of the saved settings. Renaming one would orphan the players'
// stored choice, and readFlag would then fall back to 0, which means not muted.
const char* const kBGMusicMuteKey = "isBGMusicMute";
const char* const kEffectMuteKey = "isEffectMute";

// The cache holds -1 until the first read, then 0 or 1, so the store is asked once per flag. A
// stored value other than 1, or no value, counts as not muted.
bool readFlag(int& cache, const char* key) {
    if (cache == -1) cache = eng::UserDefault::getInstance()->getIntegerForKey(key, 0) == 1 ? 1 : 0;
    return cache == 1;
}

// Flushes at once, so the setting does not depend on a later save by someone else.
void storeFlag(const char* key, bool value) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(key, value ? 1 : 0);
    store->flush();
}

}  // namespace

// --- mute flags -------------------------------------------------------------

bool PlatformSound::getIsBGMusicMute() { return readFlag(YKUtils::s_bgMusicMute, kBGMusicMuteKey); }

bool PlatformSound::getIsEffectMute() { return readFlag(YKUtils::s_effectMute, kEffectMuteKey); }

// An unread flag is -1 and equals neither 0 nor 1, so the first call goes through and writes the
// store even when the value turns out to be the same. After that a repeated value returns early
// and touches neither store nor engine. Unmuting restores s_bgMusicVolume, which is why that field
// must hold the wanted volume and not the audible one.
void PlatformSound::setIsBGMusicMute(bool mute) {
    if (YKUtils::s_bgMusicMute == static_cast<int>(mute)) return;
    YKUtils::s_bgMusicMute = mute ? 1 : 0;
    storeFlag(kBGMusicMuteKey, mute);
    // The music keeps playing, silently while muted.
    if (YKUtils::s_bgMusicIsPlaying && YKUtils::s_bgMusicEffectId != -1)
        AudioEngine::setVolume(YKUtils::s_bgMusicEffectId, mute ? 0.0f : YKUtils::s_bgMusicVolume, true);
}

void PlatformSound::setIsEffectMute(bool mute) {
    if (YKUtils::s_effectMute == static_cast<int>(mute)) return;
    YKUtils::s_effectMute = mute ? 1 : 0;
    storeFlag(kEffectMuteKey, mute);
    // The music's id goes along so that effect muting stays apart from the music, which has its
    // own flag and is silenced through its own volume.
    AudioEngine::setMasterVolume(mute ? 0.0f : 1.0f, YKUtils::s_bgMusicEffectId);
}

// --- background music -------------------------------------------------------

int PlatformSound::playBackgroundMusic(const char* file, float volume) {
    // A null file becomes the empty name, since building a std::string from null is undefined.
    const std::string name = file ? file : "";
    // Asking for the track that is already live returns its id and leaves it as it is: the volume
    // argument is not applied and a paused track is not resumed. The name alone is not enough,
    // because the engine may have ended the sound; the state check lets such a track start again.
    if (name == YKUtils::s_currentBGMusic && YKUtils::s_bgMusicEffectId != -1 && isEffectPlayingOrPaused(YKUtils::s_bgMusicEffectId))
        return YKUtils::s_bgMusicEffectId;
    YKUtils::s_bgMusicChanged = true;
    YKUtils::s_currentBGMusic = name;
    YKUtils::s_bgMusicIsPlaying = true;
    YKUtils::s_bgMusicVolume = volume;
    // The old track must be stopped before its id is overwritten. It loops, so it would otherwise
    // play on with nobody holding the id needed to stop it.
    if (YKUtils::s_bgMusicEffectId != -1) AudioEngine::stop(YKUtils::s_bgMusicEffectId);
    // While muted the track still starts, at volume 0. With volume 0.6, for example,
    // s_bgMusicVolume holds 0.6 and a later unmute sets exactly that.
    YKUtils::s_bgMusicEffectId = AudioEngine::play2d(name, true, getIsBGMusicMute() ? 0.0f : volume, true);
    return YKUtils::s_bgMusicEffectId;
}

// Resetting the id to -1 turns later pause, resume and volume calls into no-ops for the engine.
// The wanted volume is kept.
void PlatformSound::stopBackgroundMusic() {
    if (YKUtils::s_bgMusicEffectId != -1) AudioEngine::stop(YKUtils::s_bgMusicEffectId);
    YKUtils::s_bgMusicEffectId = -1;
    YKUtils::s_bgMusicIsPlaying = false;
    YKUtils::s_currentBGMusic = "";
}

// s_bgMusicIsPlaying stays true during a pause, so setIsBGMusicMute still reaches a paused track.
void PlatformSound::pauseBackgroundMusic() {
    if (YKUtils::s_bgMusicEffectId != -1) AudioEngine::pause(YKUtils::s_bgMusicEffectId);
}

void PlatformSound::resumeBackgroundMusic() {
    if (YKUtils::s_bgMusicEffectId != -1) AudioEngine::resume(YKUtils::s_bgMusicEffectId);
}

// The volume is remembered even when muted or when no music runs; the engine hears of it just when
// it would be audible.
void PlatformSound::setBackgroundMusicVolume(float volume) {
    YKUtils::s_bgMusicVolume = volume;
    if (!getIsBGMusicMute() && YKUtils::s_bgMusicEffectId != -1) AudioEngine::setVolume(YKUtils::s_bgMusicEffectId, volume, true);
}

// --- effect registry --------------------------------------------------------

void PlatformSound::addEffect(const char* key, const char* file) {
    // The null tests come first because the file lookup needs a real path. A null key is refused
    // with the same warning.
    if (!key || !file || !eng::FileUtils::getInstance()->isFileExist(file)) {
        eng::logPrint(eng::LOG_DEBUG, "YKUtils", "WARNING addEffect: Not found sound file: %s", file ? file : "(null)");
        return;
    }
    // Keys and files are parallel vectors: entry i of one belongs to entry i of the other, and
    // effects are played by that index. Add and remove in both together. Duplicates are not
    // filtered out.
    YKUtils::s_effectKeyVector.push_back(key);
    YKUtils::s_effectVector.push_back(file);
    AudioEngine::preload(file);
}

// Drops the engine's cached data but leaves the registry entry, so indexes stay valid.
void PlatformSound::releaseEffect(const char* file) {
    if (file) AudioEngine::uncache(file);
}

void PlatformSound::releaseEffectByKey(const char* key) {
    const int index = YKUtils::getEffectIndexByKey(key);
    if (index >= 0) AudioEngine::uncache(YKUtils::s_effectVector[static_cast<size_t>(index)]);
}

void PlatformSound::clearAllEffectExcept(const std::vector<std::string>& files) {
    for (size_t i = 0; i < YKUtils::s_effectVector.size();) {
        if (std::find(files.begin(), files.end(), YKUtils::s_effectVector[i]) != files.end()) {
            ++i;
            continue;
        }
        // The index is not advanced after an erase because the next entry has moved into its
        // place. With files a, b, c and b kept: a goes at 0, b is passed at 0, c goes at 1.
        // Indexes looked up earlier may be stale afterwards.
        AudioEngine::uncache(YKUtils::s_effectVector[i]);
        YKUtils::s_effectVector.erase(YKUtils::s_effectVector.begin() + static_cast<long>(i));
        YKUtils::s_effectKeyVector.erase(YKUtils::s_effectKeyVector.begin() + static_cast<long>(i));
    }
}

// --- effects by audio id ----------------------------------------------------

int PlatformSound::playEffectByIndex(int index, bool loop, float volume) {
    // Muted effects play at master volume 0.
    if (getIsEffectMute()) AudioEngine::setMasterVolumeOnly(0.0f);
    // The forced variant does not look at the mute flag itself.
    return playEffectForceByIndex(index, loop, volume);
}

int PlatformSound::playEffectForceByIndex(int index, bool loop, float volume) {
    if (index < 0 || index >= static_cast<int>(YKUtils::s_effectVector.size())) return -1;
    return AudioEngine::play2d(YKUtils::s_effectVector[static_cast<size_t>(index)], loop, volume, false);
}

void PlatformSound::stopEffect(int soundId) { AudioEngine::stop(soundId); }

void PlatformSound::pauseEffect(int soundId) { AudioEngine::pause(soundId); }

void PlatformSound::resumeEffect(int soundId) { AudioEngine::resume(soundId); }

void PlatformSound::stopAllEffect() { AudioEngine::stopAllExcept(YKUtils::s_bgMusicEffectId); }

void PlatformSound::pauseAllEffect() { AudioEngine::pauseAllExcept(YKUtils::s_bgMusicEffectId); }

void PlatformSound::resumeAllEffect() { AudioEngine::resumeAllExcept(YKUtils::s_bgMusicEffectId); }

// The music's id is added to a copy of the list, so callers need not know about it to keep the
// music running.
void PlatformSound::stopAllEffectExcept(const std::vector<int>& soundIds) {
    std::vector<int> keep = soundIds;
    keep.push_back(YKUtils::s_bgMusicEffectId);
    AudioEngine::stopAllExcept(keep);
}

bool PlatformSound::isEffectPlaying(int soundId) {
    // A sound that is still initializing counts as playing, so a check right after the start does
    // not report it as finished.
    const AudioEngine::AudioState s = AudioEngine::getState(soundId);
    return s == AudioEngine::AudioState::INITIALIZING || s == AudioEngine::AudioState::PLAYING;
}

bool PlatformSound::isEffectPaused(int soundId) {
    return AudioEngine::getState(soundId) == AudioEngine::AudioState::PAUSED;
}

bool PlatformSound::isEffectPlayingOrPaused(int soundId) {
    return AudioEngine::getState(soundId) != AudioEngine::AudioState::ERROR;
}

// --- whole game -------------------------------------------------------------

void PlatformSound::pauseSound3x() { AudioEngine::pauseAll(); }

void PlatformSound::resumeSound() { AudioEngine::resumeAll(); }

void PlatformSound::pauseGameSound() { AudioEngine::setMasterVolume(0.0f, -1); }

// Lifts the silence of pauseGameSound while respecting both mute flags: a muted group is skipped
// and stays silent.
void PlatformSound::resumeGameSound() {
    if (!getIsBGMusicMute()) AudioEngine::setVolume(YKUtils::s_bgMusicEffectId, YKUtils::s_bgMusicVolume, true);
    if (!getIsEffectMute()) AudioEngine::setMasterVolume(1.0f, YKUtils::s_bgMusicEffectId);
}

// --- fades ------------------------------------------------------------------

namespace {

// State of one running fade. The scheduled callback owns it through a shared_ptr, so it outlives
// setEffectVolumeFadeTo.
struct Fade {
    int id;
    float duration;
    float toVolume;
    bool stopAtEnd;
    std::function<void()> onDone;
    std::string name;
    float start = 0;
    bool startRead = false;
    float elapsed = 0;
};

void fadeStep(const std::shared_ptr<Fade>& fade, float dt) {
    if (!fade->startRead) {
        // The first step reads the start volume and does not count its dt.
        fade->start = AudioEngine::getVolume(fade->id);
        fade->startRead = true;
    } else {
        fade->elapsed += dt;
    }
    // Linear interpolation. From 1.0 to 0 over 2 seconds, 0.5 seconds elapsed give 1.0 + 0.25 *
    // -1.0 = 0.75. A duration of 0 or less fails this test on the first step, so it jumps to the
    // target and never divides by zero.
    if (fade->duration > fade->elapsed) {
        AudioEngine::setVolume(fade->id, fade->start + (fade->elapsed / fade->duration) * (fade->toVolume - fade->start),
                               false);
        return;
    }
    AudioEngine::setVolume(fade->id, fade->toVolume, false);
    // A fade of the music (never of "no sound") updates the music's volume.
    if (fade->id != -1 && fade->id == YKUtils::getBackgroundMusicId()) {
        // Without this, the next unmute would bring back the volume from before the fade.
        YKUtils::s_bgMusicVolume = fade->toVolume;
        if (fade->stopAtEnd) YKUtils::stopBackgroundMusic();
    } else if (fade->stopAtEnd) {
        YKUtils::stopEffect(fade->id);
    }
    // The callback runs after the final volume and any stop, but while the fade is still
    // registered. Calling an empty std::function would throw, hence the test.
    if (fade->onDone) fade->onDone();
    YKUtils::breakEffectVolumeFade(fade->name);
}

YKUtilsTimer* fadeTarget() {
    YKUtilsTimer* timer = YKUtilsTimer::current();
    return timer ? timer : YKUtilsTimer::makeNewCurrent();
}

}  // namespace

// The counter makes the name, which serves as both scheduler key and handle for
// breakEffectVolumeFade. The target is stored because unscheduling needs the same one, and the
// current timer may have changed by then.
std::string PlatformSound::setEffectVolumeFadeTo(int soundId, float duration, float toVolume, float delay, bool stopAtEnd,
                                           const std::function<void()>& onDone) {
    ++_fadeCounter;
    auto fade = std::make_shared<Fade>();
    fade->id = soundId;
    fade->duration = duration;
    fade->toVolume = toVolume;
    fade->stopAtEnd = stopAtEnd;
    fade->onDone = onDone;
    fade->name = YKUtils::stringAddInt("_effectTimer", _fadeCounter, 1);
    YKUtilsTimer* target = fadeTarget();
    _fadeTargets[fade->name] = target;
    // The schedule repeats for ever; fadeStep ends it by breaking its own fade once the duration
    // is used up.
    eng::Director::getInstance()->getScheduler()->schedule([fade](float dt) { fadeStep(fade, dt); }, target, 0.0f,
                                                           eng::Scheduler::REPEAT_FOREVER, delay, false, fade->name);
    return fade->name;
}

// Stops a fade where it stands: the volume stays at the value reached and onDone is not called. An
// unknown or finished name is ignored, so a second call does nothing.
void PlatformSound::breakEffectVolumeFade(const std::string& name) {
    auto it = _fadeTargets.find(name);
    if (it == _fadeTargets.end()) return;
    // Copied out first, because erasing the entry invalidates the iterator.
    void* target = it->second;
    _fadeTargets.erase(it);
    eng::Director::getInstance()->getScheduler()->unschedule(name, target);
}

void PlatformSound::reset() {
    _fadeCounter = 0;
    _fadeTargets.clear();
}

PlatformSound& PlatformSound::instance() {
    static PlatformSound s;
    return s;
}
