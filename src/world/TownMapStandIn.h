#pragma once
// STAND-IN for the town map scene (game number 20) until the map layer has
// it: a game scene showing the map's layout ("game/json/p000_map.json") with
// the scene base's frame for the town map (popup menu, snapshot layer, banner
// strip), and nothing more: no characters, events, camera or day. Registered
// by registerWorldLibrary() so that the home page's start and every change to
// the map lead somewhere. Listed in ARCHITECTURE.md's stand-ins.
#include "core/PBase.h"

namespace eng {
class Scene;
}

class TownMapStandIn : public PBase {
public:
    static constexpr const char* kLayout = "game/json/p000_map.json";

    static eng::Scene* createScene(void* argument);
    // Queues the layout with the layout preloader; true (a preload to wait for).
    static bool asyncLoadSceneResource();

    GameNumber getGameNumber() override { return kGameNumberMap; }
    [[nodiscard]] bool init() override;
};
