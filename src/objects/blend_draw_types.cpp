// The blended sprite, stretched and number draw types.
#include "common/numeric.h"
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_frame.h"
#include "objects/effect_draw_types.h"
#include "objects/effect_twins.h"
#include "objects/number_cells.h"

namespace {

// The cell under the sprite captured into the work image, so that work-image (0, 0) stands for
// screen (X, Y); the frame blended onto it there; the cell copied back. Only the cell comes
// back: a smaller frame leaves the background as it was, a larger one is cut to the cell.
template <int Bits>
void Captured(Engine& e, int32_t object, Blend blend) {
  const ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  moDraw::State& d = e.draw;
  int copy = WorkingCopy(e, *o);
  platform::Surface* work = moDraw::ObjectSurface(e, d.WorkImage);
  if (!copy || d.WorkImage == 0 || !work) return;
  SpriteFrame f = FrameOf(*o);
  int64_t cw = o->Get(field::CellWidth), ch = o->Get(field::CellHeight);
  // The picture is built in the work image: a cell it cannot hold is not drawn, rather than
  // shown with whatever the work image held before.
  if (cw <= 0 || ch <= 0 || cw > work->Width() || ch > work->Height()) return;
  if (!InInt32(f.x + cw) || !InInt32(f.y + ch)) return;

  platform::Rect saved = d.ClipRect;
  moDraw::SetClip(e, 0, 0, e.shell.ScreenWidth, e.shell.ScreenHeight);
  moDraw::Capture(e, d.WorkImage, f.x, f.y, int(f.x + cw), int(f.y + ch));
  platform::Surface* target = d.BackSurface;
  d.BackSurface = work;
  BlendBlit<Bits>(e, blend, BlendStrength(*o), 0, 0, copy, f.left, f.top, f.right, f.bottom);
  d.BackSurface = target;
  d.ClipRect = saved;
  moDraw::BltOpaque(e, f.x, f.y, d.WorkImage, 0, 0, int(cw), int(ch));
}

// The stretched frame blended straight onto the screen, under the caller's clip rectangle.
template <int Bits>
void Stretched(Engine& e, int32_t object, Blend blend) {
  const ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  StretchedFrame s;
  if (!StretchIntoWork(e, *o, s)) return;
  BlendBlit<Bits>(e, blend, BlendStrength(*o), s.x, s.y, e.draw.WorkImage, 0, 0, s.right, s.bottom);
}

// The number display's cells, each blended from the plain image.
template <int Bits>
void Number(Engine& e, int32_t object, Blend blend) {
  const ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  int image = PlainImage(e, *o);
  if (!image) return;
  SpriteFrame f = FrameOf(*o);
  float strength = BlendStrength(*o);
  ForEachNumberCell(*o, f.x, [&](const NumberCell& c) {
    BlendBlit<Bits>(e, blend, strength, c.x, f.y, image, c.left, c.top, c.right, c.bottom);
  });
}

}  // namespace

void DrawAlpha16(Engine& e, int32_t object) { Captured<16>(e, object, Blend::Alpha); }
void DrawAlpha32(Engine& e, int32_t object) { Captured<32>(e, object, Blend::Alpha); }
void DrawHalf16(Engine& e, int32_t object) { Captured<16>(e, object, Blend::Half); }
void DrawHalf32(Engine& e, int32_t object) { Captured<32>(e, object, Blend::Half); }
void DrawAddScaled16(Engine& e, int32_t object) { Captured<16>(e, object, Blend::AddScaled); }
void DrawAddScaled32(Engine& e, int32_t object) { Captured<32>(e, object, Blend::AddScaled); }
void DrawAdd16(Engine& e, int32_t object) { Captured<16>(e, object, Blend::Add); }
void DrawAdd32(Engine& e, int32_t object) { Captured<32>(e, object, Blend::Add); }

void DrawStretchHalf16(Engine& e, int32_t object) { Stretched<16>(e, object, Blend::Half); }
void DrawStretchHalf32(Engine& e, int32_t object) { Stretched<32>(e, object, Blend::Half); }
void DrawStretchAdd16(Engine& e, int32_t object) { Stretched<16>(e, object, Blend::Add); }
void DrawStretchAdd32(Engine& e, int32_t object) { Stretched<32>(e, object, Blend::Add); }
void DrawStretchAlpha16(Engine& e, int32_t object) { Stretched<16>(e, object, Blend::Alpha); }
void DrawStretchAlpha32(Engine& e, int32_t object) { Stretched<32>(e, object, Blend::Alpha); }
void DrawStretchAddScaled16(Engine& e, int32_t object) {
  Stretched<16>(e, object, Blend::AddScaled);
}
void DrawStretchAddScaled32(Engine& e, int32_t object) {
  Stretched<32>(e, object, Blend::AddScaled);
}

void DrawNumber16(Engine& e, int32_t object) { Number<16>(e, object, Blend::Alpha); }
void DrawNumber32(Engine& e, int32_t object) { Number<32>(e, object, Blend::Alpha); }
void DrawNumberB16(Engine& e, int32_t object) { Number<16>(e, object, Blend::AddScaled); }
void DrawNumberB32(Engine& e, int32_t object) { Number<32>(e, object, Blend::AddScaled); }
