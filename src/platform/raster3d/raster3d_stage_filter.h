#pragma once
// Filter: the point sample as it is, or the linear mix of four texels a channel,
// ((c00 (256 - wx) + c10 wx) (256 - wy) + (c01 (256 - wx) + c11 wx) wy + 32768) >> 16,
// exactly, in 16-bit lanes.
#include "platform/raster3d/raster3d_stage_fetch.h"

namespace platform::raster {
namespace {

// (top (256 - wy) + bottom wy + 32768) >> 16 for top and bottom up to 65280: the 32-bit sum
// kept as the high and low halves of the 16-bit products.
template <class W>
[[gnu::always_inline]] inline typename W::V LerpRows(typename W::V top, typename W::V bottom,
                                                     typename W::V iwy, typename W::V wy) {
  using V = typename W::V;
  const V lo1 = W::Mul(top, iwy), hi1 = W::MulHigh(top, iwy);
  const V lo2 = W::Mul(bottom, wy), hi2 = W::MulHigh(bottom, wy);
  const V lo = W::Add(lo1, lo2);
  const V sign = W::Set(-32768);
  // All ones where the low halves carried (their sum lies below either part, unsigned).
  const V carry = W::Greater(W::Xor(lo1, sign), W::Xor(lo, sign));
  const V hi = W::Sub(W::Add(hi1, hi2), carry);
  return W::Add(hi, W::template Right<15>(lo));
}

template <class W>
[[gnu::always_inline]] inline typename W::V Mix(typename W::V c00, typename W::V c10,
                                                typename W::V c01, typename W::V c11,
                                                typename W::V iwx, typename W::V wx,
                                                typename W::V iwy, typename W::V wy) {
  const auto top = W::Add(W::Mul(c00, iwx), W::Mul(c10, wx));
  const auto bottom = W::Add(W::Mul(c01, iwx), W::Mul(c11, wx));
  return LerpRows<W>(top, bottom, iwy, wy);
}

// The linear mix of four 32-bit taps with each pixel's four channels side by side in 16-bit
// lanes (one weight spread over a pixel's channels), as pixman's bilinear filter keeps them:
// the channels are regrouped once, after the mix, not four times before it.
template <class W>
[[gnu::always_inline]] inline void MixWords(const Texels<W, typename W::Raw>& t,
                                            typename W::V (&out)[4]) {
  using V = typename W::V;
  V c00[4], c10[4], c01[4], c11[4], wx[4], wy[4];
  W::Words(t.c00, c00);
  W::Words(t.c10, c10);
  W::Words(t.c01, c01);
  W::Words(t.c11, c11);
  W::Spread(t.wx, wx);
  W::Spread(t.wy, wy);
  const V full = W::Set(256);
  for (int k = 0; k < 4; ++k) {
    const V iwx = W::Sub(full, wx[k]), iwy = W::Sub(full, wy[k]);
    out[k] = Mix<W>(c00[k], c10[k], c01[k], c11[k], iwx, wx[k], iwy, wy[k]);
  }
}
template <class W>
[[gnu::always_inline]] inline typename W::Raw MixPixels(const Texels<W, typename W::Raw>& t) {
  typename W::V out[4];
  MixWords<W>(t, out);
  return W::Bytes(out);
}

// The source colour of a group from its texels.
template <class W, PixelFormat F, bool Linear>
[[gnu::always_inline]] inline Px<W> Filter(const Texels<W, typename W::Raw>& t) {
  return Decode<W, F>(MixPixels<W>(t));
}
template <class W, PixelFormat F, bool Linear>
[[gnu::always_inline]] inline Px<W> Filter(const Texels<W>& t) {
  if constexpr (!Linear) {
    return t.c00;
  } else {
    const auto iwx = W::Sub(W::Set(256), t.wx), iwy = W::Sub(W::Set(256), t.wy);
    return {Mix<W>(t.c00.a, t.c10.a, t.c01.a, t.c11.a, iwx, t.wx, iwy, t.wy),
            Mix<W>(t.c00.r, t.c10.r, t.c01.r, t.c11.r, iwx, t.wx, iwy, t.wy),
            Mix<W>(t.c00.g, t.c10.g, t.c01.g, t.c11.g, iwx, t.wx, iwy, t.wy),
            Mix<W>(t.c00.b, t.c10.b, t.c01.b, t.c11.b, iwx, t.wx, iwy, t.wy)};
  }
}

}  // namespace
}  // namespace platform::raster
