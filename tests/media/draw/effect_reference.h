// The effect blits' pixel loops as they were before the row loops replaced them: one pixel at a
// time, every operation in double precision. The comparison tests hold the row loops to these
// results pixel for pixel.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/draw_state.h"
#include "media/draw/image_objects.h"
#include "platform/display/surface.h"

namespace reference {

using moDraw::ObjectSurface;
using moDraw::State;

// The three channels of the display's pixel format.
struct Channels {
  uint32_t max[3];
  uint16_t shift[3];
};

inline Channels ChannelsOf(const State& d) {
  return {{d.RedMax, d.GreenMax, d.BlueMax}, {d.RedShift, d.GreenShift, d.BlueShift}};
}

// A blended channel result kept inside 0 .. max: a result below 0 (an alpha outside 0 .. 1 or
// a negative factor) is black in that channel, not full.
inline uint32_t Saturate(int64_t o, uint32_t max) {
  return o < 0 ? 0 : o > int64_t{max} ? max : uint32_t(o);
}

// The source pixel as it is.
struct CopyOp {
  uint32_t operator()(uint32_t s, uint32_t) const { return s; }
};

// Each channel the sum of the two halved channels; `mask` holds the halved channel bits.
struct HalfOp {
  uint32_t mask;
  uint32_t operator()(uint32_t s, uint32_t d) const {
    return ((s >> 1) & mask) + ((d >> 1) & mask);
  }
};

// d (1 - a) + s a per channel, with 1 - a rounded to a float and the rest in double precision;
// bits outside the channels become 0. The two products of every channel value are made once
// per blit: their sum is the same double the per-pixel formula gives.
struct AlphaOp {
  static constexpr uint32_t kTableSize = 256;
  Channels c;
  double a;
  double inverse;
  bool tabled = false;
  std::array<double, kTableSize> fromTarget{}, fromSource{};

  AlphaOp(const Channels& channels, float alpha)
      : c(channels), a(alpha), inverse(static_cast<float>(1.0f - alpha)) {
    uint32_t top = std::max({c.max[0], c.max[1], c.max[2]});
    // Every sum then lies well inside the 32-bit range, so it truncates by a plain conversion.
    tabled = top < kTableSize && std::abs(a) < 1e6 && std::abs(inverse) < 1e6;
    if (!tabled) return;
    for (uint32_t v = 0; v <= top; ++v) {
      fromTarget[v] = double(v) * inverse;
      fromSource[v] = double(v) * a;
    }
  }
  uint32_t operator()(uint32_t s, uint32_t d) const {
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
      uint32_t dc = (d >> c.shift[k]) & c.max[k], sc = (s >> c.shift[k]) & c.max[k];
      int64_t o = tabled ? int64_t(fromTarget[dc] + fromSource[sc])
                         : TruncToInt(double(dc) * inverse + double(sc) * a);
      out |= Saturate(o, c.max[k]) << c.shift[k];
    }
    return out;
  }
};

// d + s x k per channel (k = 1: the plain sum), at most the channel maximum.
struct AddOp {
  Channels c;
  double k;
  bool scaled;
  uint32_t operator()(uint32_t s, uint32_t d) const {
    uint32_t out = 0;
    for (int n = 0; n < 3; ++n) {
      int64_t dc = (d >> c.shift[n]) & c.max[n], sc = (s >> c.shift[n]) & c.max[n];
      int64_t add = scaled ? TruncToInt(double(sc) * k) : sc;
      out |= Saturate(dc + add, c.max[n]) << c.shift[n];
    }
    return out;
  }
};

// The rectangle of the drawing target that may be written: the clip rectangle kept inside the
// target, whichever surface the target is at the moment.
inline platform::Rect WritableRect(const State& d, const platform::Surface& target) {
  const platform::Rect& c = d.ClipRect;
  return {std::max(c.left, 0), std::max(c.top, 0), std::min(c.right, target.Width()),
          std::min(c.bottom, target.Height())};
}

// Source and destination pixels for one blit of P-sized pixels.
template <typename P>
struct LockedPair {
  const uint8_t* src = nullptr;
  int srcPitch = 0;
  uint8_t* dst = nullptr;
  int dstPitch = 0;

  // False when a surface is lost or its pixels are not P wide; nothing stays locked then.
  bool Lock(const platform::Surface& source, platform::Surface& target) {
    if (source.BytesPerPixel() != int(sizeof(P)) || target.BytesPerPixel() != int(sizeof(P)))
      return false;
    src = source.Lock(srcPitch);
    if (!src) return false;
    dst = target.Lock(dstPitch);
    if (!dst) {
      source.Unlock();
      return false;
    }
    return true;
  }
  const P* SourceRow(int64_t y) const {
    return reinterpret_cast<const P*>(src + ptrdiff_t(y) * srcPitch);
  }
  P* TargetRow(int64_t y) const { return reinterpret_cast<P*>(dst + ptrdiff_t(y) * dstPitch); }
};

// The source rectangle at (x, y) after clipping, all in 64 bits so that no rectangle from game
// data can overflow.
struct Span {
  int64_t x, y, left, top, w, h;
};

// Clips the blit against the source surface (rows and columns it does not have are not read,
// and the others keep their places) and then against the clip rectangle and the target. False
// when nothing is left.
inline bool ClipStraight(const platform::Rect& clip, const platform::Surface& src, Span& s) {
  if (s.left < 0) {
    s.x -= s.left;
    s.w += s.left;
    s.left = 0;
  }
  if (s.top < 0) {
    s.y -= s.top;
    s.h += s.top;
    s.top = 0;
  }
  s.w = std::min<int64_t>(s.w, src.Width() - s.left);
  s.h = std::min<int64_t>(s.h, src.Height() - s.top);
  if (s.x + s.w > clip.right) s.w = clip.right - s.x;
  if (s.y + s.h > clip.bottom) s.h = clip.bottom - s.y;
  if (s.x < clip.left) {
    s.w -= clip.left - s.x;
    s.left += clip.left - s.x;
    s.x = clip.left;
  }
  if (s.y < clip.top) {
    s.h -= clip.top - s.y;
    s.top += clip.top - s.y;
    s.y = clip.top;
  }
  return s.w > 0 && s.h > 0;
}

template <typename P, typename Op>
int Straight(Engine& e, int x, int y, int object, int left, int top, int right, int bottom,
             const Op& op) {
  State& d = e.draw;
  platform::Surface* target = d.BackSurface;
  platform::Surface* source = ObjectSurface(e, object);
  if (!target || !source) return 0;
  Span s{x, y, left, top, int64_t{right} - left, int64_t{bottom} - top};
  if (!ClipStraight(WritableRect(d, *target), *source, s)) return 1;
  LockedPair<P> px;
  if (!px.Lock(*source, *target)) return 0;
  for (int64_t j = 0; j < s.h; ++j) {
    const P* from = px.SourceRow(s.top + j) + s.left;
    P* to = px.TargetRow(s.y + j) + s.x;
    for (int64_t i = 0; i < s.w; ++i)
      if (P v = from[i]) to[i] = P(op(v, to[i]));
  }
  source->Unlock();
  target->Unlock();
  return 1;
}

struct Rotation {
  int x1, y1, x2, y2;
  int angle;
  bool zoomed;
  float zoom;
};

template <typename P, typename Op>
int Rotate(Engine& e, const Rotation& r, int object, int left, int top, int right, int bottom,
           const Op& op) {
  State& d = e.draw;
  platform::Surface* target = d.BackSurface;
  platform::Surface* source = ObjectSurface(e, object);
  if (!target || !source) return 0;

  const int64_t W = int64_t{r.x2} - r.x1, H = int64_t{r.y2} - r.y1;
  const int64_t sw = int64_t{right} - left, sh = int64_t{bottom} - top;
  // The columns and rows of the destination rectangle that may be written.
  const platform::Rect clip = WritableRect(d, *target);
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

  for (int64_t j = r0; j < r1; ++j) {
    int64_t u = (360 - C) * hx + S * hy + c0 * C - j * S;
    int64_t v = (360 - C) * hy - S * hx + c0 * S + j * C;
    P* row = px.TargetRow(r.y1 + j);
    for (int64_t i = c0; i < c1; ++i, u += C, v += S) {
      int64_t sx = u / 360 - ox, sy = v / 360 - oy;
      if (r.zoomed) {
        sx = TruncToInt(inverse * double(sx));
        sy = TruncToInt(inverse * double(sy));
      }
      if (sx < sx0 || sx >= sx1 || sy < sy0 || sy >= sy1) continue;
      if (P s = px.SourceRow(top + sy)[left + sx]) {
        P& to = row[r.x1 + i];
        to = P(op(s, to));
      }
    }
  }
  source->Unlock();
  target->Unlock();
  return 1;
}

}  // namespace reference
