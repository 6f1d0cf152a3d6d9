#pragma once
// The node library's start-up: installs the library's hooks into YKBase (the
// grey program, copies of plain sprites) and adds the resets of the library's
// process-wide state to the process-reset list. It first registers the engine
// (eng::registerEngineLibrary()), as every layer's register function first
// registers the layer below it; calling it again is harmless.
void registerNodesLibrary();
