// The straight effect blits: 50 %, alpha, additive and additive with a factor.
#include <algorithm>

#include "engine.h"
#include "media/draw/effect_blits.h"
#include "media/draw/effect_pixels.h"
#include "media/draw/effect_rows.h"
#include "media/draw/image_objects.h"

namespace moDraw {

namespace {

using effect::Blend;
using effect::LockedPair;

// The source rectangle at (x, y) after clipping, all in 64 bits so that no rectangle from game
// data can overflow.
struct Span {
  int64_t x, y, left, top, w, h;
};

// Clips the blit against the source surface (rows and columns it does not have are not read,
// and the others keep their places) and then against the clip rectangle and the target. False
// when nothing is left.
bool ClipStraight(const platform::Rect& clip, const platform::Surface& src, Span& s) {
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

template <typename P>
int Straight(Engine& e, int x, int y, int object, int left, int top, int right, int bottom,
             effect::Blend blend, float strength = 0) {
  State& d = e.draw;
  platform::Surface* target = d.BackSurface;
  platform::Surface* source = ObjectSurface(e, object);
  if (!target || !source) return 0;
  Span s{x, y, left, top, int64_t{right} - left, int64_t{bottom} - top};
  if (!ClipStraight(effect::WritableRect(d, *target), *source, s)) return 1;
  LockedPair<P> px;
  if (!px.Lock(*source, *target)) return 0;
  effect::WithRow<P>(d, blend, strength, [&](const auto& row) {
    for (int64_t j = 0; j < s.h; ++j) {
      // The next target row is fetched while this one is blended: rows lie a pitch apart,
      // where the processor would not look ahead by itself.
      if (j + 1 < s.h) effect::FetchAhead(px.TargetRow(s.y + j + 1) + s.x, s.w);
      row(px.SourceRow(s.top + j) + s.left, px.TargetRow(s.y + j) + s.x, s.w);
    }
    return 1;
  });
  source->Unlock();
  target->Unlock();
  return 1;
}

}  // namespace

int BlitHalf16(Engine& e, int x, int y, int object, int left, int top, int right, int bottom) {
  return Straight<uint16_t>(e, x, y, object, left, top, right, bottom, Blend::Half);
}
int BlitHalf32(Engine& e, int x, int y, int object, int left, int top, int right, int bottom) {
  return Straight<uint32_t>(e, x, y, object, left, top, right, bottom, Blend::Half);
}

int BlitAlpha16(Engine& e, int x, int y, float alpha, int object, int left, int top, int right,
                int bottom) {
  return Straight<uint16_t>(e, x, y, object, left, top, right, bottom, Blend::Alpha, alpha);
}
int BlitAlpha32(Engine& e, int x, int y, float alpha, int object, int left, int top, int right,
                int bottom) {
  return Straight<uint32_t>(e, x, y, object, left, top, right, bottom, Blend::Alpha, alpha);
}

int BlitAdd16(Engine& e, int x, int y, int object, int left, int top, int right, int bottom) {
  return Straight<uint16_t>(e, x, y, object, left, top, right, bottom, Blend::Add);
}
int BlitAdd32(Engine& e, int x, int y, int object, int left, int top, int right, int bottom) {
  return Straight<uint32_t>(e, x, y, object, left, top, right, bottom, Blend::Add);
}

int BlitAddScaled16(Engine& e, int x, int y, float factor, int object, int left, int top, int right,
                    int bottom) {
  return Straight<uint16_t>(e, x, y, object, left, top, right, bottom, Blend::AddScaled, factor);
}
int BlitAddScaled32(Engine& e, int x, int y, float factor, int object, int left, int top, int right,
                    int bottom) {
  return Straight<uint32_t>(e, x, y, object, left, top, right, bottom, Blend::AddScaled, factor);
}

}  // namespace moDraw
