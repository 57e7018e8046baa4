/*
 * Draws text as one blit per byte: the character less 32, divided by the cells in a sheet row,
 * gives the cell's row and, as remainder, its column. The formatted prints expand their integers
 * first, and the system font's then goes through SysFontText.
 */
#include "media/draw/sheet_fonts.h"

#include <string>

#include "common/int_format.h"
#include "common/numeric.h"
#include "engine.h"
#include "media/draw/blits.h"

namespace moDraw {

namespace {

constexpr size_t kTextBuffer = 260;  // the formatting buffer of both sheet fonts, with its NUL

}  // namespace

void SysFontText(Engine& e, int x, int y, std::string_view text) {
  // The glyph 0x7F leads every print; the buffer leaves 258 bytes for the text after it.
  std::string line = "\x7F";
  line += text.substr(0, std::min(text.find('\0'), kTextBuffer - 2));
  const int image = e.shell.SysFontImage;
  int64_t pen = x;
  for (char ch : line) {
    // The pen only grows here, so once past the int range nothing further can be drawn.
    if (!InInt32(pen)) break;
    const int c = static_cast<signed char>(ch);
    // 'A' is 65, so 33 gives column 1, row 2; bytes from 0x80 up are negative and give rows above
    // the sheet.
    const int column = (c - 32) % 16, row = (c - 32) / 16;
    BltOpaque(e, int(pen), y, image, column * 8, row * 8, column * 8 + 8, row * 8 + 8);
    pen += 8;
  }
}

void SysFontPrint(Engine& e, int x, int y, std::string_view format, std::span<const int32_t> args) {
  SysFontText(e, x, y, FormatIntegers(format, args, kTextBuffer - 1));
}

void FontPrint(Engine& e, int x, int y, int image, int cellsPerRow, int cellWidth, int cellHeight,
               int spacing, std::string_view format, std::span<const int32_t> args) {
  if (cellsPerRow == 0) return;
  const std::string text = FormatIntegers(format, args, kTextBuffer);
  int64_t pen = x;
  for (char ch : text) {
    const int64_t index = static_cast<signed char>(ch) - 32;
    const int64_t left = index % cellsPerRow * cellWidth, top = index / cellsPerRow * cellHeight;
    const int64_t right = left + cellWidth, bottom = top + cellHeight;
    // An out-of-range cell is skipped without ending the loop, since negative spacing can bring
    // the pen back.
    if (InInt32(pen) && InInt32(left) && InInt32(top) && InInt32(right) && InInt32(bottom))
      BltKeyed(e, int(pen), y, image, int(left), int(top), int(right), int(bottom));
    pen += int64_t(cellWidth) + spacing;
  }
}

}  // namespace moDraw
