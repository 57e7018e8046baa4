#pragma once
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "common/numeric.h"
#include "media/draw/effect_pixels.h"
#include "media/draw/effect_rows.h"
#include "media/draw/turn_steps.h"

// The source pixels of a run of a turn's row, gathered into a row of their own for the blend:
// the run's columns all read inside the picture and both its values keep their signs, so each
// column's quotients come from whole-number steps (turn_steps.h) that give the very quotients
// the division gives.
namespace moDraw::turn {

// The walkers' strides, lane by lane: lane l starts l columns on from the run's first column
// (a remainder to add and the byte offset of the whole quotients), and all lanes move on by
// the lanes' count of columns a step.
struct Lanes {
  alignas(32) int32_t restX[8], restY[8], offset[8];
  int32_t stepRestX[2], stepRestY[2], stepOffset[2];  // four columns on, eight columns on
  // The whole quotients themselves, for the zoomed gathering.
  alignas(32) int32_t wholeX[8], wholeY[8];
  int32_t stepWholeX[2], stepWholeY[2];
};

// What the gathering of one blit takes from it: the source rectangle's corner, the centring
// offsets, 1 / zoom, and the two values' steps along a row (C for the column's, S for the
// row's), also as the walkers' strides.
struct Gathering {
  int64_t left, top, ox, oy;
  double inverse;
  int64_t cosine, sine;
  int64_t pitch;
  bool wide;  // 32-bit pixels eight columns a step
  Lanes lanes;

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
        pitch(px.srcPitch),
        wide(sizeof(P) == 4 && effect::rows::HasWideUnit()) {
    constexpr int64_t size = int64_t(sizeof(P));
    auto offset = [&](const Stride& x, const Stride& y) {
      return int32_t(x.whole * size + y.whole * pitch);
    };
    for (int l = 0; l < 8; ++l) {
      const Stride x(l * cosine), y(l * sine);
      lanes.restX[l] = x.part;
      lanes.restY[l] = y.part;
      lanes.offset[l] = offset(x, y);
      lanes.wholeX[l] = int32_t(x.whole);
      lanes.wholeY[l] = int32_t(y.whole);
    }
    for (int w = 0; w < 2; ++w) {
      const Stride x(4 * (w + 1) * cosine), y(4 * (w + 1) * sine);
      lanes.stepRestX[w] = x.part;
      lanes.stepRestY[w] = y.part;
      lanes.stepOffset[w] = offset(x, y);
      lanes.stepWholeX[w] = int32_t(x.whole);
      lanes.stepWholeY[w] = int32_t(y.whole);
    }
  }
};

// The byte offset in the source of the pixel at the two walks' quotients, unzoomed.
template <typename P>
int64_t OffsetOf(const Gathering& g, const Walk& wx, const Walk& wy) {
  return (g.top + wy.quotient - g.oy) * g.pitch +
         (g.left + wx.quotient - g.ox) * int64_t(sizeof(P));
}

// The unzoomed gathering of 32-bit pixels eight columns a step, where the processor has the
// wide unit (turn_gather_avx2.cpp): the same walkers, the pixels fetched by the unit's gather,
// lanes past the run not read at all. `out` has room for seven pixels past the run.
void GatherWide(const uint8_t* src, int32_t pitch, const Lanes& lanes, int32_t restX, int32_t restY,
                int32_t start, int64_t n, uint32_t* out);

// The zoomed gathering of 32-bit pixels eight columns a step with the wide unit: the quotients'
// indices walk in the lanes, and the places and pixels come by the unit's gather.
void GatherZoomedWide(const uint8_t* src, const Lanes& lanes, const int32_t* columns,
                      const int32_t* rows, int32_t restX, int32_t restY, int32_t ix, int32_t iy,
                      int64_t n, uint32_t* out);

// Remainders that passed 359 carry into the quotient: the mask of the lanes that carry, and
// the remainders brought back below 360.
inline __m128i Carry(__m128i& rest) {
  const __m128i carries = _mm_cmpgt_epi32(rest, _mm_set1_epi32(359));
  rest = _mm_sub_epi32(rest, _mm_and_si128(carries, _mm_set1_epi32(360)));
  return carries;
}

// Unzoomed: the source pixel's byte offset walks with the quotients, four walkers side by side
// in one register, each four columns a step. `out` has room for seven pixels past the run;
// lanes past its end read the picture's first pixel there. Offsets stay below 2^31: a picture
// holds at most 2^25 pixels.
template <typename P>
void Gather(const effect::LockedPair<P>& px, const Gathering& g, Line lu, Line lv, int64_t i0,
            int64_t i1, P* out) {
  const int64_t n = i1 - i0;
  const Walk wx = Walk::At(lu.At(i0)), wy = Walk::At(lv.At(i0));
  const int32_t start = int32_t(OffsetOf<P>(g, wx, wy));
  if constexpr (sizeof(P) == 4) {
    if (g.wide) {
      GatherWide(px.src, int32_t(g.pitch), g.lanes, wx.rest, wy.rest, start, n, out);
      return;
    }
  }
  const Lanes& t = g.lanes;
  auto lane = [](const int32_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v)); };
  const __m128i size = _mm_set1_epi32(int32_t(sizeof(P))), pitch = _mm_set1_epi32(int32_t(g.pitch));
  __m128i rx = _mm_add_epi32(_mm_set1_epi32(wx.rest), lane(t.restX));
  __m128i ry = _mm_add_epi32(_mm_set1_epi32(wy.rest), lane(t.restY));
  __m128i carries = _mm_add_epi32(_mm_and_si128(Carry(rx), size), _mm_and_si128(Carry(ry), pitch));
  __m128i at = _mm_add_epi32(_mm_set1_epi32(start), _mm_add_epi32(lane(t.offset), carries));
  const __m128i stepX = _mm_set1_epi32(t.stepRestX[0]), stepY = _mm_set1_epi32(t.stepRestY[0]);
  const __m128i stepAt = _mm_set1_epi32(t.stepOffset[0]);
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
  for (; k + 4 <= n; k += 4) {
    put(k, at);
    rx = _mm_add_epi32(rx, stepX);
    ry = _mm_add_epi32(ry, stepY);
    carries = _mm_add_epi32(_mm_and_si128(Carry(rx), size), _mm_and_si128(Carry(ry), pitch));
    at = _mm_add_epi32(at, _mm_add_epi32(stepAt, carries));
  }
  // The last columns, none to three (taken without a test, which would go either way); the
  // other lanes read offset 0.
  const __m128i inside =
      _mm_cmpgt_epi32(_mm_set1_epi32(int32_t(n - k)), _mm_setr_epi32(0, 1, 2, 3));
  put(k, _mm_and_si128(at, inside));
}

// Zoomed: the quotients walk, and each is zoomed as the per-pixel mapping zooms it,
// trunc(quotient / zoom) through a double.
template <typename P>
void GatherZoomed(const effect::LockedPair<P>& px, const Gathering& g, Line lu, Line lv, int64_t i0,
                  int64_t i1, P* out) {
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

// The zoomed quotients' source places made once per blit: for each quotient q of [q0, q0 +
// count) that lands inside the picture, the byte offset of its zoomed column (or row) in the
// source, trunc(q / zoom) through a double as the per-pixel mapping makes it. A run's columns
// all land inside, so their quotients all have an entry.
struct ZoomedPlaces {
  static constexpr int64_t kMost = 1024;
  int64_t q0 = 0, count = 0;
  int32_t offset[kMost];

  // False where the quotients are too many to hold (a picture of over a thousand columns or
  // rows as zoomed, which keeps the per-pixel zooming).
  bool Make(int64_t from, int64_t to, double inverse, int64_t start, int64_t unit) {
    q0 = from;
    count = to - from;
    if (count < 0 || count > kMost) return false;
    for (int64_t i = 0; i < count; ++i)
      offset[i] = int32_t((start + TruncToInt(inverse * double(from + i))) * unit);
    return true;
  }
};

// Zoomed, through the places made once per blit: the quotients walk as in GatherZoomed and
// index the two tables.
template <typename P>
void GatherZoomedPlaces(const effect::LockedPair<P>& px, const Gathering& g,
                        const ZoomedPlaces& columns, const ZoomedPlaces& rows, Line lu, Line lv,
                        int64_t i0, int64_t i1, P* out) {
  const Walk wx = Walk::At(lu.At(i0)), wy = Walk::At(lv.At(i0));
  const Stride stepX(g.cosine), stepY(g.sine);
  int64_t ix = wx.quotient - g.ox - columns.q0, iy = wy.quotient - g.oy - rows.q0;
  int32_t rx = wx.rest, ry = wy.rest;
  const uint8_t* src = px.src;
  if constexpr (sizeof(P) == 4) {
    if (g.wide) {
      GatherZoomedWide(src, g.lanes, columns.offset, rows.offset, rx, ry, int32_t(ix), int32_t(iy),
                       i1 - i0, out);
      return;
    }
  }
  for (int64_t k = 0; k < i1 - i0; ++k) {
    std::memcpy(&out[k], src + rows.offset[iy] + columns.offset[ix], sizeof(P));
    rx += stepX.part;
    ry += stepY.part;
    const bool carriesX = rx >= 360, carriesY = ry >= 360;
    rx -= carriesX ? 360 : 0;
    ry -= carriesY ? 360 : 0;
    ix += stepX.whole + carriesX;
    iy += stepY.whole + carriesY;
  }
}

}  // namespace moDraw::turn
