/*
 * Checks three ways of drawing text: fonts picked by style or name, the console font sheet, and
 * character grids held in an image. For the first, a font is created on the current BackSurface,
 * colours are set, text is drawn or measured and the font is released, in that order; the choice
 * can be read in Fonts.Description and Fonts.Current. Such text is judged by where its ink falls,
 * while sheet and grid characters are compared by exact pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "media/draw/draw_fixture.h"
#include "media/draw/fonts.h"
#include "media/draw/sheet_fonts.h"
#include "platform/text/text_encoding.h"

namespace {

const std::filesystem::path kGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }

// Pixels of the back buffer's rectangle that are not 0.
int Ink(platform::Surface& s, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += s.RawPixel(x, y) != 0;
  return n;
}

TEST(FontCatalogue, ListsTwoHundredFacesWithTheirKinds) {
  DrawTest t;
  ASSERT_TRUE(t.Start(16, 16));
  moDraw::FontState& fs = t.e().draw.Fonts;
  moDraw::InitFonts(t.e());
  EXPECT_TRUE(fs.Ready);
  // InitFonts may already have listed the machine's own faces, so the list is emptied to make the
  // count start at 0.
  fs.Installed.fill({});
  fs.InstalledCount = 0;
  struct Case {
    uint8_t charset;
    int32_t kind;
  };
  // The kind follows from the charset: 128 gives 1, 2 gives 3, and both 0 and 134 give 2. The
  // return value of EnumFontProc tells the enumeration to go on (1) or to stop (0).
  const Case kinds[] = {{128, 1}, {2, 3}, {0, 2}, {134, 2}};
  for (int i = 0; i < 200; ++i) {
    const Case& c = kinds[i % 4];
    EXPECT_EQ(moDraw::EnumFontProc(t.e(), {"Face" + std::to_string(i), c.charset}), 1);
    EXPECT_EQ(fs.Installed[size_t(i)].kind, c.kind);
    EXPECT_EQ(fs.Installed[size_t(i)].charset, c.charset);
  }
  EXPECT_EQ(moDraw::EnumFontProc(t.e(), {"Face200", 128}), 0);  // the 201st is not listed
  EXPECT_EQ(fs.InstalledCount, 200);
  EXPECT_EQ(fs.Installed[199].name, "Face199");
}

TEST(FontCatalogue, HoldsTheInstalledJapaneseFacesByTheirCp932Names) {
  DrawTest t;
  ASSERT_TRUE(t.Start(16, 16));
  if (t.platform().fonts->ResolveFace("").empty()) GTEST_SKIP() << "no font installed";
  moDraw::InitFonts(t.e());
  const moDraw::FontState& fs = t.e().draw.Fonts;
  EXPECT_GT(fs.InstalledCount, 0);
  bool found = false;
  for (const moDraw::InstalledFont& f : fs.Installed)
    found |= f.name == Sjis("ＭＳ ゴシック") && f.kind == 1 && f.charset == 128;
  EXPECT_TRUE(found);
  for (int i = fs.InstalledCount; i < moDraw::kInstalledFontSlots; ++i)
    EXPECT_EQ(fs.Installed[size_t(i)].kind, -1);
}

class Fonts : public ::testing::Test {
 protected:
  DrawTest t{32};
  void SetUp() override {
    if (!std::filesystem::exists(kGothicFile)) GTEST_SKIP() << "fonts-ipafont-gothic missing";
    // The font file is chosen before the font list is built. Afterwards the list is cut down to
    // one made-up face with charset 2, so a lookup by name does not depend on what is installed.
    t.platform().fonts->UseFontFile(kGothicFile);
    ASSERT_TRUE(t.Start(96, 48));
    moDraw::InitFonts(t.e());
    moDraw::FontState& fs = t.e().draw.Fonts;
    fs.Installed.fill({});
    fs.InstalledCount = 0;
    moDraw::EnumFontProc(t.e(), {"SceneFace", 2});
  }
  moDraw::FontDescription& desc() { return t.e().draw.Fonts.Description; }
};

TEST_F(Fonts, CreationFollowsTheDesktopsParameters) {
  struct Case {
    int bold;
    int32_t weight;
  };
  // 1 means bold (700) and 0 normal (400); 2 and -1 both give weight 0, which leaves the choice to
  // the font system. The angle is given in degrees and stored in tenths: 90 becomes 900.
  for (Case c : {Case{1, 700}, Case{0, 400}, Case{2, 0}, Case{-1, 0}}) {
    moDraw::CreateFontByStyle(t.e(), 1, 20, 90, c.bold, 1, 0);
    EXPECT_EQ(desc().weight, c.weight) << c.bold;
    EXPECT_EQ(desc().face, Sjis("標準ゴシック"));
    EXPECT_EQ(desc().height, 20);
    EXPECT_EQ(desc().escapement, 900);
    EXPECT_EQ(desc().italic, 1);
    EXPECT_EQ(desc().charset, 128);
    EXPECT_NE(t.e().draw.Fonts.Current, nullptr);
    moDraw::ReleaseFont(t.e());
    EXPECT_EQ(t.e().draw.Fonts.Current, nullptr);
  }
  moDraw::CreateFontByStyle(t.e(), 0, 16, 0, 0, 0, 0);
  EXPECT_EQ(desc().face, Sjis("標準明朝"));
  // Ten times this angle does not fit in 32 bits, so the value is held at the maximum instead of
  // wrapping.
  moDraw::CreateFontByStyle(t.e(), 0, 16, INT32_MAX, 0, 0, 0);
  EXPECT_EQ(desc().escapement, INT32_MAX);
  moDraw::ReleaseFont(t.e());
}

TEST_F(Fonts, AStyleOutsideZeroAndOneKeepsThePreviousFace) {
  moDraw::CreateFontByName(t.e(), "SceneFace", 16, 0, 0, 0, 0);
  EXPECT_EQ(desc().face, "SceneFace");
  EXPECT_EQ(desc().charset, 2);
  moDraw::ReleaseFont(t.e());
  // Style 5 picks no face, so the description still holds the name from the last creation, even
  // though that font is released. The charset does not stay: it goes from 2 back to 128.
  moDraw::CreateFontByStyle(t.e(), 5, 16, 0, 0, 0, 0);
  EXPECT_EQ(desc().face, "SceneFace");
  EXPECT_EQ(desc().charset, 128);
  moDraw::ReleaseFont(t.e());
}

TEST_F(Fonts, AnUnlistedNameFallsBackToTheGothicFace) {
  // Names must match exactly: "scenefacE" differs from the listed SceneFace only in upper and
  // lower case.
  for (const char* name : {"NoSuchFace", "", "scenefacE"}) {
    moDraw::CreateFontByName(t.e(), name, 16, 0, 0, 0, 0);
    EXPECT_EQ(desc().face, Sjis("標準ゴシック")) << name;
    EXPECT_EQ(desc().charset, 128);
    EXPECT_NE(t.e().draw.Fonts.Current, nullptr);
    moDraw::ReleaseFont(t.e());
  }
}

TEST_F(Fonts, TextIsDrawnOnTheDrawingTargetsPixels) {
  moDraw::CreateFontByStyle(t.e(), 1, 16, 0, 0, 0, 0);
  moDraw::SetTextColors(t.e(), 0xFFFFFF, 0x0000FF, 1);
  EXPECT_EQ(t.e().draw.Fonts.TextColor, 0xFFFFFFu);
  EXPECT_EQ(t.e().draw.Fonts.BackColor, 0x0000FFu);
  moDraw::DrawTextAt(t.e(), 0, 0, Sjis("あ"));
  moDraw::ReleaseFont(t.e());
  platform::Surface& s = t.back();
  EXPECT_GT(Ink(s, 0, 0, 16, 16), 10);
  EXPECT_EQ(Ink(s, 20, 0, 96, 48), 0);
  // Transparent: only ink, all of it white.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (s.RawPixel(x, y)) {
        EXPECT_EQ(s.RawPixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
      }
}

TEST_F(Fonts, AnOpaqueBackgroundFillsTheCell) {
  moDraw::CreateFontByStyle(t.e(), 1, 16, 0, 0, 0, 0);
  moDraw::SetTextColors(t.e(), 0xFFFFFF, 0x0000FF, 0);
  moDraw::DrawTextAt(t.e(), 0, 0, "i");
  moDraw::ReleaseFont(t.e());
  // Mode 0 paints the whole cell, and the i has no ink in the lower left corner. GetPixel gives
  // the colour in the order SetTextColors takes it, which the raw value need not have.
  EXPECT_EQ(t.back().GetPixel(0, 15), 0x0000FFu);
}

TEST_F(Fonts, TextInARectangleWrapsAndAlignsOrDrawsNothing) {
  moDraw::CreateFontByStyle(t.e(), 1, 16, 0, 0, 0, 0);
  moDraw::SetTextColors(t.e(), 0xFFFFFF, 0, 1);
  moDraw::DrawTextInRect(t.e(), 0, 0, 96, 48, "ABC", 3);
  moDraw::DrawTextInRect(t.e(), 0, 0, 96, 48, "ABC", -1);
  EXPECT_EQ(Ink(t.back(), 0, 0, 96, 48), 0);
  // Two glyphs of 16 pixels fit in 40, so five make lines of 2, 2 and 1. The last line ends at
  // column 16, and nothing passes column 40 although the surface is 96 wide.
  moDraw::DrawTextInRect(t.e(), 0, 0, 40, 48, Sjis("あいうえお"), 0);  // 2.5 glyphs wide
  moDraw::ReleaseFont(t.e());
  platform::Surface& s = t.back();
  EXPECT_GT(Ink(s, 0, 0, 32, 16), 0);
  EXPECT_GT(Ink(s, 0, 16, 32, 32), 0);
  EXPECT_GT(Ink(s, 0, 32, 16, 48), 0);
  EXPECT_EQ(Ink(s, 16, 32, 96, 48), 0);
  EXPECT_EQ(Ink(s, 40, 0, 96, 48), 0);
}

TEST_F(Fonts, RightAlignedTextEndsAtTheRightEdge) {
  moDraw::CreateFontByStyle(t.e(), 1, 16, 0, 0, 0, 0);
  moDraw::SetTextColors(t.e(), 0xFFFFFF, 0, 1);
  moDraw::DrawTextInRect(t.e(), 0, 0, 96, 16, "W", 2);
  moDraw::ReleaseFont(t.e());
  EXPECT_EQ(Ink(t.back(), 0, 0, 70, 16), 0);
  EXPECT_GT(Ink(t.back(), 80, 0, 96, 16), 0);
}

TEST_F(Fonts, TextGoesIntoAnImageObjectThatIsTheTarget) {
  int image = t.MakeObject(32, 16, [](int, int) { return 0u; });
  platform::Surface* back = t.e().draw.BackSurface;
  t.e().draw.BackSurface = moDraw::ObjectSurface(t.e(), image);
  moDraw::CreateFontByStyle(t.e(), 1, 16, 0, 0, 0, 0);
  moDraw::SetTextColors(t.e(), 0xFFFFFF, 0, 1);
  moDraw::DrawTextAt(t.e(), 0, 0, "AB");
  moDraw::ReleaseFont(t.e());
  t.e().draw.BackSurface = back;
  EXPECT_GT(Ink(*moDraw::ObjectSurface(t.e(), image), 0, 0, 32, 16), 0);
  EXPECT_EQ(Ink(t.back(), 0, 0, 96, 48), 0);
}

// The font stays with the surface it was selected into: once the drawing target changes,
// text goes nowhere (that surface may be gone).
TEST_F(Fonts, TextAfterTheTargetChangedGoesNowhere) {
  int image = t.MakeObject(32, 16, [](int, int) { return 0u; });
  platform::Surface* back = t.e().draw.BackSurface;
  t.e().draw.BackSurface = moDraw::ObjectSurface(t.e(), image);
  moDraw::CreateFontByStyle(t.e(), 1, 16, 0, 0, 0, 0);
  t.e().draw.BackSurface = back;
  moDraw::ReleaseObject(t.e(), image);
  moDraw::SetTextColors(t.e(), 0xFFFFFF, 0, 0);
  moDraw::DrawTextAt(t.e(), 0, 0, "AB");
  moDraw::DrawTextInRect(t.e(), 0, 0, 96, 48, "AB", 0);
  moDraw::ReleaseFont(t.e());
  EXPECT_EQ(Ink(t.back(), 0, 0, 96, 48), 0);
}

// Measuring lays the text out as drawing it would, in lines of the cell height, and draws
// nothing; without a font on the drawing target it measures 0.
TEST_F(Fonts, MeasuringGivesTheHeightOfTheWrappedLines) {
  // At width 40 the five glyphs need three lines, 3 x 16 = 48. The five one-letter lines measure
  // 80 in a rectangle 48 high, so the result is not cut to the rectangle. "ABC DEF" breaks at the
  // space: 2 x 16 = 32.
  struct Case {
    const char* text;  // UTF-8
    int right;
    int height;
  } cases[] = {
      {"あいうえお", 40, 48},
      {"あいうえお", 96, 16},
      {"A\nB\nC\nD\nE", 96, 80},
      {"ABC DEF", 40, 32},
      {"", 96, 0},
  };
  moDraw::CreateFontByStyle(t.e(), 1, 16, 0, 0, 0, 0);
  moDraw::SetTextColors(t.e(), 0xFFFFFF, 0, 0);
  for (const Case& c : cases)
    EXPECT_EQ(moDraw::MeasureTextInRect(t.e(), 0, 0, c.right, 48, Sjis(c.text)), c.height)
        << c.text;
  EXPECT_EQ(Ink(t.back(), 0, 0, 96, 48), 0);
  moDraw::ReleaseFont(t.e());
  EXPECT_EQ(moDraw::MeasureTextInRect(t.e(), 0, 0, 96, 48, "AB"), 0);
  moDraw::CreateFontByStyle(t.e(), 1, 16, 0, 0, 0, 0);
  int image = t.MakeObject(32, 16, [](int, int) { return 0u; });
  t.e().draw.BackSurface = moDraw::ObjectSurface(t.e(), image);
  EXPECT_EQ(moDraw::MeasureTextInRect(t.e(), 0, 0, 96, 48, "AB"), 0);
  t.e().draw.BackSurface = t.e().draw.BackBuffer.get();
  moDraw::ReleaseFont(t.e());
}

TEST_F(Fonts, TextCallsWithoutAFontDoNothing) {
  moDraw::SetTextColors(t.e(), 0xFFFFFF, 0, 0);
  moDraw::DrawTextAt(t.e(), 0, 0, "AB");
  moDraw::DrawTextInRect(t.e(), 0, 0, 96, 48, "AB", 0);
  moDraw::ReleaseFont(t.e());
  EXPECT_EQ(Ink(t.back(), 0, 0, 96, 48), 0);
}

// The system font's cells, compared pixel by pixel with the sheet.
class SysFontPrint : public ::testing::Test {
 protected:
  DrawTest t{32};
  int sheet = 0;
  void SetUp() override {
    ASSERT_TRUE(t.Start(64, 16));
    sheet = moDraw::LoadObject(t.e(), "SYSFONT", 2);
    ASSERT_NE(sheet, 0);
    // SysFontPrint takes no image argument and finds the sheet through this field, so it must be
    // set before the first print.
    t.e().shell.SysFontImage = sheet;
  }
  // True when the 8 x 8 screen cell at x shows the sheet's glyph of c.
  bool CellShows(int x, int c, int top = 0) {
    platform::Surface* s = moDraw::ObjectSurface(t.e(), sheet);
    int col = (c - 32) % 16, row = (c - 32) / 16;
    for (int y = 0; y < 8; ++y)
      for (int i = 0; i < 8; ++i)
        if (t.back().RawPixel(x + i, top + y) != s->RawPixel(col * 8 + i, row * 8 + y))
          return false;
    return true;
  }
};

TEST_F(SysFontPrint, TheLeadingGlyphThenTheFormattedText) {
  moDraw::FillScreenRect(t.e(), 0, 0, 64, 16, 0x123456);
  const uint32_t ground = t.back().RawPixel(0, 0);
  moDraw::SysFontPrint(t.e(), 0, 0, "%d", 12);
  // 0x7F is cell 95, the last of the 16 x 6 sheet. It is put in front of the text, which therefore
  // starts at column 8.
  EXPECT_TRUE(CellShows(0, 0x7F));
  EXPECT_TRUE(CellShows(8, '1'));
  EXPECT_TRUE(CellShows(16, '2'));
  for (int x = 24; x < 64; ++x) EXPECT_EQ(t.back().RawPixel(x, 0), ground) << x;
}

TEST_F(SysFontPrint, GameFormatsCannotReachBeyondTheirIntegers) {
  // A C formatter would take the integer for %s or %n as an address to read from or write to, so
  // both are printed as plain characters instead.
  moDraw::SysFontPrint(t.e(), 0, 0, "%s%n", 1);
  EXPECT_TRUE(CellShows(8, '%'));
  EXPECT_TRUE(CellShows(16, 's'));
  EXPECT_TRUE(CellShows(24, '%'));
  EXPECT_TRUE(CellShows(32, 'n'));
  moDraw::SysFontPrint(t.e(), -8, 8, "%0300d", 5);  // truncated, nothing written outside
  EXPECT_TRUE(CellShows(0, '0', 8));
  EXPECT_TRUE(CellShows(56, '0', 8));
}

TEST_F(SysFontPrint, CharactersWithoutACellAdvanceThePen) {
  moDraw::FillScreenRect(t.e(), 0, 0, 64, 16, 0x123456);
  const uint32_t ground = t.back().RawPixel(0, 0);
  // The leading glyph is at 0, the two bytes without a cell take columns 8 and 16, and Z lands at
  // 24. Z is no hex digit, so it also ends the \xE0 escape.
  moDraw::SysFontText(t.e(), 0, 0, "\x01\xE0Z");
  for (int x = 8; x < 24; ++x) EXPECT_EQ(t.back().RawPixel(x, 4), ground) << x;
  EXPECT_TRUE(CellShows(24, 'Z'));
}

TEST(FontPrint, CellsComeFromTheGrid) {
  DrawTest t(32);
  ASSERT_TRUE(t.Start(32, 8));
  // A grid of 10 cells a row, 2 x 2 each, every pixel holding 1 + its cell's number.
  int grid = t.MakeObject(20, 20, [](int x, int y) { return uint32_t(1 + x / 2 + 10 * (y / 2)); });
  // Cells are counted from the space, with the grid's own 10 a row. The pen moves by width plus
  // spacing, 2 + 1 = 3, so '1' begins at column 3; no leading glyph is printed here.
  moDraw::FontPrint(t.e(), 0, 0, grid, 10, 2, 2, 1, "A%d", 1);
  EXPECT_EQ(t.back().RawPixel(0, 0), 34u);  // 'A' is cell 33: column 3, row 3
  EXPECT_EQ(t.back().RawPixel(1, 1), 34u);
  EXPECT_EQ(t.back().RawPixel(2, 0), 0u);   // the spacing
  EXPECT_EQ(t.back().RawPixel(3, 0), 18u);  // '1' is cell 17
}

TEST(FontPrint, AGridOfNoCellsARowDrawsNothing) {
  DrawTest t(32);
  ASSERT_TRUE(t.Start(32, 8));
  int grid = t.MakeObject(20, 20, [](int, int) { return 7u; });
  // With 0 cells a row a cell's column and row cannot be worked out by division, so the call has
  // to give up before that.
  moDraw::FontPrint(t.e(), 0, 0, grid, 0, 2, 2, 1, "ABC");
  moDraw::FontPrint(t.e(), 0, 0, 5000, 10, 2, 2, 1, "ABC");  // no such image
  // Start, cell width and spacing add up beyond 32 bits here; the pen must not wrap round and come
  // back onto the screen.
  moDraw::FontPrint(t.e(), INT32_MAX - 2, 0, grid, 10, INT32_MAX, INT32_MAX, 1, "ABC");
  EXPECT_EQ(Ink(t.back(), 0, 0, 32, 8), 0);
}

}  // namespace
