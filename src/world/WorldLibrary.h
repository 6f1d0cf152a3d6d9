#pragma once
// The start-up of the characters-and-world layer.
//
// registerWorldLibrary() registers the core and everything below it, then this
// layer: it installs the world's services behind the core's world seam
// (core/WorldSeam.h) and adds the resets of the layer's singletons. The whole
// game registers through registerGameLibraries() of the topmost layer
// (map/MapLibrary.h today).
void registerWorldLibrary();
