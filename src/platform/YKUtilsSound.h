#pragma once
// The platform's sound playback on top of eng::AudioEngine: the service behind
// YKUtils' sound functions (nodes/YKSoundService.h), installed by
// registerPlatformLibrary(). Mute flags are kept under "isBGMusicMute" and
// "isEffectMute" in the key-value store; fades run on the current YKUtilsTimer.
#include <map>
#include <string>

#include "nodes/YKSoundService.h"

class PlatformSound final : public YKSoundService {
public:
    static PlatformSound& instance();

    bool getIsBGMusicMute() override;
    bool getIsEffectMute() override;
    void setIsBGMusicMute(bool mute) override;
    void setIsEffectMute(bool mute) override;
    int playBackgroundMusic(const char* file, float volume) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    void addEffect(const char* key, const char* file) override;
    void releaseEffect(const char* file) override;
    void releaseEffectByKey(const char* key) override;
    void clearAllEffectExcept(const std::vector<std::string>& files) override;
    int playEffectByIndex(int index, bool loop, float volume) override;
    int playEffectForceByIndex(int index, bool loop, float volume) override;
    void stopEffect(int soundId) override;
    void pauseEffect(int soundId) override;
    void resumeEffect(int soundId) override;
    void stopAllEffect() override;
    void pauseAllEffect() override;
    void resumeAllEffect() override;
    void stopAllEffectExcept(const std::vector<int>& soundIds) override;
    bool isEffectPlaying(int soundId) override;
    bool isEffectPaused(int soundId) override;
    bool isEffectPlayingOrPaused(int soundId) override;
    void pauseSound3x() override;
    void resumeSound() override;
    void pauseGameSound() override;
    void resumeGameSound() override;
    std::string setEffectVolumeFadeTo(int soundId, float duration, float toVolume, float delay, bool stopAtEnd, const std::function<void()>& onDone) override;
    void breakEffectVolumeFade(const std::string& name) override;
    void reset() override;

private:
    PlatformSound() = default;
    int _fadeCounter = 0;
    // The scheduler target of each running fade, by name (the timer instance
    // that was current when the fade started).
    std::map<std::string, void*> _fadeTargets;
};
