#include <array>

#include "message_text_fixture.h"

namespace {

using namespace message_text;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF1010;     // "%cr"
constexpr uint32_t kShadow = 0x1010FF;  // (16, 16, 255)
constexpr uint32_t kDark = 0xD0D0BF;    // the shadow less 64 on every component, wrapping
constexpr uint32_t kHalf = 0x8787FF;    // halfway from the shadow to white
constexpr uint32_t kGreen = 0x00FF00;   // the "%e" picture

class MessagePixels : public MessageTextTest {
 protected:
  void Type(const std::string& text) {
    Texts({text});
    Start(0, 100);
    Run();
  }
  int Colour(uint32_t value, int left = 0, int right = kWidth) {
    platform::Surface& s = Display();
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = left; x < right; ++x) n += (s.RawPixel(x, y) & 0xFFFFFF) == value;
    return n;
  }
  // The box (left, top, right, bottom; exclusive) of every pixel that is not 0.
  std::array<int, 4> InkBox(int left = 0, int right = kWidth) {
    std::array<int, 4> b{-1, -1, -1, -1};
    platform::Surface& s = Display();
    for (int y = 0; y < kHeight; ++y)
      for (int x = left; x < right; ++x) {
        if ((s.RawPixel(x, y) & 0xFFFFFF) == 0) continue;
        if (b[0] < 0) b = {x, y, x + 1, y + 1};
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
      }
    return b;
  }
};

TEST_F(MessagePixels, ANewPageClearsTheWindowAndLoadsItsWorkingCopy) {
  ASSERT_EQ(CopyId(), 0);
  Type("");
  EXPECT_NE(CopyId(), 0);
  EXPECT_EQ(Colour(0x808080), 0);
  EXPECT_EQ(Colour(0), kWidth * kHeight);
}

// Each style's passes: the colours that show and how far the ink reaches past the glyph's
// own box (shadows and outlines to the right and below).
TEST_F(MessagePixels, GlyphStylesDrawTheirPasses) {
  SetB(msgShadowRed, 16);
  SetB(msgShadowGreen, 16);
  SetB(msgShadowBlue, 255);
  const std::string square = Sjis("■");
  SetB(msgStyle, 0);
  Type(square);
  const std::array<int, 4> plain = InkBox();
  ASSERT_GT(plain[0], -1);
  const struct {
    int32_t style;
    bool s, d, h;
    int growX, growY;
  } kCases[] = {
      {0, false, false, false, 0, 0}, {1, true, false, false, 1, 1}, {2, true, false, false, 2, 2},
      {3, true, false, false, 0, 1},  {4, true, true, false, 2, 2},  {5, true, true, false, 2, 2},
      {6, false, false, false, 2, 0}, {7, true, false, false, 3, 1}, {8, true, false, false, 4, 2},
      {9, true, false, true, 2, 2},
  };
  for (const auto& c : kCases) {
    SetB(msgStyle, c.style);
    Type(square);
    EXPECT_GT(Colour(kWhite), 0) << "style " << c.style;
    EXPECT_EQ(Colour(kShadow) > 0, c.s) << "style " << c.style;
    EXPECT_EQ(Colour(kDark) > 0, c.d) << "style " << c.style;
    EXPECT_EQ(Colour(kHalf) > 0, c.h) << "style " << c.style;
    std::array<int, 4> grown = {plain[0], plain[1], plain[2] + c.growX, plain[3] + c.growY};
    EXPECT_EQ(InkBox(), grown) << "style " << c.style;
  }
  for (int32_t style : {10, -1, 1000}) {
    SetB(msgStyle, style);
    Type(square);
    EXPECT_EQ(InkBox()[0], -1) << "style " << style << " draws nothing";
    EXPECT_EQ(B(msgPenX), kX1 + 24);
  }
}

TEST_F(MessagePixels, AColourCodeChangesOnlyTheGlyphsAfterIt) {
  Type(Sjis("■■%cr■"));
  EXPECT_GT(Colour(kWhite, kX1, kX1 + 48), 0);
  EXPECT_EQ(Colour(kRed, kX1, kX1 + 48), 0);
  EXPECT_GT(Colour(kRed, kX1 + 48, kX2), 0);
  EXPECT_EQ(Colour(kWhite, kX1 + 48, kX2), 0);
  EXPECT_EQ(B(msgRed), 255);
  EXPECT_EQ(B(msgGreen), 16);
  EXPECT_EQ(B(msgBlue), 16);
}

// Glyphs of every size stand on the line of the base size: their cells end on the same row
// (the square's ink ends a few rows above its cell, more so the larger it is), where a glyph
// placed at the pen would end 12 rows lower or 12 higher.
TEST_F(MessagePixels, SizesShareTheBaseline) {
  SetB(msgLargeSize, 36);
  Obj(kWindow).Set(field::cHitY1, 20);  // room above the line for the large glyph
  Type(Sjis("■%fl■%fs■"));
  int bottoms[3] = {InkBox(kX1, kX1 + 24)[3], InkBox(kX1 + 24, kX1 + 60)[3],
                    InkBox(kX1 + 60, kX1 + 72)[3]};
  int tops[3] = {InkBox(kX1, kX1 + 24)[1], InkBox(kX1 + 24, kX1 + 60)[1],
                 InkBox(kX1 + 60, kX1 + 72)[1]};
  EXPECT_NEAR(bottoms[1], bottoms[0], 4);
  EXPECT_NEAR(bottoms[2], bottoms[0], 4);
  EXPECT_LT(tops[1], tops[0]);
  EXPECT_GT(tops[2], tops[0]);
}

TEST_F(MessagePixels, TextShowsOnlyInsideTheTextArea) {
  Type(Sjis("■■■■■■■■"));  // the fourth glyph would pass the area: a new line
  EXPECT_EQ(B(msgShownEnd), 6);
  EXPECT_EQ(InkBox(kX2, kWidth)[0], -1);
}

TEST_F(MessagePixels, BackgroundPictureShowsUnderTheText) {
  SetB(msgBackground, 1);
  Type(Sjis("■"));
  EXPECT_NE(e().scene.SceneImageTable[4], 0) << "the background's working copy is loaded";
  EXPECT_EQ(Display().RawPixel(1, 1) & 0xFFFFFF, kBackgroundColour);
  EXPECT_EQ(Display().RawPixel(kX2 - 2, kY2 - 2) & 0xFFFFFF, kBackgroundColour);
  EXPECT_GT(Colour(kWhite), 0);

  SetB(msgBackground, 0);
  Type(Sjis("■"));
  EXPECT_EQ(Display().RawPixel(1, 1) & 0xFFFFFF, 0u);
  EXPECT_EQ(Colour(kBackgroundColour), 0);
}

TEST_F(MessagePixels, ScrollingWithABackgroundKeepsIt) {
  SetB(msgBackground, 1);
  SetB(msgScrollStep, 4);
  Type(Sjis("■■■%0:1■"));
  Run();  // one scroll
  EXPECT_EQ(B(msgPenY), kY1 + 26 - 4);
  EXPECT_EQ(Display().RawPixel(1, 1) & 0xFFFFFF, kBackgroundColour);
  EXPECT_GT(Colour(kWhite), 0);
}

TEST_F(MessagePixels, InlinePictureAtThePen) {
  Type("A%e3");
  EXPECT_EQ(Colour(kGreen), 64);
  EXPECT_EQ(InkBox(kX1 + 12, kX1 + 20), (std::array<int, 4>{kX1 + 12, kY1, kX1 + 20, kY1 + 8}));
}

// Without a picture for the window (no image, or a working copy that cannot be loaded) the
// text still runs its course and nothing is typed into the window's image.
TEST_F(MessagePixels, AWindowWithoutImagesStillTypes) {
  const struct {
    const char* title;
    int32_t image;
  } kCases[] = {{"negative image", -1}, {"past the table", 3}, {"missing file", 2}};
  for (const auto& c : kCases) {
    Obj(kWindow).Set(field::dBMPID, c.image);
    if (c.image == 2) e().scene.SceneTable[2].SetText("nothing.bmp");
    Type("AB%0");
    EXPECT_EQ(B(msgState), kEnded) << c.title;
    EXPECT_EQ(B(msgPenX), kX1 + 24) << c.title;
    EXPECT_EQ(Colour(0x808080), kWidth * kHeight) << c.title;
  }
}

}  // namespace
