/*
 * Stores scene entries in one registry, keyed by the game number written as decimal text.
 * Registration has to come before the lookups that depend on it. A scene change goes through
 * loaderForChange, which builds on getLoader and also refuses an entry that cannot create a scene.
 */
#include "core/PLoader.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Registry.h"

namespace {
eng::Registry<PLoader>& registry() {
    // Created on first use, so it is ready however early add is called.
    static eng::Registry<PLoader> s_loaderMap;
    return s_loaderMap;
}
std::string keyOf(GameNumber number) { return std::to_string(static_cast<int>(number)); }
} // namespace

PLoader::PLoader(GameNumber number, CreateSceneFn create, AsyncLoadFn preload)
    : _gameNumber(number), _createScene(create), _asyncLoad(preload) {}

bool PLoader::add(GameNumber number, CreateSceneFn create, AsyncLoadFn preload) {
    const std::string key = keyOf(number);
    if (registry().contains(key)) return false;
    return registry().add(key, PLoader(number, create, preload));
}

const PLoader* PLoader::getLoader(GameNumber number) { return registry().find(keyOf(number)); }

std::vector<int> PLoader::registeredNumbers() {
    std::vector<int> out;
    for (const auto& entry : registry().entries()) out.push_back(static_cast<int>(entry.second.getGameNumber()));
    // As text "10" sorts before "2", so the order is made on the integers.
    std::sort(out.begin(), out.end());
    return out;
}

const PLoader* PLoader::loaderForChange(GameNumber number, const char* caller) {
    const PLoader* loader = getLoader(number);
    // The preload function is not checked; an entry may lack one.
    if (loader && loader->getCreateSceneSelector()) return loader;
    eng::logPrint(eng::LOG_DEBUG, "YKUtils", "%s: %s %d", caller ? caller : "PLoader",
                  "no scene registered for game number; staying", static_cast<int>(number));
    return nullptr;
}

void PLoader::resetForProcess() { registry().clear(); }
