#include <algorithm>
#include <cstdlib>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_frame.h"
#include "objects/draw_types.h"

namespace {

// One keyed blit from an image object to the drawing target, positions in 64 bits so that
// no layout from game data can overflow before the clip.
void Keyed(Engine& e, int64_t x, int64_t y, int image, int64_t left, int64_t top, int64_t right,
           int64_t bottom) {
  moDraw::BlitSurface(e, e.draw.BackSurface, x, y, moDraw::ObjectSurface(e, image), left, top,
                      right, bottom, true);
}

void Plain(Engine& e, int32_t object, bool keyed) {
  const ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  int image = PlainImage(e, *o);
  if (!image) return;
  SpriteFrame f = FrameOf(*o);
  if (keyed)
    moDraw::BltKeyed(e, f.x, f.y, image, f.left, f.top, f.right, f.bottom);
  else
    moDraw::BltOpaque(e, f.x, f.y, image, f.left, f.top, f.right, f.bottom);
}

// The working copy's frame stretched into the work image, then blitted so that the
// stretched frame is centred on the cell. The work image is reused: nothing is allocated.
void Stretch(Engine& e, int32_t object, bool keyed) {
  const ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  int32_t sx = o->Get(field::dSXsiz), sy = o->Get(field::dSYsiz);
  // An empty or negative size has nothing to show.
  if (sx <= 0 || sy <= 0) return;
  if (sx > e.shell.ScreenWidth || sy > e.shell.ScreenHeight) return;
  int copy = WorkingCopy(e, *o);
  moDraw::State& d = e.draw;
  platform::Surface* work = moDraw::ObjectSurface(e, d.WorkImage);
  if (!copy || d.WorkImage == 0 || !work) return;

  SpriteFrame f = FrameOf(*o);
  platform::Surface* target = d.BackSurface;
  d.BackSurface = work;
  moDraw::BltStretch(e, 0, 0, copy, f.left, f.top, f.right, f.bottom, sx, sy);
  d.BackSurface = target;

  // Arithmetic shifts: a negative odd difference halves toward minus infinity.
  int64_t shiftX = (int64_t{sx} - o->Get(field::CellWidth)) >> 1;
  int64_t shiftY = (int64_t{sy} - o->Get(field::CellHeight)) >> 1;
  int32_t x = TruncToInt(o->Get(field::dXdwpos) - static_cast<float>(shiftX));
  int32_t y = TruncToInt(o->Get(field::dYdwpos) - static_cast<float>(shiftY));
  int right = std::min(sx, work->Width()), bottom = std::min(sy, work->Height());
  if (keyed)
    moDraw::BltKeyed(e, x, y, d.WorkImage, 0, 0, right, bottom);
  else
    moDraw::BltOpaque(e, x, y, d.WorkImage, 0, 0, right, bottom);
}

// The image and frame of a raster-effect draw type; false when there is nothing to draw.
bool EffectFrame(Engine& e, int32_t object, ObjectRecord*& o, int& image, SpriteFrame& f) {
  o = e.objects.At(object);
  if (!o) return false;
  image = PlainImage(e, *o);
  if (!image) return false;
  f = FrameOf(*o);
  return true;
}

}  // namespace

void DrawKeyed(Engine& e, int32_t object) { Plain(e, object, true); }
void DrawOpaque(Engine& e, int32_t object) { Plain(e, object, false); }

void DrawKeyedHalfA(Engine& e, int32_t object) {
  if (HalfFrameA(e)) Plain(e, object, true);
}
void DrawKeyedHalfB(Engine& e, int32_t object) {
  if (!HalfFrameA(e)) Plain(e, object, true);
}

void DrawStretchKeyed(Engine& e, int32_t object) { Stretch(e, object, true); }
void DrawStretchOpaque(Engine& e, int32_t object) { Stretch(e, object, false); }
void DrawStretchKeyedHalfA(Engine& e, int32_t object) {
  if (HalfFrameA(e)) Stretch(e, object, true);
}
void DrawStretchKeyedHalfB(Engine& e, int32_t object) {
  if (!HalfFrameA(e)) Stretch(e, object, true);
}

void DrawWave(Engine& e, int32_t object) {
  ObjectRecord* o;
  int image;
  SpriteFrame f;
  if (!EffectFrame(e, object, o, image, f)) return;
  moDraw::RasterWords w = LoadRasterWords(*o);
  moDraw::BltWave(e, f.x, f.y, o->Get(field::dWaveWt), o->Get(field::dWaveSz),
                  static_cast<float>(o->Get(field::dWaveSp)), image, f.left, f.top, f.right,
                  f.bottom, w, o->Get(field::dWaveMd));
  StoreRasterWords(*o, w);
}

void DrawTile(Engine& e, int32_t object) {
  ObjectRecord* o;
  int image;
  SpriteFrame f;
  if (!EffectFrame(e, object, o, image, f)) return;
  moDraw::RasterWords w = LoadRasterWords(*o);
  moDraw::BltTile(e, static_cast<float>(o->Get(field::dTilXSp)),
                  static_cast<float>(o->Get(field::dTilYSp)), o->Get(field::dXdwpos),
                  o->Get(field::dYdwpos), image, f.left, f.top, f.right, f.bottom, w);
  StoreRasterWords(*o, w);
}

void DrawRoll(Engine& e, int32_t object) {
  ObjectRecord* o;
  int image;
  SpriteFrame f;
  if (!EffectFrame(e, object, o, image, f)) return;
  moDraw::RasterWords w = LoadRasterWords(*o);
  moDraw::BltRoll(e, f.x, f.y, o->Get(field::dDwType), static_cast<float>(o->Get(field::dFallSp)),
                  image, f.left, f.top, f.right, f.bottom, w);
  StoreRasterWords(*o, w);
}

void DrawLineRepeat(Engine& e, int32_t object) {
  ObjectRecord* o;
  int image;
  SpriteFrame f;
  if (!EffectFrame(e, object, o, image, f)) return;
  int32_t n = o->Get(field::dDwSize);
  if (n < 1) {
    n = 1;
    o->Set(field::dDwSize, n);
  }
  moDraw::BltLineRepeat(e, f.x, f.y, n, image, f.left, f.top, f.right, f.bottom);
}

void DrawLineSkip(Engine& e, int32_t object) {
  ObjectRecord* o;
  int image;
  SpriteFrame f;
  if (!EffectFrame(e, object, o, image, f)) return;
  // 0 means every line; a negative interval means random gaps.
  int32_t n = o->Get(field::dLineIv);
  if (n == 0) n = 1;
  moDraw::BltLineSkip(e, f.x, f.y, n, image, f.left, f.top, f.right, f.bottom);
}

void DrawJitter(Engine& e, int32_t object) {
  ObjectRecord* o;
  int image;
  SpriteFrame f;
  if (!EffectFrame(e, object, o, image, f)) return;
  moDraw::BltLineJitter(e, f.x, f.y, o->Get(field::dGapSz), image, f.left, f.top, f.right,
                        f.bottom);
}

void DrawNumber(Engine& e, int32_t object) {
  ObjectRecord* o;
  int image;
  SpriteFrame f;
  if (!EffectFrame(e, object, o, image, f)) return;
  int64_t columns = o->Get(field::SheetColumns);
  // A sheet without columns has no cells.
  if (columns == 0) return;
  int64_t cw = o->Get(field::CellWidth), ch = o->Get(field::CellHeight);
  int64_t base = o->Get(field::cAnimY);
  int64_t step = cw + o->Get(field::dGapSz);
  int32_t value = o->Get(field::l(0));
  // In 64 bits the most negative value has its absolute value too: ten digits and the minus.
  int64_t a = std::llabs(int64_t{value});

  auto cell = [&](int64_t c, int64_t x) {
    int64_t sx = cw * (c % columns), sy = base + ch * (c / columns);
    Keyed(e, x, f.y, image, sx, sy, sx + cw, sy + ch);
  };
  int64_t n = 0;
  for (int64_t rest = a; n == 0 || rest > 0; rest /= 10) {
    cell(rest % 10, f.x - n * step);
    ++n;
  }
  if (value < 0) cell(10, f.x - n * step);
}
