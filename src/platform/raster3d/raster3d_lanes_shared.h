// The pixel loops' operations that read the same on both units, written once: this file is
// the part of the bodies of Lanes8 (raster3d_lanes.h) and Lanes16 (raster3d_lanes_wide.h)
// common to both, included in each after its V and N, with ORV_LANE(op) naming the unit's
// intrinsic (_mm_op or _mm256_op) and ORV_LANE_SI(op) its whole-register one (_mm_op_si128 or
// _mm256_op_si256), both undefined at its end. Each unit gives the rest (Select, Raw's loads
// and stores, the gathers...). (No include guard: it is included once in each of the structs.)

// Registers of N 16-bit lanes, one a pixel.
[[gnu::always_inline]] static V Load(const void* p) {
  return ORV_LANE_SI(loadu)(static_cast<const V*>(p));
}
[[gnu::always_inline]] static void Store(void* p, V v) {
  ORV_LANE_SI(storeu)(static_cast<V*>(p), v);
}
[[gnu::always_inline]] static V Set(int v) { return ORV_LANE(set1_epi16)(int16_t(v)); }
[[gnu::always_inline]] static V Add(V a, V b) { return ORV_LANE(add_epi16)(a, b); }
[[gnu::always_inline]] static V Sub(V a, V b) { return ORV_LANE(sub_epi16)(a, b); }
[[gnu::always_inline]] static V AddSat(V a, V b) { return ORV_LANE(adds_epu16)(a, b); }
[[gnu::always_inline]] static V Mul(V a, V b) { return ORV_LANE(mullo_epi16)(a, b); }
[[gnu::always_inline]] static V MulHigh(V a, V b) { return ORV_LANE(mulhi_epu16)(a, b); }
template <int K>
[[gnu::always_inline]] static V Right(V a) {
  return ORV_LANE(srli_epi16)(a, K);
}
template <int K>
[[gnu::always_inline]] static V Left(V a) {
  return ORV_LANE(slli_epi16)(a, K);
}
[[gnu::always_inline]] static V And(V a, V b) { return ORV_LANE_SI(and)(a, b); }
[[gnu::always_inline]] static V Or(V a, V b) { return ORV_LANE_SI(or)(a, b); }
[[gnu::always_inline]] static V Xor(V a, V b) { return ORV_LANE_SI(xor)(a, b); }
[[gnu::always_inline]] static V Min(V a, V b) { return ORV_LANE(min_epi16)(a, b); }
[[gnu::always_inline]] static V Equal(V a, V b) { return ORV_LANE(cmpeq_epi16)(a, b); }
[[gnu::always_inline]] static V Greater(V a, V b) { return ORV_LANE(cmpgt_epi16)(a, b); }
// A byte mask of a register with every byte's top bit set.
static constexpr int kAllBytes = int((uint64_t(1) << sizeof(V)) - 1);
[[gnu::always_inline]] static bool All(V m) { return ORV_LANE(movemask_epi8)(m) == kAllBytes; }

// The constants of the loops of upright linear runs: built where they are used, or (`held`)
// once a run and hidden from the compiler, which would otherwise build each again at every use.
struct Constants {
  V flip, bias, div, keep, alpha, one, high, down;
};
[[gnu::always_inline]] static Constants Made(bool held = false) {
  Constants k;
  k.flip = ORV_LANE(set1_epi8)(-128), k.bias = Set(-32768), k.div = Set(257);
  k.keep = Splat32(0x00FFFFFF), k.alpha = Splat32(0xFF000000u), k.one = Splat32(0x01000000);
  k.high = Splat32(0xFE000000u), k.down = Splat32((1 << 23) + (1 << 15));
  if (held)
    for (V* v : {&k.flip, &k.bias, &k.div, &k.keep, &k.alpha, &k.one, &k.high, &k.down})
      asm("" : "+x"(*v));
  return k;
}

// N 32-bit values in two registers of 32-bit lanes: pixels 0 .. N / 2 - 1 and N / 2 .. N - 1.
struct Q {
  V lo, hi;
};
[[gnu::always_inline]] static Q Set32(int v) {
  return {ORV_LANE(set1_epi32)(v), ORV_LANE(set1_epi32)(v)};
}
[[gnu::always_inline]] static Q Load32(const int32_t* p) {
  return {ORV_LANE_SI(loadu)(reinterpret_cast<const V*>(p)),
          ORV_LANE_SI(loadu)(reinterpret_cast<const V*>(p + N / 2))};
}
[[gnu::always_inline]] static void Store32(int32_t* p, Q q) {
  ORV_LANE_SI(storeu)(reinterpret_cast<V*>(p), q.lo);
  ORV_LANE_SI(storeu)(reinterpret_cast<V*>(p + N / 2), q.hi);
}
[[gnu::always_inline]] static Q Add32(Q a, Q b) {
  return {ORV_LANE(add_epi32)(a.lo, b.lo), ORV_LANE(add_epi32)(a.hi, b.hi)};
}
[[gnu::always_inline]] static Q Sub32(Q a, Q b) {
  return {ORV_LANE(sub_epi32)(a.lo, b.lo), ORV_LANE(sub_epi32)(a.hi, b.hi)};
}
[[gnu::always_inline]] static Q And32(Q a, Q b) {
  return {ORV_LANE_SI(and)(a.lo, b.lo), ORV_LANE_SI(and)(a.hi, b.hi)};
}
[[gnu::always_inline]] static Q AndNot32(Q m, Q b) {
  return {ORV_LANE_SI(andnot)(m.lo, b.lo), ORV_LANE_SI(andnot)(m.hi, b.hi)};
}
[[gnu::always_inline]] static Q Greater32(Q a, Q b) {
  return {ORV_LANE(cmpgt_epi32)(a.lo, b.lo), ORV_LANE(cmpgt_epi32)(a.hi, b.hi)};
}
[[gnu::always_inline]] static Q Equal32(Q a, Q b) {
  return {ORV_LANE(cmpeq_epi32)(a.lo, b.lo), ORV_LANE(cmpeq_epi32)(a.hi, b.hi)};
}
template <int K>
[[gnu::always_inline]] static Q Left32(Q a) {
  return {ORV_LANE(slli_epi32)(a.lo, K), ORV_LANE(slli_epi32)(a.hi, K)};
}
template <int K>
[[gnu::always_inline]] static Q Right32(Q a) {
  return {ORV_LANE(srli_epi32)(a.lo, K), ORV_LANE(srli_epi32)(a.hi, K)};
}

// N 32-bit pixels in two registers, in the order the unit's LoadRaw gives.
struct Raw {
  V lo, hi;
};
// N 0xAARRGGBB pixels with each pixel's channels side by side: four registers of 16-bit
// lanes, two pixels each 128 bits, in Raw's order (the baseline's 0, 1 / 2, 3 / 4, 5 / 6, 7;
// the wide unit's 0, 1 and 8, 9 / 2, 3 and 10, 11 / ...), and back.
[[gnu::always_inline]] static void Words(const Raw& p, V w[4]) {
  const V zero = ORV_LANE_SI(setzero)();
  w[0] = ORV_LANE(unpacklo_epi8)(p.lo, zero), w[1] = ORV_LANE(unpackhi_epi8)(p.lo, zero);
  w[2] = ORV_LANE(unpacklo_epi8)(p.hi, zero), w[3] = ORV_LANE(unpackhi_epi8)(p.hi, zero);
}
[[gnu::always_inline]] static Raw Bytes(const V w[4]) {
  return {ORV_LANE(packus_epi16)(w[0], w[1]), ORV_LANE(packus_epi16)(w[2], w[3])};
}
// In the order of Words, the four 16-bit lanes of `v` for every pixel.
[[gnu::always_inline]] static V SetPixel(uint64_t v) { return ORV_LANE(set1_epi64x)(int64_t(v)); }
// In the order of Words, each pixel's alpha (its fourth lane) over its four lanes.
[[gnu::always_inline]] static V Alphas(V w) {
  return ORV_LANE(shufflehi_epi16)(ORV_LANE(shufflelo_epi16)(w, 0xFF), 0xFF);
}
// One 16-bit value a pixel (in pixel order) spread over its four channels, in the order of
// Words.
[[gnu::always_inline]] static void Spread(V v, V w[4]) {
  const V lo = ORV_LANE(unpacklo_epi16)(v, v), hi = ORV_LANE(unpackhi_epi16)(v, v);
  w[0] = ORV_LANE(unpacklo_epi32)(lo, lo), w[1] = ORV_LANE(unpackhi_epi32)(lo, lo);
  w[2] = ORV_LANE(unpacklo_epi32)(hi, hi), w[3] = ORV_LANE(unpackhi_epi32)(hi, hi);
}

// N 0xAARRGGBB pixels as a, r, g, b planes of 0..255 (in pixel order), and back.
[[gnu::always_inline]] static void Split(const Raw& p, V& a, V& r, V& g, V& b) {
  const V t0 = ORV_LANE(unpacklo_epi8)(p.lo, p.hi), t1 = ORV_LANE(unpackhi_epi8)(p.lo, p.hi);
  const V t2 = ORV_LANE(unpacklo_epi8)(t0, t1), t3 = ORV_LANE(unpackhi_epi8)(t0, t1);
  const V bg = ORV_LANE(unpacklo_epi8)(t2, t3), ra = ORV_LANE(unpackhi_epi8)(t2, t3);
  const V zero = ORV_LANE_SI(setzero)();
  a = ORV_LANE(unpackhi_epi8)(ra, zero);
  r = ORV_LANE(unpacklo_epi8)(ra, zero);
  g = ORV_LANE(unpackhi_epi8)(bg, zero);
  b = ORV_LANE(unpacklo_epi8)(bg, zero);
}
[[gnu::always_inline]] static Raw JoinRaw(V a, V r, V g, V b) {
  const V bg = ORV_LANE(packus_epi16)(b, g), ra = ORV_LANE(packus_epi16)(r, a);
  const V bgi = ORV_LANE(unpacklo_epi8)(bg, ORV_LANE_SI(srli)(bg, 8));
  const V rai = ORV_LANE(unpacklo_epi8)(ra, ORV_LANE_SI(srli)(ra, 8));
  return {ORV_LANE(unpacklo_epi16)(bgi, rai), ORV_LANE(unpackhi_epi16)(bgi, rai)};
}
[[gnu::always_inline]] static void Join(V a, V r, V g, V b, void* p) {
  StoreRaw(p, JoinRaw(a, r, g, b));
}
// Per pixel, m (all ones or zero a 16-bit lane) ? x : y.
[[gnu::always_inline]] static Raw SelectRaw(V m, const Raw& x, const Raw& y) {
  const V lo = ORV_LANE(unpacklo_epi16)(m, m), hi = ORV_LANE(unpackhi_epi16)(m, m);
  return {Select(lo, x.lo, y.lo), Select(hi, x.hi, y.hi)};
}
[[gnu::always_inline]] static Raw SplatRaw(uint32_t v) {
  return {ORV_LANE(set1_epi32)(int(v)), ORV_LANE(set1_epi32)(int(v))};
}
// Per pixel, all ones where m is set (m all ones or zero a 16-bit lane).
[[gnu::always_inline]] static Raw Widen(V m) {
  return {ORV_LANE(unpacklo_epi16)(m, m), ORV_LANE(unpackhi_epi16)(m, m)};
}
// Per pixel, all ones where its top bit is set.
[[gnu::always_inline]] static Raw Top(const Raw& x) {
  return {ORV_LANE(srai_epi32)(x.lo, 31), ORV_LANE(srai_epi32)(x.hi, 31)};
}
// Whether every pixel's top byte is 0 or 255 (with no constants; KeyedOnly takes two).
[[gnu::always_inline]] static bool TopWhole(const Raw& x) {
  const V a = ORV_LANE(cmpeq_epi32)(ORV_LANE(srai_epi32)(x.lo, 24), ORV_LANE(srai_epi32)(x.lo, 31));
  const V b = ORV_LANE(cmpeq_epi32)(ORV_LANE(srai_epi32)(x.hi, 24), ORV_LANE(srai_epi32)(x.hi, 31));
  return All(And(a, b));
}
[[gnu::always_inline]] static Raw AndRaw(const Raw& x, const Raw& y) {
  return {And(x.lo, y.lo), And(x.hi, y.hi)};
}
[[gnu::always_inline]] static Raw Choose(const Raw& m, const Raw& x, const Raw& y) {
  return {Select(m.lo, x.lo, y.lo), Select(m.hi, x.hi, y.hi)};
}
// The bits of x in `keep`, the others of y.
[[gnu::always_inline]] static Raw BitsRaw(const Raw& x, uint32_t keep, const Raw& y) {
  const V k = ORV_LANE(set1_epi32)(int(keep));
  return {Or(And(k, x.lo), ORV_LANE_SI(andnot)(k, y.lo)),
          Or(And(k, x.hi), ORV_LANE_SI(andnot)(k, y.hi))};
}

// One colour over 32-bit pixels: registers of them as they lie in memory, byte by byte.
[[gnu::always_inline]] static V Splat32(uint32_t v) { return ORV_LANE(set1_epi32)(int(v)); }
// Each byte of x plus the byte of k in its place, limited to 255.
[[gnu::always_inline]] static V AddBytes(V x, V k) { return ORV_LANE(adds_epu8)(x, k); }
// Each byte of x: (x f + add) / 255 limited to 255, f in every 16-bit lane, `addOne` add + 1
// in the 16-bit lanes of a pixel's bytes (the same for each pixel). n / 255 is
// ((n + 1) x 257) >> 16 for every n below 65535; where n + 1 saturates, n / 255 is past 255
// anyway and the pack limits it.
[[gnu::always_inline]] static V MixBytes(V x, V f, V addOne) {
  const V zero = ORV_LANE_SI(setzero)(), k = Set(257);
  auto mix = [&](V w) { return MulHigh(AddSat(Mul(w, f), addOne), k); };
  return ORV_LANE(packus_epi16)(mix(ORV_LANE(unpacklo_epi8)(x, zero)),
                                mix(ORV_LANE(unpackhi_epi8)(x, zero)));
}

// The linear mix of upright runs: N pixels mixed across from the rows' mix (MixColumnRows):
// pixel j's column is the 16 bytes at base + 4 left[j], its right texel's weight weight[j];
// each channel (m0 (256 - wx) + m1 wx + 2^23 + 2^15) >> 16 in 32-bit lanes (the 2^23 gives
// back what the rows' mix took off), in the order of Words. (The unit's Columns reads the
// columns of pixel j: j alone, or j and j + 8.)
[[gnu::always_inline]] static void MixColumns(const uint8_t* base, const int32_t* left,
                                              const uint16_t* weight, V out[4]) {
  const V w = Load(weight), iw = Sub(Set(256), w);
  // Each pixel's weight pair, in the order of Raw's halves.
  const V d0 = ORV_LANE(unpacklo_epi16)(iw, w), d1 = ORV_LANE(unpackhi_epi16)(iw, w);
  const V bias = ORV_LANE(set1_epi32)((1 << 23) + (1 << 15));
  auto pixel = [&](int j, V weights) {
    const V m = ORV_LANE(madd_epi16)(Columns(base, left, j), weights);
    return ORV_LANE(srli_epi32)(ORV_LANE(add_epi32)(m, bias), 16);
  };
  out[0] = ORV_LANE(packs_epi32)(pixel(0, ORV_LANE(shuffle_epi32)(d0, 0x00)),
                                 pixel(1, ORV_LANE(shuffle_epi32)(d0, 0x55)));
  out[1] = ORV_LANE(packs_epi32)(pixel(2, ORV_LANE(shuffle_epi32)(d0, 0xAA)),
                                 pixel(3, ORV_LANE(shuffle_epi32)(d0, 0xFF)));
  out[2] = ORV_LANE(packs_epi32)(pixel(4, ORV_LANE(shuffle_epi32)(d1, 0x00)),
                                 pixel(5, ORV_LANE(shuffle_epi32)(d1, 0x55)));
  out[3] = ORV_LANE(packs_epi32)(pixel(6, ORV_LANE(shuffle_epi32)(d1, 0xAA)),
                                 pixel(7, ORV_LANE(shuffle_epi32)(d1, 0xFF)));
}

// Upright linear runs of many rows: two rows' mixes across (as Across gives them) mixed down,
// (a (256 - wy) + b wy + 2^23 + 2^15) >> 16 a channel (the 2^23 gives back what Across took
// off), in the order of Words.
[[gnu::always_inline]] static void Down(const V a[4], const V b[4], int wy, V out[4],
                                        const Constants& k = Made()) {
  const V w = ORV_LANE(set1_epi32)(wy << 16 | (256 - wy));
  auto half = [&](V pairs) {
    return ORV_LANE(srli_epi32)(ORV_LANE(add_epi32)(ORV_LANE(madd_epi16)(pairs, w), k.down), 16);
  };
  for (int k = 0; k < 4; ++k)
    out[k] = ORV_LANE(packs_epi32)(half(ORV_LANE(unpacklo_epi16)(a[k], b[k])),
                                   half(ORV_LANE(unpackhi_epi16)(a[k], b[k])));
}
// x y / 255, truncated, for x and y up to 255: (x y + 1) 257, the top half.
[[gnu::always_inline]] static V ProductDiv255(V x, V y) {
  return MulHigh(Add(Mul(x, y), Set(1)), Set(257));
}

#undef ORV_LANE
#undef ORV_LANE_SI
