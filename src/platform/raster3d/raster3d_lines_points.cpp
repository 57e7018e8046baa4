// Points and wireframe lines: each pixel interpolated in double and drawn on its own.
#include <algorithm>
#include <cmath>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_corner.h"
#include "platform/raster3d/raster3d_fixed.h"
#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_span.h"

namespace platform {

using raster::Clamp255;
using raster::FixedChannel;
using raster::FixedDepth;
using raster::FixedTexel;
using raster::GuardDistance;
using raster::kGuardBand;

void Raster3D::Plot(Surface& target, const Corner& c, const Surface* texture,
                    const RasterState& state) {
  const int x = int(std::floor(c.x + 0.5)), y = int(std::floor(c.y + 0.5));
  const Rect area = DrawArea(target, state);
  if (x < area.left || y < area.top || x >= area.right || y >= area.bottom) return;
  // One pixel of a triangle whose planes are level at the point's values, the colours
  // rounded to whole channels.
  raster::SpanTriangle t;
  t.pixels = target.Lock(t.pitch);
  if (!t.pixels) return;
  t.bytes = target.BytesPerPixel();
  t.hasAlpha = target.Masks().alpha != 0;
  t.textured = raster::Bind(texture, t.texture) && c.q != 0;
  t.affine = true;
  t.filter = state.magFilter;
  t.u = {t.textured ? FixedTexel(c.uq / c.q, t.texture.width) : 0, 0, 0};
  t.v = {t.textured ? FixedTexel(c.vq / c.q, t.texture.height) : 0, 0, 0};
  t.z = {FixedDepth(c.z), 0, 0};
  auto channel = [](float f) -> raster::FixedPlane {
    return {FixedChannel(Clamp255(int(std::clamp(std::round(f), -1.0f, 256.0f)))), 0, 0};
  };
  for (int i = 0; i < 4; ++i) t.d[i] = channel(c.d[i]);
  for (int i = 0; i < 3; ++i) t.s[i] = channel(c.s[i]);
  t.specular = state.specular;
  t.left = t.right = x;
  TakeStates(t, state);
  raster::SpanDrawer(t).Row(y, x, x);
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
