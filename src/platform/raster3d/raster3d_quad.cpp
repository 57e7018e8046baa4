// Upright rectangles (sprites, tiles, the screen fade): recognised from their vertices and set
// up without the general triangle set-up. A rectangle's exact plane through its four corners is
// the one each of its halves lies in, so rounding the same rationals gives the same integers.
#include <emmintrin.h>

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

// n / d rounded as RoundDiv rounds it (to nearest, ties away from zero) and limited to
// -bound..bound, by a shift where d is a power of two (sprites and tiles mostly are) and n is
// narrow enough.
[[gnu::always_inline]] inline int64_t RoundDivBy(__int128 n, int64_t d, int64_t bound) {
  // (Narrow: within -2^62..2^62, every bit above the 62nd its sign.)
  if ((d & (d - 1)) != 0 || d == 1 || (unsigned __int128)((n >> 62) + 1) > 1)
    return raster::Limit(raster::RoundDiv(n, d), bound);
  // The shift floors: a negative n takes one less than the half, so that its ties go down.
  const int64_t n64 = int64_t(n);
  return std::clamp((n64 + (d >> 1) - (n64 < 0)) >> std::countr_zero(uint64_t(d)), -bound, bound);
}

// The plane through a rectangle's corner values a[lt, rt, lb, rb] (already known to be one
// plane) over whole pixels: its corners at snapped l, t and w, h steps across.
[[gnu::always_inline]] inline FixedPlane RectanglePlane(const int64_t (&a)[4], int64_t l, int64_t t,
                                                        int64_t w, int64_t h) {
  const int64_t dx = a[1] - a[0], dy = a[2] - a[0];
  if (dx == 0 && dy == 0) return {a[0], 0, 0};
  using raster::kSlopeLimit, raster::kValueLimit;
  const int64_t ax = dx ? RoundDivBy(__int128(kSubpixels) * dx, w, kSlopeLimit) : 0;
  const int64_t ay = dy ? RoundDivBy(__int128(kSubpixels) * dy, h, kSlopeLimit) : 0;
  // The value at the origin, a[0] - l dx / w - t dy / h, over the smallest denominator.
  if (dy == 0) return {RoundDivBy(__int128(a[0]) * w - __int128(l) * dx, w, kValueLimit), ax, ay};
  if (dx == 0) return {RoundDivBy(__int128(a[0]) * h - __int128(t) * dy, h, kValueLimit), ax, ay};
  const __int128 n = __int128(a[0]) * w * h - __int128(l) * dx * h - __int128(t) * dy * w;
  return {RoundDivBy(n, w * h, kValueLimit), ax, ay};
}

// The texture positions of a rectangle's corners (lt, rt, lb, rb) from their coordinates, as
// FixedTexel gives them, kept from the last rectangle: a frame's sprites mostly share their
// coordinates (those of one source rectangle). Kept by the floats' bits (u, v as one word) and
// the texture's size, all the positions depend on.
struct CornerTexels {
  uint64_t uv[4] = {};
  int width = 0, height = 0;  // none yet: sizes are at least 1
  int64_t fixedU[4] = {}, fixedV[4] = {};

  // The positions of the corners `at` (each one of the four) of vertices `of`.
  void Take(const Vertex3D* const (&of)[4], const int (&at)[4], int w, int h) {
    uint64_t given[4];
    bool differ = w != width || h != height;
    for (int j = 0; j < 4; ++j) {
      std::memcpy(&given[j], reinterpret_cast<const char*>(of[j]) + offsetof(Vertex3D, u), 8);
      differ |= given[j] != uv[at[j]];
    }
    if (!differ) return;
    for (int j = 0; j < 4; ++j) {
      uv[at[j]] = given[j];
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
  // Where each of the six indices is first given (a quad's halves mostly share two): bit p of
  // `first` for each place p that gives its index first, the distinct vertices in order.
  const __m128i six = _mm_setr_epi16(short(indices[0]), short(indices[1]), short(indices[2]),
                                     short(indices[3]), short(indices[4]), short(indices[5]), 0, 0);
  int of[6];
  unsigned first = 0;
  for (int k = 0; k < 6; ++k) {
    const unsigned same =
        unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(six, _mm_set1_epi16(short(indices[k])))));
    of[k] = std::countr_zero(same) / 2;
    first |= 1u << of[k];
  }
  // Four distinct vertices: bit i of the word set for each i of four bits.
  const bool oneEach = 0x1668688068808000u >> first & 1;
  // One depth, one colour, one rhw (affine: the corners share it, or perspective is off),
  // every value a number, every corner inside the guard band: each vertex's two halves tested
  // whole against the first's, lanes x, y inside the band and z, rhw the first's; diffuse,
  // specular the first's and u, v finite (an exponent not all ones; lanes x, y compared to a
  // value no masked word has).
  const Vertex3D& o = vertices[indices[0]];
  if (indices[0] >= vertexCount || !std::isfinite(o.z)) return false;
  const __m128 oPlace = _mm_loadu_ps(&o.x), sign = _mm_set1_ps(-0.0f);
  const __m128 band = _mm_set1_ps(float(raster::kGuardBand));
  static_assert(double(float(raster::kGuardBand)) == raster::kGuardBand);
  const __m128i oRest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&o.diffuse));
  const __m128i low = _mm_setr_epi32(-1, -1, 0, 0),
                exponent = _mm_andnot_si128(low, _mm_set1_epi32(0x7F800000)),
                infinite = _mm_or_si128(exponent, low);
  const int wantPlace = state.perspective ? 15 : 7;
  int64_t sx[6] = {}, sy[6] = {}, l = INT64_MAX, r = INT64_MIN, t = INT64_MAX, b = INT64_MIN;
  for (unsigned left = first; left; left &= left - 1) {
    const int p = std::countr_zero(left);
    if (indices[p] >= vertexCount) return false;
    const Vertex3D& v = vertices[indices[p]];
    const __m128 place = _mm_loadu_ps(&v.x), lanes = _mm_castsi128_ps(low);
    const __m128 inside = _mm_cmplt_ps(_mm_andnot_ps(sign, place), band);
    const __m128 placeOk =
        _mm_or_ps(_mm_and_ps(lanes, inside), _mm_andnot_ps(lanes, _mm_cmpeq_ps(place, oPlace)));
    const __m128i rest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v.diffuse));
    const __m128i restBad = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(rest, exponent), infinite),
                                         _mm_andnot_si128(_mm_cmpeq_epi32(rest, oRest), low));
    if ((_mm_movemask_ps(placeOk) & wantPlace) != wantPlace || _mm_movemask_epi8(restBad))
      return false;
    // Snapped: inside the band, a float's 24 bits times 16 plus a half are exact in double, so
    // truncating the sum rounds half away from zero.
    const __m128d xy = _mm_mul_pd(_mm_cvtps_pd(place), _mm_set1_pd(double(raster::kSubpixels)));
    const __m128d half = _mm_or_pd(_mm_and_pd(xy, _mm_set1_pd(-0.0)), _mm_set1_pd(0.5));
    const __m128i snapped = _mm_cvttpd_epi32(_mm_add_pd(xy, half));
    sx[p] = _mm_cvtsi128_si32(snapped), sy[p] = _mm_cvtsi128_si32(_mm_srli_si128(snapped, 4));
    l = std::min(l, sx[p]), r = std::max(r, sx[p]), t = std::min(t, sy[p]), b = std::max(b, sy[p]);
  }
  // Two halves of an axis-aligned rectangle cut along a diagonal, each pixel inside covered by
  // one of them: every vertex on a corner.
  unsigned corner[6] = {};
  bool corners = l != r && t != b;
  for (unsigned left = first; left; left &= left - 1) {
    const int p = std::countr_zero(left);
    corners &= ((sx[p] == l) | (sx[p] == r)) & ((sy[p] == t) | (sy[p] == b));
    corner[p] = raster::CornerBit(sx[p] == r, sy[p] == b);
  }
  if (!corners || !raster::HalvesOnCorners(corner[of[0]] | corner[of[1]] | corner[of[2]],
                                           corner[of[3]] | corner[of[4]] | corner[of[5]]))
    return false;
  // Both halves face the viewer (or nothing is culled).
  for (int k = 0; k < 6 && state.cullCounterClockwise; k += 3) {
    const int64_t x0 = sx[of[k]], y0 = sy[of[k]];
    if ((sx[of[k + 1]] - x0) * (sy[of[k + 2]] - y0) < (sy[of[k + 1]] - y0) * (sx[of[k + 2]] - x0))
      return false;
  }
  // The pixels either half may cover (each spans the rectangle), within the target and the
  // viewport, and those the two cover by the fill rules.
  const Rect area = DrawArea(target, state);
  const int64_t x0 = std::max<int64_t>(raster::CeilPixel(l), area.left);
  const int64_t x1 = std::min<int64_t>(raster::FloorPixel(r), area.right - 1);
  const int64_t y0 = std::max<int64_t>(raster::CeilPixel(t), area.top);
  const int64_t y1 = std::min<int64_t>(raster::FloorPixel(b), area.bottom - 1);
  if (x0 > x1 || y0 > y1) return false;
  const raster::PixelBox box = raster::CoveredPixels(l, t, r, b, {x0, y0, x1, y1});
  if (box.left > box.right || box.top > box.bottom) return false;
  const int64_t w = r - l, h = b - t;

  raster::SpanTriangle s;
  s.u = s.v = {0, 0, 0};
  s.textured = raster::Bind(texture, s.texture);
  s.affine = true;
  s.filter = state.magFilter;
  if (s.textured) {
    // The texture positions at the corners (lt, rt, lb, rb); vertices at one corner agree.
    int64_t u[4], v[4];
    const Vertex3D* four[4];
    int place[4], j = 0;
    unsigned seen = 0;
    for (unsigned left = first; left; left &= left - 1, ++j) {
      const int p = std::countr_zero(left), at = std::countr_zero(corner[p]);
      const Vertex3D& vertex = vertices[indices[p]];
      if (oneEach) {  // each corner one vertex
        four[j] = &vertex, place[j] = at;
        continue;
      }
      const int64_t uj = raster::FixedTexel(vertex.u, tw), vj = raster::FixedTexel(vertex.v, th);
      if ((seen & corner[p]) && (u[at] != uj || v[at] != vj)) return false;
      seen |= corner[p], u[at] = uj, v[at] = vj;
    }
    if (oneEach) {
      static thread_local CornerTexels known;
      known.Take(four, place, tw, th);
      std::memcpy(u, known.fixedU, sizeof u), std::memcpy(v, known.fixedV, sizeof v);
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
  s.level = true, s.levelDiffuse = o.diffuse, s.levelSpecular = o.specular;
  s.specular = state.specular && (o.specular & 0xFFFFFFu) != 0;
  s.left = x0, s.right = x1;
  TakeStates(s, state);
  // (The rows' descriptions are read in order: asking for them first gains nothing.)
  raster::SpanDrawer(s, 0).Rows(box.top, box.bottom, box.left, box.right);
  return true;
}

}  // namespace platform
