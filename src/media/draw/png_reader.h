#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "media/draw/picture.h"

namespace moDraw {

// Decodes a PNG file (optionally behind the marker byte 0x51) into a bitmap: 32-bit blue,
// green, red, alpha for colour with alpha (also grey with alpha), 24-bit for colour, the
// indexed depths with their palette or grey ramp (2-bit widened to 4, 16-bit samples cut to
// their high byte). Nothing for a damaged or truncated file, a picture beyond the readers'
// size limit, or one `reserve` refuses.
std::optional<Dib> LoadPngBitmap(const std::vector<uint8_t>& file,
                                 const PictureReserve* reserve = nullptr);

// Widens one row of 2-bit pixels to 4-bit pixels in place, from the end backwards; `row` holds
// at least (width + 1) / 2 bytes.
void PngWiden2BitPixels(uint8_t* row, uint32_t width);

}  // namespace moDraw
