#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine.h"
#include "media/draw/pixel_format.h"
#include "media/draw/primitives.h"
#include "particles/particle_draw.h"

// The pixel primitives the particle styles draw with, inlined over the target a drawer locked:
// the same pixels as moDraw's pixels and lines in clip mode 1, without finding the target,
// the clip and the colour again for every pixel. A line with an end outside the clip goes
// to moDraw's own line.
// A colour converted once for the pixel format, with its channels as the saturating sum adds
// them.
inline ParticleInk ParticleInkOf(const moDraw::State& s, uint32_t colour) {
  return {colour, moDraw::ColorToPixel(s, colour), ((colour & 0xFF) * (s.RedMax + 1)) >> 8,
          ((colour >> 8 & 0xFF) * (s.GreenMax + 1)) >> 8,
          ((colour >> 16 & 0xFF) * (s.BlueMax + 1)) >> 8};
}

template <typename P>
struct ParticleCanvas {
  const ParticleDrawer& d;

  bool Inside(int64_t x, int64_t y) const {
    return x >= d.in.left && x < d.in.right && y >= d.in.top && y < d.in.bottom;
  }
  P& At(int64_t x, int64_t y) const { return reinterpret_cast<P*>(d.pixels)[y * d.pitch + x]; }

  using Ink = ParticleInk;
  Ink InkOf(uint32_t colour) const { return ParticleInkOf(d.e->draw, colour); }
  // Only what storing the colour needs.
  Ink PlainInkOf(uint32_t colour) const {
    return {colour, moDraw::ColorToPixel(d.e->draw, colour), 0, 0, 0};
  }
  static uint32_t SumChannel(uint32_t p, uint32_t max, int shift, uint32_t add) {
    return std::min(((p >> shift) & max) + add, max) << shift;
  }
  uint32_t Sum(uint32_t p, const Ink& k) const {
    const moDraw::State& s = d.e->draw;
    return SumChannel(p, s.RedMax, s.RedShift, k.red) |
           SumChannel(p, s.GreenMax, s.GreenShift, k.green) |
           SumChannel(p, s.BlueMax, s.BlueShift, k.blue);
  }

  void Put(int x, int y, const Ink& k) const {
    if (d.pixels && Inside(x, y)) At(x, y) = P(k.pixel);
  }
  void Add(int x, int y, const Ink& k) const {
    if (d.pixels && Inside(x, y)) {
      P& p = At(x, y);
      p = P(Sum(p, k));
    }
  }
  void AddFromLeft(int x, int y, const Ink& k) const {
    if (d.pixels && Inside(x, y) && int64_t(x) - 1 >= d.in.left)
      At(x, y) = P(Sum(At(int64_t(x) - 1, y), k));
  }

  template <bool kAdd>
  void Line(int x1, int y1, int x2, int y2, const Ink& k) const {
    if (!d.pixels) return;
    // Every point of the walk lies between the ends on both axes: ends beyond the same edge
    // leave nothing to draw.
    const platform::Rect& r = d.in;
    if ((x1 < r.left && x2 < r.left) || (x1 >= r.right && x2 >= r.right) ||
        (y1 < r.top && y2 < r.top) || (y1 >= r.bottom && y2 >= r.bottom))
      return;
    if (!Inside(x1, y1) || !Inside(x2, y2)) {
      Engine& e = *d.e;
      if constexpr (sizeof(P) == 2)
        kAdd ? moDraw::DrawLineAdd16(e, x1, y1, x2, y2, k.colour, 1)
             : moDraw::DrawLine16(e, x1, y1, x2, y2, k.colour, 1);
      else
        kAdd ? moDraw::DrawLineAdd32(e, x1, y1, x2, y2, k.colour, 1)
             : moDraw::DrawLine32(e, x1, y1, x2, y2, k.colour, 1);
      return;
    }
    // Both ends inside: Bresenham's walk from the end with the smaller major coordinate,
    // every point inside.
    auto plot = [&](int x, int y) {
      P& p = At(x, y);
      p = kAdd ? P(Sum(p, k)) : P(k.pixel);
    };
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx <= 1 && dy <= 1) {  // the walk plots just the ends
      plot(x1, y1);
      if (dx + dy != 0) plot(x2, y2);
    } else if (dx > dy) {
      if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
      const int step = y2 > y1 ? 1 : -1;
      int err = dx >> 1, y = y1;
      plot(x1, y);
      for (int x = x1 + 1; x <= x2; ++x) {
        err -= dy;
        if (err < 0) err += dx, y += step;
        plot(x, y);
      }
    } else {
      if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
      const int step = x2 > x1 ? 1 : -1;
      int err = dy >> 1, x = x1;
      plot(x, y1);
      for (int y = y1 + 1; y <= y2; ++y) {
        err -= dx;
        if (err < 0) err += dy, x += step;
        plot(x, y);
      }
    }
  }
};
