#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/draw/picture.h"
#include "platform/display/surface.h"

// Decoded pictures into surface pixels, a row at a time: the loaders pass every pixel of
// every picture through here, so each step is one tight loop over a row.
namespace moDraw {

// Writes `count` pixels of 0xAARRGGBB as pixels of `format` (what Surface::PixelFromArgb
// gives for each) to `out`.
void ArgbToPixels(const uint32_t* argb, size_t count, platform::PixelFormat format, uint8_t* out);

// The bitmap's colour table as 256 opaque 0xAARRGGBB colours; indexes beyond its table are
// black.
std::array<uint32_t, 256> DibPalette(const Dib& dib);
// Row y (0 the top row) of the bitmap as 0xAARRGGBB into `out` (dib.width pixels).
void DibRowToArgb(const Dib& dib, const std::array<uint32_t, 256>& palette, int y, uint32_t* out);

// Stretches the rectangle (left, top, width, height) of a picture `pictureWidth` pixels wide
// over the whole surface, nearest neighbour; rowOf(y, scratch) gives picture row y as
// 0xAARRGGBB (in `scratch`, pictureWidth pixels, or elsewhere). False when the surface cannot
// be locked.
template <class RowOf>
bool StretchRowsToSurface(platform::Surface& surface, int left, int top, int width, int height,
                          int pictureWidth, RowOf&& rowOf) {
  int pitch = 0;
  uint8_t* pixels = surface.Lock(pitch);
  if (!pixels) return false;
  const int sw = surface.Width(), sh = surface.Height();
  const platform::PixelFormat format = surface.Format();
  const size_t rowBytes = size_t(sw) * size_t(surface.BytesPerPixel());
  std::vector<uint32_t> scratch(static_cast<size_t>(pictureWidth));
  std::vector<uint32_t> line;
  std::vector<int> xs;
  const bool straight = sw == width;
  if (!straight) {
    line.resize(size_t(sw));
    xs.resize(size_t(sw));
    for (int x = 0; x < sw; ++x) xs[size_t(x)] = left + int(int64_t(x) * width / sw);
  }
  int lastRow = -1;
  const uint8_t* last = nullptr;
  for (int y = 0; y < sh; ++y) {
    int py = top + int(int64_t(y) * height / sh);
    uint8_t* out = pixels + ptrdiff_t(y) * pitch;
    if (py == lastRow) {  // a row stretched over several: convert once
      std::memcpy(out, last, rowBytes);
      continue;
    }
    const uint32_t* src = rowOf(py, scratch.data());
    if (straight) {
      ArgbToPixels(src + left, size_t(sw), format, out);
    } else {
      for (size_t x = 0; x < size_t(sw); ++x) line[x] = src[xs[x]];
      ArgbToPixels(line.data(), size_t(sw), format, out);
    }
    lastRow = py;
    last = out;
  }
  surface.Unlock();
  return true;
}

// The whole bitmap stretched over the whole surface.
bool CopyDibToSurface(platform::Surface& surface, const Dib& dib);

}  // namespace moDraw
