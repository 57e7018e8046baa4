/*
 * Draws one object per call by reading its record for an image and a source frame and handing both
 * to a moDraw blit. Plain and Stretch serve the simple sprites, while the raster effects and the
 * number display start from EffectFrame. The wave, tile and roll effects also carry raster words
 * from one draw to the next through the record. A missing record or image ends a draw before any
 * blit.
 */
#include <algorithm>
#include <cstdlib>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_frame.h"
#include "objects/draw_types.h"
#include "objects/number_cells.h"

namespace {

// One keyed blit from an image object to the drawing target, positions in 64 bits so that
// no layout from game data can overflow before the clip.
void Keyed(Engine& e, int64_t x, int64_t y, int image, int64_t left, int64_t top, int64_t right,
           int64_t bottom) {
  // The last argument asks for the keyed form, as in the other keyed draws, but the surface is
  // addressed directly so that the 64-bit coordinates reach the clip unshortened.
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
  StretchedFrame s;
  // Fills the work image and sets s, whose right and bottom bound the stretched picture from (0,
  // 0). The blit has to follow before another stretch overwrites the shared image.
  if (!StretchIntoWork(e, *o, s)) return;
  int work = e.draw.WorkImage;
  if (keyed)
    moDraw::BltKeyed(e, s.x, s.y, work, 0, 0, s.right, s.bottom);
  else
    moDraw::BltOpaque(e, s.x, s.y, work, 0, 0, s.right, s.bottom);
}

// The image and frame of a raster-effect draw type; false when there is nothing to draw.
bool EffectFrame(Engine& e, int32_t object, ObjectRecord*& o, int& image, SpriteFrame& f) {
  // On false some of the outputs may still be unset, so callers return at once without reading
  // them.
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
  // HalfA draws when HalfFrameA is true and HalfB when it is false, so for a given answer exactly
  // one of the two draws.
  if (HalfFrameA(e)) Plain(e, object, true);
}
void DrawKeyedHalfB(Engine& e, int32_t object) {
  if (!HalfFrameA(e)) Plain(e, object, true);
}

void DrawStretchKeyed(Engine& e, int32_t object) { Stretch(e, object, true); }
void DrawStretchOpaque(Engine& e, int32_t object) { Stretch(e, object, false); }
void DrawStretchKeyedHalfA(Engine& e, int32_t object) {
  // The test comes before Stretch, so a skipped frame does not pay for the stretching either and
  // leaves the work image alone.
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
  // The blit works on a local copy of the raster words.
  moDraw::RasterWords w = LoadRasterWords(*o);
  moDraw::BltWave(e, f.x, f.y, o->Get(field::dWaveWt), o->Get(field::dWaveSz),
                  static_cast<float>(o->Get(field::dWaveSp)), image, f.left, f.top, f.right,
                  f.bottom, w, o->Get(field::dWaveMd));
  // Puts back what the blit left in the words, so the next draw of this object continues from
  // there; without this the effect would start from the same words each time.
  StoreRasterWords(*o, w);
}

void DrawTile(Engine& e, int32_t object) {
  ObjectRecord* o;
  int image;
  SpriteFrame f;
  if (!EffectFrame(e, object, o, image, f)) return;
  moDraw::RasterWords w = LoadRasterWords(*o);
  // Unlike the other effects, this one takes its position straight from dXdwpos and dYdwpos and
  // uses only the source rectangle of f.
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
  // The words belong to the object's record, so two objects rolling the same image keep separate
  // progress.
  StoreRasterWords(*o, w);
}

void DrawLineRepeat(Engine& e, int32_t object) {
  ObjectRecord* o;
  int image;
  SpriteFrame f;
  if (!EffectFrame(e, object, o, image, f)) return;
  int32_t n = o->Get(field::dDwSize);
  // The correction is written to the record as well: a dDwSize of -3 becomes 1 for this draw and
  // for later readers.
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
  // Only the local value changes, so the record keeps its 0, and negative values pass through to
  // the blit.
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
  // The image and the frame are looked up once for the whole number. The cells differ in x and in
  // source rectangle but share the row f.y, and f.x is where their layout starts.
  ForEachNumberCell(*o, f.x, [&](const NumberCell& c) {
    Keyed(e, c.x, f.y, image, c.left, c.top, c.right, c.bottom);
  });
}
