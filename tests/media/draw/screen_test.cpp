/*
 * Checks how the screen is started, shown and released, against a fake display that records what
 * it is asked for. A test sets up the offered modes, failures and preset sizes first, because
 * Start works from them, then calls Start and looks at the mode, the back buffer, the derived
 * pixel values and the message boxes. The Present tests go on from a started screen and count the
 * frames that arrived. Two tables cover the choice of mode and the pixel formats.
 */
#include <gtest/gtest.h>

#include "harness/case_names.h"
#include "media/draw/draw_fixture.h"
#include "platform/text/text_encoding.h"

namespace {

using platform::DisplayMode;

struct ModeCase {
  const char* what;
  // fallback1 is the colour depth to try when the requested one cannot be set; it is 0 in the rows
  // that do not rely on it.
  int width, height, depth, fallback1;
  std::vector<DisplayMode> offered;
  bool starts;
  // Its refresh rate is not compared. In a row that must fail, this and the two sizes below are
  // not read.
  DisplayMode set;  // the mode the display ends in
  int displayWidth, displayHeight;
};

class ModeFallback : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeFallback, TakesTheFirstStepTheDisplayOffers) {
  const ModeCase& c = GetParam();
  DrawTest t(c.depth, true);
  t.e().draw.FallbackDepth1 = c.fallback1;
  t.display().modes = c.offered;
  EXPECT_EQ(t.Start(c.width, c.height), c.starts) << c.what;
  if (!c.starts) {
    ASSERT_EQ(t.boxes().size(), 1u);
    EXPECT_EQ(t.boxes()[0].text, "解像度が変更できません");
    return;
  }
  EXPECT_EQ(t.display().mode.width, c.set.width) << c.what;
  EXPECT_EQ(t.display().mode.height, c.set.height) << c.what;
  EXPECT_EQ(t.display().mode.bitsPerPixel, c.set.bitsPerPixel) << c.what;
  EXPECT_EQ(t.e().draw.ColorDepth, c.set.bitsPerPixel) << c.what;
  // The display size is the size the picture is shown at, not the mode: 256 x 192 in an 800 x 600
  // mode is doubled to 512 x 384, while 640 x 480 in that mode stays as it is.
  EXPECT_EQ(t.e().shell.DisplayWidth, c.displayWidth) << c.what;
  EXPECT_EQ(t.e().shell.DisplayHeight, c.displayHeight) << c.what;
  // The back buffer keeps the requested size.
  EXPECT_EQ(t.back().Width(), c.width);
  EXPECT_EQ(t.back().Height(), c.height);
}

// Each row offers a single mode, so it can succeed only through the step it names. 640 x 480 at 75
// Hz, for example, does not meet the 60 Hz request and is taken by the one with refresh 0, the
// default. 1024 x 768 fails because 800 x 600 is too small for it.
INSTANTIATE_TEST_SUITE_P(Display, ModeFallback,
                         ::testing::Values(ModeCase{"exact mode at 60 Hz",
                                                    640,
                                                    480,
                                                    16,
                                                    0,
                                                    {{640, 480, 16, 60}},
                                                    true,
                                                    {640, 480, 16, 60},
                                                    640,
                                                    480},
                                           ModeCase{"default refresh only",
                                                    640,
                                                    480,
                                                    16,
                                                    0,
                                                    {{640, 480, 16, 75}},
                                                    true,
                                                    {640, 480, 16, 0},
                                                    640,
                                                    480},
                                           ModeCase{"320 x 240 shown doubled",
                                                    320,
                                                    240,
                                                    16,
                                                    0,
                                                    {{640, 480, 16, 60}},
                                                    true,
                                                    {640, 480, 16, 60},
                                                    640,
                                                    480},
                                           ModeCase{"256 x 192 shown four times",
                                                    256,
                                                    192,
                                                    16,
                                                    0,
                                                    {{1024, 768, 16, 60}},
                                                    true,
                                                    {1024, 768, 16, 60},
                                                    1024,
                                                    768},
                                           ModeCase{"256 x 192 in 800 x 600",
                                                    256,
                                                    192,
                                                    16,
                                                    0,
                                                    {{800, 600, 16, 60}},
                                                    true,
                                                    {800, 600, 16, 60},
                                                    512,
                                                    384},
                                           ModeCase{"32-bit colour falls to 24 bits",
                                                    640,
                                                    480,
                                                    32,
                                                    24,
                                                    {{640, 480, 24, 75}},
                                                    true,
                                                    {640, 480, 24, 0},
                                                    640,
                                                    480},
                                           ModeCase{"then 800 x 600 unscaled",
                                                    640,
                                                    480,
                                                    32,
                                                    24,
                                                    {{800, 600, 32, 60}},
                                                    true,
                                                    {800, 600, 32, 60},
                                                    640,
                                                    480},
                                           ModeCase{"1024 x 768 that nothing sets",
                                                    1024,
                                                    768,
                                                    16,
                                                    0,
                                                    {{800, 600, 16, 60}},
                                                    false,
                                                    {},
                                                    0,
                                                    0}),
                         [](const auto& info) { return CaseName(info.param.what); });

TEST(Screen, WindowStartUsesTheDesktopDepthAndSetsNoMode) {
  DrawTest t(16);
  // The desktop's depth decides in a window, so the 32 bits set here must win over the 16 given to
  // the constructor.
  t.platform().nullWindow().desktop.bitsPerPixel = 32;
  ASSERT_TRUE(t.Start(64, 48));
  EXPECT_TRUE(t.display().modeRequests.empty());
  EXPECT_EQ(t.e().draw.ColorDepth, 32);
  EXPECT_TRUE(t.e().draw.WindowClipper);
  EXPECT_EQ(t.back().Format(), platform::PixelFormat::Xrgb8888);
}

TEST(Screen, FullScreenHasNoClipper) {
  DrawTest t(16, true);
  ASSERT_TRUE(t.Start(640, 480));
  EXPECT_FALSE(t.e().draw.WindowClipper);
  EXPECT_EQ(t.back().Format(), platform::PixelFormat::Rgb565);
}

TEST(Screen, NoDeviceFailsWithItsMessage) {
  DrawTest t;
  t.display().failOpen = true;
  EXPECT_FALSE(t.Start());
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_EQ(t.boxes()[0].text, "DirectDrawが使用できません");
  moDraw::Release(t.e());  // releases what exists, nothing more
}

TEST(Screen, NoVideoMemoryOnlyWarns) {
  DrawTest t;
  t.display().freeVideoMemory = 0;
  EXPECT_TRUE(t.Start());
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_EQ(t.boxes()[0].text,
            "VRAMが確保できませんでした\nDirectXが正常に動作していない可能性があります");
}

// half clears the top bit of each channel after a pixel is shifted right by one, so that no bit
// slips into the channel below. For 5-6-5 that is 01111 011111 01111 = 0x7BEF. green5Shift places
// a 5-bit green value: where green has 6 bits from bit 5 up it starts at bit 6, and with 8-bit
// channels it equals greenShift.
struct FormatCase {
  int bits;
  uint32_t redMax, greenMax, blueMax;
  uint16_t redShift, greenShift, blueShift, green5Shift;
  uint32_t half, white;
};

class PixelFormatValues : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PixelFormatValues, FollowTheBackBuffer) {
  const FormatCase& c = GetParam();
  DrawTest t(c.bits, true);
  t.display().modes = {{64, 48, c.bits, 60}};
  ASSERT_TRUE(t.Start());
  const moDraw::State& d = t.e().draw;
  EXPECT_EQ(d.RedMax, c.redMax);
  EXPECT_EQ(d.GreenMax, c.greenMax);
  EXPECT_EQ(d.BlueMax, c.blueMax);
  EXPECT_EQ(d.RedShift, c.redShift);
  EXPECT_EQ(d.GreenShift, c.greenShift);
  EXPECT_EQ(d.BlueShift, c.blueShift);
  EXPECT_EQ(d.Green5Shift, c.green5Shift);
  EXPECT_EQ(d.Red5Shift, d.RedShift);
  EXPECT_EQ(d.HalfPixelMask, c.half);
  // The mask is repeated 16 bits higher: 0x7BEF becomes 0x7BEF7BEF, which serves two 16-bit pixels
  // at once, and 0x7F7F7F becomes 0x7F7F7F7F once the bits beyond 32 are lost.
  EXPECT_EQ(d.HalfPixelMask2, c.half | c.half << 16);
  EXPECT_EQ(d.WhitePixel, c.white);
}

INSTANTIATE_TEST_SUITE_P(Display, PixelFormatValues,
                         ::testing::Values(FormatCase{16, 31, 63, 31, 11, 5, 0, 6, 0x7BEF, 0xFFFF},
                                           FormatCase{32, 255, 255, 255, 16, 8, 0, 8, 0x7F7F7F,
                                                      0xFFFFFF}),
                         [](const auto& info) { return std::to_string(info.param.bits) + "bit"; });

TEST(Screen, RotationSineTable) {
  DrawTest t;
  ASSERT_TRUE(t.Start());
  // The entries are sine x 360 as whole numbers, indexed by degrees. They go on to 449 so that the
  // cosine of an angle can be read 90 entries further on, up to 359 + 90.
  const auto& s = t.e().draw.RotationSineTable;
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[30], 179);  // sin 30 degrees x 360 = 179.99...: truncated
  EXPECT_EQ(s[90], 360);
  EXPECT_EQ(s[180 + 90], -360);  // cosine of 180 degrees
  // sin 89 degrees x 360 = 359.94..., truncated.
  EXPECT_EQ(s[449], 359);
}

TEST(Screen, InternalObjectsAndFreeSlots) {
  DrawTest t;
  ASSERT_TRUE(t.Start(64, 48));
  const char* names[] = {"内部用１", "内部用２", "内部用３", "内部用４"};
  // Start itself fills the first four slots with screen-sized images whose key colour is 0. Their
  // names are stored in CP932, so the UTF-8 literals are converted before comparing.
  for (int i = 0; i < 4; ++i) {
    const moDraw::ImageObject& o = t.e().draw.ImageObjectTable[size_t(i)];
    ASSERT_TRUE(o.surface) << i;
    EXPECT_EQ(o.name, platform::Utf8ToCp932(names[i]));
    EXPECT_EQ(o.kind, 2);
    EXPECT_EQ(o.width, 64);
    EXPECT_EQ(o.height, 48);
    EXPECT_TRUE(o.surface->HasColorKey());
    EXPECT_EQ(o.surface->ColorKey(), 0u);
  }
  EXPECT_TRUE(t.e().draw.ImageObjectTable[4].name.empty());
  EXPECT_EQ(t.e().draw.ClipRect.right, 64);
  EXPECT_EQ(t.e().draw.ClipRect.bottom, 48);
}

TEST(Present, ShowsTheBackBufferAndSkipsAFailedVerticalBlank) {
  DrawTest t;
  ASSERT_TRUE(t.Start(64, 48));
  // The colour has red in its low byte, while the recorded frame has red in the highest of its
  // three: 0x0000FF goes in and 0xFF0000 comes out.
  t.e().draw.BackBuffer->SetPixel(3, 2, 0x0000FF);  // red
  moDraw::Present(t.e());
  ASSERT_EQ(t.display().frames.size(), 1u);
  EXPECT_EQ(t.display().frames.back().At(3, 2), 0xFF0000u);
  EXPECT_EQ(t.display().frames.back().dest.right, 64);

  // In this mode Present waits for the vertical blank first. When the wait fails the frame is
  // given up, so the count stays at the 1 of the call above.
  t.e().script.sRfMode = 1;
  t.display().failVerticalBlank = true;
  moDraw::Present(t.e());
  EXPECT_EQ(t.display().presents, 1);
}

TEST(Present, ALostScreenIsRestoredAndTheFrameDropped) {
  DrawTest t;
  ASSERT_TRUE(t.Start());
  // The first call finds the screen lost and spends itself on the restore; a picture appears only
  // with the next call, so a caller must go on presenting.
  t.display().primaryLost = true;
  moDraw::Present(t.e());
  EXPECT_EQ(t.display().presents, 0);
  EXPECT_EQ(t.display().primaryRestores, 1);
  moDraw::Present(t.e());
  EXPECT_EQ(t.display().presents, 1);
}

TEST(Release, LetsGoOfEveryImageAndTheMode) {
  DrawTest t(16, true);
  ASSERT_TRUE(t.Start(640, 480));
  int id = moDraw::CreateObject(t.e(), 8, 8, 1);
  // 0 is the failure value. It cannot be a new image's number, as slot 0 has held an internal
  // image since Start.
  ASSERT_NE(id, 0);
  moDraw::Release(t.e());
  EXPECT_FALSE(t.e().draw.ImageObjectTable[size_t(id)].surface);
  EXPECT_TRUE(t.e().draw.ImageObjectTable[0].name.empty());
  EXPECT_TRUE(t.display().modeRestored);
  EXPECT_TRUE(t.display().closed);
}

}  // namespace

namespace {

TEST(Screen, WidthMinusOneTakesTheClientSize) {
  DrawTest t;
  t.e().shell.WindowClientWidth = 40;
  t.e().shell.WindowClientHeight = 30;
  // The -1 makes the client size count in both directions: the height 999 is ignored and 30 is
  // used.
  ASSERT_TRUE(t.Start(-1, 999));
  EXPECT_EQ(t.back().Width(), 40);
  EXPECT_EQ(t.back().Height(), 30);
  EXPECT_EQ(t.e().shell.DisplayWidth, 40);
}

TEST(Present, AScaledWindowShowsTheBackBufferInTheLargerRectangle) {
  DrawTest t;
  t.e().shell.DisplayWidth = 128;  // a doubled window mode presets the display size
  t.e().shell.DisplayHeight = 96;
  t.e().shell.ClientOriginX = 300;
  t.e().shell.ClientOriginY = 200;
  // Start must keep a display size that was set before it, here twice the 64 x 48 back buffer.
  ASSERT_TRUE(t.Start(64, 48));
  moDraw::Repaint(t.e());
  ASSERT_EQ(t.display().frames.size(), 1u);
  const platform::Rect& d = t.display().frames.back().dest;
  // The rectangle starts at 0, 0 although the client area is at 300, 200: it is relative to the
  // client area, not to the desktop.
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.top, 0);
  EXPECT_EQ(d.right, 128);
  EXPECT_EQ(d.bottom, 96);
  EXPECT_EQ(t.display().frames.back().width, 64);
}

}  // namespace
