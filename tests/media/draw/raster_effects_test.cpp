/*
 * Checks the wave, wave fill, jitter, roll and tiling effects by drawing small sources and reading
 * raw pixels back. Many sources hold values that tell their position, so the picture shows what
 * landed where. State that lasts between frames (phase, sign, tile scroll) is in the RasterWords
 * passed to the call, and elapsed time comes from shell.FrameDelta, so tests of movement set these
 * first and look at RasterWords afterwards. The suite runs at 16 and at 32 bits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "media/draw/draw_fixture.h"

namespace {

using moDraw::RasterWords;

// A w x h source where every pixel of line y has the value y + 1 and column x adds nothing:
// the picture says which source line landed where.
int Lines(DrawTest& t, int w, int h) {
  return t.MakeObject(w, h, [](int, int y) { return uint32_t(y + 1); });
}

class RasterEffects : public ::testing::TestWithParam<int> {};

TEST_P(RasterEffects, WaveWithAmplitudeZeroDrawsTheRectangleUnchanged) {
  DrawTest a(GetParam()), b(GetParam());
  ASSERT_TRUE(a.Start(8, 6));
  ASSERT_TRUE(b.Start(8, 6));
  int sa = a.MakeObject(4, 4, [](int x, int y) { return uint32_t(1 + x + 4 * y); });
  int sb = b.MakeObject(4, 4, [](int x, int y) { return uint32_t(1 + x + 4 * y); });
  RasterWords w;
  // Amplitude 0 gives shift 0 on all lines, so a plain keyed copy to the same place on a second
  // screen is the picture to match.
  moDraw::BltWave(a.e(), 2, 1, 0, 0, 0, sa, 0, 0, 4, 4, w, 0);
  moDraw::BltKeyed(b.e(), 2, 1, sb, 0, 0, 4, 4);
  EXPECT_EQ(a.Picture(8, 6), b.Picture(8, 6));
}

TEST_P(RasterEffects, WaveShiftFollowsTheCosineOfEachPeriod) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(16, 8));
  int src = t.MakeObject(1, 8, [](int, int) { return 5u; });
  RasterWords w;
  w.phase = 0;
  const int amp = 4, period = 4;
  moDraw::BltWave(t.e(), 6, 0, amp, period, 0, src, 0, 0, 1, 8, w, 0);
  for (int r = 0; r < 8; ++r) {
    int k = r / period;
    int shift = int(amp * std::cos(k * 2 * 3.14159265358979323846 / 360));
    EXPECT_EQ(t.back().RawPixel(6 + shift, r), 5u) << "line " << r;
  }
  // Lines 0-3 share k = 0: shift 4.
  EXPECT_EQ(t.back().RawPixel(10, 3), 5u);
}

TEST_P(RasterEffects, AlternatingWaveFlipsTheSignEveryLine) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(16, 4));
  int src = t.MakeObject(1, 4, [](int, int) { return 5u; });
  RasterWords w;
  moDraw::BltWave(t.e(), 8, 0, 3, 0, 0, src, 0, 0, 1, 4, w, 1);
  EXPECT_EQ(t.back().RawPixel(11, 0), 5u);
  EXPECT_EQ(t.back().RawPixel(6, 1), 5u);  // shift 3 x cos(1 degree) = 2.99..: 2, negated
  EXPECT_EQ(w.sign, 1);                    // four flips
}

TEST_P(RasterEffects, PhaseAdvancesWithTheFrameTimeAndWrapsOnce) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 4));
  int src = Lines(t, 2, 2);
  RasterWords w;
  w.phase = 10;
  // At 90 degrees a second, 4 seconds are a full turn: 10 + 360 = 370, less 360 once, is 10 again.
  t.e().shell.FrameDelta = 4;
  moDraw::BltWave(t.e(), 0, 0, 1, 0, 90, src, 0, 0, 2, 2, w, 0);
  EXPECT_FLOAT_EQ(w.phase, 10);
}

TEST_P(RasterEffects, WaveFillWrapsRoundWithinTheWidth) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 1));
  int src = t.MakeObject(4, 1, [](int x, int) { return uint32_t(1 + x); });
  RasterWords w;
  w.phase = 0;
  // Amplitude 1 at 0 degrees: shift 1; the column that falls off the right comes in at x.
  moDraw::BltWaveFill(t.e(), 2, 0, 1, 0, 0, src, 0, 0, 4, 1, w, 0);
  EXPECT_EQ(t.Picture(8, 1), "..41234.\n");
  // Shift -1 now: the row starts at column 1, and the source's first column, pushed out on the
  // left, comes back at column 5. The fill removes the 4 that the first picture left in column 6.
  w.phase = 180;
  t.back().Fill({0, 0, 8, 1}, 0);
  moDraw::BltWaveFill(t.e(), 2, 0, 1, 0, 0, src, 0, 0, 4, 1, w, 0);
  EXPECT_EQ(t.Picture(8, 1), ".12341..\n");
}

TEST_P(RasterEffects, JitterFillWithAmplitudeOneShiftsByMinusOneOrZero) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 16));
  int src = t.MakeObject(1, 16, [](int, int) { return 9u; });
  moDraw::BltJitterFill(t.e(), 4, 0, 1, src, 0, 0, 1, 16);
  // The test does not fix which shift a line gets, so column 3 or 4 will do; column 5 must stay
  // empty, as only a shift of +1 would reach it.
  for (int y = 0; y < 16; ++y) {
    bool at3 = t.back().RawPixel(3, y) == 9u, at4 = t.back().RawPixel(4, y) == 9u;
    EXPECT_TRUE(at3 || at4) << "line " << y;
    EXPECT_EQ(t.back().RawPixel(5, y), 0u) << "line " << y;
  }
}

TEST_P(RasterEffects, RollWithSpeedZeroDrawsTheSamePictureEachFrame) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(2, 12));
  int src = Lines(t, 2, 8);
  RasterWords w;
  t.e().shell.FrameDelta = 1;
  // Speed 0 keeps the phase where it is. The screen is cleared between the draws so that the
  // second picture cannot consist of leftovers.
  moDraw::BltRoll(t.e(), 0, 0, 1, 0, src, 0, 0, 2, 8, w);
  std::string first = t.Picture(2, 12);
  t.back().Fill({0, 0, 2, 12}, 0);
  moDraw::BltRoll(t.e(), 0, 0, 1, 0, src, 0, 0, 2, 8, w);
  EXPECT_EQ(t.Picture(2, 12), first);
  // Nothing beyond y .. y + H.
  for (int y = 9; y < 12; ++y) EXPECT_EQ(t.back().RawPixel(0, y), 0u) << y;
  // A one-line rectangle has no roll.
  DrawTest one(GetParam());
  ASSERT_TRUE(one.Start(2, 4));
  int s1 = Lines(one, 2, 1);
  moDraw::BltRoll(one.e(), 0, 0, 0, 1, s1, 0, 0, 2, 1, w);
  EXPECT_EQ(one.Picture(2, 4), "..\n..\n..\n..\n");
}

TEST_P(RasterEffects, RollPhaseWrapsByTheHeight) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(2, 12));
  int src = Lines(t, 2, 8);
  RasterWords w;
  t.e().shell.FrameDelta = 1;
  // Direction 0 takes speed x time off the phase, direction 1 adds it, and one step of the height
  // brings it back into range. The second call starts from the 5 left in w.
  moDraw::BltRoll(t.e(), 0, 0, 0, 3, src, 0, 0, 2, 8, w);
  EXPECT_FLOAT_EQ(w.phase, 5);  // 0 - 3 + 8
  moDraw::BltRoll(t.e(), 0, 0, 1, 4, src, 0, 0, 2, 8, w);
  EXPECT_FLOAT_EQ(w.phase, 1);  // 5 + 4 - 8
}

TEST_P(RasterEffects, TileCoversTheScreenAndScrollsWithoutAJump) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(64, 40));
  // A 16 x 8 tile: value 1 + x / 4 + 4 * (y / 4), so positions can be read back.
  int src = t.MakeObject(16, 8, [](int x, int y) { return uint32_t(1 + x / 4 + 4 * (y / 4)); });
  RasterWords w;
  t.e().shell.FrameDelta = 0;
  moDraw::BltTile(t.e(), 0, 0, 0, 0, src, 0, 0, 16, 8, w);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(t.back().RawPixel(x, y), uint32_t(1 + (x % 16) / 4 + 4 * ((y % 8) / 4)))
          << x << "," << y;
  // 30 pixels a second for one second: 30 pixels, wrapped into (-16, 0].
  t.e().shell.FrameDelta = 1;
  // -30 + 16 = -14, the left edge of the first tile. The next call has no elapsed time and draws
  // at this stored value, so column 0 shows tile column 14: 1 + 14 / 4 = 4.
  moDraw::BltTile(t.e(), -30, 0, 0, 0, src, 0, 0, 16, 8, w);
  EXPECT_FLOAT_EQ(w.tileScrollX, -14);
  t.e().shell.FrameDelta = 0;
  moDraw::BltTile(t.e(), 0, 0, 0, 0, src, 0, 0, 16, 8, w);
  for (int x = 0; x < 64; ++x)
    ASSERT_EQ(t.back().RawPixel(x, 0), uint32_t(1 + ((x + 14) % 16) / 4)) << x;
}

TEST_P(RasterEffects, TileWorkTilesOpaqueIntoTheWorkImage) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(64, 64));
  int work = moDraw::CreateObject(t.e(), 64, 64, 1);
  t.e().draw.WorkImage = work;
  t.e().draw.WorkImageSide = 64;
  // 8 x 8 with the key colour 0 in its corner: opaque tiling copies it.
  int src =
      t.MakeObject(8, 8, [](int x, int y) { return x == 0 && y == 0 ? 0u : uint32_t(1 + x); });
  platform::Surface* target = t.e().draw.BackSurface;
  t.e().draw.BackSurface = moDraw::ObjectSurface(t.e(), work);
  // 15 occurs nowhere in the tile and marks untouched pixels: a keyed copy would leave it at the
  // corners where 0 is expected.
  moDraw::ObjectSurface(t.e(), work)->Fill({0, 0, 64, 64}, 15);
  RasterWords w;
  moDraw::BltTileWork(t.e(), 0, 0, 0, 0, src, 0, 0, 8, 8, w);
  t.e().draw.BackSurface = target;
  platform::Surface* s = moDraw::ObjectSurface(t.e(), work);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(s->RawPixel(x, y), x % 8 == 0 && y % 8 == 0 ? 0u : uint32_t(1 + x % 8))
          << x << "," << y;
}

// Tiles small enough to be laid in blocks reach the whole work image, below the screen's clip
// bottom, while they are laid; tiles laid one by one stop at the clip. The clip is the same
// afterwards.
TEST_P(RasterEffects, TileWorkInBlocksReachesTheWorkImageBelowTheClip) {
  struct Case {
    int side;             // of the square source
    bool belowClipTiled;  // whether the rows below the clip bottom are tiled
  } cases[] = {{8, true}, {32, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    DrawTest t(GetParam());
    // The screen is half as high as the work image, so the clip ends at 32 and rows 32-63 tell the
    // two ways of tiling apart.
    ASSERT_TRUE(t.Start(64, 32));
    int work = moDraw::CreateObject(t.e(), 64, 64, 1);
    t.e().draw.WorkImage = work;
    t.e().draw.WorkImageSide = 64;
    int src = t.MakeObject(c.side, c.side, [](int x, int) { return uint32_t(1 + x % 8); });
    const platform::Rect clip = t.e().draw.ClipRect;
    ASSERT_EQ(clip.bottom, 32);
    platform::Surface* target = t.e().draw.BackSurface;
    platform::Surface* s = moDraw::ObjectSurface(t.e(), work);
    t.e().draw.BackSurface = s;
    s->Fill({0, 0, 64, 64}, 15);
    RasterWords w;
    moDraw::BltTileWork(t.e(), 0, 0, 0, 0, src, 0, 0, c.side, c.side, w);
    t.e().draw.BackSurface = target;
    EXPECT_EQ(t.e().draw.ClipRect.bottom, clip.bottom);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool tiled = y < 32 || c.belowClipTiled;
        ASSERT_EQ(s->RawPixel(x, y), tiled ? uint32_t(1 + x % 8) : 15u) << x << "," << y;
      }
  }
}

TEST_P(RasterEffects, EmptyRectanglesChangeNothing) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 8));
  int src = Lines(t, 4, 4);
  RasterWords w;
  w.tileScrollX = -1;
  t.e().shell.FrameDelta = 1;
  // Left and right are both 2, so the rectangle has no width; otherwise a speed of 5 over one
  // second would move the scroll from -1.
  moDraw::BltTile(t.e(), 5, 5, 0, 0, src, 2, 0, 2, 4, w);
  EXPECT_FLOAT_EQ(w.tileScrollX, -1);
  EXPECT_EQ(t.Picture(8, 1), "........\n");
}

INSTANTIATE_TEST_SUITE_P(Depth, RasterEffects, ::testing::Values(16, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

}  // namespace
