/*
 * Draws small objects with known raw values through the moDraw blits and compares the back buffer,
 * often written out as text by Picture(), with the expected pixels. The values are stored raw, so
 * one expected picture serves both 16 and 32 bits. For effects that use random numbers, a second
 * Random with the same seed predicts the draws, which must match in number and order. Source
 * rectangles are left, top, right and bottom, the last two exclusive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "media/draw/draw_fixture.h"

namespace {

// A 4 x 4 source: pixel value 1 + x + 4y, except the key colour 0 at (1, 1).
int Source(DrawTest& t) {
  return t.MakeObject(4, 4,
                      [](int x, int y) { return x == 1 && y == 1 ? 0u : uint32_t(1 + x + 4 * y); });
}

class Blits : public ::testing::TestWithParam<int> {};

TEST_P(Blits, KeyedSkipsTheKeyColourAndOpaqueCopiesIt) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 6));
  int src = Source(t);
  moDraw::FillScreenRect(t.e(), 0, 0, 8, 6, 0xF);
  // Background f tells the two blits apart: the key pixel leaves f at (2, 2) here, while the
  // opaque blit below writes it as a dot at (6, 1).
  moDraw::BltKeyed(t.e(), 1, 1, src, 0, 0, 4, 4);
  moDraw::BltOpaque(t.e(), 5, 0, src, 0, 0, 3, 2);
  EXPECT_EQ(t.Picture(8, 6),
            "fffff123\n"
            "f12345.7\n"
            "f5f78fff\n"
            "f9abcfff\n"
            "fdef0fff\n"
            "ffffffff\n");
}

TEST_P(Blits, StraddlingTheClipLeftEdgeDrawsTheVisiblePartAtTheEdge) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 4));
  int src = Source(t);
  // Two columns lie left of the clip, so drawing starts at x = 2 with source column 2: the clip
  // moves the source start along with the target.
  moDraw::SetClip(t.e(), 2, 0, 8, 4);
  moDraw::BltOpaque(t.e(), 0, 0, src, 0, 0, 4, 2);
  EXPECT_EQ(t.Picture(8, 2),
            "..34....\n"
            "..78....\n");
}

TEST_P(Blits, OutsideTheClipDrawsNothing) {
  struct Case {
    int x, y;
  };
  for (Case c : {Case{-4, 0}, Case{0, -4}, Case{8, 0}, Case{0, 4}, Case{-100000, 0}}) {
    DrawTest t(GetParam());
    ASSERT_TRUE(t.Start(8, 4));
    int src = Source(t);
    moDraw::BltOpaque(t.e(), c.x, c.y, src, 0, 0, 4, 4);
    EXPECT_EQ(t.Picture(8, 4), "........\n........\n........\n........\n") << c.x << "," << c.y;
  }
}

TEST_P(Blits, ClippedAtTheRightAndBottom) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(5, 3));
  int src = Source(t);
  moDraw::BltOpaque(t.e(), 3, 1, src, 0, 0, 4, 4);
  EXPECT_EQ(t.Picture(5, 3),
            ".....\n"
            "...12\n"
            "...5.\n");  // opaque: the key colour is copied
}

TEST_P(Blits, ARectangleBeyondTheSourceIsRefusedWhole) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 4));
  int src = Source(t);
  // Right edge 6 exceeds the width 4. Unlike the target side, which is cut to fit, this draws
  // nothing, not even the existing columns 2 and 3.
  moDraw::BltOpaque(t.e(), 0, 0, src, 2, 0, 6, 2);
  moDraw::BltOpaque(t.e(), 0, 0, 5000, 0, 0, 2, 2);  // no such object
  moDraw::BltOpaque(t.e(), 0, 0, -1, 0, 0, 2, 2);
  EXPECT_EQ(t.Picture(8, 2), "........\n........\n");
}

TEST_P(Blits, OverlappingCopyOnOneObjectActsLikeMemmove) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 4));
  int obj = t.MakeObject(6, 1, [](int x, int) { return uint32_t(1 + x); });
  // Copies 1234 two pixels to the right over itself. Copying left to right one pixel at a time
  // would read pixels already overwritten and give 121212.
  moDraw::BltOpaqueTo(t.e(), obj, 2, 0, obj, 0, 0, 4, 1);
  moDraw::BltOpaque(t.e(), 0, 0, obj, 0, 0, 6, 1);
  EXPECT_EQ(t.Picture(6, 1), "121234\n");
}

TEST_P(Blits, LineSkipDrawsEveryNthLineButTheFirst) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(1, 10));
  int src = t.MakeObject(1, 10, [](int, int y) { return uint32_t(y + 1); });
  moDraw::BltLineSkip(t.e(), 0, 0, 2, src, 0, 0, 1, 10);
  EXPECT_EQ(t.Picture(1, 10), ".\n.\n3\n.\n5\n.\n7\n.\n9\n.\n");

  DrawTest none(GetParam());
  ASSERT_TRUE(none.Start(1, 10));
  int src2 = none.MakeObject(1, 10, [](int, int y) { return uint32_t(y + 1); });
  moDraw::BltLineSkip(none.e(), 0, 0, 0, src2, 0, 0, 1, 10);
  EXPECT_EQ(none.Picture(1, 10), ".\n.\n.\n.\n.\n.\n.\n.\n.\n.\n");
}

TEST_P(Blits, NegativeLineSkipLeavesRandomGaps) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(1, 20));
  int src = t.MakeObject(1, 20, [](int, int y) { return uint32_t(y % 15 + 1); });
  t.e().random.Seed(77);
  moDraw::BltLineSkip(t.e(), 0, 0, -3, src, 0, 0, 1, 20);
  Random r;
  r.Seed(77);
  std::vector<bool> drawn(20, false);
  for (int line = 1 + r.Next() % 3; line < 20; line += 1 + r.Next() % 3) drawn[size_t(line)] = true;
  for (int y = 0; y < 20; ++y)
    EXPECT_EQ(t.back().RawPixel(0, y), drawn[size_t(y)] ? uint32_t(y % 15 + 1) : 0u)
        << "line " << y;
  EXPECT_FALSE(drawn[0]);
}

TEST_P(Blits, HugeStepsAndAmplitudesStayInRange) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(4, 4));
  int src = Source(t);
  moDraw::BltLineSkip(t.e(), 0, 0, INT32_MAX, src, 0, 0, 4, 4);
  moDraw::BltLineSkip(t.e(), 0, 0, INT32_MIN, src, 0, 0, 4, 4);
  moDraw::BltLineRepeat(t.e(), 0, 0, INT32_MAX, src, 0, 0, 4, 4);
  moDraw::BltLineJitter(t.e(), INT32_MAX, 0, INT32_MAX, src, 0, 0, 4, 4);
  // The sums and differences of these coordinates do not fit in 32 bits, so they must not be
  // formed in int32_t.
  moDraw::BltKeyed(t.e(), INT32_MAX, INT32_MAX, src, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  moDraw::RasterWords w;
  moDraw::BltRoll(t.e(), 0, INT32_MIN, 0, 1, src, 0, INT32_MIN, 4, INT32_MAX, w);
  moDraw::BltWaveFill(t.e(), INT32_MIN, 0, INT32_MAX, -1, 1e30f, src, INT32_MIN, INT32_MIN,
                      INT32_MAX, INT32_MAX, w, 1);
  moDraw::BltTile(t.e(), 1, 1, 3e9f, -3e9f, src, 0, 0, 1, 1, w);
  // There is no picture to compare: the check is that the calls return.
  SUCCEED();
}

TEST_P(Blits, LineRepeatRepeatsEveryNthLine) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(1, 8));
  int src = t.MakeObject(1, 5, [](int, int y) { return uint32_t(y + 1); });
  moDraw::BltLineRepeat(t.e(), 0, 0, 2, src, 0, 0, 1, 5);
  EXPECT_EQ(t.Picture(1, 8), "1\n1\n3\n3\n5\n5\n.\n.\n");
}

TEST_P(Blits, JitterWithAmplitudeZeroEqualsAKeyedBlit) {
  DrawTest a(GetParam()), b(GetParam());
  ASSERT_TRUE(a.Start(8, 6));
  ASSERT_TRUE(b.Start(8, 6));
  // Amplitude 0 cannot go through Next() % (2 * amplitude), which would divide by zero.
  moDraw::BltLineJitter(a.e(), 2, 1, 0, Source(a), 0, 0, 4, 4);
  moDraw::BltKeyed(b.e(), 2, 1, Source(b), 0, 0, 4, 4);
  EXPECT_EQ(a.Picture(8, 6), b.Picture(8, 6));
}

TEST_P(Blits, JitterShiftsEachLineWithinTheAmplitude) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 4));
  int src = t.MakeObject(1, 4, [](int, int) { return 7u; });
  t.e().random.Seed(5);
  moDraw::BltLineJitter(t.e(), 4, 0, 2, src, 0, 0, 1, 4);
  Random expect;
  expect.Seed(5);
  for (int y = 0; y < 4; ++y) {
    int x = 4 + expect.Next() % 4 - 2;
    EXPECT_EQ(t.back().RawPixel(x, y), 7u) << "line " << y;
  }
}

// The device stretch takes no clip rectangle, only the surface's edges; the path through the
// scratch object ends in an opaque blit, which the clip rectangle cuts.
TEST_P(Blits, StretchIgnoresTheClipButStaysInsideTheSurface) {
  struct Case {
    int stretch;
    const char* picture;
  };
  for (Case c : {Case{1, "........\n..111122\n..111122\n........\n"},
                 Case{0, "........\n..1111..\n..1111..\n........\n"}}) {
    DrawTest t(GetParam());
    ASSERT_TRUE(t.Start(8, 4));
    t.e().draw.StretchSupported = c.stretch;
    int src = t.MakeObject(2, 1, [](int x, int) { return uint32_t(1 + x); });
    moDraw::SetClip(t.e(), 0, 0, 6, 4);
    // The last two numbers are a size, not edges. Width 8 makes each source pixel 4 wide, covering
    // x = 2 to 9: the surface cuts at 8 and leaves 111122, the clip cuts at 6 and leaves 1111.
    moDraw::BltStretch(t.e(), 2, 1, src, 0, 0, 2, 1, 8, 2);
    EXPECT_EQ(t.Picture(8, 4), c.picture) << "stretch path " << c.stretch;
  }
}

// The line effects draw from the one generator for every line of the rectangle, whether the
// picture has that line or not, so later draws (and replays) see the same sequence.
TEST_P(Blits, LineEffectsDrawOneRandomPerLineOfTheRectangle) {
  enum Kind { Jitter, JitterFill, Skip };
  struct Case {
    Kind kind;
    int amount;  // amplitude, or the (negative) line interval
    int top, bottom;
  };
  const Case cases[] = {
      {Jitter, 2, -4, 8},
      {Jitter, 2, 2, 12},
      {Jitter, 3, -6, 10},
      {Jitter, 1, 20, 30},
      {Jitter, 5, -900000, 900000},
      {JitterFill, 2, -4, 8},
      {JitterFill, 1, -30, -10},
      {JitterFill, 7, 3, 50},
      {Skip, -3, -10, 30},
      {Skip, -1, -10, 30},
      {Skip, -2, -1000000, 1000000},
      {Skip, -4, -1000000, 5},
      {Skip, -3, 0, 900000},
      {Skip, -70000, -900000, 900000},
      {Skip, -5, 40, 60},
      {Skip, -2, 3, 4},
  };
  for (const Case& c : cases) {
    DrawTest t(GetParam());
    ASSERT_TRUE(t.Start(16, 12));
    int src = t.MakeObject(1, 4, [](int, int y) { return uint32_t(y + 1); });
    t.e().random.Seed(1234);
    Random r;
    r.Seed(1234);
    std::string expected(16 * 12, '.');
    auto mark = [&](int64_t x, int64_t line) {
      int64_t y = 2 + line - c.top;
      if (line >= 0 && line < 4 && x >= 0 && x < 16 && y >= 0 && y < 12)
        expected[size_t(y * 16 + x)] = char('1' + line);
    };
    if (c.kind == Skip) {
      moDraw::BltLineSkip(t.e(), 6, 2, c.amount, src, 0, c.top, 1, c.bottom);
      int64_t gap = -int64_t(c.amount);
      for (int64_t line = c.top + 1 + r.Next() % gap; line < c.bottom; line += 1 + r.Next() % gap)
        mark(6, line);
    } else {
      if (c.kind == Jitter)
        moDraw::BltLineJitter(t.e(), 6, 2, c.amount, src, 0, c.top, 1, c.bottom);
      else
        moDraw::BltJitterFill(t.e(), 6, 2, c.amount, src, 0, c.top, 1, c.bottom);
      for (int64_t line = c.top; line < c.bottom; ++line) {
        int64_t shift = r.Next() % (2 * c.amount) - c.amount;
        mark(6 + shift, line);
        // A one-column picture shifted by one column wraps round onto x itself.
        if (c.kind == JitterFill && (shift == 1 || shift == -1)) mark(6, line);
      }
    }
    std::string picture = t.Picture(16, 12);
    picture.erase(std::remove(picture.begin(), picture.end(), '\n'), picture.end());
    // Equal states prove the number of draws, which the picture alone cannot show for lines off
    // the source.
    EXPECT_EQ(t.e().random.State(), r.State())
        << "kind " << c.kind << " lines " << c.top << ".." << c.bottom;
    EXPECT_EQ(picture, expected) << "kind " << c.kind << " lines " << c.top << ".." << c.bottom;
  }
}

TEST(RandomSkip, EqualsDrawingThatManyNumbers) {
  for (uint64_t n : {0ull, 1ull, 12ull, 65537ull, 1000003ull}) {
    Random a, b;
    a.Seed(99);
    b.Seed(99);
    a.Skip(n);
    for (uint64_t i = 0; i < n; ++i) b.Next();
    EXPECT_EQ(a.State(), b.State()) << n;
  }
  // A whole period brings the generator back.
  Random a;
  a.Seed(5);
  // No loop to compare with here, as it would take over four billion Next() calls; the seed itself
  // is the expected state.
  a.Skip(uint64_t{1} << 32);
  EXPECT_EQ(a.State(), 5u);
}

TEST_P(Blits, CaptureCopiesTheClippedRectangle) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 4));
  int src = Source(t);
  moDraw::BltOpaque(t.e(), 0, 0, src, 0, 0, 4, 4);
  int dst = moDraw::CreateObject(t.e(), 4, 4, 1);
  moDraw::SetClip(t.e(), 1, 1, 8, 4);
  // Captured pixels keep their place: with the clip starting at (1, 1), screen pixel (2, 1), value
  // 1 + 2 + 4 = 7, goes to (2, 1) of the object, not to its corner.
  moDraw::Capture(t.e(), dst, 0, 0, 3, 3);
  platform::Surface* s = moDraw::ObjectSurface(t.e(), dst);
  EXPECT_EQ(s->RawPixel(0, 0), 0u);  // cut off by the clip
  EXPECT_EQ(s->RawPixel(1, 1), 0u);  // the key colour pixel copied as it is
  EXPECT_EQ(s->RawPixel(2, 1), 7u);
  EXPECT_EQ(s->RawPixel(1, 2), 10u);
}

TEST_P(Blits, ALostTargetDropsTheBlitAndRestores) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 4));
  int src = Source(t);
  t.back().MarkLost();
  // The blit restores the lost target but is not repeated afterwards, so pixel (0, 0) stays 0
  // instead of becoming 1, and the caller has to draw again to get the picture.
  moDraw::BltOpaque(t.e(), 0, 0, src, 0, 0, 4, 4);
  EXPECT_FALSE(t.back().IsLost());
  EXPECT_EQ(t.back().RawPixel(0, 0), 0u);
}

TEST(SetClip, KeepsTheRectangleInsideTheBackBuffer) {
  DrawTest t;
  ASSERT_TRUE(t.Start(64, 48));
  moDraw::SetClip(t.e(), -5, -3, 100, 200);
  platform::Rect c = t.e().draw.ClipRect;
  EXPECT_EQ(c.left, 0);
  EXPECT_EQ(c.top, 0);
  EXPECT_EQ(c.right, 64);
  EXPECT_EQ(c.bottom, 48);
  t.e().draw.ScreenLimit = {8, 4, 40, 30};
  // Each edge is the tighter of the request and ScreenLimit: left max(0, 8) = 8, top max(10, 4) =
  // 10, right min(64, 40) = 40, bottom min(20, 30) = 20.
  SetScreenClip(t.e(), 0, 10, 64, 20);
  c = t.e().draw.ClipRect;
  EXPECT_EQ(c.left, 8);
  EXPECT_EQ(c.top, 10);
  EXPECT_EQ(c.right, 40);
  EXPECT_EQ(c.bottom, 20);
}

INSTANTIATE_TEST_SUITE_P(Depth, Blits, ::testing::Values(16, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

}  // namespace
