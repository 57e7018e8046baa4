#pragma once
#include <cstdint>
#include <cstdlib>

#include "objects/object_record.h"

// The layout of a number display: |l0| in decimal from a digit sheet (cells 0-9 and the minus
// at cell 10, `SheetColumns` to a row from row `cAnimY`), the units digit at x, each further
// digit one cell width plus dGapSz to the left, the minus last.
struct NumberCell {
  int64_t x;
  int64_t left, top, right, bottom;
};

// Calls `draw(cell)` for every cell of the object's number at x, in 64 bits so that no layout
// from game data can overflow. A sheet without columns has no cells.
template <typename F>
void ForEachNumberCell(const ObjectRecord& o, int64_t x, F&& draw) {
  int64_t columns = o.Get(field::SheetColumns);
  if (columns == 0) return;
  int64_t cw = o.Get(field::CellWidth), ch = o.Get(field::CellHeight);
  int64_t base = o.Get(field::cAnimY);
  int64_t step = cw + o.Get(field::dGapSz);
  int32_t value = o.Get(field::l(0));
  // In 64 bits the most negative value has its absolute value too: ten digits and the minus.
  int64_t a = std::llabs(int64_t{value});
  auto cell = [&](int64_t c, int64_t at) {
    int64_t sx = cw * (c % columns), sy = base + ch * (c / columns);
    draw(NumberCell{at, sx, sy, sx + cw, sy + ch});
  };
  int64_t n = 0;
  for (int64_t rest = a; n == 0 || rest > 0; rest /= 10) {
    cell(rest % 10, x - n * step);
    ++n;
  }
  if (value < 0) cell(10, x - n * step);
}
