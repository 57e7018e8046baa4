// The two triangles of a quad drawn together, row by row.
#include <algorithm>
#include <cstdint>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_corner.h"
#include "platform/raster3d/raster3d_rectangle.h"
#include "platform/raster3d/raster3d_span.h"
#include "platform/raster3d/raster3d_walk.h"

namespace platform {

void Raster3D::PrefetchRows(float top, float bottom, float left) const {
  // The rows' depth descriptions the quad will take its spans into are asked for now, to
  // have arrived once its halves are set up (the corners are inside the guard band).
  if (width_ <= 0) return;
  const int from = std::clamp(int(top), 0, height_), to = std::clamp(int(bottom) + 1, 0, height_);
  const size_t words = CoverWords(width_);
  const size_t word = size_t(std::clamp(int(left), 0, width_ - 1)) / 64;
  // Each line of the rows' descriptions once, the last included.
  const char* const rows = reinterpret_cast<const char*>(rows_.data());
  const size_t end = size_t(to) * sizeof(raster::DepthRow);
  for (size_t at = size_t(from) * sizeof(raster::DepthRow); at < end; at += 64)
    __builtin_prefetch(rows + at, 1);
  if (from < to) __builtin_prefetch(rows + end - 1, 1);
  // The words of the marks that the quad's leftmost pixel falls in, and the word after it,
  // on every row of the quad (each word of every row lies side by side).
  for (size_t w = word; from < to && w < std::min(word + 2, words); ++w) {
    const char* const marks = reinterpret_cast<const char*>(cover_.data() + w * size_t(height_));
    for (size_t at = size_t(from) * 8; at < size_t(to) * 8; at += 64)
      __builtin_prefetch(marks + at, 1);
    __builtin_prefetch(marks + size_t(to) * 8 - 1, 1);
  }
}

void Raster3D::TrianglePair(Surface& target, const Corner* c, const Corner* const* d,
                            const Surface* texture, const RasterState& state) {
  {
    float top = c[0].y, bottom = c[0].y, left = c[0].x;
    for (const Corner* corner : {&c[1], &c[2], d[0], d[1], d[2]}) {
      top = std::min(top, float(corner->y)), bottom = std::max(bottom, float(corner->y));
      left = std::min(left, float(corner->x));
    }
    PrefetchRows(top, bottom, left);
  }
  Walk first, second;
  const bool one = Prepare(target, c[0], c[1], c[2], texture, state, first);
  const bool two =
      Prepare(target, *d[0], *d[1], *d[2], texture, state, second, one ? &first : nullptr);
  if (!one || !two) {
    if (one || two) (one ? first : second).Draw();
    return;
  }
  // Halves in one exact plane (the same integers for every attribute) and of the same filter
  // give each pixel the same values whichever of them draws it: the two touching spans of a
  // row are drawn as one, and a rectangle's rows without walking its edges.
  auto samePlanes = [](const raster::SpanTriangle& t, const raster::SpanTriangle& o) {
    if (!(t.z == o.z) || t.specular != o.specular || t.textured != o.textured) return false;
    for (int i = 0; i < 4; ++i)
      if (!(t.d[i] == o.d[i])) return false;
    for (int i = 0; i < 3 && t.specular; ++i)
      if (!(t.s[i] == o.s[i])) return false;
    return !t.textured ||
           (t.affine && o.affine && t.filter == o.filter && t.u == o.u && t.v == o.v);
  };
  const bool joined = samePlanes(first.t, second.t);
  raster::SpanDrawer spansOne(first.t, 0);
  // The two halves of an axis-aligned rectangle give every row of it the same span, found
  // once instead of by walking their edges.
  int64_t x[6], y[6];
  for (int i = 0; i < 3; ++i) {
    x[i] = first.cornerX[i], y[i] = first.cornerY[i];
    x[i + 3] = second.cornerX[i], y[i + 3] = second.cornerY[i];
  }
  raster::PixelBox box;
  if (joined && raster::FlatRectanglesAllowed() &&
      raster::HalvesOfRectangle(x, y,
                                {std::min(first.x0, second.x0), std::min(first.y0, second.y0),
                                 std::max(first.x1, second.x1), std::max(first.y1, second.y1)},
                                box)) {
    spansOne.Rows(box.top, box.bottom, box.left, box.right);
    return;
  }
  // Every row's first span before its second: each pixel, and each row's depth description,
  // sees the same writes in the same order as one triangle after the other, but the rows of
  // a quad are written in one pass.
  first.BeginEdges();
  second.BeginEdges();
  raster::SpanDrawer spansTwo(second.t, 1);
  int64_t from1 = 0, to1 = -1, from2 = 0, to2 = -1;
  for (int64_t y = std::min(first.y0, second.y0); y <= std::max(first.y1, second.y1); ++y) {
    const bool one = y >= first.y0 && y <= first.y1 && first.Span(from1, to1);
    const bool two = y >= second.y0 && y <= second.y1 && second.Span(from2, to2);
    if (joined && one && two && (to1 + 1 == from2 || to2 + 1 == from1)) {
      spansOne.Row(y, std::min(from1, from2), std::max(to1, to2));
      continue;
    }
    if (one) spansOne.Row(y, from1, to1);
    if (two) spansTwo.Row(y, from2, to2);
  }
}

}  // namespace platform
