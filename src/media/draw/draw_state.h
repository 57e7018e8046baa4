#pragma once
#include <cstdint>

namespace moDraw {

// The display layer's state.
struct State {
  int32_t RequestedBits = 16;  // colour depth asked for by the shell
  int32_t FallbackBits = 0;    // the one fallback depth (0 none)
  int32_t BackSurfaceWidth = 0;
  int32_t BackSurfaceHeight = 0;
  int32_t BitsPerPixel = 0;
  bool PrimaryExists = false;
  bool Started = false;
  int32_t Presents = 0;
  uint32_t LastPresentTime = 0;
  int32_t PaceIndex = 0;
  int32_t WorkImage = 0;  // the square scratch image of the effect draw types (0: none yet)
  int32_t WorkImageSide = 0;
};

}  // namespace moDraw
