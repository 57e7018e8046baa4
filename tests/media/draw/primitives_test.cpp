/*
 * Runs one set of drawing checks over the 16-bit and the 32-bit functions, reached through a table
 * of function pointers that is the test parameter. A test locks the back buffer, draws, collects
 * the nonzero pixels into a set of points and compares that set with a written-out list or with a
 * slow reference walk. Without a lock the drawing functions refuse and return 0, so the order is
 * start, lock, draw. The references clip each point separately, which makes them the measure for
 * lines and ellipses that are cut to the clip rectangle.
 */
#include "media/draw/primitives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "media/draw/draw_fixture.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// The 16- and 32-bit twins of one depth.
struct Twins {
  // Also the depth that the fixture's DrawTest is built with, so the functions and the back buffer
  // match.
  int bits;
  int (*lock)(Engine&);
  int (*put)(Engine&, int, int, uint32_t);
  // Returns the sum of the stored pixel and the colour; unlike its neighbours it stores nothing.
  uint32_t (*sum)(Engine&, int, int, uint32_t);
  int (*add)(Engine&, int, int, uint32_t);
  int (*addLeft)(Engine&, int, int, uint32_t);
  // The last argument is the clip mode: 0 refuses a line that leaves the clip rectangle, 1 draws
  // the part inside. The result is 1 for an accepted line, even if no pixel of it lands on the
  // target.
  int (*line)(Engine&, int, int, int, int, uint32_t, int);
  int (*lineAdd)(Engine&, int, int, int, int, uint32_t, int);
  int (*ellipse)(Engine&, int, int, int, int, uint32_t, int);
};

const Twins k16{16,
                moDraw::LockBackBuffer16,
                moDraw::PutPixel16,
                moDraw::SumPixel16,
                moDraw::PutPixelAdd16,
                moDraw::PutPixelAddFromLeft16,
                moDraw::DrawLine16,
                moDraw::DrawLineAdd16,
                moDraw::DrawEllipse16};
const Twins k32{32,
                moDraw::LockBackBuffer32,
                moDraw::PutPixel32,
                moDraw::SumPixel32,
                moDraw::PutPixelAdd32,
                moDraw::PutPixelAddFromLeft32,
                moDraw::DrawLine32,
                moDraw::DrawLineAdd32,
                moDraw::DrawEllipse32};

// GoogleTest finds this by the argument's namespace. Without it, a failure would print the raw
// bytes of the struct, function addresses included.
void PrintTo(const Twins& t, std::ostream* os) { *os << t.bits << " bits"; }

// Full in each channel, so it is nonzero at both depths and Drawn sees it.
constexpr uint32_t kWhite = 0xFFFFFF;

class Primitives : public ::testing::TestWithParam<Twins> {
 protected:
  // GetParam is static and already set when the fixture is constructed, so both members may use it
  // in their initialisers.
  const Twins& f = GetParam();
  DrawTest t{GetParam().bits};

  // Leaves the buffer locked. Tests that are about locking itself, or that draw into another
  // target, call t.Start directly instead.
  void Start(int w, int h) {
    ASSERT_TRUE(t.Start(w, h));
    ASSERT_EQ(f.lock(t.e()), 1);
  }
  // The pixels that are not 0.
  Points Drawn() {
    // A pixel drawn with 0 looks the same as one never drawn, so the tests draw nonzero colours
    // and use 0 only to erase.
    Points p;
    platform::Surface& s = t.back();
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x)
        if (s.RawPixel(x, y) != 0) p.insert({x, y});
    return p;
  }
};

TEST_P(Primitives, APixelIsDrawnInsideTheClipOnly) {
  Start(16, 8);
  // The clip is half open: columns 2 to 9 and rows 1 to 5 are inside, so (2, 1) and (9, 5) are its
  // outermost pixels.
  moDraw::SetClip(t.e(), 2, 1, 10, 6);
  EXPECT_EQ(f.put(t.e(), 9, 5, kWhite), 1);
  EXPECT_EQ(f.put(t.e(), 10, 5, kWhite), 0);  // the clip right is outside
  EXPECT_EQ(f.put(t.e(), 9, 6, kWhite), 0);
  EXPECT_EQ(f.put(t.e(), 1, 1, kWhite), 0);
  EXPECT_EQ(f.put(t.e(), 2, 1, kWhite), 1);
  EXPECT_EQ(Drawn(), (Points{{9, 5}, {2, 1}}));
  EXPECT_EQ(t.back().RawPixel(9, 5), t.e().draw.WhitePixel);
}

TEST_P(Primitives, ColoursAreConvertedByShift) {
  Start(4, 4);
  moDraw::State& d = t.e().draw;
  struct Case {
    uint32_t red;
    uint32_t stored;  // on a 5-bit channel
  };
  // The channel size tells the two layouts apart. Colours carry red in their low byte, so the
  // plain numbers below are shades of red.
  if (d.RedMax == 31) {
    // Eight bits lose their lowest three: 255 >> 3 is 31, 8 >> 3 is 1, and 7 vanishes to 0 without
    // rounding up.
    for (Case c : {Case{255, 31}, Case{8, 1}, Case{7, 0}, Case{0, 0}}) {
      f.put(t.e(), 0, 0, c.red);
      EXPECT_EQ(t.back().RawPixel(0, 0) >> d.RedShift & d.RedMax, c.stored) << c.red;
    }
  } else {
    // Red 0xFF, green 0x80 and blue 0 are stored with red on top, as 0xFF8000. The mask leaves the
    // unused top byte out of the comparison.
    f.put(t.e(), 0, 0, 0x0080FF);
    EXPECT_EQ(t.back().RawPixel(0, 0) & 0xFFFFFF, 0xFF8000u);
  }
}

TEST_P(Primitives, AdditivePixelsSaturateAtTheChannelMaximum) {
  Start(8, 4);
  moDraw::State& d = t.e().draw;
  f.put(t.e(), 1, 0, 0x0000FF);  // red at its maximum
  EXPECT_EQ(f.add(t.e(), 1, 0, 0x808080), 1);
  uint32_t p = t.back().RawPixel(1, 0);
  // The shift binds tighter than the mask, so this picks out one channel. At five bits, 31 + 16
  // would be 47 and has to stop at 31, not carry into the next channel.
  EXPECT_EQ(p >> d.RedShift & d.RedMax, d.RedMax);
  // The first pixel had no green, so only the converted 0x80 is left: 32 when GreenMax is 63, 128
  // when it is 255.
  EXPECT_EQ(p >> d.GreenShift & d.GreenMax, (0x80 * (d.GreenMax + 1)) >> 8);
  // The sum reads without storing; from-left takes the pixel before it.
  EXPECT_EQ(f.sum(t.e(), 1, 0, 0), p);
  // Adding 0 to the pixel at x = 1 and storing at x = 2 makes a plain copy, which shows where the
  // source is read.
  EXPECT_EQ(f.addLeft(t.e(), 2, 0, 0), 1);
  EXPECT_EQ(t.back().RawPixel(2, 0), p);
  EXPECT_EQ(f.addLeft(t.e(), 0, 0, kWhite), 0);  // nothing left of the clip left
  EXPECT_EQ(f.add(t.e(), 8, 0, kWhite), 0);
}

TEST_P(Primitives, LinesHaveBothEndsAndTheSamePixelsEitherWay) {
  struct Case {
    int x1, y1, x2, y2;
    Points pixels;
  };
  const Case cases[] = {
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {5, 5, 5, 5, {{5, 5}}},
      {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {2, 0, 0, 5, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}, {0, 5}}},
      {0, 3, 3, 3, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
  };
  for (const Case& c : cases) {
    for (bool reverse : {false, true}) {
      // A new buffer for each direction, so a pixel missing from one line cannot be hidden by the
      // other.
      DrawTest t2(f.bits);
      ASSERT_TRUE(t2.Start(12, 12));
      ASSERT_EQ(f.lock(t2.e()), 1);
      int r = reverse ? f.line(t2.e(), c.x2, c.y2, c.x1, c.y1, kWhite, 0)
                      : f.line(t2.e(), c.x1, c.y1, c.x2, c.y2, kWhite, 0);
      EXPECT_EQ(r, 1);
      Points got;
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
          if (t2.back().RawPixel(x, y)) got.insert({x, y});
      EXPECT_EQ(got, c.pixels) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2
                               << (reverse ? " reversed" : "");
    }
  }
}

TEST_P(Primitives, TheBoxOutlineIsSixteenPixels) {
  Start(8, 8);
  f.line(t.e(), 0, 0, 4, 0, kWhite, 0);
  f.line(t.e(), 4, 0, 4, 4, kWhite, 0);
  f.line(t.e(), 4, 4, 0, 4, kWhite, 0);
  f.line(t.e(), 0, 4, 0, 0, kWhite, 0);
  EXPECT_EQ(t.Picture(6, 6).size(), 42u);
  Points square;
  for (int i = 0; i <= 4; ++i)
    for (auto p : {std::pair{i, 0}, std::pair{i, 4}, std::pair{0, i}, std::pair{4, i}})
      square.insert(p);
  // Four lines of 5 pixels make 20, and the 4 corners are each shared by two lines, which leaves
  // 16.
  EXPECT_EQ(square.size(), 16u);
  EXPECT_EQ(Drawn(), square);
}

TEST_P(Primitives, ClipModeZeroRefusesALineOnTheClipRightModeOneDrawsUpToIt) {
  Start(16, 4);
  moDraw::SetClip(t.e(), 0, 0, 8, 4);
  // Column 8 is the first one outside, and in mode 0 that single pixel refuses the whole line.
  EXPECT_EQ(f.line(t.e(), 2, 1, 8, 1, kWhite, 0), 0);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_EQ(f.line(t.e(), 2, 1, 8, 1, kWhite, 1), 1);
  EXPECT_EQ(Drawn(), (Points{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}));
}

TEST_P(Primitives, AdditiveLinesAddToEveryPixel) {
  Start(8, 2);
  moDraw::State& d = t.e().draw;
  f.put(t.e(), 2, 0, 0x000008);
  f.lineAdd(t.e(), 0, 0, 3, 0, 0x000008, 0);
  // Pixel 2 was set before the line and so holds the step twice. For 8 the step is 8 * 32 >> 8 = 1
  // with five bits and 8 with eight.
  EXPECT_EQ(t.back().RawPixel(2, 0) >> d.RedShift & d.RedMax, 2 * ((8 * (d.RedMax + 1)) >> 8));
  EXPECT_EQ(t.back().RawPixel(3, 0) >> d.RedShift & d.RedMax, (8 * (d.RedMax + 1)) >> 8);
}

// Bresenham walked step by step in the test, clipped per pixel.
Points ReferenceLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const platform::Rect& c) {
  Points p;
  auto plot = [&](int64_t x, int64_t y) {
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) p.insert({int(x), int(y)});
  };
  // Kept in 64 bits, so differences between far ends cannot overflow.
  int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  // An exact diagonal takes the second branch and steps along y.
  if (dx > dy) {
    // The walk starts at the smaller coordinate whichever way the line was given, or ties would
    // round differently: (0, 0) to (2, 1) passes (1, 0), but walked from the other end it would
    // pass (1, 1).
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    int64_t step = y2 > y1 ? 1 : -1, e = dx >> 1, y = y1;
    plot(x1, y);
    for (int64_t x = x1 + 1; x <= x2; ++x) {
      // The error starts at half the long side and loses the short side per step; falling below 0
      // means that the short axis moves by one.
      e -= dy;
      if (e < 0) e += dx, y += step;
      plot(x, y);
    }
  } else {
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    int64_t step = x2 > x1 ? 1 : -1, e = dy >> 1, x = x1;
    plot(x, y1);
    for (int64_t y = y1 + 1; y <= y2; ++y) {
      e -= dx;
      if (e < 0) e += dy, x += step;
      plot(x, y);
    }
  }
  return p;
}

TEST_P(Primitives, ClippedLinesFarOutsideDrawTheSamePixelsInside) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {-100000, -7, 100000, 40},   {100003, 3, -99999, 20}, {-5, -300000, 30, 250000},
      {-77777, 90000, 60000, -41}, {-1000, 17, 1000, 17},   {13, 500000, 13, -500000},
  };
  for (const Case& c : cases) {
    DrawTest t2(f.bits);
    ASSERT_TRUE(t2.Start(64, 48));
    ASSERT_EQ(f.lock(t2.e()), 1);
    moDraw::SetClip(t2.e(), 3, 2, 60, 45);
    // Cutting a line to the clip must not shift it: the part inside has to keep the pixels of the
    // whole line, so it cannot simply start afresh at the clip edge.
    EXPECT_EQ(f.line(t2.e(), c.x1, c.y1, c.x2, c.y2, kWhite, 1), 1);
    Points got;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        if (t2.back().RawPixel(x, y)) got.insert({x, y});
    EXPECT_EQ(got, ReferenceLine(c.x1, c.y1, c.x2, c.y2, t2.e().draw.ClipRect))
        << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
}

TEST_P(Primitives, LinesAcrossTheWholeIntegerRangeAreCheap) {
  Start(32, 16);
  // The span is 4294967295, too large for an int and far too long to walk pixel by pixel, so both
  // an overflow and a full walk would show here.
  EXPECT_EQ(f.line(t.e(), INT32_MIN, 5, INT32_MAX, 5, kWhite, 1), 1);
  EXPECT_EQ(f.line(t.e(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, kWhite, 1), 1);
  EXPECT_EQ(f.lineAdd(t.e(), 7, INT32_MIN, 7, INT32_MAX, kWhite, 1), 1);
  Points p = Drawn();
  // Only containment is checked, because the diagonal line adds pixels of its own.
  for (int x = 0; x < 32; ++x) EXPECT_TRUE(p.count({x, 5})) << x;
  for (int y = 0; y < 16; ++y) EXPECT_TRUE(p.count({7, y})) << y;
  EXPECT_EQ(f.line(t.e(), INT32_MIN, 5, INT32_MAX, 5, kWhite, 0), 0);
}

TEST_P(Primitives, EllipseCases) {
  Start(64, 32);
  // The half width is (1 - 0) / 2 = 0, and an ellipse without width is refused, not drawn as a
  // line.
  EXPECT_EQ(f.ellipse(t.e(), 0, 0, 1, 10, kWhite, 0), 0);  // a = 0
  EXPECT_TRUE(Drawn().empty());
  EXPECT_EQ(f.ellipse(t.e(), 0, 0, 20, 10, kWhite, 0), 1);
  Points p = Drawn();
  EXPECT_TRUE(p.count({0, 5}));
  EXPECT_TRUE(p.count({20, 5}));
  EXPECT_TRUE(p.count({10, 0}));
  EXPECT_TRUE(p.count({10, 10}));
  for (auto [x, y] : p) EXPECT_TRUE(x >= 0 && x <= 20 && y >= 0 && y <= 10) << x << "," << y;
}

TEST_P(Primitives, AnEllipseReachingTheClipRightLosesOneColumn) {
  Start(64, 32);
  moDraw::SetClip(t.e(), 0, 0, 20, 32);
  // The centre is 10 and the half width 10, so the right end would be column 20, just outside. The
  // half width shrinks to 9 and the outline spans 1 to 19, losing a column on the left as well.
  EXPECT_EQ(f.ellipse(t.e(), 0, 0, 20, 10, kWhite, 0), 1);  // x2 on the right edge: accepted
  Points p = Drawn();
  EXPECT_TRUE(p.count({1, 5}));
  EXPECT_TRUE(p.count({19, 5}));
  EXPECT_FALSE(p.count({0, 5}));
  EXPECT_EQ(f.ellipse(t.e(), 0, 0, 21, 10, kWhite, 0), 0);
}

// The ellipse walk of the drawing code, step by step with every point clipped.
Points ReferenceEllipse(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const platform::Rect& c) {
  Points p;
  int64_t cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  int64_t a = std::llabs(x2 - x1) / 2, b = std::llabs(y2 - y1) / 2;
  // The same shrinking as in the drawing code: an axis whose far end touches the right or bottom
  // edge of the clip loses one. At least one half axis must stay above 0, or the division below
  // fails.
  if (cx + a >= c.right) --a;
  if (cy + b >= c.bottom) --b;
  auto put = [&](int64_t x, int64_t y) {
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) p.insert({int(x), int(y)});
  };
  auto four = [&](int64_t ox, int64_t oy) {
    put(cx + ox, cy + oy), put(cx - ox, cy + oy), put(cx + ox, cy - oy), put(cx - ox, cy - oy);
  };
  // The walk follows an eighth of a circle with the longer half axis as its radius, and the points
  // are then scaled to the ellipse.
  int64_t R = a > b ? a : b, x = 0, r = R, e = R;
  do {
    if (a > b)
      four(r, b * x / a), four(x, b * r / a);
    else
      four(a * r / b, x), four(a * x / b, r);
    // For a radius of 10 the error runs 10, 11, 10, 7, 2, then -5 after step 4; there r drops to 9
    // and 18 is added back, giving 13.
    e += 1 - 2 * x;
    ++x;
    if (e < 0) e += 2 * r - 2, --r;
  } while (x <= r);
  return p;
}

TEST_P(Primitives, LargeClippedEllipsesDrawTheSamePixelsAsTheWholeWalk) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {-20000, -15000, 20050, 15020},  // centre inside, outline far outside
      {-6000, 10, 6060, 30},           // flat and wide: crosses the clip
      {20, -9000, 40, 9000},           // tall and narrow
      {-300000, -1000, 40, 1000},      // only the right end shows
      {30, 20, 160030, 300000},        // the top-left arc shows
      {-50000, -50000, 50030, 50020},  // a circle around the clip
  };
  for (const Case& c : cases) {
    DrawTest t2(f.bits);
    ASSERT_TRUE(t2.Start(64, 48));
    ASSERT_EQ(f.lock(t2.e()), 1);
    moDraw::SetClip(t2.e(), 2, 3, 61, 44);
    // The whole walk takes many thousands of steps for a window of 59 x 41, and any shortcut that
    // skips steps outside it must still give the same points.
    EXPECT_EQ(f.ellipse(t2.e(), c.x1, c.y1, c.x2, c.y2, kWhite, 1), 1);
    Points got;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        if (t2.back().RawPixel(x, y)) got.insert({x, y});
    EXPECT_EQ(got, ReferenceEllipse(c.x1, c.y1, c.x2, c.y2, t2.e().draw.ClipRect))
        << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
}

TEST_P(Primitives, EllipsesAcrossTheWholeIntegerRangeAreCheap) {
  Start(32, 16);
  // This outline lies about two billion pixels from the buffer, so 1 means accepted, not visible.
  // What Drawn finds below comes from the flat ellipse after it.
  EXPECT_EQ(f.ellipse(t.e(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, kWhite, 1), 1);
  EXPECT_EQ(f.ellipse(t.e(), INT32_MIN, 0, INT32_MAX, 15, kWhite, 1), 1);
  EXPECT_FALSE(Drawn().empty());
}

TEST_P(Primitives, NothingIsDrawnWithoutALock) {
  ASSERT_TRUE(t.Start(8, 8));
  EXPECT_EQ(f.put(t.e(), 1, 1, kWhite), 0);
  EXPECT_EQ(f.line(t.e(), 0, 0, 5, 5, kWhite, 1), 0);
  EXPECT_EQ(f.ellipse(t.e(), 0, 0, 6, 6, kWhite, 1), 0);
  ASSERT_EQ(f.lock(t.e()), 1);
  // The target has to be locked for each drawing: after the unlock, the pixel that would have been
  // accepted is refused again.
  moDraw::UnlockBackBuffer(t.e());
  EXPECT_EQ(f.put(t.e(), 1, 1, kWhite), 0);
  t.back().MarkLost();
  // A lost surface cannot be locked, and the caller learns that from the 0.
  EXPECT_EQ(f.lock(t.e()), 0);
  EXPECT_TRUE(Drawn().empty());
}

// A lock taken while one is held shares it: its unlock leaves the outer lock standing, and
// only the outermost unlock ends it. A lock of another target meanwhile is refused.
TEST_P(Primitives, LocksNest) {
  ASSERT_TRUE(t.Start(8, 8));
  ASSERT_EQ(f.lock(t.e()), 1);
  // The second lock of the same target only deepens the first, so two unlocks are needed.
  ASSERT_EQ(f.lock(t.e()), 1);
  moDraw::UnlockBackBuffer(t.e());
  EXPECT_EQ(f.put(t.e(), 1, 1, kWhite), 1);
  platform::Surface* back = t.e().draw.BackSurface;
  t.e().draw.BackSurface =
      moDraw::ObjectSurface(t.e(), t.MakeObject(4, 4, [](int, int) { return 0u; }));
  // The refused lock must not count as a level: if it did, the unlock below would leave the buffer
  // locked and the last pixel would be drawn.
  EXPECT_EQ(f.lock(t.e()), 0);
  t.e().draw.BackSurface = back;
  EXPECT_EQ(f.put(t.e(), 2, 2, kWhite), 1);
  moDraw::UnlockBackBuffer(t.e());
  EXPECT_EQ(f.put(t.e(), 3, 3, kWhite), 0);
  EXPECT_EQ(Drawn(), (Points{{1, 1}, {2, 2}}));
}

// A drawing target smaller than the clip rectangle (an image the primitives were pointed at)
// is never written outside.
TEST_P(Primitives, ASmallTargetStaysInsideItsOwnPixels) {
  ASSERT_TRUE(t.Start(32, 32));
  int small = t.MakeObject(4, 4, [](int, int) { return 0u; });
  t.e().draw.BackSurface = moDraw::ObjectSurface(t.e(), small);
  ASSERT_EQ(f.lock(t.e()), 1);
  EXPECT_EQ(f.put(t.e(), 10, 10, kWhite), 0);
  // The clip rectangle is still 32 x 32, so mode 0 accepts the line although most of it lies
  // beyond the 4 x 4 target. Only (0, 0) to (3, 3) may be written.
  EXPECT_EQ(f.line(t.e(), 0, 0, 20, 20, kWhite, 0), 1);
  EXPECT_EQ(f.ellipse(t.e(), 0, 0, 20, 20, kWhite, 0), 1);
  moDraw::UnlockBackBuffer(t.e());
  EXPECT_EQ(moDraw::ObjectSurface(t.e(), small)->RawPixel(3, 3), t.e().draw.WhitePixel);
}

TEST_P(Primitives, FillBoxCoversBothCornersInsideTheClip) {
  ASSERT_TRUE(t.Start(40, 24));
  // Corners come in any order and both belong to the box: columns 10 to 30 and rows 10 to 20, 231
  // pixels. FillBox is called here without a lock taken by the test.
  EXPECT_EQ(moDraw::FillBox(t.e(), 30, 20, 10, 10, kWhite), 1);
  Points box;
  for (int y = 10; y <= 20; ++y)
    for (int x = 10; x <= 30; ++x) box.insert({x, y});
  EXPECT_EQ(Drawn(), box);
  moDraw::SetClip(t.e(), 0, 0, 36, 24);
  EXPECT_EQ(moDraw::FillBox(t.e(), 34, 0, 700, 0, kWhite), 1);
  EXPECT_TRUE(Drawn().count({35, 0}));
  EXPECT_FALSE(Drawn().count({36, 0}));
  moDraw::SetClip(t.e(), 0, 0, 20, 24);
  // Filling with 0 erases. Both corners included, this width is one more than the largest unsigned
  // 32-bit value, so it must be cut to the clip before it is measured.
  EXPECT_EQ(moDraw::FillBox(t.e(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0), 1);
  EXPECT_TRUE(Drawn().count({25, 15}));  // outside the clip: kept
  EXPECT_FALSE(Drawn().count({15, 15}));
}

INSTANTIATE_TEST_SUITE_P(Depths, Primitives, ::testing::Values(k16, k32),
                         [](const auto& info) { return "Bits" + std::to_string(info.param.bits); });

// The radius the walk has after n steps, computed without walking, against the walk.
TEST(EllipseWalk, TheRadiusAtAStepMatchesTheWalk) {
  auto check = [](int64_t R, int64_t maxSteps) {
    int64_t x = 0, r = R, e = R;
    // The eighth ends where x passes r; maxSteps only cuts short the walks of the largest radii.
    while (x <= r && x <= maxSteps) {
      ASSERT_EQ(moDraw::detail::EllipseRadiusAt(R, x), r) << "radius " << R << " step " << x;
      e += 1 - 2 * x;
      ++x;
      if (e < 0) e += 2 * r - 2, --r;
    }
  };
  for (int64_t R = 1; R <= 600; ++R) check(R, R);
  // Large radii are where the closed form could lose precision. 65537 still ends by itself after
  // about 46000 steps, while 1000003 stops at the bound of 200000.
  for (int64_t R : {4095, 4096, 65537, 1000003, 2147483647}) check(R, 200000);
}

}  // namespace
