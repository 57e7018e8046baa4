#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace moDraw {

// The largest picture the BMP and PNG readers decode, alike for both: a side of at most
// 16384 pixels and at most 2^25 pixels in all (8192 x 4096, or a 5000 x 4000 photograph with
// room to spare). Game pictures of the player's time were screen-sized; this keeps one
// decoded picture with its surface (128 MiB each at 32 bits) well inside the memory budget,
// whatever a hostile header claims.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t(1) << 25;

// Whether a picture of width x height is within the readers' limit.
inline bool PictureSizeAccepted(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// Asked by a reader once it knows the picture's size and before it allocates: the picture is
// width x height and its decoding needs `bytes`. False makes the reader give nothing.
using PictureReserve = std::function<bool(int width, int height, uint64_t bytes)>;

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
