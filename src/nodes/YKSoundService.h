#pragma once
// The sound playback behind the sound functions of YKUtils (nodes/YKUtils.h).
// The node library keeps the effect registry, the music's id and volume and
// the functions that only combine these; whatever plays, stops, fades or
// stores goes through the service installed here. The platform layer installs
// its playback on top of eng::AudioEngine from registerPlatformLibrary();
// until then (and after a process reset) the default service plays nothing:
// every call does nothing and answers "no sound" (-1, false, "").
//
// Main thread only.
#include <functional>
#include <string>
#include <vector>

class YKSoundService {
public:
    virtual ~YKSoundService();
    virtual bool getIsBGMusicMute() { return false; }
    virtual bool getIsEffectMute() { return false; }
    virtual void setIsBGMusicMute(bool) {}
    virtual void setIsEffectMute(bool) {}
    virtual int playBackgroundMusic(const char*, float) { return -1; }
    virtual void stopBackgroundMusic() {}
    virtual void pauseBackgroundMusic() {}
    virtual void resumeBackgroundMusic() {}
    virtual void setBackgroundMusicVolume(float) {}
    virtual void addEffect(const char*, const char*) {}
    virtual void releaseEffect(const char*) {}
    virtual void releaseEffectByKey(const char*) {}
    virtual void clearAllEffectExcept(const std::vector<std::string>&) {}
    virtual int playEffectByIndex(int, bool, float) { return -1; }
    virtual int playEffectForceByIndex(int, bool, float) { return -1; }
    virtual void stopEffect(int) {}
    virtual void pauseEffect(int) {}
    virtual void resumeEffect(int) {}
    virtual void stopAllEffect() {}
    virtual void pauseAllEffect() {}
    virtual void resumeAllEffect() {}
    virtual void stopAllEffectExcept(const std::vector<int>&) {}
    virtual bool isEffectPlaying(int) { return false; }
    virtual bool isEffectPaused(int) { return false; }
    virtual bool isEffectPlayingOrPaused(int) { return false; }
    virtual void pauseSound3x() {}
    virtual void resumeSound() {}
    virtual void pauseGameSound() {}
    virtual void resumeGameSound() {}
    virtual std::string setEffectVolumeFadeTo(int, float, float, float, bool, const std::function<void()>&) { return {}; }
    virtual void breakEffectVolumeFade(const std::string&) {}
    // Forgets what the service itself keeps between calls (running fades).
    virtual void reset() {}

    // The installed service (the silent default when none is).
    static YKSoundService& current();
    // Installs `service` (not owned; it must outlive its use); null puts the
    // silent default back.
    static void install(YKSoundService* service);
};
