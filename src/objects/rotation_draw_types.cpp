// The rotating and zooming draw types: the working copy's frame drawn straight onto the screen.
#include "common/numeric.h"
#include "engine.h"
#include "objects/draw_frame.h"
#include "objects/effect_draw_types.h"
#include "objects/effect_twins.h"

namespace {

enum class Turn { Plain, Zoom, ZoomAlpha, ZoomAdd };

// dAngle masked to one turn and stored back, as the blit's whole degrees: the object angle
// counts clockwise, the blit's counter-clockwise.
int BlitAngle(Engine& e, ObjectRecord& o) {
  int32_t steps = e.angles.AngleSteps;
  int32_t a = o.Get(field::dAngle) & (steps - 1);
  o.Set(field::dAngle, a);
  double d = 360.0 - (double(a) / double(steps)) * 360.0;
  if (d == 360.0) d = 0.0;
  return TruncToInt(d);
}

// dZoom clamped to lowest .. 100 and stored back (a zoom that is not a number takes the lowest),
// as a scale.
double ClampedZoom(ObjectRecord& o, float lowest) {
  float z = o.Get(field::dZoom);
  if (!(z >= lowest)) z = lowest;
  if (z > 100.0f) z = 100.0f;
  o.Set(field::dZoom, z);
  return double(z) * 0.01;
}

template <int Bits>
void Turned(Engine& e, int32_t object, Turn turn) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  using T = EffectTwin<Bits>;
  int angle = BlitAngle(e, *o);
  double z = turn == Turn::Plain ? 1.0 : ClampedZoom(*o, turn == Turn::Zoom ? 1.0f : 0.0f);
  int copy = WorkingCopy(e, *o);
  if (!copy) return;
  SpriteFrame f = FrameOf(*o);
  int64_t cw = o->Get(field::CellWidth), ch = o->Get(field::CellHeight);
  int64_t x = f.x, y = f.y;
  if (turn != Turn::Plain) {
    // The shrunken sprite stays centred on the cell's centre.
    x += (cw >> 1) - (int64_t{TruncToInt(z * double(cw))} >> 1);
    y += (ch >> 1) - (int64_t{TruncToInt(z * double(ch))} >> 1);
  }
  for (int64_t v : {x, y, x + cw, y + ch})
    if (!InInt32(v)) return;
  int x1 = int(x), y1 = int(y), x2 = int(x + cw), y2 = int(y + ch);
  float zoom = static_cast<float>(z), k = BlendStrength(*o);
  switch (turn) {
    case Turn::Plain:
      T::Rotate(e, x1, y1, x2, y2, angle, copy, f.left, f.top, f.right, f.bottom);
      break;
    case Turn::Zoom:
      T::RotateZoom(e, x1, y1, x2, y2, angle, zoom, copy, f.left, f.top, f.right, f.bottom);
      break;
    case Turn::ZoomAlpha:
      T::RotateZoomAlpha(e, x1, y1, x2, y2, angle, zoom, k, copy, f.left, f.top, f.right, f.bottom);
      break;
    case Turn::ZoomAdd:
      T::RotateZoomAdd(e, x1, y1, x2, y2, angle, zoom, k, copy, f.left, f.top, f.right, f.bottom);
      break;
  }
}

}  // namespace

void DrawRotated16(Engine& e, int32_t object) { Turned<16>(e, object, Turn::Plain); }
void DrawRotated32(Engine& e, int32_t object) { Turned<32>(e, object, Turn::Plain); }
void DrawRotZoom16(Engine& e, int32_t object) { Turned<16>(e, object, Turn::Zoom); }
void DrawRotZoom32(Engine& e, int32_t object) { Turned<32>(e, object, Turn::Zoom); }
void DrawRotZoomAlpha16(Engine& e, int32_t object) { Turned<16>(e, object, Turn::ZoomAlpha); }
void DrawRotZoomAlpha32(Engine& e, int32_t object) { Turned<32>(e, object, Turn::ZoomAlpha); }
void DrawRotZoomAdd16(Engine& e, int32_t object) { Turned<16>(e, object, Turn::ZoomAdd); }
void DrawRotZoomAdd32(Engine& e, int32_t object) { Turned<32>(e, object, Turn::ZoomAdd); }
