#pragma once
#include <cstdint>

struct Engine;

// Pixels, lines and ellipse outlines drawn straight into the locked back buffer, for the
// particle styles, the debug boxes and the drawing commands. Colours are 0x00BBGGRR values
// converted to the back buffer's format. Every per-pixel routine has a 16-bit and a 32-bit
// twin; the caller takes the pair of the display's depth, locks once, draws, and unlocks
// before anything blits on the back buffer. Clip mode 0 draws only shapes wholly inside the
// clip rectangle (others are refused, 0); any other mode draws the part that is inside.
namespace moDraw {

int LockBackBuffer16(Engine& e);
int LockBackBuffer32(Engine& e);
void UnlockBackBuffer(Engine& e);

int PutPixel16(Engine& e, int x, int y, uint32_t colour);
int PutPixel32(Engine& e, int x, int y, uint32_t colour);
// The saturating sum of the pixel at (x, y) and the colour, channel by channel; stores nothing.
uint32_t SumPixel16(Engine& e, int x, int y, uint32_t colour);
uint32_t SumPixel32(Engine& e, int x, int y, uint32_t colour);
int PutPixelAdd16(Engine& e, int x, int y, uint32_t colour);
int PutPixelAdd32(Engine& e, int x, int y, uint32_t colour);
// Stores the sum of the pixel to the left and the colour; x must lie right of the clip left.
int PutPixelAddFromLeft16(Engine& e, int x, int y, uint32_t colour);
int PutPixelAddFromLeft32(Engine& e, int x, int y, uint32_t colour);

int DrawLine16(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode);
int DrawLine32(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode);
int DrawLineAdd16(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode);
int DrawLineAdd32(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode);
// The outline inscribed in the box of the two corners; 0 when refused or degenerate.
int DrawEllipse16(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode);
int DrawEllipse32(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode);

// A filled box, both corners included, by a colour fill; only while the back buffer is not
// locked. Always 1.
int FillBox(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour);

namespace detail {
// The radius reached by the ellipse walk of radius `radius` after `step` steps, computed
// without walking (the walk keeps its error term at or above 0 while it runs).
int64_t EllipseRadiusAt(int64_t radius, int64_t step);
// Ellipses with a radius above this are drawn in clip mode 1 by jumping over the steps that
// can plot nothing inside the clip rectangle; smaller ones are walked whole.
inline constexpr int64_t EllipseJumpRadius = 4096;
}  // namespace detail

}  // namespace moDraw
