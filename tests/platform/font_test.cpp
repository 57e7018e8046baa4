/*
 * Checks how CP932 text is broken into lines, how face names lead to font files, and how glyphs
 * land in a pixel buffer. The layout tests need no font: they pass fixed character widths to
 * BreakTextLines. The fixture tests ask a FontSystem for a Font, select it into a TextCanvas over
 * the fixture's buffer, draw, and read the result back from the pixels. The buffer starts filled
 * with one background value that counts as "not drawn", so a test that draws twice has to clear it
 * in between.
 */
#include "platform/text/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text/text_encoding.h"

using namespace platform;

namespace {

// The fixture tests are skipped, not failed, when either of these two paths is missing, so a
// system that keeps the fonts elsewhere does not run them.
const std::filesystem::path kGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const std::filesystem::path kMinchoFile = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

// Literals here are UTF-8, while the text code takes CP932 bytes. After the conversion a kana is
// two bytes long, which the width callback in Lines relies on.
std::string Sjis(const char* utf8) { return Utf8ToCp932(utf8); }

// Line texts of a layout where a single-byte character is 10 wide and a double-byte one 20.
std::vector<std::string> Lines(const std::string& text, int maxWidth, bool wordBreak,
                               std::vector<int>* widths = nullptr) {
  // The callback is handed one whole character, so its byte length alone decides the width. Fixed
  // widths keep the expected lines independent of any real font.
  auto advance = [](std::string_view ch) { return ch.size() == 2 ? 20 : 10; };
  std::vector<std::string> out;
  for (const TextLine& l : BreakTextLines(text, maxWidth, wordBreak, advance)) {
    // begin and end are byte offsets with end exclusive. A space at a wrap stays in the range
    // ("ABC "), whereas line break characters are in no range.
    out.push_back(text.substr(l.begin, l.end - l.begin));
    // Widths are appended, so a caller reusing the vector must clear it first.
    if (widths) widths->push_back(l.width);
  }
  return out;
}

}  // namespace

// Each row gives a text, a width and the expected lines. At width 50, two kana take 40 and a third
// would make 60, so the line ends after two. "AB CD" takes exactly 50 and still fits, and the
// space after it hangs over the edge without forcing an earlier break.
TEST(TextLayout, BreaksLikeDrawText) {
  struct Case {
    const char* name;
    std::string text;
    int maxWidth;
    bool wordBreak;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"double-byte text wraps between characters",
       Sjis("あいうえお"),
       50,
       true,
       {Sjis("あい"), Sjis("うえ"), Sjis("お")}},
      {"a space is the break", "ABC DEF", 50, true, {"ABC ", "DEF"}},
      {"a line may fill the width exactly", "AB CD EF", 50, true, {"AB CD ", "EF"}},
      {"a long word is not split", "ABCDEFGHIJ", 30, true, {"ABCDEFGHIJ"}},
      {"a long word after a short one", "AB CDEFGHIJ K", 30, true, {"AB ", "CDEFGHIJ ", "K"}},
      {"spaces after a break are swallowed", "AB    CD", 30, true, {"AB    ", "CD"}},
      {"spaces at a paragraph start stay", "  AB", 100, true, {"  AB"}},
      {"words and double-byte characters",
       "AB" + Sjis("あい"),
       50,
       true,
       {"AB" + Sjis("あ"), Sjis("い")}},
      {"line breaks", "a\nb\r\nc\rd", 100, true, {"a", "b", "c", "d"}},
      {"empty lines count", "a\n\nb", 100, false, {"a", "", "b"}},
      {"a final line break adds no line", "a\n", 100, false, {"a"}},
      {"no text, no lines", "", 100, true, {}},
      {"without word breaking the line runs on", "ABC DEF GHI", 30, false, {"ABC DEF GHI"}},
      {"a lone lead byte at the end", "A\x82", 100, true, {"A\x82"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(c.text, c.maxWidth, c.wordBreak), c.lines);
  }
}

// At width 50 the first line's text is "ABC ", four characters, yet its width is 30, because the
// space at the wrap is not measured.
TEST(TextLayout, WidthsLeaveHangingSpacesOut) {
  std::vector<int> widths;
  Lines("ABC DEF", 50, true, &widths);
  EXPECT_EQ(widths, (std::vector<int>{30, 30}));
  widths.clear();
  // Nothing wraps here, so the trailing space is ordinary text and counts: four characters make
  // 40.
  Lines("ABC ", 100, false, &widths);
  EXPECT_EQ(widths, (std::vector<int>{40}));
}

namespace {

// A font system over the installed IPA fonts, and a 32-bit or 16-bit buffer to draw into.
class FontTest : public ::testing::Test {
 protected:
  // Skipping in SetUp also keeps the test body from running.
  void SetUp() override {
    if (!std::filesystem::exists(kGothicFile) || !std::filesystem::exists(kMinchoFile))
      GTEST_SKIP() << "fonts-ipafont-gothic and fonts-ipafont-mincho are not installed";
  }

  // A positive height asks for a cell height and a negative one for a character height; escapement
  // is in tenths of a degree, so 900 is a quarter turn. The null check is an EXPECT because ASSERT
  // macros cannot be used in a function that returns a value.
  std::shared_ptr<Font> Gothic(int height, int weight = 0, bool italic = false,
                               bool underline = false, int escapement = 0) {
    FontRequest r;
    r.face = Sjis("ＭＳ ゴシック");
    r.height = height;
    r.weight = weight;
    r.italic = italic;
    r.underline = underline;
    r.escapement = escapement;
    auto f = fonts.CreateFont(r);
    EXPECT_NE(f, nullptr);
    return f;
  }

  // The default must stay equal to the background that Ink assumes, or untouched pixels would
  // count as ink.
  void Clear(uint32_t pixel = 0x123456) { std::fill(pixels.begin(), pixels.end(), pixel); }
  // The target points straight into `pixels`, with rows kW * 4 = 800 bytes apart, so the vector
  // must not be resized while a canvas uses it.
  TextTarget Target() { return {reinterpret_cast<uint8_t*>(pixels.data()), kW * 4, kW, kH, 32}; }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * kW + x]; }
  // The box holding every pixel that is not `background`; empty when there is none.
  Rect Ink(uint32_t background = 0x123456) const {
    // The box starts inside out, so the first inked pixel sets all four sides. Right and bottom
    // are exclusive: a single pixel at (5, 7) gives {5, 7, 6, 8}. With no ink, right stays below
    // left.
    Rect r{kW, kH, 0, 0};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (At(x, y) != background) {
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
        }
    return r;
  }
  int Count(uint32_t pixel) const { return int(std::count(pixels.begin(), pixels.end(), pixel)); }

  static constexpr int kW = 200, kH = 120;
  FontSystem fonts;
  // The parentheses matter: braces around these two numbers would make a vector of two elements
  // instead of a filled buffer.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kW) * kH, 0x123456);
};

// Compares the files rather than the spelling of their paths, so a path through a link still
// matches. With the error code argument, a missing file gives false instead of an exception.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return !a.empty() && std::filesystem::equivalent(a, b, ec);
}

}  // namespace

// Empty and unknown names resolve to the gothic file, so it is the mincho rows that show a name
// was really matched.
TEST_F(FontTest, FaceNamesMapToTheIpaFaces) {
  struct Case {
    std::string face;
    const std::filesystem::path* file;
  };
  const Case cases[] = {
      {"", &kGothicFile},
      {Sjis("標準ゴシック"), &kGothicFile},
      {Sjis("標準明朝"), &kMinchoFile},
      {Sjis("ＭＳ ゴシック"), &kGothicFile},
      {"MS Gothic", &kGothicFile},
      {"ms gothic", &kGothicFile},
      {Sjis("ＭＳ 明朝"), &kMinchoFile},
      {"MS Mincho", &kMinchoFile},
      {"IPAMincho", &kMinchoFile},
      {Sjis("IPA明朝"), &kMinchoFile},
      {"No Such Face At All", &kGothicFile},
  };
  for (const Case& c : cases) {
    // The names are CP932 bytes, so they are turned back into UTF-8 to be readable in a failure
    // message.
    SCOPED_TRACE(Cp932ToUtf8(c.face));
    EXPECT_TRUE(SameFile(fonts.ResolveFace(c.face), *c.file)) << fonts.ResolveFace(c.face);
  }
}

// The mincho file is chosen because both names would otherwise give the gothic one, so the
// override shows. The paths are compared as they are, since the given path should come back
// unchanged.
TEST_F(FontTest, TheTestsFontFileServesEveryFace) {
  fonts.UseFontFile(kMinchoFile);
  EXPECT_EQ(fonts.ResolveFace("MS Gothic"), kMinchoFile);
  EXPECT_EQ(fonts.ResolveFace(""), kMinchoFile);
}

TEST_F(FontTest, InstalledFacesListTheJapaneseNamesFirst) {
  std::vector<InstalledFace> faces = fonts.InstalledFaces();
  // Must stop the test here, since front() on an empty vector is undefined.
  ASSERT_FALSE(faces.empty());
  EXPECT_EQ(faces.front().charset, 128);
  auto find = [&](const std::string& name) {
    return std::find_if(faces.begin(), faces.end(),
                        [&](const InstalledFace& f) { return f.name == name; });
  };
  // The plain name is wrapped in std::string because a braced list in a range loop needs items of
  // one type.
  for (const std::string& name :
       {Sjis("ＭＳ ゴシック"), Sjis("標準明朝"), std::string("IPAGothic"), Sjis("IPAゴシック")}) {
    auto it = find(name);
    ASSERT_NE(it, faces.end()) << Cp932ToUtf8(name);
    EXPECT_EQ(it->charset, 128) << Cp932ToUtf8(name);
  }
}

// For a positive height the whole cell, ascent plus descent, is exactly that tall. For a negative
// one the cell may be taller, and what remains after taking off the internal leading is the
// requested size: -16 gives height - internalLeading == 16.
TEST_F(FontTest, HeightsFollowTheCellAndCharacterRules) {
  for (int h : {8, 12, 16, 24, 37}) {
    SCOPED_TRACE(h);
    auto cell = Gothic(h);
    EXPECT_EQ(cell->Metrics().height, h);
    EXPECT_EQ(cell->Metrics().ascent + cell->Metrics().descent, h);
    auto character = Gothic(-h);
    EXPECT_GE(character->Metrics().height, h);
    EXPECT_EQ(character->Metrics().height - character->Metrics().internalLeading, h);
  }
  EXPECT_EQ(Gothic(0)->Metrics().height, kDefaultFontHeight);
  // A height no screen could show is made at a size that can still be drawn.
  EXPECT_LE(Gothic(-1000000)->Metrics().height, 4096);
}

// Compares pointers, not contents. Both results are still held during each comparison, so equal
// pointers mean one shared Font and unequal ones mean two.
TEST_F(FontTest, FontsAreCachedByRequest) {
  EXPECT_EQ(Gothic(16), Gothic(16));
  EXPECT_NE(Gothic(16), Gothic(17));
  EXPECT_NE(Gothic(16), Gothic(16, 700));
}

TEST_F(FontTest, DrawTextMeasuresTheIssuesCases) {
  auto font = Gothic(16);
  // An empty target is enough, because each DrawText call in this test only measures.
  TextCanvas canvas(TextTarget{});
  canvas.SelectFont(font);
  const int h = font->Metrics().height;
  const int a = font->TextWidth(Sjis("あ"));
  ASSERT_GT(a, 0);

  // Two and a half glyphs wide: あい / うえ / お.
  Rect r{10, 20, 10 + a * 5 / 2, 20};
  // If a were 16, the rectangle would be 40 wide: two glyphs take 32 and a third would need 48, so
  // five glyphs make three lines. The result is the text's height, not its bottom edge, which also
  // includes the top of 20.
  EXPECT_EQ(canvas.DrawText(Sjis("あいうえお"), r, kDtWordBreak | kDtCalcRect | kDtNoPrefix),
            3 * h);
  EXPECT_EQ(r.bottom, 20 + 3 * h);
  // Measuring pulls the right edge in from two and a half glyphs to the widest line, two glyphs.
  EXPECT_EQ(r.right, 10 + 2 * a);

  // "ABC DEF" in a rectangle that holds "ABC D" wraps at the space.
  int abc = font->TextWidth("ABC");
  r = {0, 0, font->TextWidth("ABC D"), 0};
  EXPECT_EQ(canvas.DrawText("ABC DEF", r, kDtWordBreak | kDtCalcRect), 2 * h);
  // The space at the wrap is not measured, so the wider of the two words decides the width.
  EXPECT_EQ(r.right, std::max(abc, font->TextWidth("DEF")));

  // A single long word stays whole and widens the rectangle.
  r = {0, 0, 20, 0};
  EXPECT_EQ(canvas.DrawText("ABCDEFGHIJKLMNOP", r, kDtWordBreak | kDtCalcRect), h);
  EXPECT_EQ(r.right, font->TextWidth("ABCDEFGHIJKLMNOP"));
  EXPECT_GT(r.right, 20);

  // Five lines measure five cells.
  r = {0, 0, 300, 0};
  EXPECT_EQ(canvas.DrawText("1\n2\n3\n4\n5", r, kDtWordBreak | kDtCalcRect), 5 * h);
  EXPECT_EQ(r.bottom, 5 * h);
}

TEST_F(FontTest, GlyphsAreMonochromeInTheTextColour) {
  TextCanvas canvas(Target());
  canvas.SelectFont(Gothic(16));
  // Text colours carry red in the low byte, while a 32-bit pixel carries it in bits 16 to 23, so
  // this colour is counted below as 0xFF0000.
  canvas.SetTextColor(0x0000FF);  // red
  canvas.SetBkTransparent(true);
  canvas.TextOut(5, 7, Sjis("あA"));
  const int w = canvas.SelectedFont()->TextWidth(Sjis("あA"));
  Rect ink = Ink();
  EXPECT_GT(Count(0xFF0000), 20);
  // Text and background pixels together make up the whole buffer, which leaves no room for a third
  // value.
  EXPECT_EQ(Count(0xFF0000) + Count(0x123456), kW * kH);  // no blended edge pixel anywhere
  EXPECT_GE(ink.left, 5);
  EXPECT_GE(ink.top, 7);
  EXPECT_LE(ink.right, 5 + w);
  EXPECT_LE(ink.bottom, 7 + 16);
}

// No SetBkTransparent call is made, so the background is painted too and the ink box equals the
// text's cells. Green and white read the same in either byte order, so the same constants serve as
// colours and as pixels.
TEST_F(FontTest, AnOpaqueBackgroundFillsTheTextCells) {
  TextCanvas canvas(Target());
  auto font = Gothic(16);
  canvas.SelectFont(font);
  canvas.SetTextColor(0xFFFFFF);
  canvas.SetBkColor(0x00FF00);  // green
  canvas.TextOut(10, 10, "Hi");
  Rect ink = Ink();
  const int w = font->TextWidth("Hi");
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 10);
  EXPECT_EQ(ink.right, 10 + w);
  EXPECT_EQ(ink.bottom, 26);
  EXPECT_EQ(Count(0x00FF00) + Count(0xFFFFFF), w * 16);
  EXPECT_GT(Count(0xFFFFFF), 0);
}

TEST_F(FontTest, SixteenBitTargetsGetFiveSixFivePixels) {
  std::vector<uint16_t> px(64 * 32, 0x1234);
  // The second value is the row length in bytes, two for each of the 64 pixels.
  TextCanvas canvas(TextTarget{reinterpret_cast<uint8_t*>(px.data()), 64 * 2, 64, 32, 16});
  canvas.SelectFont(Gothic(16));
  canvas.SetTextColor(0x0000FF);
  canvas.SetBkTransparent(true);
  canvas.TextOut(0, 0, "W");
  // Full red, 255, keeps its top five bits, 31, and these sit at bit 11: 31 << 11 is 0xF800.
  auto red = std::count(px.begin(), px.end(), uint16_t(0xF800));
  EXPECT_GT(red, 5);
  EXPECT_EQ(red + std::count(px.begin(), px.end(), uint16_t(0x1234)), long(px.size()));
}

TEST_F(FontTest, DrawTextClipsToItsRectangleUnlessAskedNotTo) {
  TextCanvas canvas(Target());
  canvas.SelectFont(Gothic(16));
  canvas.SetTextColor(0xFFFFFF);
  canvas.SetBkTransparent(true);
  // The rectangle is 20 wide and 8 high, less than the text needs in both directions, so clipping
  // has to act on the right and at the bottom.
  Rect r{20, 20, 40, 28};
  canvas.DrawText("WWWWWW", r, kDtLeft | kDtNoPrefix);
  Rect ink = Ink();
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.right, 40);
  EXPECT_LE(ink.bottom, 28);
  // Without this the first drawing would still be part of the next ink box.
  Clear();
  canvas.DrawText("WWWWWW", r, kDtLeft | kDtNoClip);
  EXPECT_GT(Ink().right, 40);
  EXPECT_GT(Ink().bottom, 28);
  // Text running off the target is cut at its edges.
  Clear();
  // A 16-pixel cell starting at -8 loses its upper half, and one starting at 110 runs past the
  // bottom at 120, so rows are cut at both ends of the buffer.
  canvas.TextOut(-8, -8, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  canvas.TextOut(kW - 10, kH - 10, "WWW");
  EXPECT_GT(Count(0xFFFFFF), 0);
}

TEST_F(FontTest, AlignmentPlacesEachLine) {
  TextCanvas canvas(Target());
  auto font = Gothic(16);
  canvas.SelectFont(font);
  canvas.SetTextColor(0xFFFFFF);
  canvas.SetBkColor(0x000000);  // opaque: the ink box is the cell box
  const int w = font->TextWidth("AB");
  struct Case {
    uint32_t format;
    int left;
  };
  // The rectangle spans 100 pixels from x = 10. If w were 16, the left edges would be 10, 10 + 42
  // = 52 and 110 - 16 = 94.
  for (Case c : {Case{kDtLeft, 10}, Case{kDtCenter, 10 + (100 - w) / 2}, Case{kDtRight, 110 - w}}) {
    SCOPED_TRACE(c.format);
    Clear();
    Rect r{10, 30, 110, 90};
    EXPECT_EQ(canvas.DrawText("AB", r, c.format | kDtWordBreak | kDtNoPrefix), 16);
    EXPECT_EQ(Ink().left, c.left);
    EXPECT_EQ(Ink().right, c.left + w);
    EXPECT_EQ(Ink().top, 30);
  }
  // Wrapped lines are placed one cell apart.
  Clear();
  // Wide enough for two glyphs, so the five make three lines and the opaque cells end at 3 * 16 =
  // 48.
  Rect r{0, 0, font->TextWidth(Sjis("あい")), 100};
  canvas.DrawText(Sjis("あいうえお"), r, kDtWordBreak);
  EXPECT_EQ(Ink().bottom, 48);
}

TEST_F(FontTest, BoldItalicUnderlineAndEscapement) {
  // Returns the number of inked pixels and leaves the drawing in `pixels`. The checks below read
  // that buffer, so each one must follow its own call.
  auto ink = [&](std::shared_ptr<Font> f, const char* text) {
    Clear();
    TextCanvas canvas(Target());
    canvas.SelectFont(f);
    canvas.SetTextColor(0xFFFFFF);
    canvas.SetBkTransparent(true);
    canvas.TextOut(60, 50, text);
    return Count(0xFFFFFF);
  };
  const int plain = ink(Gothic(16), "Il");
  // A copy, because the next call to ink clears the buffer.
  std::vector<uint32_t> upright = pixels;

  // Bold: the heavier weight strikes wider and advances one more pixel a character.
  EXPECT_GT(ink(Gothic(16, 700), "Il"), plain);
  EXPECT_EQ(Gothic(16, 700)->TextWidth("Il"), Gothic(16)->TextWidth("Il") + 2);
  // Any weight other than bold draws at the normal weight.
  ink(Gothic(16, 400), "Il");
  EXPECT_EQ(pixels, upright);

  // Italic: the same ink leaning over.
  ink(Gothic(16, 0, true), "Il");
  EXPECT_NE(pixels, upright);

  // Underline: a solid row below the baseline as wide as the text.
  auto underlined = Gothic(16, 0, false, true);
  ink(underlined, "Il");
  const int w = underlined->TextWidth("Il");
  bool solidRow = false;
  // Looks only at rows from the baseline down to the cell's bottom, 50 + 16 = 66. A row passes
  // only if every one of its w pixels is set, which glyph parts alone would not give.
  for (int y = 50 + underlined->Metrics().ascent; y < 66; ++y) {
    int run = 0;
    for (int x = 60; x < 60 + w; ++x) run += At(x, y) == 0xFFFFFF;
    solidRow |= run == w;
  }
  EXPECT_TRUE(solidRow);

  // Escapement 90 degrees: the text runs up the screen from its start.
  ink(Gothic(16, 0, false, false, 900), "WWWW");
  Rect box = Ink();
  // Four letters on a level line are wider than they are high, so a box taller than wide shows the
  // turn.
  EXPECT_GT(box.bottom - box.top, box.right - box.left);
  EXPECT_LE(box.bottom, 50 + 16 + 1);
  EXPECT_GE(box.left, 50);
}

TEST_F(FontTest, WithoutAFontNothingIsDrawn) {
  TextCanvas canvas(Target());
  canvas.TextOut(0, 0, "A");
  Rect r{0, 0, 10, 10};
  EXPECT_EQ(canvas.DrawText("A", r, kDtCalcRect), 0);
  EXPECT_EQ(Count(0x123456), kW * kH);
}

TEST_F(FontTest, TextIsDecodedAsCp932) {
  // 0x8740 is a circled one only in the CP932 extensions; plain Shift_JIS has no character
  // there and would draw the missing-glyph box, as the unassigned 0x8540 does.
  auto draw = [&](const char* text) {
    Clear();
    TextCanvas canvas(Target());
    canvas.SelectFont(Gothic(16));
    canvas.SetTextColor(0xFFFFFF);
    canvas.SetBkTransparent(true);
    canvas.TextOut(0, 0, text);
    return pixels;
  };
  std::vector<uint32_t> circled = draw("\x87\x40");
  std::vector<uint32_t> missing = draw("\x85\x40");
  EXPECT_NE(circled, missing);
  // The raw bytes and the converted character must give the same picture, which ties the drawn
  // glyph to the circled one and not merely to something other than the box.
  EXPECT_EQ(circled, draw(Sjis("①").c_str()));
}

TEST_F(FontTest, HostileLayoutsStayBounded) {
  TextCanvas canvas(Target());
  canvas.SelectFont(Gothic(12));
  std::string text(20000, 'W');
  // Puts a space at every seventh byte from the first, which leaves words of six letters and
  // thousands of possible breaks.
  for (size_t i = 0; i < text.size(); i += 7) text[i] = ' ';
  text += "\x82";      // a lead byte with nothing after it
  Rect r{5, 5, 4, 5};  // narrower than nothing
  int h = canvas.DrawText(text, r, kDtWordBreak | kDtCalcRect);
  // Whatever the number of lines, the height must be a whole number of 12-pixel cells.
  EXPECT_EQ(h % 12, 0);
  EXPECT_GT(h, 0);
  r = {-100000, -100000, 100000, 100000};
  canvas.DrawText(text, r, kDtWordBreak | kDtCenter);
  // Positions no target reaches, and a rectangle wider than an int spans.
  canvas.TextOut(INT32_MAX, INT32_MIN, "W");
  canvas.TextOut(INT32_MIN, INT32_MAX, "W");
  // The width of this rectangle is 2^32 - 1, which a 32-bit int cannot hold, so centring in it
  // must not rely on a plain int difference.
  r = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  canvas.DrawText("W W", r, kDtCenter);
  EXPECT_EQ(canvas.DrawText("W W", r, kDtCalcRect | kDtWordBreak), 12);
  // Measuring replaces the far right edge with left plus text width; left is the smallest int, so
  // the sum here cannot overflow.
  EXPECT_EQ(r.right, r.left + canvas.SelectedFont()->TextWidth("W W"));
}

// Neither a named face nor the empty one, which otherwise gives the gothic file, falls back to an
// installed font once a font file has been set.
TEST_F(FontTest, AFontFileThatCannotBeReadGivesNoFont) {
  fonts.UseFontFile(std::filesystem::temp_directory_path() / "no-such-font-file.ttf");
  FontRequest r;
  r.face = "MS Gothic";
  EXPECT_EQ(fonts.CreateFont(r), nullptr);
  r.face.clear();
  EXPECT_EQ(fonts.CreateFont(r), nullptr);
}
