#pragma once
// Makes the game's application delegate; the platform (the Linux host, the
// Android glue) calls this once when it initialises the native side.
#include "engine/platform/Application.h"

eng::ApplicationDelegate* createApplicationDelegate();
