// The sound functions of YKUtils: background music, the effect registry, the
// mute flags, game-wide silence and volume fades, on top of eng::AudioEngine.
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

using eng::AudioEngine;

namespace {

const char* const kBGMusicMuteKey = "isBGMusicMute";
const char* const kEffectMuteKey = "isEffectMute";

int s_fadeCounter = 0;
// The scheduler target of each running fade, by name (the timer instance that
// was current when the fade started).
std::map<std::string, void*> s_fadeTargets;

bool readFlag(int& cache, const char* key) {
    if (cache == -1) cache = eng::UserDefault::getInstance()->getIntegerForKey(key, 0) == 1 ? 1 : 0;
    return cache == 1;
}

void storeFlag(const char* key, bool value) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(key, value ? 1 : 0);
    store->flush();
}

}  // namespace

// --- mute flags -------------------------------------------------------------

bool YKUtils::getIsBGMusicMute() { return readFlag(s_bgMusicMute, kBGMusicMuteKey); }

bool YKUtils::getIsEffectMute() { return readFlag(s_effectMute, kEffectMuteKey); }

void YKUtils::setIsBGMusicMute(bool mute) {
    if (s_bgMusicMute == static_cast<int>(mute)) return;
    s_bgMusicMute = mute ? 1 : 0;
    storeFlag(kBGMusicMuteKey, mute);
    // The music keeps playing, silently while muted.
    if (s_bgMusicIsPlaying && s_bgMusicEffectId != -1)
        AudioEngine::setVolume(s_bgMusicEffectId, mute ? 0.0f : s_bgMusicVolume, true);
}

void YKUtils::setIsEffectMute(bool mute) {
    if (s_effectMute == static_cast<int>(mute)) return;
    s_effectMute = mute ? 1 : 0;
    storeFlag(kEffectMuteKey, mute);
    AudioEngine::setMasterVolume(mute ? 0.0f : 1.0f, s_bgMusicEffectId);
}

void YKUtils::setVolume0ToMute(bool on) { s_volume0Mute = on; }

// --- background music -------------------------------------------------------

int YKUtils::playBackgroundMusic(const char* file, float volume) {
    const std::string name = file ? file : "";
    if (name == s_currentBGMusic && s_bgMusicEffectId != -1 && isEffectPlayingOrPaused(s_bgMusicEffectId))
        return s_bgMusicEffectId;
    s_bgMusicChanged = true;
    s_currentBGMusic = name;
    s_bgMusicIsPlaying = true;
    s_bgMusicVolume = volume;
    if (s_bgMusicEffectId != -1) AudioEngine::stop(s_bgMusicEffectId);
    s_bgMusicEffectId = AudioEngine::play2d(name, true, getIsBGMusicMute() ? 0.0f : volume, true);
    return s_bgMusicEffectId;
}

void YKUtils::stopBackgroundMusic() {
    if (s_bgMusicEffectId != -1) AudioEngine::stop(s_bgMusicEffectId);
    s_bgMusicEffectId = -1;
    s_bgMusicIsPlaying = false;
    s_currentBGMusic = "";
}

void YKUtils::pauseBackgroundMusic() {
    if (s_bgMusicEffectId != -1) AudioEngine::pause(s_bgMusicEffectId);
}

void YKUtils::resumeBackgroundMusic() {
    if (s_bgMusicEffectId != -1) AudioEngine::resume(s_bgMusicEffectId);
}

void YKUtils::setBackgroundMusicVolume(float volume) {
    s_bgMusicVolume = volume;
    if (!getIsBGMusicMute() && s_bgMusicEffectId != -1) AudioEngine::setVolume(s_bgMusicEffectId, volume, true);
}

float YKUtils::getBackgroundMusicVolume() { return s_bgMusicVolume; }

int YKUtils::getBackgroundMusicId() { return s_bgMusicEffectId; }

// --- effect registry --------------------------------------------------------

void YKUtils::addEffect(const char* key, const char* file) {
    if (!key || !file || !eng::FileUtils::getInstance()->isFileExist(file)) {
        eng::logPrint(eng::LOG_DEBUG, "YKUtils", "WARNING addEffect: Not found sound file: %s", file ? file : "(null)");
        return;
    }
    s_effectKeyVector.push_back(key);
    s_effectVector.push_back(file);
    AudioEngine::preload(file);
}

void YKUtils::addEffect(const char* file) {
    const std::string key = getEffectKeyByFileName(file ? file : "");
    addEffect(key.c_str(), file);
}

void YKUtils::addEffectOnce(const char* file) {
    const std::string key = getEffectKeyByFileName(file ? file : "");
    if (getEffectIndexByKey(key.c_str()) < 0) addEffect(key.c_str(), file);
}

std::string YKUtils::getEffectKeyByFileName(const std::string& file) {
    const size_t slash = file.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t end = file.rfind('.');
    // No dot, or the last dot in a folder name: the stem runs to the end.
    if (end == std::string::npos || end < start) end = file.size();
    return file.substr(start, end - start);
}

int YKUtils::getEffectIndexByKey(const char* key) {
    if (!key) return -1;
    for (size_t i = 0; i < s_effectKeyVector.size(); ++i)
        if (s_effectKeyVector[i] == key) return static_cast<int>(i);
    return -1;
}

std::string YKUtils::getEffectFileNameByKey(const char* key) {
    const int index = getEffectIndexByKey(key);
    return index < 0 ? std::string() : s_effectVector[static_cast<size_t>(index)];
}

void YKUtils::releaseEffect(const char* file) {
    if (file) AudioEngine::uncache(file);
}

void YKUtils::releaseEffectByKey(const char* key) {
    const int index = getEffectIndexByKey(key);
    if (index >= 0) AudioEngine::uncache(s_effectVector[static_cast<size_t>(index)]);
}

void YKUtils::clearAllEffectExcept(const std::vector<std::string>& files) {
    for (size_t i = 0; i < s_effectVector.size();) {
        if (std::find(files.begin(), files.end(), s_effectVector[i]) != files.end()) {
            ++i;
            continue;
        }
        AudioEngine::uncache(s_effectVector[i]);
        s_effectVector.erase(s_effectVector.begin() + static_cast<long>(i));
        s_effectKeyVector.erase(s_effectKeyVector.begin() + static_cast<long>(i));
    }
}

void YKUtils::clearAllEffectExcept(const char* file, ...) {
    std::vector<std::string> files;
    va_list args;
    va_start(args, file);
    for (const char* f = file; f; f = va_arg(args, const char*)) files.push_back(f);
    va_end(args);
    clearAllEffectExcept(files);
}

void YKUtils::clearEffect() { clearAllEffectExcept(std::vector<std::string>{}); }

void YKUtils::clearAllEffect() { clearAllEffectExcept(std::vector<std::string>{}); }

// --- effects by audio id ----------------------------------------------------

int YKUtils::playEffect(const char* key, bool loop, float volume) {
    return playEffectByIndex(getEffectIndexByKey(key), loop, volume);
}

int YKUtils::playEffectByIndex(int index, bool loop, float volume) {
    // Muted effects play at master volume 0.
    if (getIsEffectMute()) AudioEngine::setMasterVolumeOnly(0.0f);
    return playEffectForceByIndex(index, loop, volume);
}

int YKUtils::playEffectForce(const char* key, bool loop, float volume) {
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

int YKUtils::playEffectForceByIndex(int index, bool loop, float volume) {
    if (index < 0 || index >= static_cast<int>(s_effectVector.size())) return -1;
    return AudioEngine::play2d(s_effectVector[static_cast<size_t>(index)], loop, volume, false);
}

void YKUtils::stopEffect(int soundId) { AudioEngine::stop(soundId); }

void YKUtils::pauseEffect(int soundId) { AudioEngine::pause(soundId); }

void YKUtils::resumeEffect(int soundId) { AudioEngine::resume(soundId); }

void YKUtils::stopAllEffect() { AudioEngine::stopAllExcept(s_bgMusicEffectId); }

void YKUtils::pauseAllEffect() { AudioEngine::pauseAllExcept(s_bgMusicEffectId); }

void YKUtils::resumeAllEffect() { AudioEngine::resumeAllExcept(s_bgMusicEffectId); }

void YKUtils::stopAllEffectExcept(const std::vector<int>& soundIds) {
    std::vector<int> keep = soundIds;
    keep.push_back(s_bgMusicEffectId);
    AudioEngine::stopAllExcept(keep);
}

void YKUtils::stopAllEffectExcept(int soundId, ...) {
    std::vector<int> ids{soundId};
    va_list args;
    va_start(args, soundId);
    for (int id = va_arg(args, int); id != 0; id = va_arg(args, int)) ids.push_back(id);
    va_end(args);
    stopAllEffectExcept(ids);
}

bool YKUtils::isEffectPlaying(int soundId) {
    const AudioEngine::AudioState s = AudioEngine::getState(soundId);
    return s == AudioEngine::AudioState::INITIALIZING || s == AudioEngine::AudioState::PLAYING;
}

bool YKUtils::isEffectPaused(int soundId) {
    return AudioEngine::getState(soundId) == AudioEngine::AudioState::PAUSED;
}

bool YKUtils::isEffectPlayingOrPaused(int soundId) {
    return AudioEngine::getState(soundId) != AudioEngine::AudioState::ERROR;
}

// --- whole game -------------------------------------------------------------

void YKUtils::pauseSound3x() { AudioEngine::pauseAll(); }

void YKUtils::resumeSound() { AudioEngine::resumeAll(); }

void YKUtils::pauseGameSound() { AudioEngine::setMasterVolume(0.0f, -1); }

void YKUtils::resumeGameSound() {
    if (!getIsBGMusicMute()) AudioEngine::setVolume(s_bgMusicEffectId, s_bgMusicVolume, true);
    if (!getIsEffectMute()) AudioEngine::setMasterVolume(1.0f, s_bgMusicEffectId);
}

// --- fades ------------------------------------------------------------------

namespace {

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
    if (fade->duration > fade->elapsed) {
        AudioEngine::setVolume(fade->id, fade->start + (fade->elapsed / fade->duration) * (fade->toVolume - fade->start),
                               false);
        return;
    }
    AudioEngine::setVolume(fade->id, fade->toVolume, false);
    // A fade of the music (never of "no sound") updates the music's volume.
    if (fade->id != -1 && fade->id == YKUtils::getBackgroundMusicId()) {
        YKUtils::s_bgMusicVolume = fade->toVolume;
        if (fade->stopAtEnd) YKUtils::stopBackgroundMusic();
    } else if (fade->stopAtEnd) {
        YKUtils::stopEffect(fade->id);
    }
    if (fade->onDone) fade->onDone();
    YKUtils::breakEffectVolumeFade(fade->name);
}

YKUtilsTimer* fadeTarget() {
    YKUtilsTimer* timer = YKUtilsTimer::current();
    return timer ? timer : YKUtilsTimer::makeNewCurrent();
}

}  // namespace

std::string YKUtils::setEffectVolumeFadeTo(int soundId, float duration, float toVolume, float delay, bool stopAtEnd,
                                           const std::function<void()>& onDone) {
    ++s_fadeCounter;
    auto fade = std::make_shared<Fade>();
    fade->id = soundId;
    fade->duration = duration;
    fade->toVolume = toVolume;
    fade->stopAtEnd = stopAtEnd;
    fade->onDone = onDone;
    fade->name = stringAddInt("_effectTimer", s_fadeCounter, 1);
    YKUtilsTimer* target = fadeTarget();
    s_fadeTargets[fade->name] = target;
    eng::Director::getInstance()->getScheduler()->schedule([fade](float dt) { fadeStep(fade, dt); }, target, 0.0f,
                                                           eng::Scheduler::REPEAT_FOREVER, delay, false, fade->name);
    return fade->name;
}

std::string YKUtils::stopEffectFadeOut(int soundId, float duration, float delay, const std::function<void()>& onDone) {
    return setEffectVolumeFadeTo(soundId, duration, 0.0f, delay, true, onDone);
}

void YKUtils::breakEffectVolumeFade(const std::string& name) {
    auto it = s_fadeTargets.find(name);
    if (it == s_fadeTargets.end()) return;
    void* target = it->second;
    s_fadeTargets.erase(it);
    eng::Director::getInstance()->getScheduler()->unschedule(name, target);
}
