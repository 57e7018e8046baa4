#include <gtest/gtest.h>

#include <cmath>

#include "media/draw/effect_blit_fixture.h"

namespace {

enum class Op { Half, Alpha, Add, AddScaled };

int Blend(Engine& e, int bits, Op op, float k, int x, int y, int image, int l, int t, int r,
          int b) {
  switch (op) {
    case Op::Half:
      return bits == 16 ? moDraw::BlitHalf16(e, x, y, image, l, t, r, b)
                        : moDraw::BlitHalf32(e, x, y, image, l, t, r, b);
    case Op::Alpha:
      return bits == 16 ? moDraw::BlitAlpha16(e, x, y, k, image, l, t, r, b)
                        : moDraw::BlitAlpha32(e, x, y, k, image, l, t, r, b);
    case Op::Add:
      return bits == 16 ? moDraw::BlitAdd16(e, x, y, image, l, t, r, b)
                        : moDraw::BlitAdd32(e, x, y, image, l, t, r, b);
    case Op::AddScaled:
      return bits == 16 ? moDraw::BlitAddScaled16(e, x, y, k, image, l, t, r, b)
                        : moDraw::BlitAddScaled32(e, x, y, k, image, l, t, r, b);
  }
  return -1;
}

struct PixelCase {
  const char* name;
  int bits;
  Op op;
  float k;
  uint32_t source, target, result;
};

class BlendPixel : public ::testing::TestWithParam<PixelCase> {};

// One source pixel blended onto a screen of one value; the pixels around it stay.
TEST_P(BlendPixel, GivesTheChannelResult) {
  const PixelCase& c = GetParam();
  EffectTest t(c.bits, 4, 4, c.target);
  ASSERT_TRUE(t.started());
  int image = t.MakeObject(1, 1, [&](int, int) { return c.source; });
  EXPECT_EQ(Blend(t.e(), c.bits, c.op, c.k, 1, 2, image, 0, 0, 1, 1), 1);
  EXPECT_EQ(t.back().RawPixel(1, 2), c.result) << std::hex << t.back().RawPixel(1, 2);
  EXPECT_EQ(t.back().RawPixel(0, 2), c.target);
  EXPECT_EQ(t.back().RawPixel(1, 1), c.target);
}

// 5-6-5 at 16 bits (red 11, green 5, blue 0); X8R8G8B8 at 32 bits.
INSTANTIATE_TEST_SUITE_P(
    EffectBlit, BlendPixel,
    ::testing::Values(
        // 50 %: the halved channels summed, each rounded down.
        PixelCase{"HalfWhiteOnWhite16", 16, Op::Half, 0, 0xFFFF, 0xFFFF, 0xF7DE},
        PixelCase{"HalfWhiteOnWhite32", 32, Op::Half, 0, 0x00FFFFFF, 0x00FFFFFF, 0x00FEFEFE},
        PixelCase{"HalfMixes16", 16, Op::Half, 0, 0xF800, 0x001F, 0x780F},
        PixelCase{"HalfTopByteTakesPart32", 32, Op::Half, 0, 0xFF000002, 0, 0x7F000001},
        PixelCase{"HalfLowestBlueBitIsWrittenAsBlack16", 16, Op::Half, 0, 0x0001, 0x0001, 0},
        PixelCase{"HalfLowestBlueBitIsWrittenAsBlack32", 32, Op::Half, 0, 0x01, 0x01, 0},
        // Alpha: d (1 - a) + s a per channel, truncated.
        PixelCase{"AlphaZeroKeepsTheChannels16", 16, Op::Alpha, 0, 0xFFFF, 0x1234, 0x1234},
        PixelCase{"AlphaZeroClearsTheTopByte32", 32, Op::Alpha, 0, 0x00FFFFFF, 0xAA123456,
                  0x00123456},
        PixelCase{"AlphaOneCopies16", 16, Op::Alpha, 1, 0x1234, 0xFFFF, 0x1234},
        PixelCase{"AlphaOneCopies32", 32, Op::Alpha, 1, 0x00123456, 0x00FFFFFF, 0x00123456},
        PixelCase{"AlphaHalf16", 16, Op::Alpha, 0.5f, 0xF800, 0x001F, 0x780F},
        PixelCase{"AlphaHalf32", 32, Op::Alpha, 0.5f, 0x00FF8040, 0, 0x007F4020},
        PixelCase{"AlphaQuarter16", 16, Op::Alpha, 0.25f, 0x07E0, 0, 0x01E0},
        PixelCase{"AlphaQuarter32", 32, Op::Alpha, 0.25f, 0x00FF0000, 0x000000FF, 0x003F00BF},
        PixelCase{"AlphaThreeQuarters32", 32, Op::Alpha, 0.75f, 0x00FF0000, 0x000000FF, 0x00BF003F},
        PixelCase{"AlphaTenth32", 32, Op::Alpha, 0.1f, 0x00640000, 0x000000C8, 0x000A00B3},
        // Beyond 0 .. 1: a channel above its maximum is full, one below 0 black.
        PixelCase{"AlphaAboveOneSaturates32", 32, Op::Alpha, 1.5f, 0x000000FF, 0x0000FF00,
                  0x000000FF},
        PixelCase{"AlphaAboveOneSaturates16", 16, Op::Alpha, 1.5f, 0x001F, 0x07E0, 0x001F},
        // Add: the sum, at most the maximum.
        PixelCase{"AddFullChannels16", 16, Op::Add, 0, 0xFFFF, 0xFFFF, 0xFFFF},
        PixelCase{"AddFullChannels32", 32, Op::Add, 0, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF},
        PixelCase{"AddSums16", 16, Op::Add, 0, 0x0821, 0x1082, 0x18A3},
        PixelCase{"AddSums32", 32, Op::Add, 0, 0x00010203, 0x00102030, 0x00112233},
        PixelCase{"AddSaturatesEachChannel32", 32, Op::Add, 0, 0x00808001, 0x00808001, 0x00FFFF02},
        // AddScaled: d + trunc(s k), at most the maximum, never below 0.
        PixelCase{"AddScaledHalf16", 16, Op::AddScaled, 0.5f, 0xFFFF, 0, 0x7BEF},
        PixelCase{"AddScaledHalf32", 32, Op::AddScaled, 0.5f, 0x00FF8040, 0x00010101, 0x00804121},
        PixelCase{"AddScaledTriple16", 16, Op::AddScaled, 3, 0x0821, 0x0821, 0x2084},
        PixelCase{"AddScaledSaturates32", 32, Op::AddScaled, 2, 0x00808080, 0, 0x00FFFFFF},
        PixelCase{"AddScaledNegativeIsBlack32", 32, Op::AddScaled, -1, 0x00FFFFFF, 0x00808080, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Source pixel 0 is never drawn, whatever the blend.
TEST(EffectBlit, ZeroSourcePixelsAreTransparent) {
  for (int bits : {16, 32})
    for (Op op : {Op::Half, Op::Alpha, Op::Add, Op::AddScaled}) {
      EffectTest t(bits, 4, 4, 0x0123);
      ASSERT_TRUE(t.started());
      int image = t.ImageFromText({"1.", ".2"});
      Blend(t.e(), bits, op, 1, 1, 1, image, 0, 0, 2, 2);
      EXPECT_EQ(t.back().RawPixel(2, 1), 0x0123u) << bits;
      EXPECT_EQ(t.back().RawPixel(1, 2), 0x0123u) << bits;
      EXPECT_NE(t.back().RawPixel(1, 1), 0x0123u) << bits;
    }
}

struct ClipCase {
  const char* name;
  int x, y;
  int left, top, right, bottom;  // source rectangle
  const char* picture;
};

class StraightClip : public ::testing::TestWithParam<ClipCase> {};

// A 3 x 3 source put on an 8 x 6 screen whose clip rectangle is (1, 1)-(7, 5), by the sum onto
// black and by alpha 1, at both depths: each shows only the inside, pixels in their places.
TEST_P(StraightClip, DrawsOnlyInsideWithPixelsInPlace) {
  const ClipCase& c = GetParam();
  for (int bits : {16, 32})
    for (Op op : {Op::Add, Op::Alpha}) {
      EffectTest t(bits, 8, 6);
      ASSERT_TRUE(t.started());
      int image = t.ImageFromText({"123", "456", "789"});
      moDraw::SetClip(t.e(), 1, 1, 7, 5);
      EXPECT_EQ(Blend(t.e(), bits, op, 1, c.x, c.y, image, c.left, c.top, c.right, c.bottom), 1);
      EXPECT_EQ(t.Whole(), c.picture) << bits << " bits";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EffectBlit, StraightClip,
    ::testing::Values(
        ClipCase{"Inside", 2, 1, 0, 0, 3, 3,
                 "........\n..123...\n..456...\n..789...\n........\n........\n"},
        ClipCase{"LeftEdge", 0, 2, 0, 0, 3, 3,
                 "........\n........\n.23.....\n.56.....\n.89.....\n........\n"},
        ClipCase{"TopEdge", 3, 0, 0, 0, 3, 3,
                 "........\n...456..\n...789..\n........\n........\n........\n"},
        ClipCase{"RightEdge", 5, 1, 0, 0, 3, 3,
                 "........\n.....12.\n.....45.\n.....78.\n........\n........\n"},
        ClipCase{"BottomEdge", 2, 3, 0, 0, 3, 3,
                 "........\n........\n........\n..123...\n..456...\n........\n"},
        ClipCase{"AllCorners", -1, -1, 0, 0, 3, 3,
                 "........\n.9......\n........\n........\n........\n........\n"},
        ClipCase{"EntirelyLeft", -5, 1, 0, 0, 3, 3,
                 "........\n........\n........\n........\n........\n........\n"},
        ClipCase{"EntirelyBelow", 2, 9, 0, 0, 3, 3,
                 "........\n........\n........\n........\n........\n........\n"},
        ClipCase{"SubRectangle", 3, 2, 1, 1, 3, 2,
                 "........\n........\n...56...\n........\n........\n........\n"},
        ClipCase{"EmptySourceRectangle", 2, 2, 2, 2, 2, 2,
                 "........\n........\n........\n........\n........\n........\n"},
        ClipCase{"InvertedSourceRectangle", 2, 2, 3, 3, 0, 0,
                 "........\n........\n........\n........\n........\n........\n"},
        // Rows and columns the picture does not have are not read; the rest keep their places.
        ClipCase{"SourceBeyondThePicture", 2, 1, -1, -1, 5, 5,
                 "........\n........\n...123..\n...456..\n...789..\n........\n"},
        ClipCase{"SourceFarOutside", 2, 1, 100, 100, 103, 103,
                 "........\n........\n........\n........\n........\n........\n"},
        ClipCase{"HugePosition", 2000000000, 2000000000, 0, 0, 3, 3,
                 "........\n........\n........\n........\n........\n........\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A drawing target smaller than the clip rectangle (the work image of a tall screen) is written
// only inside itself.
TEST(EffectBlit, StaysInsideASmallerTarget) {
  for (int bits : {16, 32}) {
    EffectTest t(bits, 8, 6);
    ASSERT_TRUE(t.started());
    int image = t.ImageFromText({"123", "456", "789"});
    int small = moDraw::CreateObject(t.e(), 2, 2, moDraw::kSystemMemory);
    platform::Surface* s = moDraw::ObjectSurface(t.e(), small);
    t.e().draw.BackSurface = s;
    EXPECT_EQ(Blend(t.e(), bits, Op::Add, 1, 0, 0, image, 0, 0, 3, 3), 1);
    EXPECT_EQ(s->RawPixel(1, 1), 5u);
    EXPECT_EQ(t.back().RawPixel(2, 2), 0u);
  }
}

// The blends leave the x87 unit as they found it: rows whose last part is shorter than a
// register must not go through the MMX registers, which share the x87 stack and would leave it
// full, so that the long double arithmetic after them (the ellipse radii) gives not-a-number.
TEST(EffectBlit, LeavesLongDoubleArithmeticWorking) {
  for (int bits : {16, 32}) {
    EffectTest t(bits, 12, 4);
    ASSERT_TRUE(t.started());
    for (int width = 1; width <= 9; ++width) {
      int image = t.MakeObject(width, 2, [](int x, int) { return 0x0841u + uint32_t(x); });
      for (Op op : {Op::Half, Op::Alpha, Op::Add, Op::AddScaled}) {
        Blend(t.e(), bits, op, 0.5f, 1, 1, image, 0, 0, width, 2);
        volatile long double two = 2.0L;
        const long double root = std::sqrt(two);
        ASSERT_NEAR(double(root), 1.4142135623730951, 1e-12)
            << bits << " bits, " << width << " wide, blend " << int(op);
      }
      moDraw::ReleaseObject(t.e(), image);
    }
  }
}

struct FailureCase {
  const char* name;
  int displayBits;
  int twinBits;
  bool lostSource, lostTarget, missingImage;
  int result;
};

class StraightResult : public ::testing::TestWithParam<FailureCase> {};

// 0 when a surface cannot be locked, is missing or is not the twin's width; nothing is drawn.
TEST_P(StraightResult, FailsWithoutDrawing) {
  const FailureCase& c = GetParam();
  EffectTest t(c.displayBits, 4, 4);
  ASSERT_TRUE(t.started());
  int image = t.MakeObject(2, 2, [](int, int) { return 7u; });
  if (c.lostSource) moDraw::ObjectSurface(t.e(), image)->MarkLost();
  if (c.missingImage) image = 900;
  for (Op op : {Op::Half, Op::Alpha, Op::Add, Op::AddScaled}) {
    t.back().Fill({0, 0, 4, 4}, 0);
    if (c.lostTarget) t.back().MarkLost();
    EXPECT_EQ(Blend(t.e(), c.twinBits, op, 1, 0, 0, image, 0, 0, 2, 2), c.result);
    t.back().Restore();
    EXPECT_EQ(t.back().RawPixel(0, 0) != 0, c.result == 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EffectBlit, StraightResult,
    ::testing::Values(FailureCase{"Done16", 16, 16, false, false, false, 1},
                      FailureCase{"Done32", 32, 32, false, false, false, 1},
                      FailureCase{"LostSource", 32, 32, true, false, false, 0},
                      FailureCase{"LostTarget", 16, 16, false, true, false, 0},
                      FailureCase{"MissingImage", 32, 32, false, false, true, 0},
                      FailureCase{"WrongTwin16On32", 32, 16, false, false, false, 0},
                      FailureCase{"WrongTwin32On16", 16, 32, false, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
