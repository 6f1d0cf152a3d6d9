#pragma once
// The start-up of the characters-and-world layer, and of the whole game.
//
// registerWorldLibrary() registers the core and everything below it, then this
// layer: it installs the world's services behind the core's world seam
// (core/WorldSeam.h) and adds the resets of the layer's singletons.
//
// registerGameLibraries() registers every layer of the game; it lives in the
// topmost layer (today this one; the map and the mini-games take it over when
// they land). The platform's start-up (the Linux host, the Android glue) calls
// it once before anything else; eng::resetProcessState() undoes it at shutdown
// and in the test fixtures' TearDown. Calling it again is harmless.
void registerWorldLibrary();
void registerGameLibraries();
