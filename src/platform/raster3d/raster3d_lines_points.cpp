// Points and wireframe lines: each pixel interpolated in double and drawn through the pixel
// loops on its own.
#include <algorithm>
#include <cmath>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_corner.h"
#include "platform/raster3d/raster3d_fixed.h"
#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_run.h"

namespace platform {

using raster::Clamp255;
using raster::FixedDepth;
using raster::FixedTexel;
using raster::GuardDistance;
using raster::kGuardBand;

void Raster3D::Plot(Surface& target, const Corner& c, const Surface* texture,
                    const RasterState& state) {
  const int x = int(std::floor(c.x + 0.5)), y = int(std::floor(c.y + 0.5));
  const Rect area = DrawArea(target, state);
  if (x < area.left || y < area.top || x >= area.right || y >= area.bottom) return;
  Materialize(y);
  float& zr = depth_[size_t(y) * size_t(width_) + size_t(x)];
  // The point's attributes in the fixed-point units of the planes.
  const float z = raster::DepthAt(FixedDepth(c.z));
  if (state.zTest && !(z <= zr)) return;
  // One pixel through the pixel loops, its colours as constants.
  int pitch = 0;
  uint8_t* pixels = target.Lock(pitch);
  if (!pixels) return;
  raster::RunState s;
  s.bytes = target.BytesPerPixel();
  s.hasAlpha = target.Masks().alpha != 0;
  s.dither = state.dither && s.bytes == 2;
  raster::Texture tex;
  s.textured = raster::Bind(texture, tex) && c.q != 0;
  int64_t u = 0, v = 0;
  if (s.textured) {
    s.texture = {tex.pixels, tex.pitch, tex.width, tex.height, tex.format};
    s.filter = state.magFilter;
    s.coords = raster::RunCoords::PerPixel;
    u = FixedTexel(c.uq / c.q, tex.width), v = FixedTexel(c.vq / c.q, tex.height);
  }
  s.blend = state.alphaBlend;
  s.src = state.srcBlend, s.dst = state.dstBlend;
  s.alphaOnly = state.textureAlphaOnly;
  s.diffuse = raster::RunColour::Constant;
  s.specular = state.specular ? raster::RunColour::Constant : raster::RunColour::None;
  auto channel = [](float f) {
    return uint32_t(Clamp255(int(std::clamp(std::round(f), -1.0f, 256.0f))));
  };
  raster::Run r;
  r.target = pixels + ptrdiff_t(y) * pitch + ptrdiff_t(x) * s.bytes;
  r.x = x, r.y = y, r.n = 1;
  r.u = &u, r.v = &v;
  r.diffuse =
      channel(c.d[0]) << 24 | channel(c.d[1]) << 16 | channel(c.d[2]) << 8 | channel(c.d[3]);
  r.specular = channel(c.s[0]) << 16 | channel(c.s[1]) << 8 | channel(c.s[2]);
  raster::DrawRun(raster::ChooseRun(s), s, r);
  if (state.zTest) {
    zr = z;
    float& lowest = rows_[size_t(y)].min;
    lowest = std::min(lowest, z);
  }
}

void Raster3D::Line(Surface& target, const Corner& a, const Corner& b, const Surface* texture,
                    const RasterState& state) {
  if (!a.Near() || !b.Near()) return;
  Corner from = a, to = b;
  // Lines are cut to the guard band first, so the step count stays bounded.
  for (int side = 0; side < 4; ++side) {
    auto dist = [side](const Corner& p) { return GuardDistance(p, side); };
    double da = dist(from), db = dist(to);
    if (da < 0 && db < 0) return;
    if (da < 0)
      from = Corner::Lerp(from, to, da / (da - db));
    else if (db < 0)
      to = Corner::Lerp(from, to, da / (da - db));
  }
  from.ClampToGuardBand();
  to.ClampToGuardBand();
  double steps = std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y));
  int n = int(std::ceil(steps));
  // Only the part of the line that can touch the target is walked.
  n = std::min(n, 2 * (width_ + height_) + int(2 * kGuardBand * 2));
  for (int i = 0; i <= n; ++i)
    Plot(target, n ? Corner::Lerp(from, to, double(i) / n) : from, texture, state);
}

}  // namespace platform
