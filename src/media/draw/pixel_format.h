#pragma once
#include "media/draw/draw_state.h"

namespace moDraw {

// Derives the pixel-format values from the back buffer's channel masks.
void DerivePixelFormat(State& d, const platform::PixelMasks& masks);
// entry i = sin(i degrees) x 360, truncated toward zero, for i = 0 .. 449.
void FillRotationSineTable(State& d);
// A 0x00BBGGRR colour as a back-buffer pixel.
uint32_t ColorToPixel(const State& d, uint32_t colorref);

}  // namespace moDraw
