// The sound functions of YKUtils: the effect registry and the music's state
// live here, playback goes through the installed sound service.
#include <cstdarg>

#include "nodes/YKSoundService.h"
#include "nodes/YKUtils.h"

namespace {
// The fallback while no service is installed, built on first use. It lets every forwarding call
// below run without a null check.
YKSoundService& silentService() {
    static YKSoundService s;
    return s;
}
// Borrowed, not owned: nothing here deletes it, so an installed service must outlive its use or be
// taken out with install(nullptr).
YKSoundService* g_service = nullptr;
} // namespace

YKSoundService::~YKSoundService() = default;

// Looked up anew on each call, so a newly installed service gets the very next call. Callers
// should not keep the reference across an install.
YKSoundService& YKSoundService::current() { return g_service ? *g_service : silentService(); }

// The service replaced is neither told nor deleted. Null brings the fallback back.
void YKSoundService::install(YKSoundService* service) { g_service = service; }

// --- through the service ------------------------------------------------------

bool YKUtils::getIsBGMusicMute() { return YKSoundService::current().getIsBGMusicMute(); }
bool YKUtils::getIsEffectMute() { return YKSoundService::current().getIsEffectMute(); }
void YKUtils::setIsBGMusicMute(bool mute) { YKSoundService::current().setIsBGMusicMute(mute); }
void YKUtils::setIsEffectMute(bool mute) { YKSoundService::current().setIsEffectMute(mute); }
int YKUtils::playBackgroundMusic(const char* file, float volume) { return YKSoundService::current().playBackgroundMusic(file, volume); }
void YKUtils::stopBackgroundMusic() { YKSoundService::current().stopBackgroundMusic(); }
void YKUtils::pauseBackgroundMusic() { YKSoundService::current().pauseBackgroundMusic(); }
void YKUtils::resumeBackgroundMusic() { YKSoundService::current().resumeBackgroundMusic(); }
void YKUtils::setBackgroundMusicVolume(float volume) { YKSoundService::current().setBackgroundMusicVolume(volume); }
void YKUtils::addEffect(const char* key, const char* file) { YKSoundService::current().addEffect(key, file); }
void YKUtils::releaseEffect(const char* file) { YKSoundService::current().releaseEffect(file); }
void YKUtils::releaseEffectByKey(const char* key) { YKSoundService::current().releaseEffectByKey(key); }
void YKUtils::clearAllEffectExcept(const std::vector<std::string>& files) { YKSoundService::current().clearAllEffectExcept(files); }
int YKUtils::playEffectByIndex(int index, bool loop, float volume) { return YKSoundService::current().playEffectByIndex(index, loop, volume); }
int YKUtils::playEffectForceByIndex(int index, bool loop, float volume) { return YKSoundService::current().playEffectForceByIndex(index, loop, volume); }
void YKUtils::stopEffect(int soundId) { YKSoundService::current().stopEffect(soundId); }
void YKUtils::pauseEffect(int soundId) { YKSoundService::current().pauseEffect(soundId); }
void YKUtils::resumeEffect(int soundId) { YKSoundService::current().resumeEffect(soundId); }
void YKUtils::stopAllEffect() { YKSoundService::current().stopAllEffect(); }
void YKUtils::pauseAllEffect() { YKSoundService::current().pauseAllEffect(); }
void YKUtils::resumeAllEffect() { YKSoundService::current().resumeAllEffect(); }
void YKUtils::stopAllEffectExcept(const std::vector<int>& soundIds) { YKSoundService::current().stopAllEffectExcept(soundIds); }
bool YKUtils::isEffectPlaying(int soundId) { return YKSoundService::current().isEffectPlaying(soundId); }
bool YKUtils::isEffectPaused(int soundId) { return YKSoundService::current().isEffectPaused(soundId); }
bool YKUtils::isEffectPlayingOrPaused(int soundId) { return YKSoundService::current().isEffectPlayingOrPaused(soundId); }
void YKUtils::pauseSound3x() { YKSoundService::current().pauseSound3x(); }
void YKUtils::resumeSound() { YKSoundService::current().resumeSound(); }
void YKUtils::pauseGameSound() { YKSoundService::current().pauseGameSound(); }
void YKUtils::resumeGameSound() { YKSoundService::current().resumeGameSound(); }
std::string YKUtils::setEffectVolumeFadeTo(int soundId, float duration, float toVolume, float delay, bool stopAtEnd, const std::function<void()>& onDone) { return YKSoundService::current().setEffectVolumeFadeTo(soundId, duration, toVolume, delay, stopAtEnd, onDone); }
void YKUtils::breakEffectVolumeFade(const std::string& name) { YKSoundService::current().breakEffectVolumeFade(name); }

// --- the registry and what only combines calls --------------------------------

void YKUtils::setVolume0ToMute(bool on) { s_volume0Mute = on; }

// Reads the shared field and does not ask the service. setBackgroundMusicVolume above only
// forwards, so this value changes only when something writes s_bgMusicVolume itself.
float YKUtils::getBackgroundMusicVolume() { return s_bgMusicVolume; }

int YKUtils::getBackgroundMusicId() { return s_bgMusicEffectId; }

void YKUtils::addEffect(const char* file) {
    // A null file gives an empty key, while the null itself is still passed on as the file.
    const std::string key = getEffectKeyByFileName(file ? file : "");
    addEffect(key.c_str(), file);
}

// Goes by the key, not the path: "a/hit.wav" and "b/hit.mp3" both give "hit", so once the first is
// registered the second is not added.
void YKUtils::addEffectOnce(const char* file) {
    const std::string key = getEffectKeyByFileName(file ? file : "");
    if (getEffectIndexByKey(key.c_str()) < 0) addEffect(key.c_str(), file);
}

std::string YKUtils::getEffectKeyByFileName(const std::string& file) {
    const size_t slash = file.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    // "sfx/v1.2/boom" shows why the dot is checked against start: the last dot is at 6, before
    // start at 9, so the stem is "boom" to the end.
    size_t end = file.rfind('.');
    // No dot, or the last dot in a folder name: the stem runs to the end.
    if (end == std::string::npos || end < start) end = file.size();
    // For "sfx/boom.ogg" start is 4 and end is 8, which gives "boom". Only the last extension
    // goes: "a.b.ogg" gives "a.b".
    return file.substr(start, end - start);
}

// The result is a position in s_effectKeyVector, the first match if a key occurs twice. It is good
// only until entries are removed or reordered, so look it up again and do not store it.
int YKUtils::getEffectIndexByKey(const char* key) {
    if (!key) return -1;
    for (size_t i = 0; i < s_effectKeyVector.size(); ++i)
        if (s_effectKeyVector[i] == key) return static_cast<int>(i);
    return -1;
}

std::string YKUtils::getEffectFileNameByKey(const char* key) {
    const int index = getEffectIndexByKey(key);
    // The two vectors run in parallel: entry i of one belongs to entry i of the other. Whoever
    // adds or removes an entry must do so in both.
    return index < 0 ? std::string() : s_effectVector[static_cast<size_t>(index)];
}

// The list must end with a null of pointer type, since va_arg reads pointers until it meets one. A
// null first argument gives an empty list, which has the same effect as clearEffect.
void YKUtils::clearAllEffectExcept(const char* file, ...) {
    std::vector<std::string> files;
    va_list args;
    va_start(args, file);
    for (const char* f = file; f; f = va_arg(args, const char*)) files.push_back(f);
    va_end(args);
    clearAllEffectExcept(files);
}

// Naming the vector type picks the overload that takes a vector, here with nothing to keep.
void YKUtils::clearEffect() { clearAllEffectExcept(std::vector<std::string>{}); }

void YKUtils::clearAllEffect() { clearAllEffectExcept(std::vector<std::string>{}); }

int YKUtils::playEffect(const char* key, bool loop, float volume) {
    // An unknown or null key arrives as -1 and is passed on unchecked, so a service must be ready
    // for a negative index.
    return playEffectByIndex(getEffectIndexByKey(key), loop, volume);
}

int YKUtils::playEffectForce(const char* key, bool loop, float volume) {
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

void YKUtils::stopAllEffectExcept(int soundId, ...) {
    // The first id is taken before the loop, so it is kept even if it is 0; after it, 0 ends the
    // list. Called with (3, 7, 0) this yields {3, 7}. The closing 0 is required, because the loop
    // has no other way to stop.
    std::vector<int> ids{soundId};
    va_list args;
    va_start(args, soundId);
    for (int id = va_arg(args, int); id != 0; id = va_arg(args, int)) ids.push_back(id);
    va_end(args);
    stopAllEffectExcept(ids);
}

std::string YKUtils::stopEffectFadeOut(int soundId, float duration, float delay, const std::function<void()>& onDone) {
    // A fade to volume 0 with stopAtEnd set. The string returned is the one from
    // setEffectVolumeFadeTo.
    return setEffectVolumeFadeTo(soundId, duration, 0.0f, delay, true, onDone);
}
