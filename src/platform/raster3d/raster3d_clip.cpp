// What is cut to the guard band before it is drawn: solid triangles reaching beyond it, cut
// and fanned out, and the fill modes drawn a pixel at a time, lines (each pixel interpolated
// in double) and points.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_corner.h"
#include "platform/raster3d/raster3d_fixed.h"
#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_span.h"
#include "platform/raster3d/raster3d_walk.h"

namespace platform {

using raster::GuardDistance;
using raster::kGuardBand;

void Raster3D::Triangle(Surface& target, const Corner* c, const Surface* texture,
                        const RasterState& state) {
  if (state.fill == FillMode::Points) {
    for (int i = 0; i < 3; ++i)
      if (c[i].InsideGuardBand()) Plot(target, c[i], texture, state);
    return;
  }
  if (state.fill == FillMode::Wireframe) {
    for (int i = 0; i < 3; ++i) Line(target, c[i], c[(i + 1) % 3], texture, state);
    return;
  }
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    if (!c[i].Near()) return;
    inside = inside && c[i].InsideGuardBand();
  }
  // A solid triangle inside the guard band, set up and drawn.
  auto solid = [&](const Corner& a, const Corner& b, const Corner& c) {
    Walk walk;
    if (Prepare(target, a, b, c, texture, state, walk)) walk.Draw();
  };
  if (inside) return solid(c[0], c[1], c[2]);
  // Clip the polygon against the guard band's four sides, then fan it out.
  std::vector<Corner> poly(c, c + 3), next;
  for (int side = 0; side < 4 && !poly.empty(); ++side) {
    next.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const Corner& a = poly[i];
      const Corner& b = poly[(i + 1) % poly.size()];
      const double da = GuardDistance(a, side), db = GuardDistance(b, side);
      if (da >= 0) next.push_back(a);
      if ((da >= 0) != (db >= 0)) {
        // The crossing lies on the side itself; set that coordinate exactly, since the
        // interpolation between far-apart values loses it.
        Corner m = Corner::Lerp(a, b, da / (da - db));
        (side < 2 ? m.x : m.y) = side % 2 == 0 ? -kGuardBand : kGuardBand;
        next.push_back(m);
      }
    }
    poly.swap(next);
  }
  int tw = 1, th = 1;
  raster::TexelSize(texture, tw, th);
  for (Corner& p : poly) {
    p.ClampToGuardBand();
    p.Fix(tw, th);
  }
  for (size_t i = 1; i + 1 < poly.size(); ++i) solid(poly[0], poly[i], poly[i + 1]);
}

void Raster3D::Line(Surface& target, const Corner& a, const Corner& b, const Surface* texture,
                    const RasterState& state) {
  if (!a.Near() || !b.Near()) return;
  Corner from = a, to = b;
  // Cut first, so the step count stays bounded.
  for (int side = 0; side < 4; ++side) {
    const double da = GuardDistance(from, side), db = GuardDistance(to, side);
    if (da < 0 && db < 0) return;
    if (da < 0 || db < 0) (da < 0 ? from : to) = Corner::Lerp(from, to, da / (da - db));
  }
  from.ClampToGuardBand();
  to.ClampToGuardBand();
  const double steps = std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y));
  // Only the part of the line that can touch the target is walked.
  const int n = std::min(int(std::ceil(steps)), 2 * (width_ + height_) + int(2 * kGuardBand * 2));
  for (int i = 0; i <= n; ++i)
    Plot(target, n ? Corner::Lerp(from, to, double(i) / n) : from, texture, state);
}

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
  t.u = {t.textured ? raster::FixedTexel(c.uq / c.q, t.texture.width) : 0, 0, 0};
  t.v = {t.textured ? raster::FixedTexel(c.vq / c.q, t.texture.height) : 0, 0, 0};
  t.z = {raster::FixedDepth(c.z), 0, 0};
  auto channel = [](float f) -> raster::FixedPlane {
    const int whole = raster::Clamp255(int(std::clamp(std::round(f), -1.0f, 256.0f)));
    return {raster::FixedChannel(whole), 0, 0};
  };
  for (int i = 0; i < 4; ++i) t.d[i] = channel(c.d[i]);
  for (int i = 0; i < 3; ++i) t.s[i] = channel(c.s[i]);
  t.specular = state.specular;
  t.left = t.right = x;
  TakeStates(t, state);
  raster::SpanDrawer(t).Row(y, x, x);
}

}  // namespace platform
