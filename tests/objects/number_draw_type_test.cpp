#include <gtest/gtest.h>

#include <climits>

#include "objects/draw_types_fixture.h"

namespace {

// A digit sheet of four columns of 2 x 1 cells starting at row 1 (row 0 belongs to something
// else): cell c has the pixel value c + 1, so the minus (cell 10) shows as 'b'.
constexpr int kColumns = 4, kCellW = 2, kGap = 1, kWidth = 48;

uint32_t SheetPixel(int x, int y) {
  if (y == 0) return 15;
  return uint32_t((y - 1) * kColumns + x / kCellW + 1);
}

// The screen row expected for `text` right-aligned with its last character at x: each
// character a cell, one cell width and the gap apart.
std::string Row(const std::string& text, int x) {
  std::string row(kWidth, '.');
  int at = x - (int(text.size()) - 1) * (kCellW + kGap);
  for (char c : text) {
    int cell = c == '-' ? 10 : c - '0';
    for (int i = 0; i < kCellW; ++i) row[size_t(at + i)] = "0123456789abcdef"[(cell + 1) & 15];
    at += kCellW + kGap;
  }
  return row + "\n";
}

struct NumberCase {
  const char* name;
  int32_t value;
  int x;
  std::string shown;
};

class NumberLayout : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberLayout, IsRightAlignedAtTheDrawPosition) {
  const NumberCase& c = GetParam();
  DrawTypeTest t(32, kWidth, 1);
  ASSERT_TRUE(t.started());
  t.AddImage(kColumns * kCellW, 4, SheetPixel);
  ObjectRecord& o = t.Place(0, 22, float(c.x), 0, 0, 0, 1, 1);
  o.Set(field::CellWidth, kCellW);
  o.Set(field::CellHeight, 1);
  o.Set(field::SheetColumns, kColumns);
  o.Set(field::cAnimY, 1);
  o.Set(field::dGapSz, kGap);
  o.Set(field::l(0), c.value);
  t.Draw();
  EXPECT_EQ(t.Picture(), Row(c.shown, c.x));
}

INSTANTIATE_TEST_SUITE_P(Number, NumberLayout,
                         ::testing::Values(NumberCase{"Zero", 0, 20, "0"},
                                           NumberCase{"NegativeWithAZero", -305, 20, "-305"},
                                           NumberCase{"TenDigits", 1234567890, 40, "1234567890"},
                                           NumberCase{"MostNegative", INT_MIN, 40, "-2147483648"},
                                           NumberCase{"Largest", INT_MAX, 40, "2147483647"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Number, SheetWithoutColumnsDrawsNothing) {
  DrawTypeTest t(32, kWidth, 1);
  ASSERT_TRUE(t.started());
  t.AddImage(kColumns * kCellW, 4, SheetPixel);
  ObjectRecord& o = t.Place(0, 22, 20, 0, 0, 0, 1, 1);
  o.Set(field::CellWidth, kCellW);
  o.Set(field::CellHeight, 1);
  o.Set(field::SheetColumns, 0);
  o.Set(field::l(0), 42);
  t.Draw();
  EXPECT_EQ(t.Drawn()[0], -1);
}

}  // namespace
