#include "media/draw/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine.h"
#include "media/draw/pixel_format.h"

namespace moDraw {

namespace {

using platform::Rect;

// The rectangle pixels may be stored in: the clip rectangle kept inside the locked surface,
// so that no clip setting can make a primitive write outside the target's memory.
bool Target(const State& d, Rect& inside) {
  if (!d.LockedPixels) return false;
  inside = {std::max(d.ClipRect.left, 0), std::max(d.ClipRect.top, 0),
            std::min(d.ClipRect.right, d.LockedWidth), std::min(d.ClipRect.bottom, d.LockedHeight)};
  return true;
}

bool Inside(const Rect& r, int64_t x, int64_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

template <typename P>
P& At(const State& d, int64_t x, int64_t y) {
  return reinterpret_cast<P*>(d.LockedPixels)[y * d.LockedPitch + x];
}

uint32_t SumChannel(uint32_t p, uint32_t max, int shift, uint32_t channel) {
  uint32_t v = ((p >> shift) & max) + ((channel * (max + 1)) >> 8);
  return std::min(v, max) << shift;
}

uint32_t Sum(const State& d, uint32_t p, uint32_t c) {
  return SumChannel(p, d.RedMax, d.RedShift, c & 0xFF) |
         SumChannel(p, d.GreenMax, d.GreenShift, c >> 8 & 0xFF) |
         SumChannel(p, d.BlueMax, d.BlueShift, c >> 16 & 0xFF);
}

template <typename P>
int Lock(Engine& e) {
  State& d = e.draw;
  if (d.LockedPixels) {
    // Already locked: the inner lock shares the held one when it is for the same target and
    // pixel width, and its unlock leaves the held one standing. Any other is refused.
    if (d.LockedSurface != d.BackSurface || d.LockedPixelBytes != int32_t(sizeof(P))) return 0;
    ++d.LockDepth;
    return 1;
  }
  if (!d.BackSurface) return 0;
  int pitch = 0;
  uint8_t* pixels = d.BackSurface->Lock(pitch);
  if (!pixels) return 0;
  d.LockedPixels = pixels;
  d.LockedPitch = pitch / int(sizeof(P));
  // A routine of the other depth must still stay inside the surface's memory.
  d.LockedWidth = std::min(
      d.LockedPitch, d.BackSurface->Width() * d.BackSurface->BytesPerPixel() / int(sizeof(P)));
  d.LockedHeight = d.BackSurface->Height();
  d.LockedSurface = d.BackSurface;
  d.LockedPixelBytes = int32_t(sizeof(P));
  d.LockDepth = 1;
  return 1;
}

template <typename P>
int Put(Engine& e, int x, int y, uint32_t colour) {
  const State& d = e.draw;
  Rect in;
  if (!Target(d, in) || !Inside(in, x, y)) return 0;
  At<P>(d, x, y) = P(ColorToPixel(d, colour));
  return 1;
}

template <typename P>
uint32_t SumAt(Engine& e, int x, int y, uint32_t colour) {
  const State& d = e.draw;
  Rect in;
  // Outside the surface there is no pixel to read: the sum is the colour's own.
  uint32_t p = Target(d, in) && x >= 0 && y >= 0 && x < d.LockedWidth && y < d.LockedHeight
                   ? At<P>(d, x, y)
                   : 0;
  return Sum(d, p, colour);
}

template <typename P>
int PutAdd(Engine& e, int x, int y, uint32_t colour, int from) {
  const State& d = e.draw;
  Rect in;
  if (!Target(d, in) || !Inside(in, x, y) || int64_t(x) - from < in.left) return 0;
  At<P>(d, x, y) = P(Sum(d, At<P>(d, int64_t(x) - from, y), colour));
  return 1;
}

// Bresenham's walk along the major axis, starting at the end with the smaller major
// coordinate. Only the steps whose major coordinate lies inside the target are walked; the
// error term and minor coordinate at the first of them are computed, not walked to.
template <typename P, bool kAdd>
int Line(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode) {
  const State& d = e.draw;
  Rect in;
  if (!Target(d, in)) return 0;
  if (clipMode == 0) {
    const Rect& c = d.ClipRect;
    if (x1 < c.left || x1 >= c.right || x2 < c.left || x2 >= c.right || y1 < c.top ||
        y1 >= c.bottom || y2 < c.top || y2 >= c.bottom)
      return 0;
  }
  const uint32_t pixel = ColorToPixel(d, colour);
  const int64_t dx = std::llabs(int64_t(x2) - x1), dy = std::llabs(int64_t(y2) - y1);
  const bool xMajor = dx > dy;
  // (u, v): the major and minor coordinates.
  int64_t us, vs, ue, ve;
  if (xMajor ? x1 <= x2 : y1 <= y2) {
    us = xMajor ? x1 : y1, vs = xMajor ? y1 : x1, ue = xMajor ? x2 : y2, ve = xMajor ? y2 : x2;
  } else {
    us = xMajor ? x2 : y2, vs = xMajor ? y2 : x2, ue = xMajor ? x1 : y1, ve = xMajor ? y1 : x1;
  }
  const int64_t step = ve > vs ? 1 : -1;
  const int64_t major = ue - us, minor = xMajor ? dy : dx;
  const int64_t uLo = xMajor ? in.left : in.top, uHi = xMajor ? in.right : in.bottom;
  const int64_t k0 = std::max<int64_t>(0, uLo - us), k1 = std::min<int64_t>(major, uHi - 1 - us);
  if (k0 > k1) return 1;
  const int64_t e0 = major >> 1;
  int64_t wraps = 0;
  if (k0 > 0) wraps = int64_t((__int128(k0) * minor - e0 + major - 1) / major);
  int64_t err = int64_t(e0 - __int128(k0) * minor + __int128(wraps) * major);
  int64_t v = vs + step * wraps;
  for (int64_t k = k0;; ++k) {
    int64_t x = xMajor ? us + k : v, y = xMajor ? v : us + k;
    if (Inside(in, x, y)) {
      P& p = At<P>(d, x, y);
      p = kAdd ? P(Sum(d, p, colour)) : P(pixel);
    }
    if (k == k1) break;
    err -= minor;
    if (err < 0) {
      err += major;
      v += step;
    }
  }
  return 1;
}

// The walk's error term after `step` steps at radius r.
int64_t EllipseError(int64_t R, int64_t step, int64_t r) {
  return int64_t(__int128(R) * R - __int128(r) * r + r - __int128(step) * step + 2 * step);
}

// First n in [lo, hi] for which the monotone (false, then true) predicate holds; hi + 1 when
// none does.
template <typename F>
int64_t FirstTrue(int64_t lo, int64_t hi, F pred) {
  int64_t a = lo, b = hi + 1;
  while (a < b) {
    int64_t m = a + (b - a) / 2;
    if (pred(m))
      b = m;
    else
      a = m + 1;
  }
  return a;
}

struct Span {
  int64_t first, last;  // inclusive
};

// The steps n in [0, last] for which lo <= g(n) < hi, g monotone in the given direction.
Span Within(int64_t last, bool increasing, int64_t lo, int64_t hi, auto g) {
  if (increasing)
    return {FirstTrue(0, last, [&](int64_t n) { return g(n) >= lo; }),
            FirstTrue(0, last, [&](int64_t n) { return g(n) >= hi; }) - 1};
  return {FirstTrue(0, last, [&](int64_t n) { return g(n) < hi; }),
          FirstTrue(0, last, [&](int64_t n) { return g(n) < lo; }) - 1};
}

template <typename P>
int Ellipse(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode) {
  const State& d = e.draw;
  Rect in;
  if (!Target(d, in)) return 0;
  const Rect& c = d.ClipRect;
  if (clipMode == 0 && (x1 < c.left || x1 > c.right || x2 < c.left || x2 > c.right || y1 < c.top ||
                        y1 > c.bottom || y2 < c.top || y2 > c.bottom))
    return 0;
  const int64_t cx = (int64_t(x1) + x2) / 2, cy = (int64_t(y1) + y2) / 2;
  int64_t a = std::llabs(int64_t(x2) - x1) / 2, b = std::llabs(int64_t(y2) - y1) / 2;
  if (cx + a >= c.right) a -= 1;
  if (a <= 0) return 0;
  if (cy + b >= c.bottom) b -= 1;
  if (b <= 0) return 0;
  const uint32_t pixel = ColorToPixel(d, colour);
  const bool wide = a > b;
  const int64_t R = wide ? a : b;

  auto put = [&](int64_t x, int64_t y) {
    if (Inside(in, x, y)) At<P>(d, x, y) = P(pixel);
  };
  auto four = [&](int64_t ox, int64_t oy) {
    put(cx + ox, cy + oy);
    put(cx - ox, cy + oy);
    put(cx + ox, cy - oy);
    put(cx - ox, cy - oy);
  };
  auto plot = [&](int64_t n, int64_t r) {
    if (wide) {
      four(r, b * n / a);
      four(n, b * r / a);
    } else {
      four(a * r / b, n);
      four(a * n / b, r);
    }
  };
  // Walks from step n at radius r with error err to step `last` or the walk's end.
  auto walk = [&](int64_t n, int64_t r, int64_t err, int64_t last) {
    while (true) {
      plot(n, r);
      if (n >= last) return;
      err += 1 - 2 * n;
      ++n;
      if (err < 0) {
        err += 2 * r - 2;
        --r;
      }
      if (n > r) return;
    }
  };

  if (clipMode == 0 || R <= detail::EllipseJumpRadius) {
    walk(0, R, R, INT64_MAX);
    return 1;
  }

  // Large and clipped: each of the eight points moves monotonically with the step, so the
  // steps that put it inside the target form one span. Walk only the union of those spans.
  auto radius = [&](int64_t n) { return detail::EllipseRadiusAt(R, n); };
  const int64_t last = FirstTrue(0, R, [&](int64_t n) { return n > radius(n); }) - 1;
  // The two point families: (X, Y) offsets, with whether each grows with the step.
  struct Family {
    bool xFromStep, yFromStep;  // the offset follows n (grows) rather than r (shrinks)
  };
  auto offX = [&](bool fromStep, int64_t n) {
    int64_t v = fromStep ? n : radius(n);
    return wide ? v : a * v / b;
  };
  auto offY = [&](bool fromStep, int64_t n) {
    int64_t v = fromStep ? n : radius(n);
    return wide ? b * v / a : v;
  };
  const Family families[2] = {{false, true}, {true, false}};
  std::vector<Span> spans;
  for (const Family& f : families) {
    for (int sx : {1, -1}) {
      for (int sy : {1, -1}) {
        Span xs = Within(last, (sx > 0) == f.xFromStep, in.left, in.right,
                         [&](int64_t n) { return cx + sx * offX(f.xFromStep, n); });
        Span ys = Within(last, (sy > 0) == f.yFromStep, in.top, in.bottom,
                         [&](int64_t n) { return cy + sy * offY(f.yFromStep, n); });
        Span s{std::max(xs.first, ys.first), std::min(xs.last, ys.last)};
        if (s.first <= s.last) spans.push_back(s);
      }
    }
  }
  std::sort(spans.begin(), spans.end(), [](Span p, Span q) { return p.first < q.first; });
  int64_t done = -1;  // the last step walked
  for (Span s : spans) {
    int64_t from = std::max(s.first, done + 1);
    if (from > s.last) continue;
    int64_t r = radius(from);
    walk(from, r, EllipseError(R, from, r), s.last);
    done = s.last;
  }
  return 1;
}

}  // namespace

namespace detail {
int64_t EllipseRadiusAt(int64_t R, int64_t n) {
  // The largest r <= R with r^2 - r <= R^2 - n^2 + 2n: the error term stays at or above 0.
  __int128 k = __int128(R) * R - __int128(n) * n + 2 * __int128(n);
  if (k < 0) return 0;
  auto fits = [&](__int128 r) { return r * r - r <= k; };
  __int128 r = __int128((1.0L + std::sqrt(1.0L + 4.0L * (long double)k)) / 2.0L);
  while (r > 0 && !fits(r)) --r;
  while (fits(r + 1)) ++r;
  return int64_t(std::min<__int128>(r, R));
}
}  // namespace detail

int LockBackBuffer16(Engine& e) { return Lock<uint16_t>(e); }
int LockBackBuffer32(Engine& e) { return Lock<uint32_t>(e); }
void UnlockBackBuffer(Engine& e) {
  State& d = e.draw;
  if (!d.LockedPixels || --d.LockDepth > 0) return;
  if (d.LockedSurface) d.LockedSurface->Unlock();
  d.LockedPixels = nullptr;
  d.LockedSurface = nullptr;
  d.LockDepth = 0;
}

int PutPixel16(Engine& e, int x, int y, uint32_t c) { return Put<uint16_t>(e, x, y, c); }
int PutPixel32(Engine& e, int x, int y, uint32_t c) { return Put<uint32_t>(e, x, y, c); }
uint32_t SumPixel16(Engine& e, int x, int y, uint32_t c) { return SumAt<uint16_t>(e, x, y, c); }
uint32_t SumPixel32(Engine& e, int x, int y, uint32_t c) { return SumAt<uint32_t>(e, x, y, c); }
int PutPixelAdd16(Engine& e, int x, int y, uint32_t c) { return PutAdd<uint16_t>(e, x, y, c, 0); }
int PutPixelAdd32(Engine& e, int x, int y, uint32_t c) { return PutAdd<uint32_t>(e, x, y, c, 0); }
int PutPixelAddFromLeft16(Engine& e, int x, int y, uint32_t c) {
  return PutAdd<uint16_t>(e, x, y, c, 1);
}
int PutPixelAddFromLeft32(Engine& e, int x, int y, uint32_t c) {
  return PutAdd<uint32_t>(e, x, y, c, 1);
}

int DrawLine16(Engine& e, int x1, int y1, int x2, int y2, uint32_t c, int m) {
  return Line<uint16_t, false>(e, x1, y1, x2, y2, c, m);
}
int DrawLine32(Engine& e, int x1, int y1, int x2, int y2, uint32_t c, int m) {
  return Line<uint32_t, false>(e, x1, y1, x2, y2, c, m);
}
int DrawLineAdd16(Engine& e, int x1, int y1, int x2, int y2, uint32_t c, int m) {
  return Line<uint16_t, true>(e, x1, y1, x2, y2, c, m);
}
int DrawLineAdd32(Engine& e, int x1, int y1, int x2, int y2, uint32_t c, int m) {
  return Line<uint32_t, true>(e, x1, y1, x2, y2, c, m);
}
int DrawEllipse16(Engine& e, int x1, int y1, int x2, int y2, uint32_t c, int m) {
  return Ellipse<uint16_t>(e, x1, y1, x2, y2, c, m);
}
int DrawEllipse32(Engine& e, int x1, int y1, int x2, int y2, uint32_t c, int m) {
  return Ellipse<uint32_t>(e, x1, y1, x2, y2, c, m);
}

int FillBox(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour) {
  State& d = e.draw;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const Rect& c = d.ClipRect;
  int64_t left = std::max<int64_t>(x1, c.left), top = std::max<int64_t>(y1, c.top);
  int64_t right = std::min<int64_t>(int64_t(x2) + 1, c.right);
  int64_t bottom = std::min<int64_t>(int64_t(y2) + 1, c.bottom);
  if (!d.BackSurface || left >= right || top >= bottom) return 1;
  // A fill that fails is let go: the box is drawn again next frame.
  d.BackSurface->Fill(Rect{int(left), int(top), int(right), int(bottom)}, ColorToPixel(d, colour));
  return 1;
}

}  // namespace moDraw
