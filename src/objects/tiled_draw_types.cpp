// The full-screen tiled layers run through a raster effect or a blend.
#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/mo_draw.h"
#include "objects/d3d_draw_types.h"
#include "objects/draw_frame.h"
#include "objects/effect_draw_types.h"
#include "objects/effect_twins.h"

namespace {

enum class Layer { Wave, Jitter, Alpha, AddScaled };

// The full-screen layer through the object's 3D flat: the blend states (alpha, or additive),
// the flat's alpha and the tiled quads. The render states stay as set; the next 3D draw sets
// its own.
void DrawTiledFlat(Engine& e, int32_t object, const ObjectRecord& o, int32_t flat, bool additive,
                   float strength) {
  mo4D::SetBlendMode(e, additive ? 3 : 2);
  mo4D::SetQuadAlpha(e, flat, strength);
  DrawTiledBackground3D(e, float(o.Get(field::dTilXSp)), float(o.Get(field::dTilYSp)),
                        o.Get(field::dXdwpos), o.Get(field::dYdwpos), flat, o.Get(field::dDrawX1),
                        o.Get(field::dDrawY1), o.Get(field::dDrawX2), o.Get(field::dDrawY2),
                        object);
}

template <int Bits>
void Tiled(Engine& e, int32_t object, Layer layer) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  // The blends go through the object's flat when it has one; the size limit below guards
  // only the software layer.
  if (layer == Layer::Alpha || layer == Layer::AddScaled) {
    int32_t flat = ObjectFlat(e, object);
    if (flat != 0) {
      DrawTiledFlat(e, object, *o, flat, layer == Layer::AddScaled, BlendStrength(*o));
      return;
    }
  }
  if (o->Get(field::dSXsiz) > e.shell.ScreenWidth || o->Get(field::dSYsiz) > e.shell.ScreenHeight)
    return;
  moDraw::State& d = e.draw;
  int image = PlainImage(e, *o);
  platform::Surface* work = moDraw::ObjectSurface(e, d.WorkImage);
  if (!image || d.WorkImage == 0 || !work) return;
  SpriteFrame f = FrameOf(*o);

  // The layer is built on pixel value 0, which every effect blit passes over, so the gaps of
  // a keyed tile image stay transparent.
  platform::Surface* target = d.BackSurface;
  d.BackSurface = work;
  // A work image smaller than the back surface cannot take that fill: it is cleared whole.
  if (moDraw::ClearScreen(e) != 0) moDraw::ClearObject(e, d.WorkImage);
  moDraw::RasterWords w = LoadRasterWords(*o);
  moDraw::BltTileWork(e, static_cast<float>(o->Get(field::dTilXSp)),
                      static_cast<float>(o->Get(field::dTilYSp)), o->Get(field::dXdwpos),
                      o->Get(field::dYdwpos), image, f.left, f.top, f.right, f.bottom, w);
  d.BackSurface = target;

  int bw = d.BackSurfaceWidth, bh = d.BackSurfaceHeight;
  switch (layer) {
    case Layer::Wave:
      moDraw::BltWaveFill(e, 0, 0, o->Get(field::dWaveWt), o->Get(field::dWaveSz),
                          static_cast<float>(o->Get(field::dWaveSp)), d.WorkImage, 0, 0, bw, bh, w,
                          o->Get(field::dWaveMd));
      break;
    case Layer::Jitter:
      moDraw::BltJitterFill(e, 0, 0, o->Get(field::dGapSz), d.WorkImage, 0, 0, bw, bh);
      break;
    case Layer::Alpha:
      BlendBlit<Bits>(e, Blend::Alpha, BlendStrength(*o), 0, 0, d.WorkImage, 0, 0, bw, bh);
      break;
    case Layer::AddScaled:
      BlendBlit<Bits>(e, Blend::AddScaled, BlendStrength(*o), 0, 0, d.WorkImage, 0, 0, bw, bh);
      break;
  }
  StoreRasterWords(*o, w);
}

}  // namespace

// The wave and the jitter are blits of the display's own width: one routine serves both depths.
void DrawTileWave(Engine& e, int32_t object) { Tiled<32>(e, object, Layer::Wave); }
void DrawTileJitter(Engine& e, int32_t object) { Tiled<32>(e, object, Layer::Jitter); }
void DrawTileAlpha16(Engine& e, int32_t object) { Tiled<16>(e, object, Layer::Alpha); }
void DrawTileAlpha32(Engine& e, int32_t object) { Tiled<32>(e, object, Layer::Alpha); }
void DrawTileAddScaled16(Engine& e, int32_t object) { Tiled<16>(e, object, Layer::AddScaled); }
void DrawTileAddScaled32(Engine& e, int32_t object) { Tiled<32>(e, object, Layer::AddScaled); }
