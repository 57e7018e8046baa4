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
[[gnu::always_inline]] inline __int128 RoundDivBy(__int128 n, int64_t d) {
  constexpr __int128 kNarrow = __int128(1) << 62;
  if ((d & (d - 1)) != 0 || n <= -kNarrow || n >= kNarrow) return raster::RoundDiv(n, d);
  const int k = std::countr_zero(uint64_t(d));
  const int64_t n64 = int64_t(n), a = n64 < 0 ? -n64 : n64;
  const int64_t q = k == 0 ? a : (a + (int64_t(1) << (k - 1))) >> k;
  return n64 < 0 ? -q : q;
}

// The plane through a rectangle's corner values a[lt, rt, lb, rb] (already known to be one
// plane) over whole pixels: its corners at snapped l, t and w, h steps across.
[[gnu::always_inline]] inline FixedPlane RectanglePlane(const int64_t (&a)[4], int64_t l, int64_t t,
                                                        int64_t w, int64_t h) {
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

// The texture positions of a rectangle's corners (lt, rt, lb, rb) from their coordinates, as
// FixedTexel gives them, kept from the last rectangle: a frame's sprites mostly share their
// coordinates (those of one source rectangle). Kept by the floats' bits and the texture's
// size, all the positions depend on.
struct CornerTexels {
  uint32_t u[4] = {}, v[4] = {};  // the floats' bits
  int width = 0, height = 0;      // none yet: sizes are at least 1
  int64_t fixedU[4] = {}, fixedV[4] = {};

  // The positions of the corners `at` (each one of the four) of vertices `of`. (Each compared
  // where it lies: a copy made in parts and read whole would stall the read.)
  void Take(const Vertex3D* const (&of)[4], const int (&at)[4], int w, int h) {
    bool differ = w != width || h != height;
    for (int j = 0; j < 4; ++j) {
      differ |= std::bit_cast<uint32_t>(of[j]->u) != u[at[j]];
      differ |= std::bit_cast<uint32_t>(of[j]->v) != v[at[j]];
    }
    if (!differ) return;
    for (int j = 0; j < 4; ++j) {
      u[at[j]] = std::bit_cast<uint32_t>(of[j]->u), v[at[j]] = std::bit_cast<uint32_t>(of[j]->v);
      fixedU[at[j]] = raster::FixedTexel(of[j]->u, w);
      fixedV[at[j]] = raster::FixedTexel(of[j]->v, h);
    }
    width = w, height = h;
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
  // every value a number, every corner inside the guard band: one pass, every test taken
  // (most flats pass them all).
  const Vertex3D& o = vertices[distinct[0]];
  constexpr float kBand = float(raster::kGuardBand);
  static_assert(double(kBand) == raster::kGuardBand);
  bool unlike = !std::isfinite(o.z);
  int64_t sx[6] = {}, sy[6] = {};
  for (int j = 0; j < n; ++j) {
    const Vertex3D& v = vertices[distinct[j]];
    const bool inside = std::fabs(v.x) < kBand && std::fabs(v.y) < kBand;
    unlike |= !inside;
    unlike |= (v.z != o.z) | (v.diffuse != o.diffuse) | (v.specular != o.specular);
    unlike |= state.perspective && v.rhw != o.rhw;
    unlike |= !std::isfinite(v.u);
    unlike |= !std::isfinite(v.v);
    // (Only positions inside the band are snapped: any other has no whole number.)
    sx[j] = inside ? raster::SnapFloat(v.x) : 0, sy[j] = inside ? raster::SnapFloat(v.y) : 0;
  }
  if (unlike) return false;
  // Two halves of an axis-aligned rectangle cut along a diagonal, each pixel inside covered by
  // one of them: every vertex on a corner.
  int64_t l = sx[0], r = sx[0], t = sy[0], b = sy[0];
  for (int j = 1; j < n; ++j) {
    l = std::min(l, sx[j]), r = std::max(r, sx[j]);
    t = std::min(t, sy[j]), b = std::max(b, sy[j]);
  }
  unsigned corner[6];
  bool corners = l != r && t != b;
  for (int j = 0; j < n; ++j) {
    corners &= (sx[j] == l || sx[j] == r) && (sy[j] == t || sy[j] == b);
    corner[j] = raster::CornerBit(sx[j] == r, sy[j] == b);
  }
  if (!corners || !raster::HalvesOnCorners(corner[of[0]] | corner[of[1]] | corner[of[2]],
                                           corner[of[3]] | corner[of[4]] | corner[of[5]]))
    return false;
  // Both halves face the viewer (or nothing is culled).
  if (state.cullCounterClockwise)
    for (int k = 0; k < 6; k += 3) {
      const int64_t x0 = sx[of[k]], y0 = sy[of[k]];
      const int64_t x1 = sx[of[k + 1]] - x0, y1 = sy[of[k + 1]] - y0;
      const int64_t x2 = sx[of[k + 2]] - x0, y2 = sy[of[k + 2]] - y0;
      if (x1 * y2 - y1 * x2 < 0) return false;
    }
  // The pixels either half may cover (each spans the rectangle), within the target and the
  // viewport, and those the two cover by the fill rules.
  const int64_t X[3] = {l, r, r}, Y[3] = {t, b, b};
  int64_t x0, x1, y0, y1;
  if (!PixelBounds(target, state, X, Y, x0, x1, y0, y1)) return false;
  const raster::PixelBox box = raster::CoveredPixels(l, t, r, b, {x0, y0, x1, y1});
  if (box.left > box.right || box.top > box.bottom) return false;
  const int64_t w = r - l, h = b - t;

  raster::SpanTriangle s;
  s.u = s.v = {0, 0, 0};
  s.q = s.uq = s.vq = {0, 0, 0};
  s.textured = raster::Bind(texture, s.texture);
  s.affine = true;
  s.filter = state.magFilter;
  if (s.textured) {
    // The texture positions at the corners (lt, rt, lb, rb); vertices at one corner agree.
    int64_t u[4], v[4];
    if (n == 4) {
      // Each corner one vertex.
      const Vertex3D* const four[4] = {&vertices[distinct[0]], &vertices[distinct[1]],
                                       &vertices[distinct[2]], &vertices[distinct[3]]};
      const int place[4] = {std::countr_zero(corner[0]), std::countr_zero(corner[1]),
                            std::countr_zero(corner[2]), std::countr_zero(corner[3])};
      static thread_local CornerTexels known;
      known.Take(four, place, tw, th);
      std::memcpy(u, known.fixedU, sizeof u), std::memcpy(v, known.fixedV, sizeof v);
    } else {
      unsigned seen = 0;
      for (int j = 0; j < n; ++j) {
        const int at = std::countr_zero(corner[j]);
        const Vertex3D& vertex = vertices[distinct[j]];
        const int64_t uj = raster::FixedTexel(vertex.u, tw), vj = raster::FixedTexel(vertex.v, th);
        if (seen & corner[j]) {
          if (u[at] != uj || v[at] != vj) return false;
          continue;
        }
        seen |= corner[j], u[at] = uj, v[at] = vj;
      }
    }
    if (u[0] + u[3] != u[1] + u[2] || v[0] + v[3] != v[1] + v[2]) return false;
    s.u = RectanglePlane(u, l, t, w, h);
    s.v = RectanglePlane(v, l, t, w, h);
    // Minification when one pixel covers more than one texel.
    if (raster::Minifies(s.u, s.v)) s.filter = state.minFilter;
  }
  s.pixels = target.Lock(s.pitch);
  if (!s.pixels) return false;
  s.bytes = target.BytesPerPixel();
  s.hasAlpha = target.Masks().alpha != 0;
  // (The depth of a frame's sprites is mostly one: its unit kept by the float's bits.)
  static thread_local struct {
    uint32_t bits = 0;
    int64_t fixed = 0;  // FixedDepth(0)
  } depth;
  if (std::bit_cast<uint32_t>(o.z) != depth.bits)
    depth = {std::bit_cast<uint32_t>(o.z), raster::FixedDepth(o.z)};
  s.z = {depth.fixed, 0, 0};
  for (int i = 0; i < 4; ++i) s.d[i] = {raster::FixedChannel(raster::Channel(o.diffuse, i)), 0, 0};
  for (int i = 0; i < 3; ++i)
    s.s[i] = {raster::FixedChannel(raster::Channel(o.specular, i + 1)), 0, 0};
  s.specular = state.specular && (o.specular & 0xFFFFFFu) != 0;
  s.left = x0, s.right = x1;
  TakeStates(s, state);
  // (A single row's description is taken at once: asking for it first gains nothing.)
  if (box.bottom > box.top) PrefetchRows(float(box.top), float(box.bottom), float(box.left));
  raster::SpanDrawer(s, 0).Rows(box.top, box.bottom, box.left, box.right);
  return true;
}

}  // namespace platform
