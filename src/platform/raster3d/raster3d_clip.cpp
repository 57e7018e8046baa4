// Triangles reaching beyond the guard band are cut to it and fanned out; points and lines
// leave here for their own drawing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_corner.h"
#include "platform/raster3d/raster3d_walk.h"

namespace platform {

using raster::GuardDistance;
using raster::kGuardBand;
using raster::TexelSize;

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
    auto dist = [side](const Corner& p) { return GuardDistance(p, side); };
    next.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const Corner& a = poly[i];
      const Corner& b = poly[(i + 1) % poly.size()];
      double da = dist(a), db = dist(b);
      if (da >= 0) next.push_back(a);
      if ((da >= 0) != (db >= 0)) {
        // The crossing lies on the side itself; set that coordinate exactly, since the
        // interpolation between far-apart values loses it.
        Corner m = Corner::Lerp(a, b, da / (da - db));
        if (side < 2)
          m.x = side == 0 ? -kGuardBand : kGuardBand;
        else
          m.y = side == 2 ? -kGuardBand : kGuardBand;
        next.push_back(m);
      }
    }
    poly.swap(next);
  }
  int tw = 1, th = 1;
  TexelSize(texture, tw, th);
  for (Corner& p : poly) {
    p.ClampToGuardBand();
    p.Fix(tw, th);
  }
  for (size_t i = 1; i + 1 < poly.size(); ++i) solid(poly[0], poly[i], poly[i + 1]);
}

}  // namespace platform
