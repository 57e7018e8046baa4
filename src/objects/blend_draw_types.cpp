// The blended sprite, stretched and number draw types.
#include <algorithm>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_frame.h"
#include "objects/effect_draw_types.h"
#include "objects/effect_twins.h"
#include "objects/number_cells.h"

namespace {

// The frame blended onto the cell under the sprite at (X, Y), and nothing outside the cell: a
// smaller frame leaves the background as it was, a larger one is cut to the cell. The cell is
// treated as if it were captured into the work image (whose size bounds it), blended there and
// copied back: the blend is made in place, limited to what that round trip could change, the
// part of the cell on the screen, inside the clip rectangle and within the work image's reach.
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
  // A cell the work image could not hold is not drawn.
  if (cw <= 0 || ch <= 0 || cw > work->Width() || ch > work->Height()) return;
  if (!InInt32(f.x + cw) || !InInt32(f.y + ch)) return;

  const platform::Rect saved = d.ClipRect;
  const int64_t screenW = std::min(e.shell.ScreenWidth, d.BackSurfaceWidth);
  const int64_t screenH = std::min(e.shell.ScreenHeight, d.BackSurfaceHeight);
  const int64_t reachW = std::min<int64_t>(screenW, work->Width());
  const int64_t reachH = std::min<int64_t>(screenH, work->Height());
  const int64_t left = std::max<int64_t>({saved.left, f.x, 0});
  const int64_t top = std::max<int64_t>({saved.top, f.y, 0});
  const int64_t right = std::min<int64_t>({saved.right, f.x + cw, screenW, f.x + reachW});
  const int64_t bottom = std::min<int64_t>({saved.bottom, f.y + ch, screenH, f.y + reachH});
  if (right <= left || bottom <= top) return;
  d.ClipRect = {int(left), int(top), int(right), int(bottom)};
  BlendBlit<Bits>(e, blend, BlendStrength(*o), f.x, f.y, copy, f.left, f.top, f.right, f.bottom);
  d.ClipRect = saved;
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
