#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

struct Engine;

// Text blitted cell by cell from glyph sheets: the program's 8 x 8 "SYSFONT" sheet (debug
// prints, the loading line) and grid fonts in scene images. Formats come from the program or
// from game data and take integer arguments only (common/int_format.h).
namespace moDraw {

// The system-font glyph 0x7F, then `text` (at most 258 bytes of it), 8 pixels a character,
// each cell blitted opaque. Bytes without a cell draw nothing but still advance.
void SysFontText(Engine& e, int x, int y, std::string_view text);
void SysFontPrint(Engine& e, int x, int y, std::string_view format, std::span<const int32_t> args);
// Each character's cell of a grid of `cellsPerRow` cells of w x h (characters from 32 on),
// blitted keyed, `spacing` pixels apart. A grid of 0 cells a row draws nothing.
void FontPrint(Engine& e, int x, int y, int image, int cellsPerRow, int cellWidth, int cellHeight,
               int spacing, std::string_view format, std::span<const int32_t> args);

template <typename... Args>
void SysFontPrint(Engine& e, int x, int y, std::string_view format, Args... args) {
  static_assert((std::is_integral_v<Args> && ...), "integer arguments only");
  const int32_t values[] = {int32_t(args)..., 0};
  SysFontPrint(e, x, y, format, std::span<const int32_t>(values, sizeof...(Args)));
}

template <typename... Args>
void FontPrint(Engine& e, int x, int y, int image, int cellsPerRow, int cellWidth, int cellHeight,
               int spacing, std::string_view format, Args... args) {
  static_assert((std::is_integral_v<Args> && ...), "integer arguments only");
  const int32_t values[] = {int32_t(args)..., 0};
  FontPrint(e, x, y, image, cellsPerRow, cellWidth, cellHeight, spacing, format,
            std::span<const int32_t>(values, sizeof...(Args)));
}

}  // namespace moDraw
