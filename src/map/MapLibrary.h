#pragma once
// The start-up of the town map's layer, and of the whole game.
//
// registerMapLibrary() registers the characters-and-world layer and
// everything below it, then this layer: the town map scene under game number
// 20 (P000) and the reset of the map's process-wide state.
//
// registerGameLibraries() registers every layer of the game; it lives in the
// topmost layer (today this one; the mini-games take it over when they land).
// The platform's start-up (the Linux host, the Android glue) calls it once
// before anything else; eng::resetProcessState() undoes it at shutdown and in
// the test fixtures' TearDown. Calling it again is harmless.
void registerMapLibrary();
void registerGameLibraries();
