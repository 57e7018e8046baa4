// Upright rectangles (sprites, tiles, the screen fade): recognised from their vertices and set
// up without the general triangle set-up. A rectangle's exact plane through its four corners is
// the one each of its halves lies in, so rounding the same rationals gives the same integers.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_fixed.h"
#include "platform/raster3d/raster3d_rectangle.h"
#include "platform/raster3d/raster3d_span.h"

namespace platform {

namespace {

using raster::FixedPlane;
using raster::kSubpixels;

// n / d rounded as RoundDiv rounds it (to nearest, ties away from zero), by a shift where d is
// a power of two (sprites and tiles mostly are) and n is narrow enough.
__int128 RoundDivBy(__int128 n, int64_t d) {
  constexpr __int128 kNarrow = __int128(1) << 62;
  if ((d & (d - 1)) != 0 || n <= -kNarrow || n >= kNarrow) return raster::RoundDiv(n, d);
  const int k = std::countr_zero(uint64_t(d));
  const int64_t n64 = int64_t(n), a = n64 < 0 ? -n64 : n64;
  const int64_t q = k == 0 ? a : (a + (int64_t(1) << (k - 1))) >> k;
  return n64 < 0 ? -q : q;
}

// The plane through a rectangle's corner values a[lt, rt, lb, rb] (already known to be one
// plane) over whole pixels: its corners at snapped l, t and w, h steps across.
FixedPlane RectanglePlane(const int64_t (&a)[4], int64_t l, int64_t t, int64_t w, int64_t h) {
  const int64_t dx = a[1] - a[0], dy = a[2] - a[0];
  if (dx == 0 && dy == 0) return {a[0], 0, 0};
  using raster::Limit;
  const int64_t ax = dx ? Limit(RoundDivBy(__int128(kSubpixels) * dx, w), raster::kSlopeLimit) : 0;
  const int64_t ay = dy ? Limit(RoundDivBy(__int128(kSubpixels) * dy, h), raster::kSlopeLimit) : 0;
  // The value at the origin, a[0] - l dx / w - t dy / h, over the smallest denominator.
  __int128 value;
  if (dy == 0)
    value = RoundDivBy(__int128(a[0]) * w - __int128(l) * dx, w);
  else if (dx == 0)
    value = RoundDivBy(__int128(a[0]) * h - __int128(t) * dy, h);
  else
    value = RoundDivBy(__int128(a[0]) * w * h - __int128(l) * dx * h - __int128(t) * dy * w, w * h);
  return {Limit(value, raster::kValueLimit), ax, ay};
}

// Texture coordinates in texels, each float converted once.
struct Positions {
  float given[6];
  int64_t fixed[6];
  int count = 0;
  int64_t Of(float c, int size) {
    for (int i = 0; i < count; ++i)
      if (std::memcmp(&given[i], &c, sizeof c) == 0) return fixed[i];
    given[count] = c;
    return fixed[count++] = raster::FixedTexel(c, size);
  }
};

}  // namespace

bool Raster3D::UprightRectangle(Surface& target, const Vertex3D* vertices, size_t vertexCount,
                                const uint16_t* indices, const Surface* texture,
                                const RasterState& state, int tw, int th) {
  if (!raster::FlatRectanglesAllowed()) return false;
  // The distinct vertices (a quad's halves mostly share two) and which each corner is.
  uint16_t distinct[6];
  int of[6], n = 0;
  for (int k = 0; k < 6; ++k) {
    const uint16_t index = indices[k];
    if (index >= vertexCount) return false;
    int j = 0;
    while (j < n && distinct[j] != index) ++j;
    if (j == n) distinct[n++] = index;
    of[k] = j;
  }
  // One depth, one colour, one rhw (affine: the corners share it, or perspective is off),
  // every value a number, every corner inside the guard band.
  const Vertex3D& o = vertices[distinct[0]];
  if (!std::isfinite(o.z)) return false;
  int64_t sx[6], sy[6];
  for (int j = 0; j < n; ++j) {
    const Vertex3D& v = vertices[distinct[j]];
    if (!(std::fabs(v.x) < raster::kGuardBand && std::fabs(v.y) < raster::kGuardBand) ||
        v.z != o.z || v.diffuse != o.diffuse || v.specular != o.specular ||
        (state.perspective && v.rhw != o.rhw) || !std::isfinite(v.u) || !std::isfinite(v.v))
      return false;
    sx[j] = raster::SnapFloat(v.x), sy[j] = raster::SnapFloat(v.y);
  }
  int64_t x[6], y[6];
  for (int k = 0; k < 6; ++k) x[k] = sx[of[k]], y[k] = sy[of[k]];
  // Both halves face the viewer (or nothing is culled).
  for (int k = 0; k < 6 && state.cullCounterClockwise; k += 3)
    if ((x[k + 1] - x[k]) * (y[k + 2] - y[k]) - (y[k + 1] - y[k]) * (x[k + 2] - x[k]) < 0)
      return false;
  int64_t x0, x1, y0, y1;
  if (!PixelBounds(target, state, x, y, x0, x1, y0, y1)) return false;
  raster::PixelBox box;
  if (!raster::HalvesOfRectangle(x, y, {x0, y0, x1, y1}, box)) return false;
  const int64_t l = std::min(x[0], std::min(x[1], x[2])), t = std::min(y[0], std::min(y[1], y[2]));
  const int64_t w = std::max(x[0], std::max(x[1], x[2])) - l,
                h = std::max(y[0], std::max(y[1], y[2])) - t;

  raster::SpanTriangle s;
  s.u = s.v = {0, 0, 0};
  s.q = s.uq = s.vq = {0, 0, 0};
  s.textured = raster::Bind(texture, s.texture);
  s.affine = true;
  s.filter = state.magFilter;
  if (s.textured) {
    // The texture positions at the corners (lt, rt, lb, rb); vertices at one corner agree.
    int64_t u[4], v[4];
    unsigned seen = 0;
    // (A corner's coordinates are mostly another's: the same float gives the same position.)
    Positions us, vs;
    for (int j = 0; j < n; ++j) {
      const int at = int(sx[j] != l) + 2 * int(sy[j] != t);
      const Vertex3D& vertex = vertices[distinct[j]];
      const int64_t uj = us.Of(vertex.u, tw), vj = vs.Of(vertex.v, th);
      if (seen >> at & 1) {
        if (u[at] != uj || v[at] != vj) return false;
        continue;
      }
      seen |= 1u << at, u[at] = uj, v[at] = vj;
    }
    if (u[0] + u[3] != u[1] + u[2] || v[0] + v[3] != v[1] + v[2]) return false;
    s.u = RectanglePlane(u, l, t, w, h);
    s.v = RectanglePlane(v, l, t, w, h);
    // Minification when one pixel covers more than one texel.
    const __int128 texels = __int128(s.u.ax) * s.v.ay - __int128(s.u.ay) * s.v.ax;
    if ((texels < 0 ? -texels : texels) > (__int128(1) << 32)) s.filter = state.minFilter;
  }
  s.pixels = target.Lock(s.pitch);
  if (!s.pixels) return false;
  s.bytes = target.BytesPerPixel();
  s.hasAlpha = target.Masks().alpha != 0;
  s.z = {raster::FixedDepth(o.z), 0, 0};
  const raster::Argb d = raster::Unpack(o.diffuse), sp = raster::Unpack(o.specular);
  constexpr int kBits = raster::kColourBits;
  s.d[0] = {int64_t(d.a) << kBits, 0, 0}, s.d[1] = {int64_t(d.r) << kBits, 0, 0};
  s.d[2] = {int64_t(d.g) << kBits, 0, 0}, s.d[3] = {int64_t(d.b) << kBits, 0, 0};
  s.s[0] = {int64_t(sp.r) << kBits, 0, 0}, s.s[1] = {int64_t(sp.g) << kBits, 0, 0};
  s.s[2] = {int64_t(sp.b) << kBits, 0, 0};
  s.specular = state.specular && (o.specular & 0xFFFFFFu) != 0;
  s.left = x0, s.right = x1, s.top = y0, s.bottom = y1;
  TakeStates(s, state);
  PrefetchRows(float(box.top), float(box.bottom), float(box.left));
  raster::SpanDrawer(s, 0).Rows(box.top, box.bottom, box.left, box.right);
  return true;
}

}  // namespace platform
