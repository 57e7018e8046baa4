#pragma once
// The per-pixel values of a row for one unit U: its double lanes (two on the baseline unit,
// four on the wide one) for texture positions, its 32-bit lanes for colours; each lane a
// pixel, every operation the one a pixel alone would take, in the same order. Included by the
// file of each unit, between its marks, after ORV_LANE(op) and ORV_LANE_SI(op) name the unit's
// intrinsics (_mm_op or _mm256_op; _mm_op_si128 or _mm256_op_si256).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/raster3d/raster3d_per_pixel.h"
#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_span.h"

namespace platform::raster {

// The channels' plane values at a row's first pixel and their steps, every value of the row
// within 32 bits.
struct RowStart {
  int32_t v0[4], ax[4];
};

namespace {

// 1.5 x 2^52: added to a double below 2^51 in magnitude, it rounds it to a whole number (the
// unit's default rounding, to nearest), the sum's low bits counting by ones.
inline constexpr double kRoundMagic = 0x1.8p52;

// The operations on double lanes (V; I the same registers as integers) that read the same on
// both units, added to the unit's own U (the arithmetic is the vector types' operators).
template <class U>
struct Doubles : U {
  using V = typename U::V;
  using I = typename U::I;
  using U::Store;
  [[gnu::always_inline]] static V Set(double d) { return ORV_LANE(set1_pd)(d); }
  [[gnu::always_inline]] static V Min(V a, V b) { return ORV_LANE(min_pd)(a, b); }
  [[gnu::always_inline]] static V Max(V a, V b) { return ORV_LANE(max_pd)(a, b); }
  [[gnu::always_inline]] static V And(V a, V b) { return ORV_LANE(and_pd)(a, b); }
  // ~m & b
  [[gnu::always_inline]] static V AndNot(V m, V b) { return ORV_LANE(andnot_pd)(m, b); }
  [[gnu::always_inline]] static void Put(double* p, V x) { ORV_LANE(store_pd)(p, x); }
  // The bits in `low`.
  [[gnu::always_inline]] static I Low(I bits, int64_t low) {
    return ORV_LANE_SI(and)(bits, ORV_LANE(set1_epi64x)(low));
  }
  [[gnu::always_inline]] static void Store(int64_t* p, I x) {
    ORV_LANE_SI(storeu)(reinterpret_cast<I*>(p), x);
  }
  // Whole numbers below 2^51 as int64: within [2^52, 2^53) a double's bits count by ones.
  [[gnu::always_inline]] static void StoreWhole(int64_t* p, V x) {
    const I bits = ORV_LANE_SI(castpd)(x + Set(kRoundMagic));
    Store(p, ORV_LANE(sub_epi64)(bits, ORV_LANE_SI(castpd)(Set(kRoundMagic))));
  }
};

// `Out` int64_t: the positions mod size x 2^16; int32_t: the lanes' form, less half a texel
// first where `linear`.
template <class U, class Out>
void Positions(const SpanTriangle& t, int64_t x, int64_t y, int n, bool linear, Out* u, Out* v) {
  using D = Doubles<U>;
  constexpr bool kLanes = std::is_same_v<Out, int32_t>;
  if (n <= 0) return;
  using V = typename D::V;
  constexpr int N = D::N;
  // A plane at the lanes' columns: base + dx x, then + dy y (the row's part the same bits at
  // every pixel of it).
  struct Row {
    V base, dx, dy;
    Row(const Plane& p, double py)
        : base(D::Set(p.base)), dx(D::Set(p.dx)), dy(D::Set(p.dy * py)) {}
    [[gnu::always_inline]] V At(V px) const { return base + dx * px + dy; }
  };
  const double py = double(y);
  const Row q(t.q, py), uq(t.uq, py), vq(t.vq, py);
  const V unit = D::Set(65536.0);
  const V limit = D::Set(double(kTexelLimit)), low = D::Set(-double(kTexelLimit));
  const int64_t half = kLanes && linear ? 1 << 15 : 0;
  // One axis: its texture size, and the positions' modulus (size x 2^16) and its reciprocal.
  struct Axis {
    V size, modulus, reciprocal;
    bool power;  // the size a power of two: the modulus is the position's low bits
    int64_t low, none;
    double texels;
    explicit Axis(int texels, int64_t half)
        : size(D::Set(double(texels))),
          modulus(D::Set(double(texels) * 65536.0)),
          reciprocal(D::Set(1.0 / (double(texels) * 65536.0))),
          power((texels & (texels - 1)) == 0),
          low((int64_t(texels) << 16) - 1),
          none(-half & low),
          texels(double(texels)) {}
  };
  const Axis across(t.texture.width, half), down(t.texture.height, half);
  // floor(f x size x 2^16) limited, then taken mod size x 2^16, where the lane is `valid`
  // (else 0): of a power of two, the low bits; else c - floor(c / m) m, every value a whole
  // number below 2^47, exact in a double. The quotient from the reciprocal is within 2^-6 / m
  // of c / m, less than the 1 / m from any whole number c / m is not: its floor is off only
  // where c is a whole multiple of m and the quotient comes out just below, giving m.
  // Of a power of two: f scaled exactly, both steps as one (by the modulus); the limits, and
  // 0 where not valid, are whole multiples of it, giving the same as the position 0 (less half
  // a texel: `none`) chosen at the end, out of the way of the rest.
  // (The lanes' form: half a texel taken off the whole number floor(s), before the modulus;
  // of a power of two, within the constant that turns floor(s) into bits.)
  [[maybe_unused]] const V halfTexel = D::Set(double(half)), zero = D::Set(0);
  const double magic = kRoundMagic - double(half);
  // (Plain: every lane valid and within the limits.)
  auto position = [&]<bool Power, bool Plain>(V f, V valid, const Axis& a, Out* out) {
    if constexpr (Power) {
      const V s = f * a.modulus;
      const auto bits = D::FloorBits(s, magic);
      if constexpr (Plain) return D::Store(out, D::Low(bits, a.low));
      return D::Store(out, D::Choose(D::And(valid, D::AtMost(s, limit)), bits, a.low, a.none));
    }
    V s = f * a.size * unit;
    if constexpr (!Plain) s = D::And(valid, D::Min(D::Max(s, low), limit));
    const V c = D::Floor(s);
    V r = c - D::Floor(c * a.reciprocal) * a.modulus;
    r = r - D::AndNot(D::Less(r, a.modulus), a.modulus);
    if constexpr (kLanes) {
      // r - half lies in -half .. m - 1: back into 0 .. m - 1.
      r = r - halfTexel;
      return D::StoreWhole32(out, r + D::And(D::Less(r, zero), a.modulus));
    } else {
      D::StoreWhole(out, r);
    }
  };
  // A row whose planes at both its ends give q positive and finite, and quotients whose
  // positions lie within the limits, has every pixel so: each plane, evaluated as above, moves
  // one way along the row (every step rounds one way), so the magnitude of a quotient at any
  // pixel is at most the largest of its plane's over the smallest q, and its position at most
  // that scaled (every operation rounds the larger value no lower). Such a row's pixels need
  // neither the test nor the limits.
  auto plain = [&] {
    alignas(32) double ends[3][N];
    const V at = D::Ends(double(x), double(x + n - 1));
    D::Put(ends[0], q.At(at));
    D::Put(ends[1], uq.At(at));
    D::Put(ends[2], vq.At(at));
    const double* qs = ends[0];
    if (!(std::isfinite(qs[0]) && std::isfinite(qs[1]) && qs[0] > 0 && qs[1] > 0)) return false;
    const double least = std::min(qs[0], qs[1]);
    auto within = [&](const double* f, const Axis& a) {
      if (!(std::isfinite(f[0]) && std::isfinite(f[1]))) return false;
      const double most = std::max(std::fabs(f[0]), std::fabs(f[1])) / least;
      return most * a.texels * 65536.0 <= double(kTexelLimit);
    };
    return within(ends[1], across) && within(ends[2], down);
  };
  // (Each pair of kinds of axes its own loop, with the test and limits or without.)
  auto rowOf = [&]<bool PowerU, bool PowerV, bool Plain>() {
    auto group = [&](V px, Out* gu, Out* gv) {
      const V qa = q.At(px);
      const V fu = uq.At(px) / qa, fv = vq.At(px) / qa;
      // q positive and both quotients finite: f - f is 0 for finite f, else NaN, which fails
      // every comparison. (q infinite leaves quotients of 0 or NaN: positions 0 either way.)
      V valid = qa;
      if constexpr (!Plain) valid = D::Less((fu - fu) + (fv - fv), qa);
      position.template operator()<PowerU, Plain>(fu, valid, across, gu);
      position.template operator()<PowerV, Plain>(fv, valid, down, gv);
    };
    V px = D::Ramp(double(x));
    const V step = D::Set(double(N));
    int i = 0;
    if constexpr (kLanes) {
      // Whole groups, the lanes past the row then given the last pixel's position.
      for (; i < n; i += N, px = px + step) group(px, u + i, v + i);
      const int end = (n + kLanePositionGroup - 1) / kLanePositionGroup * kLanePositionGroup;
      for (int k = n; k < end; ++k) u[k] = u[n - 1], v[k] = v[n - 1];
    } else {
      for (; i + N <= n; i += N, px = px + step) group(px, u + i, v + i);
      if (i < n) {
        alignas(32) int64_t lastU[N], lastV[N];
        group(px, lastU, lastV);
        std::memcpy(u + i, lastU, size_t(n - i) * sizeof(int64_t));
        std::memcpy(v + i, lastV, size_t(n - i) * sizeof(int64_t));
      }
    }
  };
  auto kinds = [&]<bool Plain>() {
    if (across.power && down.power) return rowOf.template operator()<true, true, Plain>();
    if (across.power) return rowOf.template operator()<true, false, Plain>();
    if (down.power) return rowOf.template operator()<false, true, Plain>();
    rowOf.template operator()<false, false, Plain>();
  };
  if (plain()) return kinds.template operator()<true>();
  kinds.template operator()<false>();
}

// The colours of n pixels from the channels' values at the first and their steps, in 32-bit
// lanes, each channel (v + 2^15) >> 16 limited to 0..255 by the packs that join them.
template <class U>
void Colours(const RowStart& s, int n, uint32_t* out) {
  using I = typename U::I;
  constexpr int M = int(sizeof(I) / 4);  // pixels a step
  I v[4], step[4];
  for (int k = 0; k < 4; ++k) {
    v[k] = U::Steps(s.v0[k], s.ax[k]);
    step[k] = ORV_LANE(set1_epi32)(M * s.ax[k]);
  }
  const I half = ORV_LANE(set1_epi32)(1 << 15);
  auto channel = [&](I c) { return ORV_LANE(srai_epi32)(ORV_LANE(add_epi32)(c, half), 16); };
  // (Each 128 bits of the registers four pixels in a row.)
  auto pixels = [&] {
    const I bg = ORV_LANE(packs_epi32)(channel(v[3]), channel(v[2]));
    const I ra = ORV_LANE(packs_epi32)(channel(v[1]), channel(v[0]));
    const I x = ORV_LANE(packus_epi16)(bg, ra);  // b0..3 g0..3 r0..3 a0..3
    const I t = ORV_LANE(unpacklo_epi8)(x, ORV_LANE_SI(srli)(x, 8));
    return ORV_LANE(unpacklo_epi8)(t, ORV_LANE_SI(srli)(t, 8));
  };
  int i = 0;
  for (; i + M <= n; i += M) {
    ORV_LANE_SI(storeu)(reinterpret_cast<I*>(out + i), pixels());
    for (int k = 0; k < 4; ++k) v[k] = ORV_LANE(add_epi32)(v[k], step[k]);
  }
  if (i < n) {
    const I last = pixels();
    std::memcpy(out + i, &last, size_t(n - i) * 4);
  }
}

}  // namespace
}  // namespace platform::raster
