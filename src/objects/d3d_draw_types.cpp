/*
 * Draws objects as textured quads through mo4D. Each numbered draw type fixes a blend mode and
 * hands over to Sprite, Number, FreeQuad or Text, which give up when the record or its flat is
 * missing, then set blend mode and alpha on the flat before drawing; DrawSprite3DBright does the
 * same in one or two passes. DrawBitmapText3D and DrawTiledBackground3D take the flat from their
 * caller and set no blend, so the state set before them applies.
 */
#include "objects/d3d_draw_types.h"

#include <cmath>
#include <cstdlib>

#include "common/int_format.h"
#include "common/numeric.h"
#include "engine.h"
#include "media/d3d/mo4d.h"
#include "objects/object_record.h"
#include "objects/plane_geometry.h"
#include "objects/text_draw_types.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The values go unchanged to mo4D::SetBlendMode, so they must stay equal to its mode numbers.
enum Blend : int { kAlpha = 2, kAdd = 3, kInvert = 5, kMultiply = 6 };

// The masked angle, stored back, in radians.
double TurnOf(Engine& e, ObjectRecord& o) {
  int32_t steps = e.angles.AngleSteps;
  // The mask wraps the angle only while AngleSteps is a power of two: with 512 steps, 600 becomes
  // 88 and -1 becomes 511. With 0 steps the mask keeps every bit and the turn is 0.
  int32_t angle = o.Get(field::dAngle) & (steps - 1);
  o.Set(field::dAngle, angle);
  double theta = steps > 0 ? double(angle) / steps * kTwoPi : 0;
  return theta == kTwoPi ? 0 : theta;
}

struct QuadSize {
  float w, h;
};

// dZoom is a percentage: a 64-pixel cell at 150 gives 96.
QuadSize ZoomedCell(const ObjectRecord& o) {
  float cw = float(o.Get(field::CellWidth)), ch = float(o.Get(field::CellHeight));
  float zoom = o.Get(field::dZoom);
  if (zoom == 100.0f) return {cw, ch};
  float z = float(double(zoom) * 0.01);
  return {cw * z, ch * z};
}

// Whole pixels when the filter that applies at this zoom samples by point.
void Snap(const Engine& e, const ObjectRecord& o, float& x, float& y) {
  float zoom = o.Get(field::dZoom);
  // Zoom 100 counts as magnifying. Only the position is cut, toward zero, so the quad keeps its
  // fractional size.
  if ((e.d3d.MagFilterState == 1 && zoom >= 100) || (e.d3d.MinFilterState == 1 && zoom < 100)) {
    x = std::trunc(x);
    y = std::trunc(y);
  }
}

void BlendAndAlpha(Engine& e, int flat, int mode, float alpha) {
  mo4D::SetBlendMode(e, mode);
  mo4D::SetQuadAlpha(e, flat, alpha);
}

float BlendAlpha(const ObjectRecord& o) { return float(o.Get(field::dBlend) * 0.01); }

void SpriteQuad(Engine& e, ObjectRecord& o, int flat, double theta, int mode, float alpha) {
  QuadSize s = ZoomedCell(o);
  BlendAndAlpha(e, flat, mode, alpha);
  float cw = float(o.Get(field::CellWidth)), ch = float(o.Get(field::CellHeight));
  // Keeps the centre of the zoomed quad on the centre of the unzoomed cell: a 64-pixel cell at 100
  // with zoom 150 starts at 32 + 100 - 48 = 84, and both centres are at 132. Snap has to come
  // after this, since halving can bring in fractions.
  float x = cw / 2 + o.Get(field::dXdwpos) - s.w / 2;
  float y = ch / 2 + o.Get(field::dYdwpos) - s.h / 2;
  Snap(e, o, x, y);
  mo4D::DrawQuadRotated(e, x, y, float(theta), flat, float(o.Get(field::dDrawX1)),
                        float(o.Get(field::dDrawY1)), float(o.Get(field::dDrawX2)),
                        float(o.Get(field::dDrawY2)), s.w, s.h, o.Get(field::cTexRev));
}

void Sprite(Engine& e, int32_t object, int mode) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  // Runs before the flat is looked up, so the wrapped angle is stored even when nothing is drawn.
  double theta = TurnOf(e, *o);
  int flat = ObjectFlat(e, object);
  if (!flat) return;
  SpriteQuad(e, *o, flat, theta, mode, BlendAlpha(*o));
}

void Number(Engine& e, int32_t object, int mode) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  double theta = TurnOf(e, *o);
  int flat = ObjectFlat(e, object);
  if (!flat) return;
  int64_t columns = o->Get(field::SheetColumns);
  // A sheet without columns has no cells.
  if (columns == 0) return;
  BlendAndAlpha(e, flat, mode, BlendAlpha(*o));
  int64_t cw = o->Get(field::CellWidth), ch = o->Get(field::CellHeight);
  int64_t base = o->Get(field::cAnimY), gap = o->Get(field::dGapSz);
  QuadSize s = ZoomedCell(*o);
  int32_t value = o->Get(field::l(0));
  // Widened first, because the absolute value of the lowest 32-bit number does not fit in 32 bits.
  int64_t a = std::llabs(int64_t{value});
  // Draws one sheet cell at place j, counted from 1 at the right. Places step left by the unzoomed
  // cell width plus the gap, so zooming changes the digits but not their spacing: width 16 and gap
  // 2 at X 200 give 200, 182, 164 at zoom 100. The cell number runs along the sheet's rows, so
  // with 5 columns digit 7 is column 2, row 1, below cAnimY.
  auto cell = [&](int64_t digit, int64_t j) {
    double x = double(o->Get(field::dXdwpos)) - double(j - 1) * double(cw + gap) - s.w / 2.0 +
               double(cw) / 2.0;
    double y = double(o->Get(field::dYdwpos)) - s.h / 2.0 + double(ch) / 2.0;
    float fx = float(x), fy = float(y);
    Snap(e, *o, fx, fy);
    double sx = double(cw * (digit % columns)), sy = double(base + ch * (digit / columns));
    mo4D::DrawQuadRotated(e, fx, fy, float(theta), flat, float(sx), float(sy), float(sx + cw),
                          float(sy + ch), s.w, s.h, o->Get(field::cTexRev));
  };
  int64_t n = 0;
  // Lowest digit first; the n == 0 test lets a value of 0 still draw one digit.
  for (int64_t rest = a; n == 0 || rest > 0; rest /= 10) cell(rest % 10, ++n);
  // Cell 10 of the sheet serves as the minus sign, one place left of the highest digit: -305 fills
  // places 1 to 3 and puts the sign at 4.
  if (value < 0) cell(10, n + 1);
}

void FreeQuad(Engine& e, int32_t object, int mode) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  int flat = ObjectFlat(e, object);
  if (!flat) return;
  BlendAndAlpha(e, flat, mode, BlendAlpha(*o));
  mo4D::SetQuadSourceRect(e, flat, float(o->Get(field::dDrawX1)), float(o->Get(field::dDrawY1)),
                          float(o->Get(field::dDrawX2)), float(o->Get(field::dDrawY2)));
  float f[8];
  for (uint32_t i = 0; i < 8; ++i) f[i] = o->Get(field::f(i));
  mo4D::SetQuadPositions(e, flat, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
  // The corners are four x, y pairs: top-left, top-right, bottom-left, bottom-right. Their weights
  // make the texture follow the perspective of an uneven quad instead of bending along the
  // diagonal between its two triangles.
  std::array<float, 4> w = QuadRhwWeights({f[0], f[1]}, {f[2], f[3]}, {f[4], f[5]}, {f[6], f[7]});
  // Vertex order: bottom-left, top-left, bottom-right, top-right.
  mo4D::SetQuadRhw(e, flat, w[2], w[0], w[3], w[1]);
  mo4D::DrawFlat(e, flat);
  // The weights belong to the flat, so they go back to 1; otherwise a later quad through the same
  // flat could be drawn with this one's perspective.
  mo4D::SetQuadRhw(e, flat, 1, 1, 1, 1);
}

void Text(Engine& e, int32_t object, int mode) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  TerminateLabel(*o);
  int flat = ObjectFlat(e, object);
  if (!flat) return;
  BlendAndAlpha(e, flat, mode, BlendAlpha(*o));
  std::array<int32_t, 5> args;
  // Every argument is l(0), so a label that asks for several numbers shows the same one each time.
  args.fill(o->Get(field::l(0)));
  DrawBitmapText3D(e, TruncToInt(o->Get(field::dXdwpos)), TruncToInt(o->Get(field::dYdwpos)), flat,
                   o->Get(field::SheetColumns), o->Get(field::CellWidth), o->Get(field::CellHeight),
                   o->Get(field::dGapSz), o->Label(), args);
}

}  // namespace

// Checks both the object number and the stored flat number, so callers can pass a nonzero result
// on as a slot below kFlatSlots. 0 is kept for "no flat".
int ObjectFlat(const Engine& e, int32_t object) {
  if (!e.script.s3DFlg) return 0;
  const std::vector<int32_t>& table = e.scene.ObjectFlatTable;
  if (object < 0 || size_t(object) >= table.size()) return 0;
  int flat = table[size_t(object)];
  return flat > 0 && flat < mo4D::kFlatSlots ? flat : 0;
}

void DrawSprite3DAlpha(Engine& e, int32_t object) { Sprite(e, object, kAlpha); }
void DrawSprite3DAdd(Engine& e, int32_t object) { Sprite(e, object, kAdd); }
void DrawSprite3DMultiply(Engine& e, int32_t object) { Sprite(e, object, kMultiply); }
void DrawNumber3DAlpha(Engine& e, int32_t object) { Number(e, object, kAlpha); }
void DrawNumber3DAdd(Engine& e, int32_t object) { Number(e, object, kAdd); }
void DrawQuad3DAlpha(Engine& e, int32_t object) { FreeQuad(e, object, kAlpha); }
void DrawQuad3DAdd(Engine& e, int32_t object) { FreeQuad(e, object, kAdd); }
void DrawText3DAlpha(Engine& e, int32_t object) { Text(e, object, kAlpha); }
void DrawText3DAdd(Engine& e, int32_t object) { Text(e, object, kAdd); }

// First a full-strength alpha pass, then a second pass over the same place chosen by the sign of
// dBlend: 30 adds at 0.3, -30 inverts at 0.3, 0 stops after the first.
void DrawSprite3DBright(Engine& e, int32_t object) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  double theta = TurnOf(e, *o);
  int flat = ObjectFlat(e, object);
  if (!flat) return;
  SpriteQuad(e, *o, flat, theta, kAlpha, 1.0f);
  int32_t blend = o->Get(field::dBlend);
  if (blend > 0)
    SpriteQuad(e, *o, flat, theta, kAdd, float(blend * 0.01));
  else if (blend < 0)
    SpriteQuad(e, *o, flat, theta, kInvert, float(-double(blend) * 0.01));
}

// Has to run after FillDrawTable, which resets every entry.
void Install3DDrawTypes(DrawTableArray& t) {
  t[35] = &DrawSprite3DAlpha;
  t[36] = &DrawSprite3DAdd;
  t[41] = &DrawSprite3DMultiply;
  t[42] = &DrawNumber3DAlpha;
  t[43] = &DrawNumber3DAdd;
  t[44] = &DrawQuad3DAlpha;
  t[45] = &DrawQuad3DAdd;
  t[46] = &DrawText3DAlpha;
  t[47] = &DrawText3DAdd;
  t[48] = &DrawSprite3DBright;
}

void DrawBitmapText3D(Engine& e, int x, int y, int flat, int columns, int cellWidth, int cellHeight,
                      int spacing, const std::string& format, std::span<const int32_t> args) {
  if (columns == 0) return;
  std::string text = FormatIntegers(format, args, 256);
  int64_t cx = x;
  // Unsigned, so that characters from 128 up stay above 32 and find their cells.
  for (unsigned char c : text) {
    if (c == 0) break;
    // Control characters have no cell on the sheet: they leave a gap.
    if (c >= 32) {
      // With 16 columns, 'A' (65) is cell 33: column 1, row 2.
      int64_t k = c - 32;
      int64_t sx = int64_t(cellWidth) * (k % columns), sy = int64_t(cellHeight) * (k / columns);
      mo4D::DrawQuad(e, float(cx), float(y), flat, float(sx), float(sy), float(sx + cellWidth),
                     float(sy + cellHeight));
    }
    cx += int64_t(cellWidth) + spacing;
  }
}

void DrawTiledBackground3D(Engine& e, float speedX, float speedY, float x, float y, int flat,
                           int left, int top, int right, int bottom, int32_t object) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  int64_t tw = int64_t(right) - left, th = int64_t(bottom) - top;
  if (tw <= 0 || th <= 0) return;
  int64_t cols = e.draw.BackSurfaceWidth / tw, rows = e.draw.BackSurfaceHeight / th;
  float ox = o->Get(field::TileScrollX), oy = o->Get(field::TileScrollY);
  // The remainder keeps the sign of the sum, so the first tile starts between -2 * tw + 1 and -1,
  // always left of the screen.
  int64_t x0 = int64_t(TruncToInt(double(x) + ox)) % tw - tw;
  int64_t y0 = int64_t(TruncToInt(double(y) + oy)) % th - th;
  int32_t flip = o->Get(field::cTexRev);
  // Three extra tiles cover the worst start: 640 pixels with 100-pixel tiles give 6 + 3 = 9 tiles,
  // which from -199 still reach 701.
  for (int64_t j = 0; j < rows + 3; ++j)
    for (int64_t i = 0; i < cols + 3; ++i)
      mo4D::DrawQuadRotated(e, float(x0 + i * tw), float(y0 + j * th), 0, flat, float(left),
                            float(top), float(right), float(bottom), float(tw), float(th), flip);
  float dt = e.shell.FrameDelta;
  ox = float(ox + double(dt) * speedX);
  oy = float(oy + double(dt) * speedY);
  // Takes off or adds one tile width, which leaves the pattern in place and keeps the float small:
  // with 100-pixel tiles, -105 becomes -5.
  if (ox < -tw) ox += float(tw);
  if (ox > 0) ox -= float(tw);
  if (oy < -th) oy += float(th);
  if (oy > 0) oy -= float(th);
  o->Set(field::TileScrollX, ox);
  o->Set(field::TileScrollY, oy);
}
