#pragma once
// The rasterizer as first written, in double precision: attribute planes over the snapped
// corners evaluated at each pixel centre, every triangle's texture coordinates divided by its
// interpolated rhw (even where the corners share one), colours and blending in 8-bit integer
// channels. Another choice of precision and rounding than the rasterizer's fixed point: the
// tolerance test holds the two within a stated distance on the same scenes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster3d/raster3d.h"

namespace raster3d_double {

using platform::BlendFactor;
using platform::FillMode;
using platform::PixelFormat;
using platform::RasterState;
using platform::Rect;
using platform::Surface;
using platform::TextureFilter;
using platform::Vertex3D;

class Raster3D {
 public:
  Raster3D(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Fills `area` (clipped to the target and the depth buffer) with a colour and a depth.
  void Clear(Surface& target, const Rect& area, uint32_t argb, float depth);
  // Draws an indexed triangle list; indices past the vertices drop their triangle. Returns
  // the number of triangles that reached the rasterizer.
  size_t DrawIndexed(Surface& target, const Vertex3D* vertices, size_t vertexCount,
                     const uint16_t* indices, size_t indexCount, const Surface* texture,
                     const RasterState& state);

  // The depth buffer's value at x, y (1 outside).
  float Depth(int x, int y) const;

 private:
  struct Corner;
  void Triangle(Surface& target, const Corner* c, const Surface* texture, const RasterState& state);
  void ClippedTriangle(Surface& target, const Corner& a, const Corner& b, const Corner& c,
                       const Surface* texture, const RasterState& state);
  void Line(Surface& target, const Corner& a, const Corner& b, const Surface* texture,
            const RasterState& state);
  void Plot(Surface& target, int x, int y, const Corner& c, const Surface* texture,
            const RasterState& state, TextureFilter filter);

  int width_;
  int height_;
  std::vector<float> depth_;
};

}  // namespace raster3d_double
