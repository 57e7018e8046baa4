/*
 * Checks how the wipe modes of one draw type uncover a picture, by reading back the pixels after a
 * single draw. Modes 2 to 5 uncover parallel bands and are compared as lists of offsets along one
 * scanned line; modes 0, 1 and 6 to 9 uncover strips or rectangles and are compared as a whole 10
 * x 6 screen. In both tests a case struct supplies the object's fields, the picture is non-zero
 * everywhere, and so a zero pixel means that nothing was drawn there. Each case builds its own
 * fixture, so no pixels carry over from one to the next.
 */
#include <gtest/gtest.h>

#include <climits>

#include "objects/draw_types_fixture.h"

namespace {

// The two differ, so a routine that mixed up x and y would shift the offsets found.
constexpr int kX = 3, kY = 2;

// A wipe over a 2 x 50 picture (or 50 x 2 across) whose cell is `cell` long in the band
// direction, so that a whole-frame blit (50 long) shows apart from the bands (at most the
// cell's length).
struct WipeCase {
  // Becomes part of the test's name through the generator lambda, so it must be unique in the
  // suite and hold only letters and digits.
  const char* name;
  int mode;
  // Counts rows or columns uncovered in the leading band; later bands lag behind it, and each is
  // full at the band's length.
  int progress;
  // Zero draws nothing in modes 2 and 3, while -1 in mode 3 draws the whole frame.
  int band;
  // How far each band trails the one before: with progress 12 and delay 5, successive bands show
  // 10 (capped by the band), 7, 2 and 0 lines.
  int delay;
  std::vector<int> shown;  // offsets from the draw position along the band direction
  int cell = 40;
};

class WipeBands : public ::testing::TestWithParam<WipeCase> {};

TEST_P(WipeBands, ShowTheRowsOrColumnsOfTheirProgress) {
  const WipeCase& c = GetParam();
  // Modes 4 and 5 run along x and need the picture lying on its side; the unknown mode 10 uses the
  // upright one.
  bool across = c.mode == 4 || c.mode == 5;
  DrawTypeTest t(32, 56, 56);
  // A fatal check, because drawing and reading pixels below need the started fixture.
  ASSERT_TRUE(t.started());
  if (across)
    t.AddImage(50, 2, [](int, int) { return 1u; });
  else
    t.AddImage(2, 50, [](int, int) { return 1u; });
  ObjectRecord& o =
      across ? t.Place(0, 24, kX, kY, 0, 0, 50, 2) : t.Place(0, 24, kX, kY, 0, 0, 2, 50);
  // Changes the cell alone: the rectangle given to Place stays 50 long, even when the cell is
  // INT_MAX.
  o.Set(across ? field::CellWidth : field::CellHeight, c.cell);
  o.Set(field::dDwType, c.mode);
  o.Set(field::dDwSize, c.progress);
  o.Set(field::dLineIv, c.band);
  o.Set(field::dGapSz, c.delay);
  t.Draw();

  std::vector<int> shown;
  // Scans the full 56 pixels, not just the picture, so a pixel drawn too early gives a negative
  // offset and one drawn too late an offset above 49; both fail the comparison. One line is
  // sampled: row kY across, column kX otherwise.
  for (int k = 0; k < 56; ++k)
    if (across ? t.Pixel(k, kY) != 0 : t.Pixel(kX, k) != 0) shown.push_back(k - (across ? kX : kY));
  EXPECT_EQ(shown, c.shown);
}

// Mode 2 over a cell as tall as the 32-bit range with bands of 3 and no delay: only the
// bands that end inside the picture draw, two rows each, at band ends 1, 4, ... 49 (the
// cell's height leaves 1 when divided by 3); the band ending at 1 is cut at the frame's top.
std::vector<int> FarBands() {
  // The band ending at 1 would show rows -1 and 0, and only row 0 is in the picture.
  std::vector<int> rows{0};
  // The last end, 49, gives rows 47 and 48. The next band covers 49 to 51 and would uncover 50 and
  // 51, so row 49 stays dark.
  for (int e = 4; e <= 49; e += 3) rows.insert(rows.end(), {e - 2, e - 1});
  return rows;
}

// Mode 3 with the same bands: two rows of every band of 3 that lies in the picture.
std::vector<int> NearBands() {
  std::vector<int> rows;
  // The last band starts at 48 and gives rows 48 and 49, so unlike FarBands this list reaches the
  // picture's final row.
  for (int a = 0; a < 50; a += 3) {
    rows.push_back(a);
    if (a + 1 < 50) rows.push_back(a + 1);
  }
  return rows;
}

// Modes 3 and 4 count bands from the start of the cell, modes 2 and 5 from its end. With progress
// 12, band 10 and delay 5, mode 3 shows 0-9, 10-16 and 20-21; mode 2 mirrors this within the
// 40-long cell as 30-39, 23-29 and 18-19. At progress 30 every band is full but the draw still
// stops at 39; at 31 the whole frame replaces the bands and reaches 49. The INT_MAX cells check
// that band positions survive the extreme of the 32-bit range.
INSTANTIATE_TEST_SUITE_P(
    Wipe, WipeBands,
    ::testing::Values(WipeCase{"TopBandsNoProgress", 3, 0, 10, 5, {}},
                      WipeCase{"TopBandsTwelve", 3, 12, 10, 5,
                               Join(Join(Span(0, 9), Span(10, 16)), Span(20, 21))},
                      WipeCase{"TopBandsThirtyStillBands", 3, 30, 10, 5, Span(0, 39)},
                      WipeCase{"TopBandsThirtyOneWholeFrame", 3, 31, 10, 5, Span(0, 49)},
                      WipeCase{"TopBandsNegativeBand", 3, 12, -1, 5, Span(0, 49)},
                      WipeCase{"BottomBandsTwelve", 2, 12, 10, 5,
                               Join(Join(Span(18, 19), Span(23, 29)), Span(30, 39))},
                      WipeCase{"BottomBandsThirty", 2, 30, 10, 5, Span(0, 39)},
                      WipeCase{"BottomBandsZeroBand", 2, 12, 0, 5, {}},
                      WipeCase{"TopBandsZeroBand", 3, 12, 0, 5, {}},
                      WipeCase{"LeftBandsTwelve", 4, 12, 10, 5,
                               Join(Join(Span(0, 9), Span(10, 16)), Span(20, 21))},
                      WipeCase{"RightBandsTwelve", 5, 12, 10, 5,
                               Join(Join(Span(18, 19), Span(23, 29)), Span(30, 39))},
                      WipeCase{"NoSuchMode", 10, 12, 10, 5, {}},
                      WipeCase{"BottomBandsOfAHugeCell", 2, 2, 3, 0, FarBands(), INT_MAX},
                      WipeCase{"TopBandsOfAHugeCell", 3, 2, 3, 0, NearBands(), INT_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShapeCase {
  const char* name;
  int mode;
  // Here the cell has the picture's own size, and progress is a strip's thickness in pixels.
  int width, height, progress;
  std::string picture;  // the 10 x 6 screen, the cell drawn at (1, 1)
};

class WipeShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(WipeShapes, RevealTheirStrips) {
  const ShapeCase& c = GetParam();
  DrawTypeTest t(32, 10, 6);
  ASSERT_TRUE(t.started());
  t.AddImage(c.width, c.height, [](int, int) { return 1u; });
  // Drawing at (1, 1) leaves a blank border around the 8 x 4 cell, so a strip that spills over any
  // side shows up in the picture.
  ObjectRecord& o = t.Place(0, 24, 1, 1, 0, 0, c.width, c.height);
  o.Set(field::dDwType, c.mode);
  o.Set(field::dDwSize, c.progress);
  t.Draw();
  // Compares the whole screen, so pixels drawn in the wrong place fail as well as missing ones.
  EXPECT_EQ(t.Picture(), c.picture);
}

// In modes 0 and 1 progress 2 reaches two columns but one row from each edge or from the centre,
// matching the 8 to 4 shape of the cell; a cell one pixel wide in mode 0 or one high in mode 1
// draws nothing. Modes 6 to 9 work along one axis: progress 1 gives one line at each of two
// opposite edges (6 and 8), or one on either side of the middle, two in all (7 and 9).
INSTANTIATE_TEST_SUITE_P(Wipe, WipeShapes,
                         ::testing::Values(ShapeCase{"EdgesInward", 0, 8, 4, 2,
                                                     "..........\n"
                                                     ".11111111.\n"
                                                     ".11....11.\n"
                                                     ".11....11.\n"
                                                     ".11111111.\n"
                                                     "..........\n"},
                                           ShapeCase{"CentreOutward", 1, 8, 4, 2,
                                                     "..........\n"
                                                     "..........\n"
                                                     "...1111...\n"
                                                     "...1111...\n"
                                                     "..........\n"
                                                     "..........\n"},
                                           ShapeCase{"EdgesOfACellOneWide", 0, 1, 4, 2,
                                                     "..........\n"
                                                     "..........\n"
                                                     "..........\n"
                                                     "..........\n"
                                                     "..........\n"
                                                     "..........\n"},
                                           ShapeCase{"CentreOfACellOneHigh", 1, 8, 1, 2,
                                                     "..........\n"
                                                     "..........\n"
                                                     "..........\n"
                                                     "..........\n"
                                                     "..........\n"
                                                     "..........\n"},
                                           ShapeCase{"SideStrips", 6, 8, 4, 1,
                                                     "..........\n"
                                                     ".1......1.\n"
                                                     ".1......1.\n"
                                                     ".1......1.\n"
                                                     ".1......1.\n"
                                                     "..........\n"},
                                           ShapeCase{"CentreColumn", 7, 8, 4, 1,
                                                     "..........\n"
                                                     "....11....\n"
                                                     "....11....\n"
                                                     "....11....\n"
                                                     "....11....\n"
                                                     "..........\n"},
                                           ShapeCase{"TopAndBottomStrips", 8, 8, 4, 1,
                                                     "..........\n"
                                                     ".11111111.\n"
                                                     "..........\n"
                                                     "..........\n"
                                                     ".11111111.\n"
                                                     "..........\n"},
                                           ShapeCase{"CentreRow", 9, 8, 4, 1,
                                                     "..........\n"
                                                     "..........\n"
                                                     ".11111111.\n"
                                                     ".11111111.\n"
                                                     "..........\n"
                                                     "..........\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
