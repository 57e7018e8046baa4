// One picture limit for both readers, pictures within the memory budget, and the row
// conversion that fills every loaded surface.
#include <gtest/gtest.h>

#include <random>

#include "harness/picture_files.h"
#include "media/draw/bmp_reader.h"
#include "media/draw/draw_fixture.h"
#include "media/draw/image_objects.h"
#include "media/draw/picture_rows.h"
#include "media/draw/png_reader.h"

namespace {

// The cases mark two limits: neither side above 16384, and at most 2^25 = 33554432 pixels. 8192 x
// 4096 is exactly that many, 5792 x 5792 has 33547264 and passes, 5793 x 5793 has 33558849 and
// fails.
struct SizeCase {
  int width, height;
  bool accepted;
};

// Whether a reader takes a picture of the size: it asks `reserve` once it would allocate it
// (refused here, so nothing is decoded).
template <class Read>
bool Accepts(Read read) {
  // The reader returns nothing in both cases, so its result cannot tell a refused size from a
  // refused reservation. Only this flag can: it stays false when the size is turned down before
  // the reserve call.
  bool asked = false;
  moDraw::PictureReserve reserve = [&](int, int, uint64_t) {
    asked = true;
    return false;
  };
  EXPECT_FALSE(read(&reserve));
  return asked;
}

TEST(PictureLimit, BmpAndPngAcceptTheSameSizes) {
  const SizeCase cases[] = {
      {5000, 4000, true},   {8192, 4096, true}, {4096, 8192, true},    {5792, 5792, true},
      {16384, 2048, true},  {16384, 1, true},   {5793, 5793, false},   {8192, 4097, false},
      {16384, 2049, false}, {16385, 1, false},  {16384, 16384, false}, {1, 16385, false},
  };
  for (const SizeCase& c : cases) {
    std::vector<uint8_t> bmp = BlankBmp(c.width, c.height);
    std::vector<uint8_t> png = BlankPng(uint32_t(c.width), uint32_t(c.height));
    // The generic lambda lets both readers go through Accepts, though they take their bytes
    // differently: a pointer and a size for BMP, the whole vector for PNG.
    EXPECT_EQ(Accepts([&](auto* r) { return moDraw::ReadBmp(bmp.data(), bmp.size(), r); }),
              c.accepted)
        << "BMP " << c.width << " x " << c.height;
    EXPECT_EQ(Accepts([&](auto* r) { return moDraw::LoadPngBitmap(png, r); }), c.accepted)
        << "PNG " << c.width << " x " << c.height;
  }
}

// The parameter is the screen depth in bits, which sets the bytes per pixel of a loaded surface.
class PictureLoads : public ::testing::TestWithParam<int> {};

TEST_P(PictureLoads, AFiveThousandByFourThousandBackgroundLoadsAsBmpAndAsPng) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  t.WriteFile("back.bmp", BlankBmp(5000, 4000));
  t.WriteFile("back.png", BlankPng(5000, 4000));
  for (const char* name : {"back.bmp", "back.png"}) {
    int id = moDraw::LoadObject(t.e(), name, moDraw::kSystemMemory);
    ASSERT_NE(id, 0) << name;
    EXPECT_EQ(t.e().draw.ImageObjectTable[size_t(id)].width, 5000) << name;
    EXPECT_EQ(t.e().draw.ImageObjectTable[size_t(id)].height, 4000) << name;
    // Released in each round, so the PNG does not have to fit in the budget beside the BMP's
    // surface.
    moDraw::ReleaseObject(t.e(), id);
  }
  EXPECT_TRUE(t.boxes().empty());
}

TEST_P(PictureLoads, ASurfaceHoldsItsBytesOfTheBudgetUntilReleased) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  t.WriteFile("pic.png", BlankPng(100, 50, 6, 8));
  // Measured after Start, so whatever the engine already holds drops out of the difference.
  uint64_t before = t.e().budget.Held();
  int id = moDraw::LoadObject(t.e(), "pic.png", moDraw::kSystemMemory);
  ASSERT_NE(id, 0);
  // 100 x 50 pixels take 10000 bytes at 16 bits and 20000 at 32. An exact match also means that
  // the file's bytes and the decoded picture have been given back by now.
  EXPECT_EQ(t.e().budget.Held() - before, uint64_t(100 * GetParam() / 8) * 50);
  moDraw::ReleaseObject(t.e(), id);
  EXPECT_EQ(t.e().budget.Held(), before);
}

TEST_P(PictureLoads, APictureBeyondTheBudgetFailsWithTheOutOfMemoryCodeAndTheGameGoesOn) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  t.WriteFile("pic.png", BlankPng(100, 50));
  t.WriteFile("pic.bmp", BlankBmp(100, 50));
  // Room for the file and its bitmap, not for the surface as well.
  t.e().budget.SetLimit(t.e().budget.Held() + 6000);
  for (const char* name : {"pic.png", "pic.bmp"}) {
    // Flag and boxes are reset per file, so the checks below speak of this load alone.
    t.e().shell.QuitFlag = 0;
    t.boxes().clear();
    EXPECT_EQ(moDraw::LoadObject(t.e(), name, moDraw::kSystemMemory), 0) << name;
    ASSERT_EQ(t.boxes().size(), 1u) << name;
    // 8007000E is the Windows result code for being out of memory; a missing or broken file
    // reports code 0 instead.
    EXPECT_EQ(t.boxes()[0].text,
              std::string("BMPファイルを読み込めません。:") + name + ":code:8007000E");
    EXPECT_EQ(t.e().shell.QuitFlag, 0) << name;
    EXPECT_TRUE(t.e().draw.ImageObjectTable[4].name.empty()) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Depth, PictureLoads, ::testing::Values(16, 32),
                         [](const auto& info) { return std::to_string(info.param) + "Bits"; });

TEST(PictureRows, ConvertAsTheSurfaceDoesInEveryFormat) {
  using platform::PixelFormat;
  // A fixed seed gives the same 1000 values in each run. The first three are then set by hand to
  // all bits clear, all bits set, and a half-transparent magenta.
  std::mt19937 random(7);
  std::vector<uint32_t> argb(1000);
  for (uint32_t& v : argb) v = random();
  argb[0] = 0, argb[1] = 0xFFFFFFFF, argb[2] = 0x80FF00FF;
  for (PixelFormat f : {PixelFormat::Rgb565, PixelFormat::Xrgb8888, PixelFormat::Argb8888,
                        PixelFormat::Argb4444, PixelFormat::Argb1555}) {
    platform::Surface s(int(argb.size()), 1, f);
    int pitch = 0;
    // The row conversion writes straight into the locked surface, and each pixel is then compared
    // with the surface's own one-pixel conversion. With a single row the pitch plays no part.
    moDraw::ArgbToPixels(argb.data(), argb.size(), f, s.Lock(pitch));
    for (size_t i = 0; i < argb.size(); ++i)
      ASSERT_EQ(s.RawPixel(int(i), 0), s.PixelFromArgb(argb[i])) << int(f) << " at " << i;
  }
}

TEST(PictureRows, AStretchedCopyTakesTheNearestPixelOfTheRectangle) {
  moDraw::Picture pic;
  pic.width = 7;
  pic.height = 5;
  pic.bitsPerPixel = 32;
  // The 35 pixels all differ: the last is 34 * 0x050301 = 0xAA6622, so no channel overflows into
  // the next and a wrong source pixel cannot go unnoticed.
  for (int i = 0; i < 35; ++i) pic.argb.push_back(0xFF000000u | uint32_t(i * 0x050301));
  platform::Surface s(16, 11, platform::PixelFormat::Xrgb8888);
  // The rectangle starts at (1, 2) and is 5 x 3. Target column 15 reads source column 1 + 15 * 5 /
  // 16 = 5 and row 10 reads 2 + 10 * 3 / 11 = 4, so the stretch never leaves the rectangle.
  ASSERT_EQ(CopyBitmapToSurface(s, pic, 1, 2, 5, 3), 0u);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(s.RawPixel(x, y), s.PixelFromArgb(pic.At(1 + x * 5 / 16, 2 + y * 3 / 11)))
          << x << "," << y;
  // Columns 3 to 7 would be needed, but the picture ends at column 6.
  EXPECT_EQ(CopyBitmapToSurface(s, pic, 3, 0, 5, 1), kResultInvalidRect);
}

}  // namespace
