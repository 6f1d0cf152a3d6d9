#pragma once
// The layout loader's start-up: registers the node library (and through it
// the engine) first, plugs the preloader into the skeleton-data cache's
// asynchronous add, and adds the reset of the preloader (its workers stopped
// and joined, its jobs dropped) to the process-reset list. Calling it again
// is harmless.
void registerLayoutLibrary();
