#pragma once
// The platform layer's start-up: installs the sound playback behind YKUtils'
// sound functions and adds the resets of the layer's process-wide state to
// the process-reset list. Called by the app's start-up and the test fixtures
// after registerConfigLibrary(); calling it again is harmless.
void registerPlatformLibrary();
