#pragma once
// The rasterizer's fixed-point arithmetic as a plain loop over each triangle's bounding box,
// every pixel computed on its own from the triangle's integer planes: the reference that the
// comparison tests hold the rasterizer to, bit for bit. It is written for reading, not speed,
// and shares no code with the rasterizer (it sees only its public types).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/surface.h"
#include "platform/raster3d/raster3d.h"

namespace raster3d_model {

using platform::RasterState;
using platform::Surface;
using platform::TextureFilter;
using platform::Vertex3D;

class Raster3D {
 public:
  Raster3D(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Fills `area` (clipped to the target and the depth buffer) with a colour and a depth.
  void Clear(Surface& target, const platform::Rect& area, uint32_t argb, float depth);
  // Draws an indexed triangle list; indices past the vertices drop their triangle. Returns
  // the number of triangles that reached the rasterizer.
  size_t DrawIndexed(Surface& target, const Vertex3D* vertices, size_t vertexCount,
                     const uint16_t* indices, size_t indexCount, const Surface* texture,
                     const RasterState& state);

  // The depth buffer's value at x, y (1 outside).
  float Depth(int x, int y) const;

  struct Corner;

 private:
  void Triangle(Surface& target, const Corner* c, bool affine, const Surface* texture,
                const RasterState& state);
  void Fill(Surface& target, const Corner& a, const Corner& b, const Corner& c, bool affine,
            const Surface* texture, const RasterState& state);
  void Line(Surface& target, const Corner& a, const Corner& b, const Surface* texture,
            const RasterState& state);
  void Plot(Surface& target, int x, int y, const Corner& c, const Surface* texture,
            const RasterState& state);
  // The part of `a` inside the target and the depth buffer.
  platform::Rect Within(const platform::Rect& a, const Surface& target) const;
  float* DepthAt(int x, int y) { return &depth_[size_t(y) * size_t(width_) + size_t(x)]; }

  int width_;
  int height_;
  std::vector<float> depth_;
};

}  // namespace raster3d_model
