#pragma once
#include <cstdint>

// The object table of the current scene and the update passes' state.
struct ObjectData {
  // The number of the object whose kind routine runs.
  int32_t CurrentObject = 0;
};
