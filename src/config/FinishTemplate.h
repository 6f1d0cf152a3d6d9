#pragma once
// Star thresholds of the mini-games, keyed by game number "1" to "19".
#include <string>

#include "config/ConfigDataTemplate.h"

struct FinishTemplate : public ConfigDataTemplate<FinishTemplate> {
    std::string id;
    int threeStarSeconds = 0;  // at or within: three stars
    int twoStarSeconds = 0;    // at or within: two stars

    static void InitData();
    static constexpr int kRowCount = 19;
};
