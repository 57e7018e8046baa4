#pragma once
#include <cstdint>
#include <span>
#include <string_view>

struct Engine;

// Routines of the primitives and text layers that the draw types call, declared here until
// those layers provide them.
namespace moDraw {

// Back-buffer lock for the per-pixel routines: 1 locked, 0 failed.
int LockBackBuffer16(Engine& e);
int LockBackBuffer32(Engine& e);
void UnlockBackBuffer(Engine& e);

// Lines and ellipse outlines into the locked back buffer; colours are 0x00BBGGRR.
int DrawLine16(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode);
int DrawLine32(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode);
int DrawEllipse16(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode);
int DrawEllipse32(Engine& e, int x1, int y1, int x2, int y2, uint32_t colour, int clipMode);

// Text formatted from a game-provided format with integer arguments only, through the
// 8 x 8 system sheet and through a grid-font image.
void SysFontPrint(Engine& e, int x, int y, std::string_view format, std::span<const int32_t> args);
void FontPrint(Engine& e, int x, int y, int image, int columns, int cellWidth, int cellHeight,
               int spacing, std::string_view format, std::span<const int32_t> args);

}  // namespace moDraw
