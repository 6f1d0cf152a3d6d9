#pragma once
// The "platform" demo scene (--demo platform): toolbar, popup menu and modal dialog.
#include "engine/platform/Application.h"

namespace host {
eng::ApplicationDelegate* createPlatformDemo();
}
