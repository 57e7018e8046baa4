// The rasterizer's depth buffer and its rows' descriptions, clearing, and an indexed triangle
// list taken apart into the quads and triangles that are drawn.
#include "platform/raster3d/raster3d.h"

#include <algorithm>
#include <cmath>

#include "platform/raster3d/raster3d_corner.h"
#include "platform/raster3d/raster3d_fixed.h"
#include "platform/raster3d/raster3d_span.h"

namespace platform {

namespace {

using raster::kGuardBand;
using raster::TexelSize;

}  // namespace

Raster3D::Raster3D(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      depth_(size_t(width_) * size_t(height_), 1.0f),
      rows_(size_t(height_)),
      cover_(size_t(height_) * CoverWords(width_)) {
  // The same word of every row side by side (see DepthRow).
  // (A rasterizer no pixel wide has no marks to point into.)
  for (size_t y = 0; y < rows_.size() && !cover_.empty(); ++y) {
    rows_[y].cover = cover_.data() + y;
    rows_[y].coverStride = height_;
  }
}

float Raster3D::Depth(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 1.0f;
  return rows_[size_t(y)].At(depth_.data() + size_t(y) * size_t(width_), x);
}

void Raster3D::Clear(Surface& target, const Rect& area, uint32_t argb, float depth) {
  int l = std::max(area.left, 0), t = std::max(area.top, 0);
  int r = std::min({area.right, width_, target.Width()});
  int b = std::min({area.bottom, height_, target.Height()});
  if (l >= r || t >= b) return;
  target.Fill({l, t, r, b}, target.PixelFromArgb(argb));
  for (int y = t; y < b; ++y) {
    // A whole row cleared holds this depth alone and is kept as that value; a part lowers the
    // row's bound, and an undefined depth leaves it unknown.
    raster::DepthRow& row = rows_[size_t(y)];
    if (l == 0 && r == width_) {
      row.SetAll(depth);
      continue;
    }
    float* const memory = depth_.data() + size_t(y) * size_t(width_);
    if (row.Lazy()) row.Materialize(memory, width_);
    raster::FillDepth(memory + size_t(l), r - l, depth);
    row.min = std::isnan(depth) ? depth : std::min(row.min, depth);
  }
}

size_t Raster3D::DrawIndexed(Surface& target, const Vertex3D* vertices, size_t vertexCount,
                             const uint16_t* indices, size_t indexCount, const Surface* texture,
                             const RasterState& state) {
  if (target.IsLost() || !vertices || !indices) return 0;
  size_t drawn = 0;
  int tw = 1, th = 1;
  TexelSize(texture, tw, th);
  // Whether the triangle at i divides its texture coordinates by an interpolated rhw: only
  // where its corners' rhws differ. Corners sharing one rhw (every flat's 0.99) are mapped
  // affinely, which is what the division would give in exact arithmetic.
  auto perspectiveAt = [&](size_t i) {
    const float r0 = vertices[indices[i]].rhw, r1 = vertices[indices[i + 1]].rhw,
                r2 = vertices[indices[i + 2]].rhw;
    return state.perspective && !(r0 == r1 && r0 == r2);
  };
  // The corners of the triangle at i, made in `own`; after the one at `before` (whose corners
  // are `earlier`), those they share (interpolated the same way), as a quad's second triangle
  // mostly does two, are taken as they are.
  auto corners = [&](size_t i, Corner* own, const Corner** c, const Corner* earlier = nullptr,
                     size_t before = 0) {
    if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
      return false;
    const bool perspective = perspectiveAt(i);
    const bool alike = earlier && perspective == perspectiveAt(before);
    for (int k = 0; k < 3; ++k) {
      const uint16_t index = indices[i + k];
      const int shared = !alike                         ? -1
                         : index == indices[before]     ? 0
                         : index == indices[before + 1] ? 1
                         : index == indices[before + 2] ? 2
                                                        : -1;
      if (shared >= 0) {
        c[k] = &earlier[shared];
        continue;
      }
      own[k] = Corner::From(vertices[index], perspective, tw, th);
      if (!own[k].Finite()) return false;
      c[k] = &own[k];
    }
    return true;
  };
  // Two solid triangles in a row (a quad) may be drawn together, unless the target is also the
  // texture, whose texels the first one's rows would change under the second.
  const bool pairs = state.fill == FillMode::Solid && texture != &target;
  for (size_t i = 0; i + 2 < indexCount; i += 3) {
    if (pairs && i + 5 < indexCount &&
        UprightRectangle(target, vertices, vertexCount, indices + i, texture, state, tw, th)) {
      drawn += 2;
      i += 3;
      continue;
    }
    Corner c[3], own[3];
    const Corner *at[3], *d[3];
    if (!corners(i, c, at)) continue;
    ++drawn;
    if (pairs && i + 5 < indexCount && c[0].InsideGuardBand() && c[1].InsideGuardBand() &&
        c[2].InsideGuardBand() && corners(i + 3, own, d, c, i) && d[0]->InsideGuardBand() &&
        d[1]->InsideGuardBand() && d[2]->InsideGuardBand()) {
      ++drawn;
      TrianglePair(target, c, d, texture, state);
      i += 3;
      continue;
    }
    Triangle(target, c, texture, state);
  }
  return drawn;
}

}  // namespace platform
