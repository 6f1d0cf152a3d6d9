#pragma once
// The building types of the build shop, keyed "1" to "9".
#include <string>

#include "config/ConfigDataTemplate.h"

struct BuildTemplate : public ConfigDataTemplate<BuildTemplate> {
    std::string id;         // "1" to "9"
    int price = 0;          // hearts to buy
    int recoveryPrice = 0;  // hearts given back on deletion
    std::string name;       // skeleton name under game/skeleton/map/

    static void InitData();
    static constexpr int kRowCount = 9;
};
