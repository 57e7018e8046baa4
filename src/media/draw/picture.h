#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace moDraw {

// A decoded picture: top-down rows of 0xAARRGGBB pixels and the bits per pixel it had.
struct Picture {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  std::vector<uint32_t> argb;

  uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

// A device-independent bitmap as the PNG reader makes it: bottom-up rows padded to 4 bytes,
// a colour table of blue, green, red, 0 entries for the indexed depths.
struct Dib {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  size_t stride = 0;
  std::vector<uint8_t> bits;
  std::vector<std::array<uint8_t, 4>> colors;

  // The bytes of image row y (0 is the top row).
  const uint8_t* Row(int y) const { return bits.data() + size_t(height - 1 - y) * stride; }
};

// The picture a bitmap shows; 32-bit bitmaps keep their alpha byte, the others are opaque.
Picture DibToPicture(const Dib& dib);

}  // namespace moDraw
