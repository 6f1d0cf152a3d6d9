#pragma once
// The configuration tables' start-up: adds the resets of the language setting
// and of every table to the process-reset list. Called by the app's start-up
// and the test fixtures after registerLayoutLibrary(); calling it again is
// harmless. A new table type adds its reset here.
void registerConfigLibrary();
