#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "common/numeric.h"
#include "media/draw/draw_state.h"
#include "platform/display/surface.h"

// What the effect blits share: the per-pixel operations over the display's channels and the
// locking of both surfaces.
namespace moDraw::effect {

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

}  // namespace moDraw::effect
