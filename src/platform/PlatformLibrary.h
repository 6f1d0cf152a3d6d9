#pragma once
// The platform layer's start-up: installs the sound playback behind YKUtils'
// sound functions and the Java bridge behind its requests (YKUtils::callaction_*,
// the answer hand-off of YKUtilsTimer), and adds the resets of the layer's
// process-wide state to the process-reset list (the bridge's state, which lets
// go of the JVM; the toolbars' shared key time stamps). Called by the app's start-up and the test fixtures
// after registerConfigLibrary(); calling it again is harmless.
void registerPlatformLibrary();
