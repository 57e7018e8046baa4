#pragma once
// A vertex as the rasterizer's triangle set-up, clipping and points take it, in double and in
// the planes' fixed-point units.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_fixed.h"
#include "platform/raster3d/raster3d_pixels.h"

namespace platform {

// A vertex as the rasterizer interpolates it: everything linear in screen space (texture
// coordinates premultiplied by q, the rhw when perspective-correct, else 1).
struct Raster3D::Corner {
  double x, y, z, q, uq, vq;
  float d[4];  // diffuse a, r, g, b
  float s[3];  // specular r, g, b
  // The same in the fixed-point units of the planes (once inside the guard band): position
  // snapped, depth, colours, and texture position in texels of a texture w x h where q is 1.
  int64_t X, Y, Z, U, V;
  int64_t D[4], S[3];

  static Corner From(const Vertex3D& v, bool perspective, int w, int h) {
    Corner c;
    c.x = v.x;
    c.y = v.y;
    c.z = v.z;
    c.q = perspective ? v.rhw : 1.0;
    c.uq = double(v.u) * c.q;
    c.vq = double(v.v) * c.q;
    for (int i = 0; i < 4; ++i) {
      const int d = raster::Channel(v.diffuse, i);
      c.d[i] = float(d), c.D[i] = raster::FixedChannel(d);
    }
    for (int i = 0; i < 3; ++i) {
      const int s = raster::Channel(v.specular, i + 1);
      c.s[i] = float(s), c.S[i] = raster::FixedChannel(s);
    }
    c.FixPosition(w, h);
    return c;
  }

  // The fixed-point values from the others.
  void Fix(int w, int h) {
    for (int i = 0; i < 4; ++i) D[i] = raster::FixedColour(d[i]);
    for (int i = 0; i < 3; ++i) S[i] = raster::FixedColour(s[i]);
    FixPosition(w, h);
  }
  void FixPosition(int w, int h) {
    const bool inside = std::fabs(x) <= raster::kGuardBand && std::fabs(y) <= raster::kGuardBand;
    X = inside ? raster::Snap(x) : 0, Y = inside ? raster::Snap(y) : 0;
    Z = raster::FixedDepth(z);
    U = V = 0;
    if (q == 1) U = raster::FixedTexel(uq, w), V = raster::FixedTexel(vq, h);
  }

  // (The fixed-point values left 0 until Fix.)
  static Corner Lerp(const Corner& a, const Corner& b, double t) {
    Corner c{};
    c.x = a.x + (b.x - a.x) * t;
    c.y = a.y + (b.y - a.y) * t;
    c.z = a.z + (b.z - a.z) * t;
    c.q = a.q + (b.q - a.q) * t;
    c.uq = a.uq + (b.uq - a.uq) * t;
    c.vq = a.vq + (b.vq - a.vq) * t;
    for (int i = 0; i < 4; ++i) c.d[i] = float(a.d[i] + (b.d[i] - a.d[i]) * t);
    for (int i = 0; i < 3; ++i) c.s[i] = float(a.s[i] + (b.s[i] - a.s[i]) * t);
    return c;
  }

  bool InsideGuardBand() const {
    return std::fabs(x) < raster::kGuardBand && std::fabs(y) < raster::kGuardBand;
  }
  // Near enough to be cut to the guard band precisely.
  bool Near() const { return std::fabs(x) < raster::kFarLimit && std::fabs(y) < raster::kFarLimit; }
  void ClampToGuardBand() {
    x = std::clamp(x, -raster::kGuardBand, raster::kGuardBand);
    y = std::clamp(y, -raster::kGuardBand, raster::kGuardBand);
  }

  bool Finite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(q) &&
           std::isfinite(uq) && std::isfinite(vq);
  }
};

namespace raster {

// How far a corner lies inside side 0 (left), 1 (right), 2 (top) or 3 (bottom) of the guard
// band; negative outside.
template <class Corner>
double GuardDistance(const Corner& p, int side) {
  switch (side) {
    case 0:
      return p.x + kGuardBand;
    case 1:
      return kGuardBand - p.x;
    case 2:
      return p.y + kGuardBand;
    default:
      return kGuardBand - p.y;
  }
}

}  // namespace raster

}  // namespace platform
