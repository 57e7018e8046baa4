// The rotating effect blits: inverse mapping of every destination pixel into the source with
// the 360-scaled integer sine and cosine, optionally zoomed, copied or blended.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine.h"
#include "media/draw/effect_blits.h"
#include "media/draw/effect_pixels.h"
#include "media/draw/effect_rows.h"
#include "media/draw/image_objects.h"

namespace moDraw {

namespace {

using effect::Blend;
using effect::LockedPair;

struct Rotation {
  int x1, y1, x2, y2;
  int angle;
  bool zoomed;
  float zoom;
};

// The first i of [lo, hi) where `pred` holds, for a predicate that once true stays true (hi when
// it never holds), found from a guess by steps that double and then halve: a good guess costs a
// few tests.
template <typename Pred>
int64_t FirstTrue(int64_t lo, int64_t hi, int64_t guess, const Pred& pred) {
  if (lo >= hi) return hi;
  guess = std::clamp(guess, lo, hi - 1);
  int64_t below, above;  // pred false before `below` ... true from `above`
  if (pred(guess)) {
    above = guess;
    int64_t step = 1;
    for (;;) {
      int64_t p = above - step;
      if (p < lo) {
        below = lo;
        break;
      }
      if (!pred(p)) {
        below = p + 1;
        break;
      }
      above = p;
      step *= 2;
    }
  } else {
    below = guess + 1;
    int64_t step = 1;
    for (;;) {
      int64_t p = below - 1 + step;
      if (p >= hi) {
        above = hi;
        break;
      }
      if (pred(p)) {
        above = p;
        break;
      }
      below = p + 1;
      step *= 2;
    }
  }
  while (below < above) {
    int64_t mid = below + (above - below) / 2;
    if (pred(mid))
      above = mid;
    else
      below = mid + 1;
  }
  return above;
}

// One axis of the inverse mapping: destination column i of a row reads source coordinate
// Coord(i) = trunc(start + i step, 360) - offset, then scaled by 1 / zoom; a value monotone in i.
struct Axis {
  int64_t start, step, offset;
  bool zoomed;
  double inverse, zoom;

  int64_t Coord(int64_t i) const {
    int64_t c = (start + i * step) / 360 - offset;
    return zoomed ? TruncToInt(inverse * double(c)) : c;
  }
  // The columns of [lo, hi) whose coordinate lies in [c0, c1).
  void Inside(int64_t lo, int64_t hi, int64_t c0, int64_t c1, int64_t& from, int64_t& to) const {
    // Where the coordinate crosses a value, as a first guess.
    auto guess = [&](int64_t c) -> int64_t {
      if (step == 0) return lo;
      double unscaled = zoomed ? double(c) * zoom : double(c);
      double at = ((unscaled + double(offset)) * 360.0 - double(start)) / double(step);
      if (!(at > double(lo))) return lo;
      if (!(at < double(hi))) return hi;
      return int64_t(at);
    };
    if (step >= 0) {
      from = FirstTrue(lo, hi, guess(c0), [&](int64_t i) { return Coord(i) >= c0; });
      to = FirstTrue(lo, hi, guess(c1), [&](int64_t i) { return Coord(i) >= c1; });
    } else {
      from = FirstTrue(lo, hi, guess(c1), [&](int64_t i) { return Coord(i) < c1; });
      to = FirstTrue(lo, hi, guess(c0), [&](int64_t i) { return Coord(i) < c0; });
    }
  }
};

template <typename P>
int Rotate(Engine& e, const Rotation& r, int object, int left, int top, int right, int bottom,
           effect::Blend blend, float strength = 0) {
  State& d = e.draw;
  platform::Surface* target = d.BackSurface;
  platform::Surface* source = ObjectSurface(e, object);
  if (!target || !source) return 0;

  const int64_t W = int64_t{r.x2} - r.x1, H = int64_t{r.y2} - r.y1;
  const int64_t sw = int64_t{right} - left, sh = int64_t{bottom} - top;
  // The columns and rows of the destination rectangle that may be written.
  const platform::Rect clip = effect::WritableRect(d, *target);
  const int64_t c0 = std::max<int64_t>(0, int64_t{clip.left} - r.x1);
  const int64_t c1 = std::min<int64_t>(W, int64_t{clip.right} - r.x1);
  const int64_t r0 = std::max<int64_t>(0, int64_t{clip.top} - r.y1);
  const int64_t r1 = std::min<int64_t>(H, int64_t{clip.bottom} - r.y1);
  if (c1 <= c0 || r1 <= r0) return 1;
  if (r.zoomed && !(r.zoom > 0 && std::isfinite(r.zoom))) return 1;
  // The source columns and rows that may be read: inside both the rectangle and the surface.
  const int64_t sx0 = std::max<int64_t>(0, -int64_t{left});
  const int64_t sx1 = std::min<int64_t>(sw, source->Width() - int64_t{left});
  const int64_t sy0 = std::max<int64_t>(0, -int64_t{top});
  const int64_t sy1 = std::min<int64_t>(sh, source->Height() - int64_t{top});
  if (sx1 <= sx0 || sy1 <= sy0) return 1;

  LockedPair<P> px;
  if (!px.Lock(*source, *target)) return 0;

  // Any whole-degree angle: the table covers 0 .. 359 and their cosines.
  const int angle = ((r.angle % 360) + 360) % 360;
  const int64_t S = d.RotationSineTable[size_t(angle)];
  const int64_t C = d.RotationSineTable[size_t(angle) + 90];
  const double zoom = r.zoom;
  const int64_t hx = r.zoomed ? TruncToInt(zoom * double(W >> 1)) : W >> 1;
  const int64_t hy = r.zoomed ? TruncToInt(zoom * double(H >> 1)) : H >> 1;
  const int64_t ox = (W - sw) >> 1, oy = (H - sh) >> 1;
  const double inverse = 1.0 / zoom;

  // Each row's source pixels are gathered (only the columns whose source lies inside the
  // picture: a contiguous run, as both coordinates move monotonically along the row) and then
  // blended as one row.
  std::vector<P> gathered(size_t(c1 - c0));
  effect::WithRow<P>(d, blend, strength, [&](const auto& row) {
    for (int64_t j = r0; j < r1; ++j) {
      const Axis ax{(360 - C) * hx + S * hy - j * S, C, ox, r.zoomed, inverse, zoom};
      const Axis ay{(360 - C) * hy - S * hx + j * C, S, oy, r.zoomed, inverse, zoom};
      int64_t a0, a1, b0, b1;
      ax.Inside(c0, c1, sx0, sx1, a0, a1);
      if (a0 >= a1) continue;
      ay.Inside(a0, a1, sy0, sy1, b0, b1);
      if (b0 >= b1) continue;
      P* buffer = gathered.data();
      int64_t u = ax.start + b0 * C, v = ay.start + b0 * S;
      if (r.zoomed) {
        for (int64_t i = b0; i < b1; ++i, u += C, v += S) {
          const int64_t sx = TruncToInt(inverse * double(u / 360 - ox));
          const int64_t sy = TruncToInt(inverse * double(v / 360 - oy));
          buffer[i - b0] = px.SourceRow(top + sy)[left + sx];
        }
      } else {
        for (int64_t i = b0; i < b1; ++i, u += C, v += S)
          buffer[i - b0] = px.SourceRow(top + v / 360 - oy)[left + u / 360 - ox];
      }
      if (j + 1 < r1) effect::FetchAhead(px.TargetRow(r.y1 + j + 1) + r.x1 + c0, c1 - c0);
      row(buffer, px.TargetRow(r.y1 + j) + r.x1 + b0, b1 - b0);
    }
    return 1;
  });
  source->Unlock();
  target->Unlock();
  return 1;
}

}  // namespace

int BlitRotate16(Engine& e, int x1, int y1, int x2, int y2, int angle, int object, int left,
                 int top, int right, int bottom) {
  return Rotate<uint16_t>(e, {x1, y1, x2, y2, angle, false, 1.0f}, object, left, top, right, bottom,
                          Blend::Copy);
}
int BlitRotate32(Engine& e, int x1, int y1, int x2, int y2, int angle, int object, int left,
                 int top, int right, int bottom) {
  return Rotate<uint32_t>(e, {x1, y1, x2, y2, angle, false, 1.0f}, object, left, top, right, bottom,
                          Blend::Copy);
}

int BlitRotateZoom16(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom, int object,
                     int left, int top, int right, int bottom) {
  return Rotate<uint16_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          Blend::Copy);
}
int BlitRotateZoom32(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom, int object,
                     int left, int top, int right, int bottom) {
  return Rotate<uint32_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          Blend::Copy);
}

int BlitRotateZoomAlpha16(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                          float alpha, int object, int left, int top, int right, int bottom) {
  return Rotate<uint16_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          Blend::Alpha, alpha);
}
int BlitRotateZoomAlpha32(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                          float alpha, int object, int left, int top, int right, int bottom) {
  return Rotate<uint32_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          Blend::Alpha, alpha);
}

int BlitRotateZoomAdd16(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                        float factor, int object, int left, int top, int right, int bottom) {
  return Rotate<uint16_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          Blend::AddScaled, factor);
}
int BlitRotateZoomAdd32(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                        float factor, int object, int left, int top, int right, int bottom) {
  return Rotate<uint32_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          Blend::AddScaled, factor);
}

}  // namespace moDraw
