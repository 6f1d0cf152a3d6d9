#pragma once
// The node library's start-up: installs the library's hooks into YKBase (the
// grey program, copies of plain sprites) and adds the resets of the library's
// process-wide state to the process-reset list. Called by the app's start-up
// and the test fixtures after eng::registerEngineLibrary(); calling it again
// is harmless.
void registerNodesLibrary();
