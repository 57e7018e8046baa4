/*
 * Draws an object's label in two ways: in the system font over a debug box, or with the cells of a
 * sheet image. Both take the position from FrameOf and pack the label and its arguments into a
 * LabelText. The two debug entry points share one routine and differ in the primitives they hand
 * it. Drawing can write to the record, since the label's last byte is set to zero.
 */
#include "objects/text_draw_types.h"

#include <algorithm>
#include <span>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/primitives.h"
#include "media/draw/sheet_fonts.h"
#include "objects/draw_frame.h"
#include "objects/draw_types.h"

namespace {

// Red is the low byte here, so 0xFFFF00 is green plus blue.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kCyan = 0xFFFF00;

// Coordinates from record sums, kept in the 32-bit range of the primitives (which clip
// everything that far out anyway).

LabelText WithL0(const ObjectRecord& o) {
  LabelText t;
  t.format = o.Label();
  // Each conversion in the label gets the same value: with l(0) at 7, "%d/%d" prints 7/7.
  t.args.fill(o.Get(field::l(0)));
  t.count = 5;
  return t;
}

struct Primitives {
  int (*lock)(Engine&);
  int (*line)(Engine&, int, int, int, int, uint32_t, int);
  int (*ellipse)(Engine&, int, int, int, int, uint32_t, int);
};

void DebugBox(Engine& e, int32_t object, const Primitives& prim) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  SpriteFrame f = FrameOf(*o);
  // A failed lock skips the lines but not the text; the unlock belongs inside this branch.
  if (prim.lock(e)) {
    int64_t X = f.x, Y = f.y;
    // Inclusive far edges: X 10 with a width of 32 ends at 41.
    int64_t r = X + o->Get(field::dSXsiz) - 1, b = Y + o->Get(field::dSYsiz) - 1;
    auto line = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour) {
      prim.line(e, SaturateToInt32(x1), SaturateToInt32(y1), SaturateToInt32(x2),
                SaturateToInt32(y2), colour, 1);
    };
    auto box = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour) {
      line(x1, y1, x2, y1, colour);  // top
      line(x1, y2, x2, y2, colour);  // bottom
      line(x1, y1, x1, y2, colour);  // left
      line(x2, y1, x2, y2, colour);  // right
    };
    box(X, Y, r, b, kWhite);
    box(X + o->Get(field::cHitX1), Y + o->Get(field::cHitY1), X + o->Get(field::cHitX2),
        Y + o->Get(field::cHitY2), kRed);
    int64_t cx = X + o->Get(field::CentOffX), cy = Y + o->Get(field::CentOffY);
    int64_t radius = o->Get(field::cHitRan);
    // Radius 0 means no circle; centre 50 with radius 8 spans 42 to 58.
    if (radius != 0)
      prim.ellipse(e, SaturateToInt32(cx - radius), SaturateToInt32(cy - radius),
                   SaturateToInt32(cx + radius), SaturateToInt32(cy + radius), kRed, 1);
    line(cx, Y, cx, b, kCyan);
    line(X, cy, r, cy, kCyan);
    moDraw::UnlockBackBuffer(e);
  }
  LabelText text = DebugBoxText(*o, object);
  if (o->Get(RecordField<uint8_t>{field::kLabel}) != 0) TerminateLabel(*o);
  moDraw::SysFontPrint(e, f.x, f.y, text.format,
                       std::span<const int32_t>(text.args.data(), size_t(text.count)));
}

}  // namespace

void TerminateLabel(ObjectRecord& o) {
  o.Set(RecordField<uint8_t>{field::kLabel + field::kLabelSize - 1}, uint8_t{0});
}

LabelText DebugBoxText(const ObjectRecord& o, int32_t object) {
  if (o.Get(RecordField<uint8_t>{field::kLabel}) != 0) return WithL0(o);
  LabelText t;
  t.format = "%d";
  t.args[0] = object;
  t.count = 1;
  return t;
}

void DrawDebugBox16(Engine& e, int32_t object) {
  DebugBox(e, object, {&moDraw::LockBackBuffer16, &moDraw::DrawLine16, &moDraw::DrawEllipse16});
}

void DrawDebugBox32(Engine& e, int32_t object) {
  DebugBox(e, object, {&moDraw::LockBackBuffer32, &moDraw::DrawLine32, &moDraw::DrawEllipse32});
}

void DrawFontText(Engine& e, int32_t object) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  // Runs ahead of the image test, so the record changes even when nothing is printed, and ahead of
  // WithL0, which reads the label.
  TerminateLabel(*o);
  int image = PlainImage(e, *o);
  if (!image) return;
  SpriteFrame f = FrameOf(*o);
  LabelText text = WithL0(*o);
  moDraw::FontPrint(e, f.x, f.y, image, o->Get(field::SheetColumns), o->Get(field::CellWidth),
                    o->Get(field::CellHeight), o->Get(field::dGapSz), text.format,
                    std::span<const int32_t>(text.args.data(), size_t(text.count)));
}
