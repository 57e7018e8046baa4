#include "media/draw/raster_effects.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/mo_draw.h"

namespace moDraw {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMinTile = 32;

// The shift of wave line r, with the alternating sign applied and flipped in `state`.
int64_t WaveShift(int64_t r, int amplitude, int period, RasterWords& state, int mode) {
  int64_t k = period != 0 ? r / period : r;
  double angle = double(k + TruncToInt(state.phase)) * (2.0 * kPi / 360.0);
  int64_t shift = TruncToInt(double(amplitude) * std::cos(angle));
  if (mode != 0) {
    shift *= state.sign;
    state.sign = -state.sign;
  }
  return shift;
}

void FlipSigns(RasterWords& state, int mode, int64_t lines) {
  if (mode != 0 && lines > 0 && lines % 2) state.sign = -state.sign;
}

void AdvancePhase(Engine& e, RasterWords& state, float speed) {
  state.phase = float(state.phase + double(e.shell.FrameDelta) * speed);
  if (state.phase >= 360.0f) state.phase -= 360.0f;
}

// One line drawn so that it wraps round within the rectangle's width.
void WrappedLine(Engine& e, int64_t x, int64_t dy, int object, int left, int64_t r, int right,
                 int64_t shift) {
  platform::Surface* target = e.draw.BackSurface;
  platform::Surface* src = ObjectSurface(e, object);
  int64_t w = int64_t(right) - left;
  BlitSurface(e, target, x + shift, dy, src, left, r, right, r + 1, true);
  if (shift < 0) BlitSurface(e, target, x + shift + w, dy, src, left, r, left - shift, r + 1, true);
  if (shift > 0) BlitSurface(e, target, x, dy, src, right - shift, r, right, r + 1, true);
}

void Wave(Engine& e, int x, int y, int amplitude, int period, float speed, int object, int left,
          int top, int right, int bottom, RasterWords& state, int mode, bool wrap) {
  int64_t first = 0, end = 0;
  if (SourceRows(e, object, top, bottom, first, end)) {
    FlipSigns(state, mode, first - top);
    platform::Surface* src = ObjectSurface(e, object);
    for (int64_t r = first; r < end; ++r) {
      int64_t shift = WaveShift(r, amplitude, period, state, mode);
      int64_t dy = int64_t(y) + r - top;
      if (wrap)
        WrappedLine(e, x, dy, object, left, r, right, shift);
      else
        BlitSurface(e, e.draw.BackSurface, int64_t(x) + shift, dy, src, left, r, right, r + 1,
                    true);
    }
    FlipSigns(state, mode, int64_t(bottom) - end);
  } else {
    FlipSigns(state, mode, int64_t(bottom) - top);
  }
  AdvancePhase(e, state, speed);
}

void Scroll(Engine& e, RasterWords& state, float speedX, float speedY, int w, int h) {
  double dt = e.shell.FrameDelta;
  state.tileScrollX = float(state.tileScrollX + dt * speedX);
  state.tileScrollY = float(state.tileScrollY + dt * speedY);
  if (state.tileScrollX < -w) state.tileScrollX += float(w);
  if (state.tileScrollX > 0) state.tileScrollX -= float(w);
  if (state.tileScrollY < -h) state.tileScrollY += float(h);
  if (state.tileScrollY > 0) state.tileScrollY -= float(h);
}

struct TileLayout {
  int64_t w, h;            // source size
  int64_t startX, startY;  // top-left of the first tile
  int64_t nx, ny;          // source repeats in one block
  int64_t tileW, tileH;    // block size
  int64_t across, down;    // blocks to cover the screen
};

TileLayout Layout(Engine& e, float offsetX, float offsetY, const RasterWords& state, int64_t w,
                  int64_t h) {
  TileLayout t{};
  t.w = w;
  t.h = h;
  t.startX = int64_t(TruncToInt(double(offsetX) + state.tileScrollX)) % w - w;
  t.startY = int64_t(TruncToInt(double(offsetY) + state.tileScrollY)) % h - h;
  t.nx = (kMinTile + w - 1) / w;
  t.ny = (kMinTile + h - 1) / h;
  t.tileW = w * t.nx;
  t.tileH = h * t.ny;
  t.across = e.draw.BackSurfaceWidth / t.tileW + 3;
  t.down = e.draw.BackSurfaceHeight / t.tileH + 3;
  return t;
}

// A private block of nx x ny copies of the source, in the source's format.
std::unique_ptr<platform::Surface> PreTile(Engine& e, const TileLayout& t, int object, int left,
                                           int top) {
  platform::Surface* src = ObjectSurface(e, object);
  if (!src || t.tileW > 16384 || t.tileH > 16384) return nullptr;
  auto block = std::make_unique<platform::Surface>(int(t.tileW), int(t.tileH), src->Format());
  for (int64_t j = 0; j < t.ny; ++j)
    for (int64_t i = 0; i < t.nx; ++i) {
      platform::Rect s{left, top, int(left + t.w), int(top + t.h)};
      if (block->BltFast(int(i * t.w), int(j * t.h), *src, s, false) == platform::BlitResult::Lost)
        return nullptr;
    }
  return block;
}

}  // namespace

void BltWave(Engine& e, int x, int y, int amplitude, int period, float speed, int object, int left,
             int top, int right, int bottom, RasterWords& state, int mode) {
  Wave(e, x, y, amplitude, period, speed, object, left, top, right, bottom, state, mode, false);
}

void BltWaveFill(Engine& e, int x, int y, int amplitude, int period, float speed, int object,
                 int left, int top, int right, int bottom, RasterWords& state, int mode) {
  Wave(e, x, y, amplitude, period, speed, object, left, top, right, bottom, state, mode, true);
}

void BltJitterFill(Engine& e, int x, int y, int amplitude, int object, int left, int top, int right,
                   int bottom) {
  if (amplitude <= 0) {
    BltKeyed(e, x, y, object, left, top, right, bottom);
    return;
  }
  ForEachJitterLine(e, object, top, bottom, amplitude, [&](int64_t r, int64_t shift) {
    WrappedLine(e, x, int64_t(y) + r - top, object, left, r, right, shift);
  });
}

namespace {

// Lays one frame of tiles onto the back surface: the cell itself when one tile covers the
// picture, else a block pre-tiled from several cells. The block always lives apart from the
// work image, so the tiling can never draw over its own source however far down the work
// image it reaches. Keyed tiles take the key of the work image they are copied from.
void LayTiles(Engine& e, const TileLayout& t, int64_t w, int64_t h, int object, int left, int top,
              int right, int bottom, bool keyed) {
  State& d = e.draw;
  if (t.nx == 1 && t.ny == 1) {
    platform::Surface* src = ObjectSurface(e, object);
    for (int64_t j = 0; j < t.down; ++j)
      for (int64_t i = 0; i < t.across; ++i)
        BlitSurface(e, d.BackSurface, t.startX + i * w, t.startY + j * h, src, left, top, right,
                    bottom, keyed);
  } else if (auto block = PreTile(e, t, object, left, top)) {
    if (keyed) {
      platform::Surface* work = ObjectSurface(e, d.WorkImage);
      platform::Surface* src = ObjectSurface(e, object);
      const platform::Surface* keyFrom = work ? work : src;
      if (keyFrom->HasColorKey()) block->SetColorKey(keyFrom->ColorKey());
    }
    for (int64_t j = 0; j < t.down; ++j)
      for (int64_t i = 0; i < t.across; ++i)
        BlitSurface(e, d.BackSurface, t.startX + i * t.tileW, t.startY + j * t.tileH, block.get(),
                    0, 0, t.tileW, t.tileH, keyed);
  }
}

}  // namespace

void BltTile(Engine& e, float speedX, float speedY, float offsetX, float offsetY, int object,
             int left, int top, int right, int bottom, RasterWords& state) {
  int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
  if (w < 1 || h < 1) return;
  TileLayout t = Layout(e, offsetX, offsetY, state, w, h);
  LayTiles(e, t, w, h, object, left, top, right, bottom, true);
  Scroll(e, state, speedX, speedY, int(w), int(h));
}

void BltTileWork(Engine& e, float speedX, float speedY, float offsetX, float offsetY, int object,
                 int left, int top, int right, int bottom, RasterWords& state) {
  int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
  if (w < 1 || h < 1) return;
  TileLayout t = Layout(e, offsetX, offsetY, state, w, h);
  // Tiles laid in blocks fill the whole work image, below the screen's clip bottom too, so
  // what is drawn from it later finds no untiled rows there.
  platform::Rect& clip = e.draw.ClipRect;
  const int clipBottom = clip.bottom;
  if (t.nx != 1 || t.ny != 1) clip.bottom = e.draw.WorkImageSide;
  LayTiles(e, t, w, h, object, left, top, right, bottom, false);
  clip.bottom = clipBottom;
  Scroll(e, state, speedX, speedY, int(w), int(h));
}

void BltRoll(Engine& e, int x, int y, int direction, float speed, int object, int left, int top,
             int right, int bottom, RasterWords& state) {
  int64_t h = int64_t(bottom) - top;
  int64_t first = 0, end = 0;
  // A rectangle of fewer than two lines has no roll.
  if (h >= 2 && SourceRows(e, object, top, bottom, first, end)) {
    int64_t half = h / 2;
    platform::Surface* src = ObjectSurface(e, object);
    auto lineEnd = [&](int64_t s) {
      double c = std::cos((double(s) + state.phase) * 2.0 * kPi / double(h - 1));
      return int64_t(TruncToInt(double(half) * (c + 1.0)));
    };
    // The next destination line depends only on the previous line's L, so lines before the
    // picture's first row can be passed over.
    int64_t d = first > top ? lineEnd(first - 1) + 1 : 0;
    for (int64_t s = first; s < end; ++s) {
      int64_t l = lineEnd(s);
      // Destination lines outside the clip rectangle are passed over, not drawn one by one.
      const platform::Rect& clip = e.draw.ClipRect;
      d = std::max<int64_t>(d, int64_t(clip.top) - y);
      int64_t last = std::min<int64_t>(l, int64_t(clip.bottom) - 1 - y);
      for (; d <= last; ++d)
        BlitSurface(e, e.draw.BackSurface, x, int64_t(y) + d, src, left, s, right, s + 1, false);
      d = l + 1;
    }
  }
  double dt = e.shell.FrameDelta;
  if (direction == 0) {
    state.phase = float(state.phase - dt * speed);
    if (state.phase < 0) state.phase += float(h);
  } else {
    state.phase = float(state.phase + dt * speed);
    if (state.phase >= float(h)) state.phase -= float(h);
  }
}

}  // namespace moDraw
