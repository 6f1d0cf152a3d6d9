#pragma once
// The engine's start-up: installs the engine's own hooks (atlas pages take
// their textures from the texture cache, skeleton files are read through the
// file lookup) and adds the resets of the engine's process-wide state to the
// process-reset list (engine/base/ProcessReset.h).
//
// Called first by the app's start-up and by the test fixtures, on the main
// thread (it becomes the texture hooks' main thread); calling it again is
// harmless.
namespace eng {

void registerEngineLibrary();

} // namespace eng
