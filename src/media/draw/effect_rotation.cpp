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
#include "media/draw/turn_gather.h"
#include "media/draw/turn_steps.h"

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

  // The quotients (before zooming) that land inside the picture's columns and rows, as the
  // values whose truncated quotient they are: the zoomed mapping is monotone in the quotient.
  constexpr int64_t kFar = int64_t(1) << 40;  // beyond every quotient a rectangle can give
  int64_t quotients[2][2];  // the columns' and rows' first quotient and the one past them
  auto landing = [&](int64_t s0, int64_t s1, int64_t offset, int64_t& v0, int64_t& v1, int64_t* q) {
    int64_t& q0 = q[0];
    int64_t& q1 = q[1];
    q0 = s0;
    q1 = s1;
    if (r.zoomed) {
      auto zoomed = [&](int64_t q) { return int64_t{TruncToInt(inverse * double(q))}; };
      auto guess = [&](int64_t s) { return int64_t(std::clamp(double(s) * zoom, -1e12, 1e12)); };
      q0 = FirstTrue(-kFar, kFar, guess(s0), [&](int64_t q) { return zoomed(q) >= s0; });
      q1 = FirstTrue(-kFar, kFar, guess(s1), [&](int64_t q) { return zoomed(q) >= s1; });
    }
    v0 = turn::FirstValueOfQuotient(q0 + offset);
    v1 = turn::FirstValueOfQuotient(q1 + offset);
  };
  int64_t ux0, ux1, vy0, vy1;
  landing(sx0, sx1, ox, ux0, ux1, quotients[0]);
  landing(sy0, sy1, oy, vy0, vy1, quotients[1]);
  const turn::Gathering how(px, left, top, ox, oy, inverse, C, S);
  // Zoomed, the source columns and rows of every quotient that lands inside, made once.
  turn::ZoomedPlaces columns, rows;
  const bool placed =
      r.zoomed &&
      columns.Make(quotients[0][0], quotients[0][1], inverse, left, int64_t(sizeof(P))) &&
      rows.Make(quotients[1][0], quotients[1][1], inverse, top, px.srcPitch);

  // Each row's source pixels are gathered (only the columns whose source lies inside the
  // picture: a contiguous run, as both values move monotonically along the row) and then
  // blended as one row. The row has room for seven pixels past its end, which the gathering
  // may write; it is on the stack for the rows of every usual sprite, left as it is (every
  // pixel is written before it is read).
  constexpr int64_t kOnStack = 1024;
  P onStack[kOnStack];
  std::vector<P> onHeap;
  P* gathered = onStack;
  if (c1 - c0 + 7 > kOnStack) {
    onHeap.resize(size_t(c1 - c0 + 7));
    gathered = onHeap.data();
  }
  effect::WithRow<P>(d, blend, strength, [&](const auto& row) {
    for (int64_t j = r0; j < std::min(r1, r0 + 4); ++j)
      effect::FetchAhead(px.TargetRow(r.y1 + j) + r.x1 + c0, c1 - c0);
    turn::AxisRows ax((360 - C) * hx + S * hy - r0 * S, -S, C, ux0, ux1);
    turn::AxisRows ay((360 - C) * hy - S * hx + r0 * C, C, S, vy0, vy1);
    for (int64_t j = r0; j < r1; ++j, ax.Next(), ay.Next()) {
      int64_t a0, a1, b0, b1;
      ax.Span(c0, c1, a0, a1);
      if (a0 >= a1) continue;
      ay.Span(a0, a1, b0, b1);
      if (b0 >= b1) continue;
      // The run in up to three parts whose values keep their signs.
      const int64_t p = std::clamp(ax.SignChange(), b0, b1);
      const int64_t q = std::clamp(ay.SignChange(), b0, b1);
      const int64_t cuts[4] = {b0, std::min(p, q), std::max(p, q), b1};
      P* buffer = gathered;
      for (int k = 0; k < 3; ++k) {
        if (cuts[k] >= cuts[k + 1]) continue;
        if (placed)
          turn::GatherZoomedPlaces(px, how, columns, rows, ax.line(), ay.line(), cuts[k],
                                   cuts[k + 1], buffer + (cuts[k] - b0));
        else if (r.zoomed)
          turn::GatherZoomed(px, how, ax.line(), ay.line(), cuts[k], cuts[k + 1],
                             buffer + (cuts[k] - b0));
        else
          turn::Gather(px, how, ax.line(), ay.line(), cuts[k], cuts[k + 1],
                       buffer + (cuts[k] - b0));
      }
      if (j + 4 < r1) effect::FetchAhead(px.TargetRow(r.y1 + j + 4) + r.x1 + c0, c1 - c0);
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
