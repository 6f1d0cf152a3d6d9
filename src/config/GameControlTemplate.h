#pragma once
// How each mini-game's event is drawn and placed, keyed by game number "1" to "19".
#include <string>

#include "config/ConfigDataTemplate.h"

struct GameControlTemplate : public ConfigDataTemplate<GameControlTemplate> {
    std::string id;
    int addCd = 0;               // cooldown added when the event is completed
    int currentCd = 0;           // starting cooldown
    std::string modelList;       // townsperson types 1..7 joined by ","
    std::string eventPointType;  // tile-map event point type
    int jobId = 0;               // job 1..6

    static void InitData();
    static constexpr int kRowCount = 19;
};
