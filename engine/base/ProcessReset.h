#pragma once
// One reset of everything process-wide: singletons, caches, switches and
// statics of every layer. Each layer's register function adds the resets of
// its own state here; the host's shutdown and the test fixtures' TearDown call
// resetProcessState(), which runs them in the reverse order of their first
// registration, so that higher layers let go of what they hold before the
// layers below them go.
//
// A reset puts its state back as it was before the program started (a seam a
// higher layer fills goes back to the lower layer's default; the higher
// layer's register function fills it again). Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Adds a reset under `name` (for example "engine.textureCache"); adding the
// same name again replaces the function and keeps its place in the order.
void addProcessReset(const char* name, std::function<void()> fn);
// Runs every reset, the last first registered first. The list stays: the next
// call runs the same resets again.
void resetProcessState();
// The names of the resets in the order they run.
std::vector<std::string> processResetNames();

} // namespace eng
