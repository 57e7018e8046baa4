#pragma once
#include <cstdint>

struct Engine;

// The routines of other layers that the start-up and running frames and the update passes
// call, declared here until their own layers provide them.

// Save files; a null name means the current save slot. 1 done, 0 failed.
int SaveState(Engine& e, const char* name);
int LoadState(Engine& e, const char* name);
