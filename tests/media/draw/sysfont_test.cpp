/*
 * Loads the console font sheet by its resource name and counts ink in single cells to tell whether
 * real glyphs are in it, then checks that a file of the same name is preferred.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "media/draw/draw_fixture.h"

namespace {

// Ink pixels in the 8 x 8 cell of character c.
int Ink(platform::Surface& s, int c) {
  // The sheet has 16 cells a row, starting with the space: 'A' is cell 33, so column 1, row 2.
  int col = (c - 32) % 16, row = (c - 32) / 16, ink = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ink += s.GetPixel(col * 8 + x, row * 8 + y) != 0;
  return ink;
}

TEST(SysFont, ComesFromTheProgramsOwnResource) {
  DrawTest t(16);
  ASSERT_TRUE(t.Start(128, 48));
  // Starting at -1 shows that LoadObject really writes the 0.
  int has32 = -1;
  int id = moDraw::LoadObject(t.e(), "SYSFONT", 2, &has32);
  ASSERT_NE(id, 0);
  EXPECT_EQ(has32, 0);
  const moDraw::ImageObject& o = t.e().draw.ImageObjectTable[size_t(id)];
  EXPECT_EQ(o.width, 128);
  EXPECT_EQ(o.height, 48);
  if (Ink(*o.surface, 'A') == 0) GTEST_SKIP() << "built without a console font";
  EXPECT_EQ(Ink(*o.surface, ' '), 0);
  for (int c : {'0', 'A', 'z', '~', '#'}) EXPECT_GT(Ink(*o.surface, c), 4) << char(c);
  EXPECT_NE(Ink(*o.surface, 'O'), Ink(*o.surface, 'I'));
  if (const char* out = std::getenv("ORV_SYSFONT_PNG")) {
    moDraw::BltOpaque(t.e(), 0, 0, id, 0, 0, 128, 48);
    moDraw::Present(t.e());
    t.display().frames.back().WritePng(out);
  }
}

TEST(SysFont, AFileOfThatNameComesFirst) {
  DrawTest t;
  ASSERT_TRUE(t.Start());
  t.WriteFile("SYSFONT", MakeBmp24(2, 2, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF}));
  int id = moDraw::LoadObject(t.e(), "SYSFONT", 2);
  ASSERT_NE(id, 0);
  // Width 2 is the file's; the resource would give 128.
  EXPECT_EQ(t.e().draw.ImageObjectTable[size_t(id)].width, 2);
}

}  // namespace
