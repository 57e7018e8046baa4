#include "platform/raster3d/raster3d_rectangle.h"

#include <algorithm>

#include "platform/raster3d/raster3d_span.h"

namespace platform::raster {

bool HalvesOfRectangle(const int64_t (&x)[6], const int64_t (&y)[6], const PixelBox& bounds,
                       PixelBox& covered) {
  int64_t l = x[0], r = x[0], t = y[0], b = y[0];
  for (int i = 1; i < 6; ++i) {
    l = std::min(l, x[i]), r = std::max(r, x[i]);
    t = std::min(t, y[i]), b = std::max(b, y[i]);
  }
  if (l == r || t == b) return false;
  unsigned seen[2] = {0, 0};
  bool corners = true;
  for (int i = 0; i < 6; ++i) {
    corners &= (x[i] == l) | (x[i] == r);
    corners &= (y[i] == t) | (y[i] == b);
    seen[i / 3] |= CornerBit(x[i] == r, y[i] == b);
  }
  if (!corners || !HalvesOnCorners(seen[0], seen[1])) return false;
  covered = CoveredPixels(l, t, r, b, bounds);
  return covered.left <= covered.right && covered.top <= covered.bottom;
}

void SpanDrawer::Rows(int64_t top, int64_t bottom, int64_t from, int64_t to) {
  const SpanTriangle& t = t_;
  // A level depth plane: one value for the whole rectangle.
  const bool oneDepth = !t.zTest || t.z.Level();
  if (!oneDepth || perPixel_) {
    for (int64_t y = top; y <= bottom; ++y) Row(y, from, to);
    return;
  }
  const float zc = DepthAt(t.z.a00);
  DepthRow* const rows = t.rows;
  float* const depth = t.depth;
  const size_t depthPitch = t.depthPitch;
  const int depthWidth = t.depthWidth;
  // Runs of rows that pass whole (their depth descriptions taken in one after the other, the
  // span's marks found once) are drawn as one run of many rows; a row that may fail somewhere
  // is drawn as Row draws it.
  // The target's first rows are asked for now, to have arrived once their depths are taken
  // in (the run asks for those further down as it goes). A single row is drawn at once.
  const uint8_t* ahead = t.pixels + ptrdiff_t(top) * t.pitch + from * t.bytes;
  const ptrdiff_t end = (to - from + 1) * t.bytes - 1;
  for (int64_t k = bottom > top ? std::min<int64_t>(bottom - top, 7) : -1; k >= 0; --k) {
    __builtin_prefetch(ahead, 1);
    __builtin_prefetch(ahead + end, 1);
    ahead += t.pitch;
  }
  const DepthRow::SpanBits bits{int(from), int(to)};
  const int span = int(to - from + 1);
  // One colour over whole rows of one block of memory, with no pattern that differs from row
  // to row: a run of rows is one run of pixels.
  const bool block = !state_.textured && !state_.dither && from == 0 && t.pitch % t.bytes == 0 &&
                     to == t.pitch / t.bytes - 1;
  for (int64_t y = top; y <= bottom;) {
    const int count = int(std::min<int64_t>(bottom - y + 1, int64_t(1) << 30));
    const int n =
        !t.zTest ? count
                 : DepthRow::PassWholeRows(rows + y, count, depth + size_t(y) * depthPitch,
                                           depthPitch, depthWidth, int(from), int(to), zc, bits);
    if (n && block)
      WriteWhole(y, int64_t(n) * span);
    else if (n)
      Draw(y, from, span, nullptr, n);
    y += n;
    if (n < count) Row(y++, from, to);
  }
}

}  // namespace platform::raster
