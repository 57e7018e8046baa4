#pragma once
#include <cstdint>

namespace mo4D {

// The 3D layer's state.
struct State {
  bool Ready = false;
  // The image object last bound as texture; 0xFFFF none, which forces the next bind.
  int32_t BoundTexture = 0xFFFF;
};

}  // namespace mo4D
