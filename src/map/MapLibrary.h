#pragma once
// The start-up of the town map layer, and of the whole game.
//
// registerMapLibrary() registers the world layer and everything below it,
// then this layer's scenes and resets.
//
// registerGameLibraries() registers every layer of the game; it lives in the
// topmost layer (today this one; the mini-games take it over when they land).
// The platform's start-up (the Linux host, the Android glue) calls it once
// before anything else; eng::resetProcessState() undoes it at shutdown and in
// the test fixtures' TearDown. Calling it again is harmless.
void registerMapLibrary();
void registerGameLibraries();
