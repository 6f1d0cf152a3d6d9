#pragma once
// Start-up of the layout loader: installs what it plugs into the layers
// below it (the skeleton-data cache's asynchronous add goes through the
// preloader). Called once by the app's start-up and by the test fixtures.
void registerLayoutLibrary();

// Puts the layout loader's process-wide state back to its start (stops the
// preloader's workers and drops its jobs).
void resetLayoutLibrary();
