#pragma once
// The sound table: for every sound key ("Group:name") the file or the
// alternative files joined by ":", how one of them is chosen, and how the sound
// plays (maximum play time, start delay, loop, blocking keys, volume).
#include <string>

#include "config/ConfigDataTemplate.h"

struct SoundTemplate : public ConfigDataTemplate<SoundTemplate> {
    std::string key;        // group and name joined by ":"
    std::string files;      // one path, or alternative paths joined by ":"
    std::string playMode;   // "NoRepetitionRandom", "Order", ...
    float maxPlayTime = 0;  // seconds; 0 plays to the end
    float delay = 0;        // seconds before the start
    bool loop = false;
    std::string blockKeys;  // keys joined by ","; while one is busy this key is refused
    float volume = 1.0f;
    float reserved1 = 0;
    float reserved2 = 0;

    // Builds the table for the current language name when it does not stand.
    static void InitData();

    // Number of rows in the compiled-in table.
    static constexpr int kRowCount = 289;
};
