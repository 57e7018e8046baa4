#include "script/drawing_commands.h"

#include <algorithm>

#include "engine.h"
#include "media/draw/mo_draw.h"
#include "media/draw/pixel_format.h"
#include "media/draw/primitives.h"
#include "objects/draw_frame.h"
#include "script/arguments.h"

namespace {

// The software primitives of one pixel width.
struct Primitives {
  int (*lock)(Engine&);
  int (*line)(Engine&, int, int, int, int, uint32_t, int);
  int (*lineAdd)(Engine&, int, int, int, int, uint32_t, int);
  int (*ellipse)(Engine&, int, int, int, int, uint32_t, int);
};
constexpr Primitives k16{moDraw::LockBackBuffer16, moDraw::DrawLine16, moDraw::DrawLineAdd16,
                         moDraw::DrawEllipse16};
constexpr Primitives k32{moDraw::LockBackBuffer32, moDraw::DrawLine32, moDraw::DrawLineAdd32,
                         moDraw::DrawEllipse32};

// Each pixel of a shape is clipped to the clip rectangle on its own.
constexpr int kClipEachPixel = 1;

enum class Shape { Line, Box, FilledBox, Ellipse, AddedLine };

// The value of a shape slot on the running object; slot 0 gives 0.
double ShapeSlot(Engine& e, int32_t object, int32_t slot) {
  return slot != 0 ? GetVar(e, object, slot) : 0.0;
}

// A shape's corners in back-buffer pixels: the slots give them in the space of the running
// object's position, which is the origin of the drawing.
struct Corners {
  int32_t x1, y1, x2, y2;
};
Corners ShapeCorners(Engine& e, int32_t object, const ObjectRecord& r, int32_t a1, int32_t a2,
                     int32_t a3, int32_t a4) {
  const double ox = DrawPixel(r.Get(field::cXnpos)), oy = DrawPixel(r.Get(field::cYnpos));
  return {DrawPixel(ShapeSlot(e, object, a1) - ox), DrawPixel(ShapeSlot(e, object, a2) - oy),
          DrawPixel(ShapeSlot(e, object, a3) - ox), DrawPixel(ShapeSlot(e, object, a4) - oy)};
}

void DrawLocked(Engine& e, Shape shape, const Corners& c, uint32_t colour) {
  const Primitives& p = e.script.sColor != 0 ? k32 : k16;
  if (!p.lock(e)) return;  // nothing can be drawn this time
  switch (shape) {
    case Shape::Line:
      p.line(e, c.x1, c.y1, c.x2, c.y2, colour, kClipEachPixel);
      break;
    case Shape::Box:
      p.line(e, c.x1, c.y1, c.x2, c.y1, colour, kClipEachPixel);
      p.line(e, c.x1, c.y1, c.x1, c.y2, colour, kClipEachPixel);
      p.line(e, c.x2, c.y1, c.x2, c.y2, colour, kClipEachPixel);
      p.line(e, c.x1, c.y2, c.x2, c.y2, colour, kClipEachPixel);
      break;
    case Shape::Ellipse:
      p.ellipse(e, c.x1, c.y1, c.x2, c.y2, colour, kClipEachPixel);
      break;
    case Shape::AddedLine:
      p.lineAdd(e, c.x1, c.y1, c.x2, c.y2, colour, kClipEachPixel);
      break;
    case Shape::FilledBox:
      break;
  }
  moDraw::UnlockBackBuffer(e);
}

// Draws one shape in the drawing colour. An object with a draw type keeps the drawing inside
// its current source rectangle, taken as a back-buffer rectangle; whatever happened, the clip
// rectangle is the scene's screen rectangle again afterwards.
void DrawShape(Engine& e, int32_t object, Shape shape, int32_t a1, int32_t a2, int32_t a3,
               int32_t a4) {
  const ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  const Corners c = ShapeCorners(e, object, *r, a1, a2, a3, a4);
  if (r->Get(field::dDwType) != 0)
    SetScreenClip(e, r->Get(field::dDrawX1), r->Get(field::dDrawY1), r->Get(field::dDrawX2),
                  r->Get(field::dDrawY2));
  const uint32_t colour = e.script.DrawColor;
  if (shape == Shape::FilledBox)
    moDraw::FillBox(e, c.x1, c.y1, c.x2, c.y2, colour);
  else
    DrawLocked(e, shape, c, colour);
  const ScreenSettings& ss = e.objects.Screen;
  moDraw::SetClip(e, ss.Left, ss.Top, ss.Right, ss.Bottom);
}

// The low 8 bits of a colour slot's value; 0 for slot 0.
uint32_t ColourSlot(Engine& e, int32_t object, int32_t slot) {
  return slot != 0 ? uint32_t(SlotInt(e, object, slot)) & 0xFF : 0;
}

// A fill channel, 0 to 255.
uint32_t FillChannel(int32_t v) { return uint32_t(std::clamp(v, 0, 255)); }

}  // namespace

void CmdClearScreen(Engine& e, int32_t, int32_t, int32_t, int32_t, int32_t) {
  moDraw::ClearScreen(e);
}

void CmdPresent(Engine& e, int32_t, int32_t, int32_t, int32_t, int32_t) { moDraw::Present(e); }

// The whole screen area in one colour; red, green and blue all 0 or below give white. A 16-bit
// back buffer takes each channel scaled to 5 bits at the top of its field; a 32-bit one takes
// the colour itself.
void CmdFillScreenRgb(Engine& e, int32_t, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  if (a1 <= 0 && a2 <= 0 && a3 <= 0) {
    moDraw::FillScreenWhite(e);
    return;
  }
  const uint32_t red = FillChannel(a1), green = FillChannel(a2), blue = FillChannel(a3);
  moDraw::State& d = e.draw;
  const int32_t width = e.shell.ScreenWidth, height = e.shell.ScreenHeight;
  if (d.BackSurface && d.BackSurface->BytesPerPixel() == 4) {
    // A failed fill is let go: the next frame clears the back buffer anyway.
    d.BackSurface->Fill({0, 0, width, height},
                        moDraw::ColorToPixel(d, red | green << 8 | blue << 16));
    return;
  }
  const uint32_t pixel = (red * 31 / 255) << d.Red5Shift | (green * 31 / 255) << d.Green5Shift |
                         (blue * 31 / 255) << d.Blue5Shift;
  moDraw::FillScreenRect(e, 0, 0, width, height, pixel);
}

void CmdSetDrawColor(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  e.script.DrawColor =
      ColourSlot(e, object, a1) | ColourSlot(e, object, a2) << 8 | ColourSlot(e, object, a3) << 16;
}

void CmdDrawLine(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  DrawShape(e, object, Shape::Line, a1, a2, a3, a4);
}

void CmdDrawBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  DrawShape(e, object, Shape::Box, a1, a2, a3, a4);
}

void CmdFillBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  DrawShape(e, object, Shape::FilledBox, a1, a2, a3, a4);
}

void CmdDrawEllipse(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  DrawShape(e, object, Shape::Ellipse, a1, a2, a3, a4);
}

void CmdDrawBlendLine(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  DrawShape(e, object, Shape::AddedLine, a1, a2, a3, a4);
}
