#pragma once
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "common/numeric.h"
#include "media/draw/effect_pixels.h"
#include "media/draw/turn_steps.h"

// The source pixels of a run of a turn's row, gathered into a row of their own for the blend:
// the run's columns all read inside the picture and both its values keep their signs, so each
// column's quotients come from whole-number steps (turn_steps.h) that give the very quotients
// the division gives.
namespace moDraw::turn {

// What the gathering of one blit takes from it: the source rectangle's corner, the centring
// offsets, 1 / zoom, and the two values' steps along a row (C for the column's, S for the
// row's), also as strides of one to four columns for the walkers side by side.
struct Gathering {
  int64_t left, top, ox, oy;
  double inverse;
  int64_t cosine, sine;
  int64_t pitch;
  __m128i laneRestX, laneRestY, laneOffset;  // lanes 0 .. 3: l columns on
  __m128i fourRestX, fourRestY, fourOffset;  // four columns on

  template <typename P>
  Gathering(const effect::LockedPair<P>& px, int64_t left_, int64_t top_, int64_t ox_, int64_t oy_,
            double inverse_, int64_t cosine_, int64_t sine_)
      : left(left_),
        top(top_),
        ox(ox_),
        oy(oy_),
        inverse(inverse_),
        cosine(cosine_),
        sine(sine_),
        pitch(px.srcPitch) {
    constexpr int64_t size = int64_t(sizeof(P));
    alignas(16) int32_t rx[4], ry[4], at[4];
    for (int l = 0; l < 4; ++l) {
      const Stride x(l * cosine), y(l * sine);
      rx[l] = x.part;
      ry[l] = y.part;
      at[l] = int32_t(x.whole * size + y.whole * pitch);
    }
    laneRestX = _mm_load_si128(reinterpret_cast<const __m128i*>(rx));
    laneRestY = _mm_load_si128(reinterpret_cast<const __m128i*>(ry));
    laneOffset = _mm_load_si128(reinterpret_cast<const __m128i*>(at));
    const Stride x(4 * cosine), y(4 * sine);
    fourRestX = _mm_set1_epi32(x.part);
    fourRestY = _mm_set1_epi32(y.part);
    fourOffset = _mm_set1_epi32(int32_t(x.whole * size + y.whole * pitch));
  }
};

// The byte offset in the source of the pixel at the two walks' quotients, unzoomed.
template <typename P>
int64_t OffsetOf(const Gathering& g, const Walk& wx, const Walk& wy) {
  return (g.top + wy.quotient - g.oy) * g.pitch +
         (g.left + wx.quotient - g.ox) * int64_t(sizeof(P));
}

// Remainders that passed 359 carry into the quotient: the mask of the lanes that carry, and
// the remainders brought back below 360.
inline __m128i Carry(__m128i& rest) {
  const __m128i carries = _mm_cmpgt_epi32(rest, _mm_set1_epi32(359));
  rest = _mm_sub_epi32(rest, _mm_and_si128(carries, _mm_set1_epi32(360)));
  return carries;
}

// Unzoomed: the source pixel's byte offset walks with the quotients, four walkers side by side
// in one register, each four columns a step. `out` has room for three pixels past the run;
// lanes past its end read the picture's first pixel there. Offsets stay below 2^31: a picture
// holds at most 2^25 pixels.
template <typename P>
void Gather(const effect::LockedPair<P>& px, const Gathering& g, const Line& lu, const Line& lv,
            int64_t i0, int64_t i1, P* out) {
  const int64_t n = i1 - i0;
  const Walk wx = Walk::At(lu.At(i0)), wy = Walk::At(lv.At(i0));
  const __m128i size = _mm_set1_epi32(int32_t(sizeof(P))), pitch = _mm_set1_epi32(int32_t(g.pitch));
  __m128i rx = _mm_add_epi32(_mm_set1_epi32(wx.rest), g.laneRestX);
  __m128i ry = _mm_add_epi32(_mm_set1_epi32(wy.rest), g.laneRestY);
  __m128i carries = _mm_add_epi32(_mm_and_si128(Carry(rx), size), _mm_and_si128(Carry(ry), pitch));
  __m128i at = _mm_add_epi32(_mm_set1_epi32(int32_t(OffsetOf<P>(g, wx, wy))),
                             _mm_add_epi32(g.laneOffset, carries));
  const uint8_t* src = px.src;
  auto put = [&](int64_t k, __m128i offsets) {
    const uint64_t lo = uint64_t(_mm_cvtsi128_si64(offsets));
    const uint64_t hi = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(offsets, offsets)));
    std::memcpy(&out[k], src + int32_t(uint32_t(lo)), sizeof(P));
    std::memcpy(&out[k + 1], src + int32_t(uint32_t(lo >> 32)), sizeof(P));
    std::memcpy(&out[k + 2], src + int32_t(uint32_t(hi)), sizeof(P));
    std::memcpy(&out[k + 3], src + int32_t(uint32_t(hi >> 32)), sizeof(P));
  };
  int64_t k = 0;
  for (;; k += 4) {
    if (k + 4 > n) break;
    put(k, at);
    rx = _mm_add_epi32(rx, g.fourRestX);
    ry = _mm_add_epi32(ry, g.fourRestY);
    carries = _mm_add_epi32(_mm_and_si128(Carry(rx), size), _mm_and_si128(Carry(ry), pitch));
    at = _mm_add_epi32(at, _mm_add_epi32(g.fourOffset, carries));
  }
  if (k == n) return;
  // The last one to three columns; the other lanes read offset 0.
  const __m128i inside =
      _mm_cmpgt_epi32(_mm_set1_epi32(int32_t(n - k)), _mm_setr_epi32(0, 1, 2, 3));
  put(k, _mm_and_si128(at, inside));
}

// Zoomed: the quotients walk, and each is zoomed as the per-pixel mapping zooms it,
// trunc(quotient / zoom) through a double.
template <typename P>
void GatherZoomed(const effect::LockedPair<P>& px, const Gathering& g, const Line& lu,
                  const Line& lv, int64_t i0, int64_t i1, P* out) {
  const Walk wx = Walk::At(lu.At(i0)), wy = Walk::At(lv.At(i0));
  const Stride stepX(g.cosine), stepY(g.sine);
  int64_t qx = wx.quotient - g.ox, qy = wy.quotient - g.oy;
  int32_t rx = wx.rest, ry = wy.rest;
  for (int64_t k = 0; k < i1 - i0; ++k) {
    const int64_t sx = TruncToInt(g.inverse * double(qx));
    const int64_t sy = TruncToInt(g.inverse * double(qy));
    out[k] = px.SourceRow(g.top + sy)[g.left + sx];
    rx += stepX.part;
    ry += stepY.part;
    const bool carriesX = rx >= 360, carriesY = ry >= 360;
    rx -= carriesX ? 360 : 0;
    ry -= carriesY ? 360 : 0;
    qx += stepX.whole + carriesX;
    qy += stepY.whole + carriesY;
  }
}

}  // namespace moDraw::turn
