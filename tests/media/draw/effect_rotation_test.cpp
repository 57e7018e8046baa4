/*
 * Turns small pictures with the rotating blits at both colour depths and compares the screen with
 * expected text pictures or raw pixel values. A test builds an EffectTest screen, makes an image
 * object on it and sends the call through Turn, which picks the blit from an operation and a bit
 * count. The expectations fix where source pixels land, which stay unwritten, and what clipping,
 * unusable zoom factors and blending do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "media/draw/effect_blit_fixture.h"

namespace {

// Sixteen different marks, so a misplaced pixel shows. The 'g' is a drawn pixel that reads back as
// 0, unlike '.', which is a pixel still at its cleared value.
const std::vector<std::string> kSquare = {"1234", "5678", "9abc", "defg"};

enum class Op { Rotate, Zoom, ZoomAlpha, ZoomAdd };

// Gives the eight blits one argument list. Rotate leaves out zoom and k, Zoom leaves out k, and
// the other two take k as the alpha or as the factor on the added source. Any bit count but 16
// goes to the 32-bit blits.
int Turn(Engine& e, int bits, Op op, int x1, int y1, int x2, int y2, int angle, float zoom, float k,
         int image, int l, int t, int r, int b) {
  bool b16 = bits == 16;
  switch (op) {
    case Op::Rotate:
      return b16 ? moDraw::BlitRotate16(e, x1, y1, x2, y2, angle, image, l, t, r, b)
                 : moDraw::BlitRotate32(e, x1, y1, x2, y2, angle, image, l, t, r, b);
    case Op::Zoom:
      return b16 ? moDraw::BlitRotateZoom16(e, x1, y1, x2, y2, angle, zoom, image, l, t, r, b)
                 : moDraw::BlitRotateZoom32(e, x1, y1, x2, y2, angle, zoom, image, l, t, r, b);
    case Op::ZoomAlpha:
      return b16 ? moDraw::BlitRotateZoomAlpha16(e, x1, y1, x2, y2, angle, zoom, k, image, l, t, r,
                                                 b)
                 : moDraw::BlitRotateZoomAlpha32(e, x1, y1, x2, y2, angle, zoom, k, image, l, t, r,
                                                 b);
    case Op::ZoomAdd:
      return b16 ? moDraw::BlitRotateZoomAdd16(e, x1, y1, x2, y2, angle, zoom, k, image, l, t, r, b)
                 : moDraw::BlitRotateZoomAdd32(e, x1, y1, x2, y2, angle, zoom, k, image, l, t, r,
                                               b);
  }
  return -1;
}

struct TurnCase {
  const char* name;
  Op op;
  int angle;
  float zoom;
  const char* picture;  // the destination rectangle (2, 1)-(6, 5)
};

class RotatedSquare : public ::testing::TestWithParam<TurnCase> {};

// The 4 x 4 square turned into a destination rectangle of its own size; the blit angle turns
// counter-clockwise on the screen.
TEST_P(RotatedSquare, GivesExactPixels) {
  const TurnCase& c = GetParam();
  for (int bits : {16, 32}) {
    EffectTest t(bits, 8, 6);
    ASSERT_TRUE(t.started());
    int image = t.ImageFromText(kSquare);
    // With k = 1 the alpha blit gives the source alone and the add blit source plus black, so both
    // can share the plain pictures. A zoom that draws nothing must still return 1.
    EXPECT_EQ(Turn(t.e(), bits, c.op, 2, 1, 6, 5, c.angle, c.zoom, 1, image, 0, 0, 4, 4), 1);
    EXPECT_EQ(t.Region(2, 1, 4, 4), c.picture) << bits << " bits";
    // Nothing outside the rectangle.
    EXPECT_EQ(t.Region(0, 0, 8, 1), "........\n");
    EXPECT_EQ(t.Region(0, 5, 8, 1), "........\n");
    EXPECT_EQ(t.Region(0, 1, 2, 4), "..\n..\n..\n..\n");
  }
}

// The pictures follow from the mapping in the reference loops. In the half turn target (i, j)
// reads source (4 - i, 4 - j): column 0 and row 0 ask for index 4, which the source lacks, and
// stay '.', while (1, 1) reads the 'g' at (3, 3). At zoom 0.5 without a turn (i, j) reads (2i,
// 2j): the top row gets 1 and 3, and i = 2 is already outside.
INSTANTIATE_TEST_SUITE_P(
    EffectBlit, RotatedSquare,
    ::testing::Values(
        TurnCase{"NoTurnCopies", Op::Rotate, 0, 1, "1234\n5678\n9abc\ndef0\n"},
        // Row j (from 1) shows source column 4 - j read downward; row 0 stays unwritten.
        TurnCase{"QuarterTurn", Op::Rotate, 90, 1, "....\n48c0\n37bf\n26ae\n"},
        TurnCase{"HalfTurn", Op::Rotate, 180, 1, "....\n.0fe\n.cba\n.876\n"},
        TurnCase{"ThreeQuarterTurn", Op::Rotate, 270, 1, ".d95\n.ea6\n.fb7\n.0c8\n"},
        // Angles beyond one turn are taken modulo 360.
        TurnCase{"FullTurnIsNoTurn", Op::Rotate, 360, 1, "1234\n5678\n9abc\ndef0\n"},
        TurnCase{"MinusQuarterIsThreeQuarters", Op::Rotate, -90, 1, ".d95\n.ea6\n.fb7\n.0c8\n"},
        TurnCase{"FiveQuartersIsOne", Op::Rotate, 450, 1, "....\n48c0\n37bf\n26ae\n"},
        TurnCase{"ZoomOneIsTheTurn", Op::Zoom, 90, 1, "....\n48c0\n37bf\n26ae\n"},
        // Every second source pixel in the top-left quarter, about the zoomed centre (1, 1).
        TurnCase{"HalfZoom", Op::Zoom, 0, 0.5f, "13..\n9b..\n....\n....\n"},
        TurnCase{"HalfZoomHalfTurn", Op::Zoom, 180, 0.5f, "....\n.b9.\n.31.\n....\n"},
        TurnCase{"ZoomZeroDrawsNothing", Op::Zoom, 0, 0, "....\n....\n....\n....\n"},
        TurnCase{"NegativeZoomDrawsNothing", Op::Zoom, 0, -1, "....\n....\n....\n....\n"},
        TurnCase{"NotANumberZoomDrawsNothing", Op::ZoomAlpha, 0,
                 std::numeric_limits<float>::quiet_NaN(), "....\n....\n....\n....\n"},
        TurnCase{"InfiniteZoomDrawsNothing", Op::ZoomAdd, 0, std::numeric_limits<float>::infinity(),
                 "....\n....\n....\n....\n"},
        TurnCase{"AlphaOneCopies", Op::ZoomAlpha, 270, 1, ".d95\n.ea6\n.fb7\n.0c8\n"},
        TurnCase{"AddOntoBlackCopies", Op::ZoomAdd, 180, 1, "....\n.0fe\n.cba\n.876\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// With zoom 1 the zoomed blit is the plain turn at every angle, for a source that is neither
// square nor the size of the destination.
TEST(EffectBlit, ZoomOneMatchesTheTurnAtEveryAngle) {
  for (int bits : {16, 32}) {
    EffectTest a(bits, 12, 12), b(bits, 12, 12);
    ASSERT_TRUE(a.started() && b.started());
    std::vector<std::string> rows = {"12345", "6789a", "bcdef"};
    int ia = a.ImageFromText(rows), ib = b.ImageFromText(rows);
    for (int angle = 0; angle < 360; ++angle) {
      // Both screens are cleared for each angle, or pixels of the previous angle would remain
      // where the new turn draws nothing.
      a.back().Fill({0, 0, 12, 12}, 0);
      b.back().Fill({0, 0, 12, 12}, 0);
      Turn(a.e(), bits, Op::Rotate, 2, 3, 9, 10, angle, 1, 1, ia, 0, 0, 5, 3);
      Turn(b.e(), bits, Op::Zoom, 2, 3, 9, 10, angle, 1, 1, ib, 0, 0, 5, 3);
      ASSERT_EQ(a.Whole(), b.Whole()) << angle << " degrees, " << bits << " bits";
      // Two blank screens would be equal too, so the turn must have drawn something.
      ASSERT_NE(a.Whole().find_first_not_of(".\n"), std::string::npos) << angle;
    }
  }
}

// Blended turns blend as the straight blits do.
TEST(EffectBlit, BlendedTurnsBlendEachPixel) {
  // Results are worked per channel and truncated. At alpha 0.5 a channel of 255 gives 127.5, so
  // 0x7F. In 16 bits 0x0821 is 1 in each channel, and 1 + 1 x 3 = 4 gives 0x2084. Alpha 0 keeps
  // the target's colours, but its top byte 0xAA lies outside the channels and becomes 0. The last
  // case must stop at each channel's maximum, not carry into the next.
  struct {
    int bits;
    Op op;
    float k;
    uint32_t source, target, result;
  } cases[] = {
      {32, Op::ZoomAlpha, 0.5f, 0x00FF8040, 0x00000000, 0x007F4020},
      {16, Op::ZoomAlpha, 0.5f, 0xF800, 0x001F, 0x780F},
      {32, Op::ZoomAlpha, 0.0f, 0x00FFFFFF, 0xAA123456, 0x00123456},
      {32, Op::ZoomAdd, 0.5f, 0x00FF8040, 0x00010101, 0x00804121},
      {16, Op::ZoomAdd, 3.0f, 0x0821, 0x0821, 0x2084},
      {16, Op::ZoomAdd, 2.0f, 0xFFFF, 0xFFFF, 0xFFFF},
  };
  for (auto c : cases) {
    EffectTest t(c.bits, 4, 4, c.target);
    ASSERT_TRUE(t.started());
    int image = t.MakeObject(2, 2, [&](int x, int y) { return x == 1 && y == 1 ? 0 : c.source; });
    EXPECT_EQ(Turn(t.e(), c.bits, c.op, 1, 1, 3, 3, 0, 1, c.k, image, 0, 0, 2, 2), 1);
    EXPECT_EQ(t.back().RawPixel(1, 1), c.result) << std::hex << t.back().RawPixel(1, 1);
    // The zero source pixel stays transparent; outside the rectangle nothing changes.
    EXPECT_EQ(t.back().RawPixel(2, 2), c.target);
    EXPECT_EQ(t.back().RawPixel(0, 0), c.target);
  }
}

struct TurnClipCase {
  const char* name;
  int x1, y1, x2, y2;
  const char* picture;
};

class TurnClip : public ::testing::TestWithParam<TurnClipCase> {};

// The square copied without a turn onto an 8 x 6 screen clipped to (1, 1)-(7, 5).
TEST_P(TurnClip, DrawsOnlyInsideWithPixelsInPlace) {
  const TurnClipCase& c = GetParam();
  for (int bits : {16, 32})
    for (Op op : {Op::Rotate, Op::Zoom}) {
      EffectTest t(bits, 8, 6);
      ASSERT_TRUE(t.started());
      int image = t.ImageFromText(kSquare);
      // The clip lies one pixel inside the screen on each side, so a blit that heeded only the
      // screen's edges would mark the border.
      moDraw::SetClip(t.e(), 1, 1, 7, 5);
      EXPECT_EQ(Turn(t.e(), bits, op, c.x1, c.y1, c.x2, c.y2, 0, 1, 1, image, 0, 0, 4, 4), 1);
      EXPECT_EQ(t.Whole(), c.picture) << bits << " bits";
    }
}

// In HugeRectangle the width is 4000000000, more than a 32-bit int holds. The source starts
// (4000000000 - 4) / 2 = 1999999998 columns in, at screen column -2, so its column 3 falls on
// column 1. Rows go the same way, which leaves only the 'g' inside the clip.
INSTANTIATE_TEST_SUITE_P(
    EffectBlit, TurnClip,
    ::testing::Values(
        TurnClipCase{"LeftEdge", -1, 1, 3, 5,
                     "........\n.34.....\n.78.....\n.bc.....\n.f0.....\n........\n"},
        TurnClipCase{"TopEdge", 2, -2, 6, 2,
                     "........\n..def0..\n........\n........\n........\n........\n"},
        TurnClipCase{"RightEdge", 5, 1, 9, 5,
                     "........\n.....12.\n.....56.\n.....9a.\n.....de.\n........\n"},
        TurnClipCase{"BottomEdge", 2, 3, 6, 7,
                     "........\n........\n........\n..1234..\n..5678..\n........\n"},
        TurnClipCase{"EntirelyRight", 7, 1, 11, 5,
                     "........\n........\n........\n........\n........\n........\n"},
        TurnClipCase{"EmptyRectangle", 3, 3, 3, 3,
                     "........\n........\n........\n........\n........\n........\n"},
        // A destination far larger than the screen, computed without overflow: the source
        // sits in its middle, whose last pixel falls on the screen's clipped corner.
        TurnClipCase{"HugeRectangle", -2000000000, -2000000000, 2000000000, 2000000000,
                     "........\n.0......\n........\n........\n........\n........\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A source rectangle reaching beyond the picture reads only what the picture has.
TEST(EffectBlit, TurnReadsOnlyThePicture) {
  for (int bits : {16, 32}) {
    EffectTest t(bits, 8, 8);
    ASSERT_TRUE(t.started());
    int image = t.ImageFromText({"12", "34"});
    // The source rectangle starts at (-2, -2), so destination pixel (2, 2) shows picture pixel (0,
    // 0). The parts without a picture behind them leave the screen alone and do not shift the
    // rest.
    EXPECT_EQ(Turn(t.e(), bits, Op::Rotate, 0, 0, 6, 6, 0, 1, 1, image, -2, -2, 4, 4), 1);
    EXPECT_EQ(t.Whole(),
              "........\n........\n..12....\n..34....\n........\n........\n"
              "........\n........\n");
  }
}

}  // namespace
