#include "media/draw/blits.h"

#include <algorithm>
#include <cstdlib>

#include "common/numeric.h"
#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/mo_draw.h"

namespace moDraw {

namespace {

using platform::BlitResult;
using platform::Rect;

// Clips a blit of `s` at x, y against the clip rectangle, in 64 bits so that no position or
// size from a script can overflow; false when nothing is left to draw.
bool ClipBlit(const Rect& clip, int64_t& x, int64_t& y, int64_t s[4]) {
  int64_t w = s[2] - s[0], h = s[3] - s[1];
  if (x + w > clip.right) s[2] -= x + w - clip.right;
  if (y + h > clip.bottom) s[3] -= y + h - clip.bottom;
  if (x < clip.left) {
    s[0] += clip.left - x;
    x = clip.left;
  }
  if (y < clip.top) {
    s[1] += clip.top - y;
    y = clip.top;
  }
  return s[2] > s[0] && s[3] > s[1];
}

void Blit(Engine& e, platform::Surface* target, int64_t x, int64_t y, int object, int64_t left,
          int64_t top, int64_t right, int64_t bottom, bool keyed) {
  BlitSurface(e, target, x, y, ObjectSurface(e, object), left, top, right, bottom, keyed);
}

// One source line s drawn keyed at destination line `dy`.
void Line(Engine& e, int64_t x, int64_t dy, int object, int left, int64_t s, int right) {
  Blit(e, e.draw.BackSurface, x, dy, object, left, s, right, s + 1, true);
}

// Walks the random gaps of a negative line skip on from `line` until it reaches `limit`, drawing
// the generator's numbers as the drawn walk would but showing nothing. Steps of one line are
// counted; for a power-of-two gap the steps repeat with the generator's low bits, so whole
// periods of them are passed at once: each covers every residue once, hence a fixed length.
int64_t PassGaps(Random& random, int64_t line, int64_t limit, int64_t gap) {
  if (line >= limit) return line;
  if (gap == 1) {
    random.Skip(uint64_t(limit - line));
    return limit;
  }
  // A gap from 32768 on leaves the 15-bit numbers whole, as the gap 32768 does.
  const uint32_t g = uint32_t(std::min<int64_t>(gap, 32768));
  if ((g & (g - 1)) == 0) {
    const int k = __builtin_ctz(g);
    const uint64_t draws = uint64_t{1} << (16 + k);  // one period of the low bits
    const int64_t length = int64_t{1} << (15 + k);   // times g + 1: its lines
    const int64_t span = length * (int64_t{g} + 1);
    if (limit - line > span) {
      int64_t whole = (limit - line - 1) / span;
      random.Skip(draws * uint64_t(whole));
      line += whole * span;
    }
  }
  while (line < limit) line += 1 + uint32_t(random.Next()) % g;
  return line;
}

}  // namespace

void BlitSurface(Engine& e, platform::Surface* target, int64_t x, int64_t y,
                 const platform::Surface* src, int64_t left, int64_t top, int64_t right,
                 int64_t bottom, bool keyed) {
  if (!target || !src) return;
  int64_t s[4] = {left, top, right, bottom};
  if (!ClipBlit(e.draw.ClipRect, x, y, s)) return;
  for (int64_t v : {x, y, s[0], s[1], s[2], s[3]})
    if (!InInt32(v)) return;
  BlitResult r = target->BltFast(int(x), int(y), *src,
                                 Rect{int(s[0]), int(s[1]), int(s[2]), int(s[3])}, keyed);
  if (r == BlitResult::Lost) RestoreSurfaces(e);
}

bool SourceRows(Engine& e, int object, int64_t top, int64_t bottom, int64_t& first, int64_t& end) {
  platform::Surface* src = ObjectSurface(e, object);
  if (!src) return false;
  first = std::max<int64_t>(top, 0);
  end = std::min<int64_t>(bottom, src->Height());
  return first < end;
}

void SetClip(Engine& e, int left, int top, int right, int bottom) {
  State& d = e.draw;
  d.ClipRect = {std::max(left, 0), std::max(top, 0), std::min(right, d.BackSurfaceWidth),
                std::min(bottom, d.BackSurfaceHeight)};
}

void BltKeyed(Engine& e, int x, int y, int object, int left, int top, int right, int bottom) {
  Blit(e, e.draw.BackSurface, x, y, object, left, top, right, bottom, true);
}

void BltKeyedTo(Engine& e, int target, int x, int y, int object, int left, int top, int right,
                int bottom) {
  Blit(e, ObjectSurface(e, target), x, y, object, left, top, right, bottom, true);
}

void BltOpaque(Engine& e, int x, int y, int object, int left, int top, int right, int bottom) {
  Blit(e, e.draw.BackSurface, x, y, object, left, top, right, bottom, false);
}

void BltOpaqueTo(Engine& e, int target, int x, int y, int object, int left, int top, int right,
                 int bottom) {
  Blit(e, ObjectSurface(e, target), x, y, object, left, top, right, bottom, false);
}

void BltLineRepeat(Engine& e, int x, int y, int n, int object, int left, int top, int right,
                   int bottom) {
  int64_t step = std::max(n, 1), first = 0, end = 0;
  if (!SourceRows(e, object, top, bottom, first, end)) return;
  // Source lines top, top + n, ...: start at the first of them inside the picture.
  int64_t s0 = first <= top ? top : top + (first - top + step - 1) / step * step;
  // Only the repeats that can land inside the clip rectangle are drawn.
  const Rect& clip = e.draw.ClipRect;
  for (int64_t s = s0; s < end; s += step) {
    int64_t r0 = std::max<int64_t>(s, int64_t(clip.top) - y + top);
    int64_t r1 = std::min<int64_t>(s + step, int64_t(clip.bottom) - y + top);
    for (int64_t r = r0; r < r1; ++r) Line(e, x, int64_t(y) + r - top, object, left, s, right);
  }
}

void BltStretch(Engine& e, int x, int y, int object, int left, int top, int right, int bottom,
                int w, int h) {
  State& d = e.draw;
  platform::Surface* src = ObjectSurface(e, object);
  if (!src || !d.BackSurface || w <= 0 || h <= 0) return;
  int64_t x1 = int64_t(x) + w, y1 = int64_t(y) + h;
  if (!InInt32(x1) || !InInt32(y1)) return;
  Rect s{left, top, right, bottom};
  if (d.StretchSupported) {
    // The device stretch knows no clip rectangle; it is kept inside the surface, so that
    // nothing is written outside it.
    Rect whole{0, 0, d.BackSurface->Width(), d.BackSurface->Height()};
    BlitResult r = d.BackSurface->BltStretch(Rect{x, y, int(x1), int(y1)}, *src, s, &whole);
    if (r == BlitResult::Lost) RestoreSurfaces(e);
    return;
  }
  // Scaled into the scratch object first, then copied as an opaque blit.
  platform::Surface* scratch = ObjectSurface(e, 0);
  if (!scratch) return;
  Rect whole{0, 0, scratch->Width(), scratch->Height()};
  BlitResult r = scratch->BltStretch(Rect{0, 0, w, h}, *src, s, &whole);
  if (r == BlitResult::Lost) {
    RestoreSurfaces(e);
    return;
  }
  if (r != BlitResult::Ok) return;
  BltOpaque(e, x, y, 0, 0, 0, std::min(w, scratch->Width()), std::min(h, scratch->Height()));
}

void BltLineSkip(Engine& e, int x, int y, int n, int object, int left, int top, int right,
                 int bottom) {
  int64_t first = 0, end = 0;
  const bool rows = SourceRows(e, object, top, bottom, first, end);
  if (n > 0 && rows) {
    int64_t start = int64_t(top) + n;
    if (start < first) start += (first - start + n - 1) / n * n;
    for (int64_t line = start; line < end; line += n)
      Line(e, x, int64_t(y) + line - top, object, left, line, right);
  } else if (n < 0) {
    int64_t gap = -int64_t(n);
    // The walk passes over the rows the picture lacks without drawing them, but takes their
    // numbers from the generator all the same.
    if (!rows) first = end = top;
    int64_t line = int64_t(top) + 1 + e.random.Next() % gap;
    line = PassGaps(e.random, line, first, gap);
    for (; line < end; line += 1 + e.random.Next() % gap)
      Line(e, x, int64_t(y) + line - top, object, left, line, right);
    PassGaps(e.random, line, bottom, gap);
  }
}

void BltLineJitter(Engine& e, int x, int y, int amp, int object, int left, int top, int right,
                   int bottom) {
  if (amp <= 0) {
    BltKeyed(e, x, y, object, left, top, right, bottom);
    return;
  }
  ForEachJitterLine(e, object, top, bottom, amp, [&](int64_t line, int64_t shift) {
    Line(e, int64_t(x) + shift, int64_t(y) + line - top, object, left, line, right);
  });
}

void ForEachJitterLine(Engine& e, int object, int64_t top, int64_t bottom, int amplitude,
                       const std::function<void(int64_t line, int64_t shift)>& draw) {
  int64_t span = 2 * int64_t(amplitude), first = 0, end = 0;
  if (!SourceRows(e, object, top, bottom, first, end)) {
    if (bottom > top) e.random.Skip(uint64_t(bottom - top));
    return;
  }
  e.random.Skip(uint64_t(first - top));
  for (int64_t line = first; line < end; ++line) draw(line, e.random.Next() % span - amplitude);
  e.random.Skip(uint64_t(bottom - end));
}

void Capture(Engine& e, int object, int left, int top, int right, int bottom) {
  State& d = e.draw;
  const Rect& c = d.ClipRect;
  platform::Surface* target = ObjectSurface(e, object);
  if (!target || !d.BackSurface) return;
  if (left > c.right || right < c.left || top > c.bottom || bottom < c.top) return;
  int dx = left < c.left ? c.left - left : 0;
  int dy = top < c.top ? c.top - top : 0;
  Rect s{std::max(left, c.left), std::max(top, c.top), std::min(right, c.right),
         std::min(bottom, c.bottom)};
  BlitResult r = target->BltFast(dx, dy, *d.BackSurface, s, false);
  if (r == BlitResult::Lost) RestoreSurfaces(e);
}

}  // namespace moDraw

void SetScreenClip(Engine& e, int left, int top, int right, int bottom) {
  const platform::Rect& limit = e.draw.ScreenLimit;
  left = std::max(left, limit.left);
  top = std::max(top, limit.top);
  right = std::min(right, limit.right);
  bottom = std::min(bottom, limit.bottom);
  moDraw::SetClip(e, left, top, right, bottom);
  if (e.script.s3DFlg) mo4D::SetViewport(e, left, top, right, bottom);
}
