#pragma once
// The scene registry: for each reachable scene its game number, the function
// that creates the scene (with the opaque argument handed through the change)
// and the function that starts its background preloading (true when the caller
// must wait for queued preloads).
//
// Entries are added by the register functions of the layers that own the
// scenes (registerCoreLibrary() for the core's own, the map and mini-game
// layers for theirs), never by a static object. The first entry of a number
// stays; the process reset empties the registry. Main thread only.
#include <vector>

#include "core/GameNumber.h"

namespace eng {
class Scene;
}

class PLoader {
public:
    using CreateSceneFn = eng::Scene* (*)(void* argument);
    using AsyncLoadFn = bool (*)();

    PLoader(GameNumber number, CreateSceneFn create, AsyncLoadFn preload);

    GameNumber getGameNumber() const { return _gameNumber; }
    CreateSceneFn getCreateSceneSelector() const { return _createScene; }
    AsyncLoadFn getAsyncLoadSceneSelector() const { return _asyncLoad; }

    // Registers an entry under its number unless the number already has one.
    // True when the entry is new.
    static bool add(GameNumber number, CreateSceneFn create, AsyncLoadFn preload);
    // The registered entry, or null when the number is not registered.
    static const PLoader* getLoader(GameNumber number);
    // Registered numbers, ascending.
    static std::vector<int> registeredNumbers();

    // The entry a scene change to `number` uses. An unregistered number (or one
    // registered without a create function) gives null and a log line naming
    // `caller`; the change must then not start, and the running scene stays.
    static const PLoader* loaderForChange(GameNumber number, const char* caller);

    // Empties the registry (process reset).
    static void resetForProcess();

private:
    GameNumber _gameNumber;
    CreateSceneFn _createScene;
    AsyncLoadFn _asyncLoad;
};
