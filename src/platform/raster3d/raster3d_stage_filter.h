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

// The source colour of a group from its taps.
template <class W, PixelFormat F, bool Linear, class Taps>
[[gnu::always_inline]] inline Px<W> Filter(const Taps& k) {
  Px<W> c = Decode<W, F>(k.c[0]);
  if constexpr (Linear) {
    const Px<W> c10 = Decode<W, F>(k.c[1]), c01 = Decode<W, F>(k.c[2]), c11 = Decode<W, F>(k.c[3]);
    const auto wx = W::Load(k.wx), wy = W::Load(k.wy);
    const auto iwx = W::Sub(W::Set(256), wx), iwy = W::Sub(W::Set(256), wy);
    c.a = Mix<W>(c.a, c10.a, c01.a, c11.a, iwx, wx, iwy, wy);
    c.r = Mix<W>(c.r, c10.r, c01.r, c11.r, iwx, wx, iwy, wy);
    c.g = Mix<W>(c.g, c10.g, c01.g, c11.g, iwx, wx, iwy, wy);
    c.b = Mix<W>(c.b, c10.b, c01.b, c11.b, iwx, wx, iwy, wy);
  }
  return c;
}

}  // namespace
}  // namespace platform::raster
