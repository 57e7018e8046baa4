// The drawing commands on the back buffer of the null display, at 16 and 32 bits: shapes at
// the running object's origin, their clipping, the drawing colour, the whole-screen fills and
// the early present.
#include "script/drawing_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <tuple>

#include "drawing_fixture.h"
#include "media/draw/primitives.h"
#include "object_fixture.h"
#include "objects/draw_frame.h"

namespace {

using Points = DrawingFixture::Points;

// Runs the drawing commands from the command table on a small back buffer and reads the pixels
// back. DrawingFixture puts coordinates in the running object's floats, the command turns them
// into pixels relative to that object's position, and the tests compare the drawn pixels with an
// expected set, so a missing pixel fails as much as an extra one. Colour and clip are shared
// engine state: script.DrawColor stays set between commands, and draw.ClipRect has to be back at
// the scene's rectangle after a shape.
constexpr int kClearScreen = 12, kPresent = 142, kFillScreenRgb = 145, kSetDrawColor = 218,
              kDrawLine = 219, kDrawBox = 220, kFillBox = 221, kDrawEllipse = 222,
              kDrawBlendLine = 241;
constexpr int kDepths[] = {16, 32};

// Right and bottom are exclusive: {8, 4, 40, 30} covers x 8 to 39 and y 4 to 29.
struct Rect4 {
  int left, top, right, bottom;
};
constexpr Rect4 kFullScreen{0, 0, DrawingFixture::kWidth, DrawingFixture::kHeight};

// The corners are in the same space as the position, while `expected` is in back buffer pixels.
// The last three members have defaults, so a row that needs no special clip can end at `expected`.
struct ShapeCase {
  const char* title;
  int op;
  float posX, posY;  // the running object's position
  double x1, y1, x2, y2;
  Points expected;
  Rect4 screen = kFullScreen;  // the scene's screen rectangle
  int dwType = 0;
  Rect4 source{};  // the running object's current source rectangle
};

class Shapes : public ::testing::TestWithParam<std::tuple<int, ShapeCase>> {};

TEST_P(Shapes, DrawTheExpectedPixelsAndPutTheScreenClipBack) {
  const auto& [bits, c] = GetParam();
  DrawingFixture f(bits);
  ASSERT_TRUE(f.started());
  f.SetScreen(c.screen.left, c.screen.top, c.screen.right, c.screen.bottom);
  ObjectRecord& me = f.Obj(DrawingFixture::kRunner);
  me.Set(field::cXnpos, c.posX);
  me.Set(field::cYnpos, c.posY);
  me.Set(field::dDwType, c.dwType);
  // Written for dwType 0 too: the rectangle is empty in those rows, and the shape still appears
  // because the command then ignores it.
  me.Set(field::dDrawX1, c.source.left);
  me.Set(field::dDrawY1, c.source.top);
  me.Set(field::dDrawX2, c.source.right);
  me.Set(field::dDrawY2, c.source.bottom);
  // Colours are 0x00BBGGRR, here red 0xCC, green 0x66 and blue 0x33. Three different channels
  // would show a swap, and the pixel must not be 0 or Drawn would miss it.
  f.e().script.DrawColor = 0x3366CC;

  f.Shape(c.op, c.x1, c.y1, c.x2, c.y2);

  Points drawn = f.Drawn();
  EXPECT_EQ(drawn, c.expected) << "drawn: " << Describe(drawn);
  for (const auto& [x, y] : drawn)
    ASSERT_EQ(f.back().RawPixel(x, y), f.PixelOf(0x3366CC)) << "at " << x << "," << y;
  // A clip left at the source rectangle would cut off whatever is drawn next.
  const platform::Rect& clip = f.e().draw.ClipRect;
  EXPECT_EQ(clip.left, c.screen.left);
  EXPECT_EQ(clip.top, c.screen.top);
  EXPECT_EQ(clip.right, c.screen.right);
  EXPECT_EQ(clip.bottom, c.screen.bottom);
}

// Position and corner become whole pixels separately and are then subtracted: 10.75 and 10.5 both
// become 10, giving pixel 0, where 10.5 - 10.75 = -0.25 would give -1. A position of -0.5 becomes
// -1, so x 0 to 3 lands on 1 to 4. With a draw type the clip is the overlap of both rectangles:
// source 30 to 60 and screen 8 to 40 leave pixels 30 to 39.
const ShapeCase kShapeCases[] = {
    {"the running object's position is pixel 0,0", kDrawLine, 100, 50, 100, 50, 110, 50,
     Segment(0, 0, 10, 0)},
    {"a corner at -0.5 is pixel -1, so the box's left edge falls outside", kDrawBox, 0, 0, -0.5, 2,
     5, 6, Segment(0, 2, 5, 2) + Segment(0, 6, 5, 6) + Segment(5, 2, 5, 6)},
    {"a position of -0.5 moves the origin to pixel -1", kDrawLine, -0.5f, -0.5f, 0, 0, 3, 0,
     Segment(1, 1, 4, 1)},
    {"a fractional position is rounded before it is subtracted", kDrawLine, 10.75f, 0, 10.5, 3,
     12.5, 3, Segment(0, 3, 2, 3)},
    {"without a draw type the line is clipped to the screen rectangle",
     kDrawLine,
     0,
     0,
     0,
     10,
     63,
     10,
     Segment(8, 10, 39, 10),
     {8, 4, 40, 30}},
    {"with a draw type only the part inside the source rectangle is drawn",
     kDrawLine,
     0,
     0,
     0,
     10,
     63,
     10,
     Segment(20, 10, 29, 10),
     kFullScreen,
     1,
     {20, 0, 30, 20}},
    {"the source rectangle is kept inside the screen rectangle",
     kDrawLine,
     0,
     0,
     0,
     10,
     63,
     10,
     Segment(30, 10, 39, 10),
     {8, 4, 40, 30},
     1,
     {30, 0, 60, 48}},
    {"a box draws its four edges", kDrawBox, 0, 0, 10, 10, 20, 15,
     Segment(10, 10, 20, 10) + Segment(10, 15, 20, 15) + Segment(10, 10, 10, 15) +
         Segment(20, 10, 20, 15)},
    {"a box with X1 = X2 is one vertical line", kDrawBox, 0, 0, 10, 10, 10, 15,
     Segment(10, 10, 10, 15)},
    {"a box given from its lower right corner draws the same edges", kDrawBox, 0, 0, 20, 15, 10, 10,
     Segment(10, 10, 20, 10) + Segment(10, 15, 20, 15) + Segment(10, 10, 10, 15) +
         Segment(20, 10, 20, 15)},
    {"a filled box holds both corners", kFillBox, 0, 0, 2, 2, 4, 3, Segment(2, 2, 4, 3)},
    {"a filled box keeps inside the source rectangle",
     kFillBox,
     0,
     0,
     2,
     2,
     4,
     3,
     Segment(3, 2, 4, 3),
     kFullScreen,
     1,
     {3, 0, 64, 48}},
    {"an added line on black is the drawing colour", kDrawBlendLine, 0, 0, 0, 3, 5, 3,
     Segment(0, 3, 5, 3)},
    {"coordinates far beyond the 32-bit range draw the visible part", kDrawLine, 0, 0, -1e30, 5,
     1e30, 5, Segment(0, 5, 63, 5)},
    {"a filled box far beyond the 32-bit range fills the screen rectangle",
     kFillBox,
     0,
     0,
     -1e30,
     -1e30,
     1e30,
     1e30,
     Segment(8, 4, 39, 29),
     {8, 4, 40, 30}},
    {"an ellipse far off the screen draws nothing",
     kDrawEllipse,
     0,
     0,
     1e6,
     1e6,
     1e6 + 20,
     1e6 + 20,
     {}},
};

INSTANTIATE_TEST_SUITE_P(DrawingCommands, Shapes,
                         ::testing::Combine(::testing::ValuesIn(kDepths),
                                            ::testing::ValuesIn(kShapeCases)),
                         [](const auto& info) {
                           // The depth is part of the name because a title runs at both depths and
                           // gtest wants unique names within a suite.
                           return RowName(std::get<1>(info.param).title) + "_" +
                                  std::to_string(std::get<0>(info.param));
                         });

class AtDepth : public ::testing::TestWithParam<int> {
 protected:
  DrawingFixture f{GetParam()};
  // A fatal failure in SetUp keeps the test body from running, so the tests can use the back
  // buffer without a check of their own.
  void SetUp() override { ASSERT_TRUE(f.started()); }
};

INSTANTIATE_TEST_SUITE_P(DrawingCommands, AtDepth, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::to_string(info.param) + "bits"; });

// The primitive draws the reference at (10, 10)-(30, 20). The command then gets (15, 15)-(35, 25)
// with the object at (5, 5), which is the same place after the subtraction.
TEST_P(AtDepth, TheEllipseIsThePrimitivesOneAtTheCornersOnTheBackBuffer) {
  Engine& e = f.e();
  e.script.DrawColor = 0xFFFFFF;
  ASSERT_EQ(GetParam() == 32 ? moDraw::LockBackBuffer32(e) : moDraw::LockBackBuffer16(e), 1);
  (GetParam() == 32 ? moDraw::DrawEllipse32 : moDraw::DrawEllipse16)(e, 10, 10, 30, 20, 0xFFFFFF,
                                                                     1);
  moDraw::UnlockBackBuffer(e);
  const Points expected = f.Drawn();
  ASSERT_FALSE(expected.empty());
  // Without the clear, the reference ellipse would still be there and hide a command that draws
  // nothing.
  moDraw::ClearScreen(e);

  ObjectRecord& me = f.Obj(DrawingFixture::kRunner);
  me.Set(field::cXnpos, 5.0f);
  me.Set(field::cYnpos, 5.0f);
  f.Shape(kDrawEllipse, 15, 15, 35, 25);
  EXPECT_EQ(f.Drawn(), expected);
}

// In 0x00BBGGRR order blue is 0x20 + 0x10 = 0x30, green 0x40 + 0x10 = 0x50, and red 0x80 + 0xA0 =
// 0x120 stops at 0xFF without carrying into green, which gives 0x3050FF.
TEST_P(AtDepth, TheAddedLineAddsTheColourChannelByChannelAndSaturates) {
  Engine& e = f.e();
  const uint32_t background = f.PixelOf(0x204080);
  moDraw::FillBox(e, 0, 0, DrawingFixture::kWidth - 1, DrawingFixture::kHeight - 1, 0x204080);
  e.script.DrawColor = 0x1010A0;  // red 0x80 + 0xA0 saturates
  f.Shape(kDrawBlendLine, 2, 7, 9, 7);
  EXPECT_EQ(f.DrawnOver(background), Segment(2, 7, 9, 7));
  EXPECT_EQ(f.back().RawPixel(2, 7), f.PixelOf(0x3050FF));
  EXPECT_EQ(f.back().RawPixel(9, 7), f.PixelOf(0x3050FF));
}

// The draw type and a source rectangle smaller than the screen call for a narrower clip, so a
// command that gave up on the lost buffer without putting the clip back would show.
TEST_P(AtDepth, ALostBackBufferDrawsNothingAndTheClipIsPutBack) {
  Engine& e = f.e();
  f.SetScreen(4, 4, 60, 40);
  ObjectRecord& me = f.Obj(DrawingFixture::kRunner);
  me.Set(field::dDwType, 1);
  me.Set(field::dDrawX1, 10);
  me.Set(field::dDrawY1, 10);
  me.Set(field::dDrawX2, 20);
  me.Set(field::dDrawY2, 20);
  e.script.DrawColor = 0xFFFFFF;
  f.back().MarkLost();
  for (int op : {kDrawLine, kDrawBox, kDrawEllipse, kDrawBlendLine, kFillBox}) {
    f.Shape(op, 0, 0, 30, 30);
    const platform::Rect& clip = e.draw.ClipRect;
    EXPECT_EQ((std::array{clip.left, clip.top, clip.right, clip.bottom}),
              (std::array{4, 4, 60, 40}))
        << "op " << op;
  }
  f.back().Restore();
  EXPECT_EQ(f.Drawn(), Points{});
}

struct ColourCase {
  const char* title;
  double red, green, blue;
  bool slots;  // false: every argument 0
  uint32_t colour;
};

class DrawColor : public ::testing::TestWithParam<ColourCase> {};

TEST_P(DrawColor, IsTheLowEightBitsOfEachTruncatedSlot) {
  const ColourCase& c = GetParam();
  DrawingFixture f(32);
  // Starting from a colour other than black shows that arguments of 0 write black and do not leave
  // the colour alone.
  f.e().script.DrawColor = 0x123456;
  f.SetF(4, c.red);
  f.SetF(5, c.green);
  f.SetF(6, c.blue);
  if (c.slots)
    f.Run(kSetDrawColor, DrawingFixture::F(4), DrawingFixture::F(5), DrawingFixture::F(6));
  else
    f.Run(kSetDrawColor);
  EXPECT_EQ(f.e().script.DrawColor, c.colour);
}

// 300 is 256 + 44, so 44 is left. 2.9, 255.99 and 1.5 become 0x02, 0xFF and 0x01 with red in the
// lowest byte: 0x01FF02. The last row would give 0x090909 if its slots were read.
INSTANTIATE_TEST_SUITE_P(
    DrawingCommands, DrawColor,
    ::testing::Values(ColourCase{"channels in place", 0x11, 0x22, 0x33, true, 0x332211},
                      ColourCase{"300 keeps its low byte 44", 300, 0, 0, true, 44},
                      ColourCase{"fractions are truncated", 2.9, 255.99, 1.5, true, 0x01FF02},
                      ColourCase{"-1 is 255", -1, 0, 0, true, 0xFF},
                      ColourCase{"arguments of 0 give black", 9, 9, 9, false, 0}),
    [](const auto& info) { return RowName(info.param.title); });

TEST(DrawColorLifetime, IsBlackAtGameSystemStartAndTheDrawingCommandsUseIt) {
  DrawingFixture f(16);
  ASSERT_TRUE(f.started());
  EXPECT_EQ(f.e().script.DrawColor, 0u);
  f.SetF(4, 255);
  f.Run(kSetDrawColor, 0, DrawingFixture::F(4), 0);
  f.Shape(kDrawLine, 0, 0, 3, 0);
  EXPECT_EQ(f.back().RawPixel(0, 0), f.PixelOf(0x00FF00));
  EXPECT_EQ(f.Drawn(), Segment(0, 0, 3, 0));
}

struct FillCase {
  const char* title;
  int red, green, blue;
  uint32_t pixel16, pixel32;  // 0xFFFFFFFF: the white pixel of the depth
};
// Marks a row whose value is looked up in WhitePixel at run time. The other expected pixels use at
// most 24 bits, so none can be mistaken for it.
constexpr uint32_t kWhite = 0xFFFFFFFF;

class FillScreenRgb : public ::testing::TestWithParam<std::tuple<int, FillCase>> {};

TEST_P(FillScreenRgb, FillsTheWholeScreenWithOnePixelValue) {
  const auto& [bits, c] = GetParam();
  DrawingFixture f(bits);
  ASSERT_TRUE(f.started());
  f.e().script.DrawColor = 0xFFFFFF;
  f.SetScreen(8, 8, 16, 16);  // the fill does not care for the clip
  // The arguments are the channel values themselves, not slots as for kSetDrawColor.
  f.Run(kFillScreenRgb, c.red, c.green, c.blue);
  uint32_t want = bits == 16 ? c.pixel16 : c.pixel32;
  if (want == kWhite) want = f.e().draw.WhitePixel;
  for (int y = 0; y < DrawingFixture::kHeight; ++y)
    for (int x = 0; x < DrawingFixture::kWidth; ++x)
      ASSERT_EQ(f.back().RawPixel(x, y), want) << "at " << x << "," << y;
}

// At 16 bits a channel is scaled by 31/255 and truncated: 128, 64 and 32 give 15, 7 and 3, where a
// shift by 3 would give 16, 8 and 4. Red is in the high bits here, the reverse of DrawColor. White
// replaces black when no channel is above 0.
INSTANTIATE_TEST_SUITE_P(
    DrawingCommands, FillScreenRgb,
    ::testing::Combine(
        ::testing::ValuesIn(kDepths),
        ::testing::Values(
            FillCase{"black asked for is white", 0, 0, 0, kWhite, kWhite},
            FillCase{"all channels below 0 is white", -5, -1, 0, kWhite, kWhite},
            FillCase{"pure red", 255, 0, 0, 31u << 11, 0xFF0000},
            FillCase{"pure green is 5 bits at the top of the 6-bit field", 0, 255, 0, 31u << 6,
                     0x00FF00},
            FillCase{"pure blue", 0, 0, 255, 31, 0x0000FF},
            FillCase{"each channel scaled down", 128, 64, 32, 15u << 11 | 7u << 6 | 3, 0x804020},
            FillCase{"a channel above 255 counts as 255", 300, 0, 0, 31u << 11, 0xFF0000},
            FillCase{"a channel below 0 among others counts as 0", -40, 255, 0, 31u << 6,
                     0x00FF00})),
    [](const auto& info) {
      return RowName(std::get<1>(info.param).title) + "_" + std::to_string(std::get<0>(info.param));
    });

TEST_P(AtDepth, ClearScreenEmptiesTheWholeBackBuffer) {
  f.Run(kFillScreenRgb, 10, 200, 30);
  // Checked before the clear, so that an empty buffer afterwards is the clear's work. The small
  // clip set next shows that the clear reaches beyond it.
  ASSERT_NE(f.back().RawPixel(63, 47), 0u);
  f.SetScreen(8, 8, 16, 16);
  f.Run(kClearScreen);
  EXPECT_EQ(f.Drawn(), Points{});
}

TEST_P(AtDepth, PresentShowsThePartlyDrawnFrameAndTheFramesOwnPresentFollows) {
  Engine& e = f.e();
  platform::NullDisplay& display = f.draw().display();
  e.script.DrawColor = 0xFFFFFF;
  const size_t before = display.frames.size();

  f.Shape(kDrawLine, 0, 0, 9, 0);
  f.Run(kPresent);
  ASSERT_EQ(display.frames.size(), before + 1);
  // Kept as a copy, because frames.back() is another frame after the next present.
  const platform::PresentedFrame early = display.frames.back();
  EXPECT_EQ(early.At(9, 0), 0xFFFFFFu);
  EXPECT_EQ(early.At(0, 5), 0u);

  f.Shape(kDrawLine, 0, 5, 9, 5);
  moDraw::Present(e);  // the end of the frame
  ASSERT_EQ(display.frames.size(), before + 2);
  // The first line is still there, so presenting early keeps the back buffer's contents and
  // drawing goes on from them.
  EXPECT_EQ(display.frames.back().At(9, 0), 0xFFFFFFu);
  EXPECT_EQ(display.frames.back().At(0, 5), 0xFFFFFFu);
}

// Negative values go down to the next whole number, -0.5 to -1 and -1.1 to -2, while -1 stays -1.
// It is not quite a floor: -0.0005 gives 0, where floor would give -1. Values out of range stop at
// the ends of int32_t and NaN gives 0, since C++ leaves a direct conversion of such doubles
// undefined.
TEST(PixelRounding, LowersNegativeValuesBeforeTruncating) {
  const struct {
    double v;
    int32_t pixel;
  } kCases[] = {{0, 0},
                {0.999, 0},
                {1.5, 1},
                {-0.5, -1},
                {-1, -1},
                {-1.1, -2},
                {-0.0005, 0},
                {1e30, INT32_MAX},
                {-1e30, INT32_MIN},
                {std::numeric_limits<double>::quiet_NaN(), 0},
                {-std::numeric_limits<double>::infinity(), INT32_MIN}};
  for (const auto& c : kCases) EXPECT_EQ(DrawPixel(c.v), c.pixel) << c.v;
}

}  // namespace
