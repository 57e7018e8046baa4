/*
 * Checks how a surface stores, copies, stretches and loses its pixels, and how a null display
 * keeps what is presented to it. The parameterised tests run once per pixel format: they fill
 * surfaces with raw values, draw from one to another and read the raw pixels back, so colour
 * conversion matters only in the colour test. Drawing calls report through BlitResult, and the
 * tests share no surfaces, so their order does not matter.
 */
#include "platform/display/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "harness/temp_dir.h"
#include "platform/null/null_display.h"

namespace {

using platform::BlitResult;
using platform::PixelFormat;
using platform::Rect;
using platform::Surface;

// Gives every pixel its own nonzero raw value, so a copied pixel shows where it came from and
// cannot pass for an untouched 0. A 4x4 surface holds 1 to 16, with 1 + 1 + 4 * 1 = 6 at (1, 1).
Surface Numbered(int w, int h, PixelFormat f) {
  Surface s(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetRawPixel(x, y, uint32_t(1 + x + w * y));
  return s;
}

class Surfaces : public ::testing::TestWithParam<PixelFormat> {};

TEST_P(Surfaces, PitchIsWholeWordsAndLockGivesThePixels) {
  Surface s(3, 2, GetParam());
  int pitch = 0;
  uint8_t* p = s.Lock(pitch);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pitch % 4, 0);
  // Three pixels of two bytes take 6 bytes, so a pitch of whole 4-byte words must be at least 8
  // there.
  EXPECT_GE(pitch, 3 * s.BytesPerPixel());
  s.MarkLost();
  EXPECT_EQ(s.Lock(pitch), nullptr);
  s.Restore();
  EXPECT_NE(s.Lock(pitch), nullptr);
}

TEST_P(Surfaces, ARectangleThatDoesNotFitIsRefusedWhole) {
  struct Case {
    int x, y;
    Rect src;
  } cases[] = {
      {3, 0, {0, 0, 2, 2}},   // past the right edge
      {0, 3, {0, 0, 2, 2}},   // past the bottom
      {-1, 0, {0, 0, 2, 2}},  // left of the surface
      {0, 0, {3, 0, 5, 2}},   // source beyond its surface
      {0, 0, {2, 0, 1, 2}},   // inverted
      {0, 0, {1, 1, 1, 2}},   // empty
  };
  for (const Case& c : cases) {
    Surface dst(4, 4, GetParam());
    Surface src = Numbered(4, 4, GetParam());
    EXPECT_EQ(dst.BltFast(c.x, c.y, src, c.src, false), BlitResult::Refused) << c.x << "," << c.y;
    // A refusal must come before the first write: a copy clipped to the part that fits would leave
    // nonzero pixels here.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) ASSERT_EQ(dst.RawPixel(x, y), 0u);
  }
}

TEST_P(Surfaces, KeyedCopySkipsOnlyTheKey) {
  Surface dst(4, 1, GetParam());
  dst.Fill({0, 0, 4, 1}, 9);
  Surface src = Numbered(4, 1, GetParam());
  // The key is a raw pixel value. The source row is 1, 2, 3, 4, so only x = 1 keeps the 9 filled
  // in before.
  src.SetColorKey(2);
  ASSERT_EQ(dst.BltFast(0, 0, src, {0, 0, 4, 1}, true), BlitResult::Ok);
  EXPECT_EQ(dst.RawPixel(0, 0), 1u);
  EXPECT_EQ(dst.RawPixel(1, 0), 9u);
  EXPECT_EQ(dst.RawPixel(2, 0), 3u);
}

TEST_P(Surfaces, OverlappingCopiesBehaveLikeMemmove) {
  for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
    Surface s = Numbered(4, 4, GetParam());
    // An untouched twin supplies the expected values, since the copy overwrites part of its own
    // source. The block holds 6, 7 over 10, 11; moved right by one in plain left-to-right order,
    // the 6 would land on the 7 before it was read. The four directions catch a fixed order of
    // rows or columns.
    Surface ref = Numbered(4, 4, GetParam());
    Rect r{1, 1, 3, 3};
    ASSERT_EQ(s.BltFast(1 + dx, 1 + dy, s, r, false), BlitResult::Ok);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        EXPECT_EQ(s.RawPixel(1 + dx + x, 1 + dy + y), ref.RawPixel(1 + x, 1 + y)) << dx << dy;
  }
}

TEST_P(Surfaces, StretchIsNearestAndStaysInsideTheClip) {
  Surface src = Numbered(2, 1, GetParam());
  Surface dst(6, 2, GetParam());
  Rect clip{1, 0, 5, 2};
  ASSERT_EQ(dst.BltStretch({0, 0, 6, 2}, src, {0, 0, 2, 1}, &clip), BlitResult::Ok);
  // Each source pixel covers three columns, giving 1 1 1 2 2 2, and the clip keeps columns 1 to 4.
  // Row 1 is read to show that the single source row is repeated downwards.
  uint32_t expect[6] = {0, 1, 1, 2, 2, 0};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.RawPixel(x, 1), expect[x]) << x;
  // Without a clip a destination beyond the surface is refused.
  EXPECT_EQ(dst.BltStretch({-1, 0, 6, 2}, src, {0, 0, 2, 1}), BlitResult::Refused);
}

TEST_P(Surfaces, ColoursGoThroughTheFormat) {
  Surface s(1, 1, GetParam());
  s.SetPixel(0, 0, 0x00FF8040);  // blue FF, green 80, red 40
  uint32_t back = s.GetPixel(0, 0);
  // The tolerance is one step of a 4-bit channel, 255 / 15 = 17, the coarsest colour channel among
  // the formats.
  EXPECT_NEAR(int(back & 0xFF), 0x40, 17);
  EXPECT_NEAR(int(back >> 8 & 0xFF), 0x80, 17);
  EXPECT_NEAR(int(back >> 16 & 0xFF), 0xFF, 17);
  EXPECT_EQ(s.PixelFromColor(0xFFFFFF) & ~s.Masks().alpha,
            s.Masks().red | s.Masks().green | s.Masks().blue);
}

// Opacity is found from the pixels and found again after any way of writing them: a texel of
// less than full alpha anywhere (the last row's last pixel included) makes a surface with
// alpha not opaque; formats without alpha are always opaque.
TEST_P(Surfaces, OpacityFollowsEveryWayOfWritingThePixels) {
  const uint32_t alpha = platform::MasksOf(GetParam()).alpha;
  const uint32_t full = alpha | 0x1234;
  // The remainder is 0 with or without alpha, and the inner choice only avoids dividing by zero.
  // So partial is full with its alpha bits cleared: a mask of 0xF000 gives 0xF234 and 0x0234.
  // Without alpha the two are equal.
  const uint32_t partial = (full & ~alpha) | ((0xFFFFFFFFu & alpha) % (alpha ? alpha : 1));
  Surface other(3, 3, GetParam());
  other.Fill({0, 0, 3, 3}, partial);
  using Write = void (*)(Surface&, const Surface&, uint32_t);
  const Write writes[] = {
      [](Surface& s, const Surface&, uint32_t v) { s.SetRawPixel(4, 2, v); },
      [](Surface& s, const Surface&, uint32_t v) {
        s.Fill({4, 2, 5, 3}, v);
      },
      [](Surface& s, const Surface&, uint32_t v) {
        // The bytes change through the pointer after Lock has returned, so an opacity found before
        // the Lock must not be reused afterwards.
        int pitch = 0;
        uint8_t* p = s.Lock(pitch);
        std::memcpy(p + 2 * pitch + 4 * s.BytesPerPixel(), &v, size_t(s.BytesPerPixel()));
      },
      [](Surface& s, const Surface& from, uint32_t) {
        s.BltFast(4, 2, from, {0, 0, 1, 1}, false);
      },
      [](Surface& s, const Surface& from, uint32_t) {
        s.BltStretch({3, 1, 5, 3}, from, {0, 0, 1, 1});
      },
  };
  for (size_t i = 0; i < std::size(writes); ++i) {
    Surface s(5, 3, GetParam());
    s.Fill({0, 0, 5, 3}, full);
    // Asking before the write gives the surface an earlier answer that could go stale.
    EXPECT_TRUE(s.Opaque()) << i;
    writes[i](s, other, partial);
    EXPECT_EQ(s.Opaque(), alpha == 0) << i;
    s.Fill({0, 0, 5, 3}, full);
    EXPECT_TRUE(s.Opaque()) << i;
  }
}

std::string FormatName(const ::testing::TestParamInfo<PixelFormat>& info) {
  // Indexed by the enum's value, so the names must stay in the enum's order and a new format needs
  // its name here.
  const char* names[] = {"Rgb565", "Xrgb8888", "Argb8888", "Argb4444", "Argb1555"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Formats, Surfaces,
                         ::testing::Values(PixelFormat::Rgb565, PixelFormat::Xrgb8888,
                                           PixelFormat::Argb8888, PixelFormat::Argb4444,
                                           PixelFormat::Argb1555),
                         FormatName);

TEST(Surface, LostSurfacesRefuseToDraw) {
  Surface a(2, 2, PixelFormat::Rgb565), b(2, 2, PixelFormat::Rgb565);
  b.MarkLost();
  // A lost source is enough for Lost, even though the destination is intact.
  EXPECT_EQ(a.BltFast(0, 0, b, {0, 0, 2, 2}, false), BlitResult::Lost);
  EXPECT_EQ(b.Fill({0, 0, 1, 1}, 1), BlitResult::Lost);
  Surface c(2, 2, PixelFormat::Xrgb8888);
  EXPECT_EQ(a.BltFast(0, 0, c, {0, 0, 2, 2}, false), BlitResult::Refused);  // another format
}

TEST(NullDisplay, KeepsFramesAndWritesThemAsPng) {
  platform::NullDisplay d;
  d.maxFrames = 2;
  Surface back(4, 2, PixelFormat::Rgb565);
  back.SetPixel(1, 1, 0x0000FF);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(d.Present(back, {0, 0, 4, 2}, {0, 0, 8, 4}), BlitResult::Ok);
  EXPECT_EQ(d.presents, 3);
  // All three presents are counted, but maxFrames limits the frames kept to two.
  ASSERT_EQ(d.frames.size(), 2u);
  // Surface colours carry red in the low byte, frames in the high one, so 0x0000FF comes back as
  // 0xFF0000.
  EXPECT_EQ(d.frames.back().At(1, 1), 0xFF0000u);
  TempDir dir;
  auto path = dir.path() / "frame.png";
  ASSERT_TRUE(d.frames.back().WritePng(path));
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  // A PNG signature has one non-text byte before these three letters.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  d.primaryLost = true;
  EXPECT_EQ(d.Present(back, {0, 0, 4, 2}, {0, 0, 8, 4}), BlitResult::Lost);
}

}  // namespace
