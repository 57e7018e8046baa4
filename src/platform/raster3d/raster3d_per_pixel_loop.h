// The per-pixel values of a row on one unit U: its double lanes (two on the baseline unit,
// four on the wide one) for texture positions, its 32-bit lanes for colours; each lane a
// pixel, every operation the one a pixel alone would take, in the same order. Included by
// raster3d_per_pixel.cpp once for each unit, within a namespace of the unit's own (the wide
// unit's between its marks), after V, I, U, ORV_LANE(op) and ORV_LANE_SI(op) name the unit's
// registers, its own operations and its intrinsics (_mm_op or _mm256_op; _mm_op_si128 or
// _mm256_op_si256).

// The operations on double lanes (V; I the same registers as integers) that read the same on
// both units, added to the unit's own (the arithmetic is the vector types' operators).
struct D : U {
  [[gnu::always_inline]] static V Set(double d) { return ORV_LANE(set1_pd)(d); }
  // All ones where a < b (never for NaN).
  [[gnu::always_inline]] static V Less(V a, V b) { return V(a < b); }
  // All ones where |x| <= limit (never for NaN).
  [[gnu::always_inline]] static V AtMost(V x, V limit) {
    return V(ORV_LANE(andnot_pd)(Set(-0.0), x) <= limit);
  }
  [[gnu::always_inline]] static V And(V a, V b) { return ORV_LANE(and_pd)(a, b); }
  // Whole numbers in 0 .. 2^31 - 1 as 32-bit lanes.
  [[gnu::always_inline]] static void StoreWhole32(int32_t* p, V x) {
    const __m128i whole = ORV_LANE(cvtpd_epi32)(x);
    std::memcpy(p, &whole, N * sizeof(int32_t));
  }
};

// The positions in the lanes' form (see PerspectiveLanePositions).
void Positions(const SpanTriangle& t, int64_t x, int64_t y, int n, bool linear, int32_t* u,
               int32_t* v) {
  if (n <= 0) return;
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
  const int64_t half = linear ? 1 << 15 : 0;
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
  // Half a texel is taken off the whole number floor(s), before the modulus; of a power of two,
  // within the constant that turns floor(s) into bits.
  const V halfTexel = D::Set(double(half)), zero = D::Set(0);
  const double magic = kRoundMagic - double(half);
  // (Plain: every lane valid and within the limits.)
  auto position = [&]<bool Power, bool Plain>(V f, V valid, const Axis& a, int32_t* out) {
    if constexpr (Power) {
      const V s = f * a.modulus;
      const auto bits = D::FloorBits(s, magic);
      if constexpr (Plain)
        return D::Store(out, ORV_LANE_SI(and)(bits, ORV_LANE(set1_epi64x)(a.low)));
      return D::Store(out, D::Choose(D::And(valid, D::AtMost(s, limit)), bits, a.low, a.none));
    }
    V s = f * a.size * unit;
    if constexpr (!Plain) s = D::And(valid, ORV_LANE(min_pd)(ORV_LANE(max_pd)(s, low), limit));
    const V c = D::Floor(s);
    V r = c - D::Floor(c * a.reciprocal) * a.modulus;
    r = r - ORV_LANE(andnot_pd)(D::Less(r, a.modulus), a.modulus);
    // r - half lies in -half .. m - 1: back into 0 .. m - 1.
    r = r - halfTexel;
    D::StoreWhole32(out, r + D::And(D::Less(r, zero), a.modulus));
  };
  // A row whose planes at both its ends give q positive and finite, and quotients whose
  // positions lie within the limits, has every pixel so: each plane, evaluated as above, moves
  // one way along the row (every step rounds one way), so the magnitude of a quotient at any
  // pixel is at most the largest of its plane's over the smallest q, and its position at most
  // that scaled (every operation rounds the larger value no lower). Such a row's pixels need
  // neither the test nor the limits.
  auto plain = [&] {
    const double first = double(x), last = double(x + n - 1);
    const double q0 = t.q.At(first, py), q1 = t.q.At(last, py);
    if (!(std::isfinite(q0) && std::isfinite(q1) && q0 > 0 && q1 > 0)) return false;
    const double least = std::min(q0, q1);
    auto within = [&](const Plane& p, const Axis& a) {
      const double f0 = p.At(first, py), f1 = p.At(last, py);
      if (!(std::isfinite(f0) && std::isfinite(f1))) return false;
      const double most = std::max(std::fabs(f0), std::fabs(f1)) / least;
      return most * a.texels * 65536.0 <= double(kTexelLimit);
    };
    return within(t.uq, across) && within(t.vq, down);
  };
  // (Each pair of kinds of axes its own loop, with the test and limits or without.)
  auto rowOf = [&]<bool PowerU, bool PowerV, bool Plain>() {
    auto group = [&](V px, int32_t* gu, int32_t* gv) {
      const V qa = q.At(px);
      const V fu = uq.At(px) / qa, fv = vq.At(px) / qa;
      // q positive and both quotients finite: f - f is 0 for finite f, else NaN, which fails
      // every comparison. (q infinite leaves quotients of 0 or NaN: positions 0 either way.)
      V valid = qa;
      if constexpr (!Plain) valid = D::Less((fu - fu) + (fv - fv), qa);
      position.template operator()<PowerU, Plain>(fu, valid, across, gu);
      position.template operator()<PowerV, Plain>(fv, valid, down, gv);
    };
    V px = D::Set(double(x)) + ORV_LANE(load_pd)(kRamp);
    const V step = D::Set(double(N));
    // Whole groups, the lanes past the row then given the last pixel's position.
    for (int i = 0; i < n; i += N, px = px + step) group(px, u + i, v + i);
    const int end = (n + kLanePositionGroup - 1) / kLanePositionGroup * kLanePositionGroup;
    for (int k = n; k < end; ++k) u[k] = u[n - 1], v[k] = v[n - 1];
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
void Colours(const RowStart& s, int n, uint32_t* out) {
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
