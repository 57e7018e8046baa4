// The full-screen tiled layers run through a raster effect or a blend.
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_frame.h"
#include "objects/effect_draw_types.h"
#include "objects/effect_twins.h"
#include "objects/tiled_flat_seam.h"

namespace {

enum class Layer { Wave, Jitter, Alpha, AddScaled };

// The object's 3D flat, 0 when it has none.
int32_t FlatOf(const Engine& e, int32_t object) {
  const auto& flats = e.scene.ObjectFlatTable;
  if (!e.script.s3DFlg || object < 0 || size_t(object) >= flats.size()) return 0;
  return flats[size_t(object)];
}

template <int Bits>
void Tiled(Engine& e, int32_t object, Layer layer) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  if (o->Get(field::dSXsiz) > e.shell.ScreenWidth || o->Get(field::dSYsiz) > e.shell.ScreenHeight)
    return;
  if (layer == Layer::Alpha || layer == Layer::AddScaled) {
    int32_t flat = FlatOf(e, object);
    if (flat != 0 && DrawTiledFlat(e, object, flat, layer == Layer::AddScaled, BlendStrength(*o)))
      return;
  }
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
