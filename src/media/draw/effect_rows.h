#pragma once
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/numeric.h"
#include "media/draw/effect_pixels.h"

// The effect blits a row at a time: each blend is a loop over a row of source and target pixels
// chosen once per blit, for the pixel width and the channel layout, with no test of the blit's
// state inside it. Source pixels of value 0 leave the target pixel as it is. Every row gives the
// very pixels the per-pixel operations of effect_pixels.h give; where a row has no exact fast
// form (an odd channel layout, an alpha whose fixed-point form is not exact) it runs those.
namespace moDraw::effect {

// The display's two channel layouts, which have the fast rows.
enum class Layout { Other, Rgb565, Xrgb8888 };

inline Layout LayoutOf(const Channels& c) {
  auto is = [&](uint32_t r, uint32_t g, uint32_t b, int rs, int gs, int bs) {
    return c.max[0] == r && c.max[1] == g && c.max[2] == b && c.shift[0] == rs &&
           c.shift[1] == gs && c.shift[2] == bs;
  };
  if (is(31, 63, 31, 11, 5, 0)) return Layout::Rgb565;
  if (is(255, 255, 255, 16, 8, 0)) return Layout::Xrgb8888;
  return Layout::Other;
}

// The alpha blend d (1 - a) + s a in exact fixed point. With 0 <= a <= 1 both factors are
// dyadic: 1 - a (rounded to a float, as the blend takes it) is a multiple of 2^-24 and a one of
// 2^-(24 + shift). Each channel result is then
//   floor((d x inverse 2^24 + floor(s x a 2^(24 + shift) / 2^shift)) / 2^24),
// a sum below 2^32, and the blend's double sum is exact too (under 2^53), so both truncate to
// the same channel value. Other alphas have no such form and take the per-pixel operation.
struct FixedAlpha {
  uint32_t inverse = 0;  // (1 - a) x 2^24, at most 2^24
  uint32_t alpha = 0;    // a x 2^(24 + shift), at most 2^24
  int shift = 0;         // 0 .. 15

  static bool Make(float a, FixedAlpha& out) {
    if (!(a >= 0.0f && a <= 1.0f)) return false;
    // Products with powers of two, exact in double.
    const double inverse = double(static_cast<float>(1.0f - a)) * 16777216.0;
    if (inverse != std::floor(inverse) || inverse < 0 || inverse > 16777216.0) return false;
    double scaled = double(a) * 16777216.0;
    for (int shift = 0; shift < 16; ++shift, scaled *= 2.0) {
      if (scaled != std::floor(scaled)) continue;
      if (scaled > 16777216.0) return false;
      out.inverse = uint32_t(inverse);
      out.alpha = uint32_t(scaled);
      out.shift = shift;
      return true;
    }
    return false;
  }
};

namespace rows {

// The alpha rows 256 bits a step where the processor can (effect_rows_avx2.cpp): how many
// pixels from the start they did, whole steps only.
int64_t AlphaRowWide(const uint32_t* s, uint32_t* d, int64_t n, const FixedAlpha& f);
int64_t AlphaRowWide(const uint16_t* s, uint16_t* d, int64_t n, const FixedAlpha& f);
bool HasWideUnit();
// Lets the tests hold the SSE2 rows to the same pixels on a processor with the wide unit.
void AllowWideUnit(bool allow);

// The fixed-point factors as (target, source) pairs of 16-bit multipliers: a channel sum is
//   (d hi(inverse) + s hi(whole)) 2^12 + d lo(inverse) + s lo(whole) + (s rest >> shift)
// with whole = alpha >> shift, rest its low shift bits, and hi, lo the 12-bit halves; each
// bracket is one multiply-add of a (target, source) pair of channel values.
struct AlphaPairs {
  __m128i high, low, part, shift;
  bool exact;  // no shift: the third term is 0
  explicit AlphaPairs(const FixedAlpha& f) {
    const uint32_t whole = f.alpha >> f.shift, rest = f.alpha & ((1u << f.shift) - 1);
    auto pair = [](uint32_t target, uint32_t source) {
      return _mm_set1_epi32(int(target | source << 16));
    };
    high = pair(f.inverse >> 12, whole >> 12);
    low = pair(f.inverse & 0xFFF, whole & 0xFFF);
    part = pair(0, rest);
    shift = _mm_cvtsi32_si128(f.shift);
    exact = f.shift == 0;
  }
};

// Four channel results as 32-bit lanes from four (target, source) pairs of 16-bit lanes.
template <bool Exact>
inline __m128i BlendPairs(__m128i pairs, const AlphaPairs& k) {
  __m128i t = _mm_add_epi32(_mm_slli_epi32(_mm_madd_epi16(pairs, k.high), 12),
                            _mm_madd_epi16(pairs, k.low));
  if constexpr (!Exact) t = _mm_add_epi32(t, _mm_srl_epi32(_mm_madd_epi16(pairs, k.part), k.shift));
  return _mm_srli_epi32(t, 24);
}

// Eight channel results as 16-bit lanes from eight target and eight source values.
template <bool Exact>
inline __m128i BlendLanes(__m128i d, __m128i s, const AlphaPairs& k) {
  return _mm_packs_epi32(BlendPairs<Exact>(_mm_unpacklo_epi16(d, s), k),
                         BlendPairs<Exact>(_mm_unpackhi_epi16(d, s), k));
}

// The target where the source is 0, else the result.
inline __m128i Keep32(__m128i s, __m128i d, __m128i result) {
  const __m128i zero = _mm_cmpeq_epi32(s, _mm_setzero_si128());
  return _mm_or_si128(_mm_and_si128(zero, d), _mm_andnot_si128(zero, result));
}
inline __m128i Keep16(__m128i s, __m128i d, __m128i result) {
  const __m128i zero = _mm_cmpeq_epi16(s, _mm_setzero_si128());
  return _mm_or_si128(_mm_and_si128(zero, d), _mm_andnot_si128(zero, result));
}

// Fewer pixels than a register holds (2 .. 14 bytes), read into the low bytes of a register
// and written back from it, in pieces of 8, 4 and 2 bytes through 64-bit integers: a row's last
// part is short, and a call for it would cost more than the pixels. (Through a zeroed buffer
// the compiler has put such pieces in MMX registers, which leave the x87 unit unusable.)
namespace part {

inline uint64_t Load(const uint8_t* b, size_t bytes) {  // bytes < 8
  uint64_t v = 0;
  size_t at = 0;
  if (bytes & 4) {
    uint32_t w;
    std::memcpy(&w, b, 4);
    v = w;
    at = 4;
  }
  if (bytes & 2) {
    uint16_t h;
    std::memcpy(&h, b + at, 2);
    v |= uint64_t(h) << (8 * at);
  }
  return v;
}

inline void Store(uint8_t* b, size_t bytes, uint64_t v) {  // bytes < 8
  size_t at = 0;
  if (bytes & 4) {
    const uint32_t w = uint32_t(v);
    std::memcpy(b, &w, 4);
    at = 4;
  }
  if (bytes & 2) {
    const uint16_t h = uint16_t(v >> (8 * at));
    std::memcpy(b + at, &h, 2);
  }
}

}  // namespace part

template <typename P>
inline __m128i LoadPart(const P* from, int64_t count) {
  const auto* b = reinterpret_cast<const uint8_t*>(from);
  const size_t bytes = size_t(count) * sizeof(P);
  uint64_t lo, hi = 0;
  if (bytes >= 8) {
    std::memcpy(&lo, b, 8);
    hi = part::Load(b + 8, bytes - 8);
  } else {
    lo = part::Load(b, bytes);
  }
  return _mm_set_epi64x(int64_t(hi), int64_t(lo));
}

template <typename P>
inline void StorePart(P* to, int64_t count, __m128i v) {
  auto* b = reinterpret_cast<uint8_t*>(to);
  const size_t bytes = size_t(count) * sizeof(P);
  const uint64_t lo = uint64_t(_mm_cvtsi128_si64(v));
  if (bytes >= 8) {
    std::memcpy(b, &lo, 8);
    part::Store(b + 8, bytes - 8, uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v))));
  } else {
    part::Store(b, bytes, lo);
  }
}

// Runs `block` (which takes and gives one register of pixels) over a row, the last part of the
// row read and written in part (the other lanes 0) so that nothing past the row is touched.
template <typename P, typename Block>
void EachBlock(const P* s, P* d, int64_t n, const Block& block) {
  constexpr int64_t kLanes = 16 / sizeof(P);
  int64_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // A block of transparent source pixels leaves the target as it is: it is not even read.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(sv, _mm_setzero_si128())) == 0xFFFF) continue;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), block(sv, dv));
  }
  if (i == n) return;
  StorePart(d + i, n - i, block(LoadPart(s + i, n - i), LoadPart(d + i, n - i)));
}

// The three 5-6-5 channels of eight pixels as 16-bit lanes, and back.
struct Split565 {
  __m128i r, g, b;
  explicit Split565(__m128i p)
      : r(_mm_srli_epi16(p, 11)),
        g(_mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(63))),
        b(_mm_and_si128(p, _mm_set1_epi16(31))) {}
};
inline __m128i Join565(__m128i r, __m128i g, __m128i b) {
  r = _mm_min_epi16(r, _mm_set1_epi16(31));
  g = _mm_min_epi16(g, _mm_set1_epi16(63));
  b = _mm_min_epi16(b, _mm_set1_epi16(31));
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
}

}  // namespace rows

// Asks for the cache lines of a row of n pixels ahead of their use.
template <typename P>
inline void FetchAhead(const P* row, int64_t n) {
  const char* p = reinterpret_cast<const char*>(row);
  const char* end = reinterpret_cast<const char*>(row + n);
  for (; p < end; p += 64) _mm_prefetch(p, _MM_HINT_T0);
  _mm_prefetch(end - 1, _MM_HINT_T0);
}

// The source pixel as it is. Copying again what was copied changes nothing, so a row's last
// part is the register's worth of pixels that ends the row, overlapping the one before; and
// every register is copied, transparent or not, as the test would cost more than the copy
// where a sprite's edge makes it go either way.
template <typename P>
struct CopyRow {
  static __m128i Block(__m128i sv, __m128i dv) {
    if constexpr (sizeof(P) == 4)
      return rows::Keep32(sv, dv, sv);
    else
      return rows::Keep16(sv, dv, sv);
  }
  void operator()(const P* s, P* d, int64_t n) const {
    constexpr int64_t kLanes = 16 / sizeof(P);
    if (n < kLanes) {
      for (int64_t i = 0; i < n; ++i) d[i] = s[i] ? s[i] : d[i];
      return;
    }
    auto copy = [&](int64_t i) {
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Block(sv, dv));
    };
    for (int64_t i = 0; i + kLanes <= n; i += kLanes) copy(i);
    copy(n - kLanes);
  }
};

// Each channel the sum of the two halved channels.
template <typename P>
struct HalfRow {
  uint32_t mask;
  void operator()(const P* s, P* d, int64_t n) const {
    if constexpr (sizeof(P) == 4) {
      const __m128i m = _mm_set1_epi32(int(mask));
      rows::EachBlock(s, d, n, [&](__m128i sv, __m128i dv) {
        const __m128i r = _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(sv, 1), m),
                                        _mm_and_si128(_mm_srli_epi32(dv, 1), m));
        return rows::Keep32(sv, dv, r);
      });
    } else {
      const __m128i m = _mm_set1_epi16(short(mask));
      rows::EachBlock(s, d, n, [&](__m128i sv, __m128i dv) {
        const __m128i r = _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(sv, 1), m),
                                        _mm_and_si128(_mm_srli_epi16(dv, 1), m));
        return rows::Keep16(sv, dv, r);
      });
    }
  }
};

// Any per-pixel operation of effect_pixels.h over a row.
template <typename P, typename Op>
struct PixelRow {
  Op op;
  void operator()(const P* s, P* d, int64_t n) const {
    for (int64_t i = 0; i < n; ++i)
      if (P v = s[i]) d[i] = P(op(v, d[i]));
  }
};

// d (1 - a) + s a in the fixed point of FixedAlpha, for the display's layout of P.
template <typename P>
struct AlphaRow {
  FixedAlpha f;
  bool wide = rows::HasWideUnit();
  explicit AlphaRow(const FixedAlpha& fixed) : f(fixed) {}

  void operator()(const P* s, P* d, int64_t n) const {
    if (wide && n >= 16 / int64_t(sizeof(P)) * 2) {
      const int64_t done = rows::AlphaRowWide(s, d, n, f);
      s += done;
      d += done;
      n -= done;
      if (n == 0) return;
    }
    const rows::AlphaPairs k(f);
    if (k.exact)
      Run<true>(s, d, n, k);
    else
      Run<false>(s, d, n, k);
  }

  template <bool Exact>
  static void Run(const P* s, P* d, int64_t n, const rows::AlphaPairs& k) {
    if constexpr (sizeof(P) == 4) {
      const __m128i channels = _mm_set1_epi32(0x00FFFFFF);
      rows::EachBlock(s, d, n, [=](__m128i sv, __m128i dv) {
        const __m128i zero = _mm_setzero_si128();
        // The channel bytes widened to 16 bits: target and source of one pixel side by side.
        const __m128i lo =
            rows::BlendLanes<Exact>(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), k);
        const __m128i hi =
            rows::BlendLanes<Exact>(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), k);
        return rows::Keep32(sv, dv, _mm_and_si128(_mm_packus_epi16(lo, hi), channels));
      });
    } else {
      rows::EachBlock(s, d, n, [=](__m128i sv, __m128i dv) {
        const rows::Split565 a(sv), b(dv);
        const __m128i r = rows::Join565(rows::BlendLanes<Exact>(b.r, a.r, k),
                                        rows::BlendLanes<Exact>(b.g, a.g, k),
                                        rows::BlendLanes<Exact>(b.b, a.b, k));
        return rows::Keep16(sv, dv, r);
      });
    }
  }
};

// d + s per channel, at most the channel maximum, for the display's layout of P.
template <typename P>
struct AddRow {
  void operator()(const P* s, P* d, int64_t n) const {
    if constexpr (sizeof(P) == 4) {
      const __m128i channels = _mm_set1_epi32(0x00FFFFFF);
      rows::EachBlock(s, d, n, [&](__m128i sv, __m128i dv) {
        return rows::Keep32(sv, dv, _mm_and_si128(_mm_adds_epu8(sv, dv), channels));
      });
    } else {
      rows::EachBlock(s, d, n, [&](__m128i sv, __m128i dv) {
        const rows::Split565 a(sv), b(dv);
        const __m128i r = rows::Join565(_mm_add_epi16(a.r, b.r), _mm_add_epi16(a.g, b.g),
                                        _mm_add_epi16(a.b, b.b));
        return rows::Keep16(sv, dv, r);
      });
    }
  }
};

// d + trunc(s x k) per channel, at most the channel maximum: the scaled source channels are
// made once per blit. Where the display's layout has the fast row and every scaled channel value
// is (v m) >> 16 for one 16-bit multiplier m (checked against the table for every v, so the
// pixels are the table's), the channels are scaled and added eight at a time.
template <typename P>
struct ScaledAddRow {
  Channels c;
  std::array<int64_t, 256> added{};
  bool tabled = false;
  bool multiplied = false;
  uint16_t multiplier = 0;
  AddOp op;

  ScaledAddRow(const Channels& channels, double k) : c(channels), op{channels, k, true} {
    uint32_t top = std::max({c.max[0], c.max[1], c.max[2]});
    tabled = top < added.size();
    if (!tabled) return;
    for (uint32_t v = 0; v <= top; ++v) added[v] = TruncToInt(double(v) * k);
    const Layout layout = LayoutOf(c);
    if (layout != (sizeof(P) == 2 ? Layout::Rgb565 : Layout::Xrgb8888)) return;
    if (!(k >= 0.0 && k < 1.0)) return;
    const int64_t guess = int64_t(std::ceil(k * 65536.0));
    for (int64_t m = std::max<int64_t>(0, guess - 1); m <= std::min<int64_t>(65535, guess + 1);
         ++m) {
      bool same = true;
      for (uint32_t v = 0; v <= top && same; ++v) same = ((int64_t(v) * m) >> 16) == added[v];
      if (same) {
        multiplied = true;
        multiplier = uint16_t(m);
        return;
      }
    }
  }
  void operator()(const P* s, P* d, int64_t n) const {
    if (!tabled) return PixelRow<P, AddOp>{op}(s, d, n);
    if (multiplied) return Multiplied(s, d, n);
    for (int64_t i = 0; i < n; ++i) {
      const uint32_t v = s[i];
      if (!v) continue;
      const uint32_t t = d[i];
      uint32_t out = 0;
      for (int k = 0; k < 3; ++k) {
        const int64_t dc = (t >> c.shift[k]) & c.max[k], sc = (v >> c.shift[k]) & c.max[k];
        out |= Saturate(dc + added[size_t(sc)], c.max[k]) << c.shift[k];
      }
      d[i] = P(out);
    }
  }
  void Multiplied(const P* s, P* d, int64_t n) const {
    const __m128i m = _mm_set1_epi16(short(multiplier));
    if constexpr (sizeof(P) == 4) {
      const __m128i channels = _mm_set1_epi32(0x00FFFFFF);
      rows::EachBlock(s, d, n, [&](__m128i sv, __m128i dv) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(sv, zero), m);
        const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(sv, zero), m);
        const __m128i sum = _mm_adds_epu8(_mm_packus_epi16(lo, hi), dv);
        return rows::Keep32(sv, dv, _mm_and_si128(sum, channels));
      });
    } else {
      rows::EachBlock(s, d, n, [&](__m128i sv, __m128i dv) {
        const rows::Split565 a(sv), b(dv);
        const __m128i r = rows::Join565(_mm_add_epi16(b.r, _mm_mulhi_epu16(a.r, m)),
                                        _mm_add_epi16(b.g, _mm_mulhi_epu16(a.g, m)),
                                        _mm_add_epi16(b.b, _mm_mulhi_epu16(a.b, m)));
        return rows::Keep16(sv, dv, r);
      });
    }
  }
};

// Calls `run` with the row of the blend: the fast one where the layout has it, else the
// per-pixel operation.
enum class Blend { Copy, Half, Alpha, Add, AddScaled };

template <typename P, typename Run>
int WithRow(const State& d, Blend blend, float strength, const Run& run) {
  const Channels c = ChannelsOf(d);
  const Layout layout = LayoutOf(c);
  const bool fast = layout == (sizeof(P) == 2 ? Layout::Rgb565 : Layout::Xrgb8888);
  switch (blend) {
    case Blend::Copy:
      return run(CopyRow<P>{});
    case Blend::Half:
      return run(HalfRow<P>{sizeof(P) == 2 ? d.HalfPixelMask : d.HalfPixelMask2});
    case Blend::Alpha: {
      FixedAlpha f;
      if (fast && FixedAlpha::Make(strength, f)) return run(AlphaRow<P>(f));
      return run(PixelRow<P, AlphaOp>{AlphaOp(c, strength)});
    }
    case Blend::Add:
      if (fast) return run(AddRow<P>{});
      return run(PixelRow<P, AddOp>{AddOp{c, 1.0, false}});
    case Blend::AddScaled:
      return run(ScaledAddRow<P>(c, strength));
  }
  return 0;
}

}  // namespace moDraw::effect
