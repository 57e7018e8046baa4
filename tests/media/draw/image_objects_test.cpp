/*
 * Checks the image table at both screen depths: pictures are written into the test's own file
 * root, loaded into a slot, then read back through the slot's fields and its surface. A load or
 * creation returns the slot number, or 0 when it fails, and the failures tried here leave a
 * message in boxes(). A fresh DrawTest per test keeps slot numbers and box counts predictable, and
 * Start must succeed before the engine is used. Colours enter MakeBmp24 as 0xRRGGBB and leave
 * GetPixel as 0x00BBGGRR.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/bytes.h"
#include "harness/test_data.h"
#include "media/draw/draw_fixture.h"

namespace {

// The first part of rel also picks the data directory: "pngsuite/basn3p08.png" asks for
// TestDataDir("pngsuite") and appends the whole rel to it. A file that cannot be opened gives an
// empty vector, not an error, so callers first ask for the suite with ORV_REQUIRE_TEST_DATA.
std::vector<uint8_t> SuiteFile(const std::string& rel) {
  std::ifstream in(TestDataDir(rel.substr(0, rel.find('/'))) / rel, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A 3 x 2 picture: magenta corner, then red, green, blue, white, magenta.
std::vector<uint8_t> SmallBmp() {
  // Pixel (x, y) is entry y * 3 + x, so red is (1, 0), blue is (0, 1), and magenta sits at both
  // (0, 0) and (2, 1).
  return MakeBmp24(3, 2, {0xFF00FF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFF00FF});
}

class ImageObjects : public ::testing::TestWithParam<int> {};

TEST_P(ImageObjects, LoadsABmpIntoTheFirstFreeSlotWithTheLoadKey) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  t.WriteFile("pic.bmp", SmallBmp());
  // The file was written as pic.bmp, so the lookup must ignore case, while the slot keeps the name
  // as it was asked for.
  int id = moDraw::LoadObject(t.e(), "PIC.BMP", 2);
  ASSERT_EQ(id, 4);
  const moDraw::ImageObject& o = t.e().draw.ImageObjectTable[4];
  EXPECT_EQ(o.name, "PIC.BMP");
  EXPECT_EQ(o.width, 3);
  EXPECT_EQ(o.height, 2);
  EXPECT_EQ(o.key, 0);
  EXPECT_EQ(t.e().draw.PictureWidth[4], 3);
  platform::Surface* s = o.surface.get();
  EXPECT_EQ(s->GetPixel(1, 0), 0x0000FFu);  // red as 0x00BBGGRR
  EXPECT_EQ(s->GetPixel(0, 1), 0xFF0000u);  // blue
  // ColorKey holds a pixel value in the surface's format, so the colour 0 is converted before the
  // two are compared.
  EXPECT_EQ(s->ColorKey(), s->PixelFromColor(0));
  EXPECT_TRUE(t.boxes().empty());
}

TEST_P(ImageObjects, TheLookupChainFindsMarkedBmpAndPng) {
  ORV_REQUIRE_TEST_DATA("pngsuite");
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  std::vector<uint8_t> marked{0x51};
  auto bmp = SmallBmp();
  // The extra byte moves the BMP header to offset 1, and the loader has to find the picture behind
  // it.
  marked.insert(marked.end(), bmp.begin(), bmp.end());
  t.WriteFile("marked.bmp", marked);
  t.WriteFile("pal.png", SuiteFile("pngsuite/basn3p08.png"));
  // -1 is neither answer, so the 0 expected after the first load shows that the load wrote the
  // flag.
  int has32 = -1;
  int a = moDraw::LoadObject(t.e(), "marked.bmp", 1, &has32);
  EXPECT_EQ(has32, 0);
  int b = moDraw::LoadObject(t.e(), "pal.png", 1, &has32);
  EXPECT_EQ(has32, 0);
  t.WriteFile("rgba.png", SuiteFile("pngsuite/basn6a08.png"));
  int c = moDraw::LoadObject(t.e(), "rgba.png", 1, &has32);
  EXPECT_EQ(has32, 1);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 6);
  EXPECT_EQ(t.e().draw.ImageObjectTable[5].width, 32);
  EXPECT_TRUE(t.boxes().empty());
}

// As an old paint tool writes it: the file size field 2 bytes beyond the file, densities of
// -1, and the last row's padding left out. The picture loads as the honest one does.
TEST_P(ImageObjects, ALooselyWrittenBmpLoadsWithoutAMessage) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  std::vector<uint8_t> loose = SmallBmp();
  // The size is taken before the trim below. With n bytes from SmallBmp the field says n + 2 while
  // the stored file has n - 3.
  StoreU32(&loose[2], uint32_t(loose.size() + 2));
  StoreU32(&loose[38], 0xFFFFFFFFu);
  StoreU32(&loose[42], 0xFFFFFFFFu);
  loose.resize(loose.size() - 3);  // 3 pixels of 3 bytes, padded to 12
  t.WriteFile("loose.bmp", loose);
  ASSERT_EQ(moDraw::LoadObject(t.e(), "loose.bmp", 2), 4);
  const moDraw::ImageObject& o = t.e().draw.ImageObjectTable[4];
  EXPECT_EQ(o.width, 3);
  EXPECT_EQ(o.height, 2);
  EXPECT_EQ(o.surface->GetPixel(1, 0), 0x0000FFu);  // red as 0x00BBGGRR
  EXPECT_EQ(o.surface->GetPixel(0, 1), 0xFF0000u);  // blue
  EXPECT_TRUE(t.boxes().empty());
}

TEST_P(ImageObjects, AMissingOrBrokenPictureFailsWithItsMessageAndLeavesTheSlotFree) {
  ORV_REQUIRE_TEST_DATA("bmpsuite");
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  t.WriteFile("broken.bmp", SuiteFile("bmpsuite/b/badrle.bmp"));
  EXPECT_EQ(moDraw::LoadObject(t.e(), "none.bmp", 2), 0);
  EXPECT_EQ(moDraw::LoadObject(t.e(), "broken.bmp", 2), 0);
  EXPECT_EQ(moDraw::LoadObject(t.e(), "..\\outside.bmp", 2), 0);
  // Each of the three failures adds exactly one box. The count is asserted first because the lines
  // below index into the list.
  ASSERT_EQ(t.boxes().size(), 3u);
  EXPECT_EQ(t.boxes()[0].text, "BMPファイルを読み込めません。:none.bmp:code:0");
  EXPECT_EQ(t.boxes()[1].text, "BMPファイルを読み込めません。:broken.bmp:code:0");
  EXPECT_TRUE(t.e().draw.ImageObjectTable[4].name.empty());
}

TEST_P(ImageObjects, NamesUpToThirtyCharacters) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  // 26 letters and the 4 characters of ".bmp" make 30, the longest accepted name. Both files
  // exist, so only the length can refuse the longer one.
  std::string name30 = std::string(26, 'a') + ".bmp";
  std::string name31 = "b" + name30;
  t.WriteFile(name30, SmallBmp());
  t.WriteFile(name31, SmallBmp());
  EXPECT_EQ(moDraw::LoadObject(t.e(), name30, 2), 4);
  EXPECT_EQ(moDraw::LoadObject(t.e(), name31, 2), 0);
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_EQ(t.boxes()[0].text, "ファイル名またはリソース名が長すぎます。:" + name31);
  EXPECT_TRUE(t.e().draw.ImageObjectTable[5].name.empty());
  // SwapObject keeps the same limit even for a slot in use, but its message carries neither the
  // colon nor the name.
  EXPECT_EQ(moDraw::SwapObject(t.e(), name31, 4, 2), 0);
  EXPECT_EQ(t.boxes().back().text, "ファイル名またはリソース名が長すぎます");
}

TEST_P(ImageObjects, TheTableHoldsSlotsFourToTheEnd) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  // 1020 objects take slots 4 to 1023 in order, after which creating and loading fail with the
  // same message.
  for (int i = 0; i < 1020; ++i) ASSERT_EQ(moDraw::CreateObject(t.e(), 1, 1, 1), 4 + i);
  EXPECT_EQ(moDraw::CreateObject(t.e(), 1, 1, 1), 0);
  t.WriteFile("pic.bmp", SmallBmp());
  EXPECT_EQ(moDraw::LoadObject(t.e(), "pic.bmp", 1), 0);
  ASSERT_EQ(t.boxes().size(), 2u);
  EXPECT_EQ(t.boxes()[0].text, "オブジェクト数が多過ぎます");
  EXPECT_EQ(t.boxes()[1].text, "オブジェクト数が多過ぎます");
  // With the table full, the released slot is the only free one, so the next object must get
  // exactly that number.
  moDraw::ReleaseObject(t.e(), 500);
  EXPECT_EQ(moDraw::CreateObject(t.e(), 1, 1, 1), 500);
}

TEST_P(ImageObjects, ACreatedObjectThatCannotBeMadeIsRefused) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  EXPECT_EQ(moDraw::CreateObject(t.e(), 0, 10, 1), 0);
  EXPECT_EQ(moDraw::CreateObject(t.e(), 100000, 10, 1), 0);
  ASSERT_EQ(t.boxes().size(), 2u);
  EXPECT_EQ(t.boxes()[0].text, "スプライトを作成できません");
}

TEST_P(ImageObjects, KeyFromTheCornerMakesThatColourTransparent) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 4));
  t.WriteFile("pic.bmp", SmallBmp());
  int id = moDraw::LoadObject(t.e(), "pic.bmp", 2);
  moDraw::SetColorKeyFromCorner(t.e(), id);
  EXPECT_EQ(t.e().draw.ImageObjectTable[size_t(id)].key, -1);
  // The fill stores the raw value 1, which none of the drawn colours has, so a pixel still equal
  // to 1 was skipped by the blit.
  moDraw::FillScreenRect(t.e(), 0, 0, 8, 4, 0x1);
  moDraw::BltKeyed(t.e(), 0, 0, id, 0, 0, 3, 2);
  platform::Surface& b = t.back();
  EXPECT_EQ(b.RawPixel(0, 0), 1u);  // magenta: transparent
  EXPECT_EQ(b.RawPixel(2, 1), 1u);
  EXPECT_EQ(b.GetPixel(1, 0), 0x0000FFu);
  // A key from a colour, as the frame's colour-key step sets it.
  moDraw::SetColorKey(t.e(), id, 0x0000FF);
  // The refill is needed: without it (1, 0) would still hold the red of the first blit and could
  // not show that red is now transparent.
  moDraw::FillScreenRect(t.e(), 0, 0, 8, 4, 0x1);
  moDraw::BltKeyed(t.e(), 0, 0, id, 0, 0, 3, 2);
  EXPECT_EQ(b.RawPixel(1, 0), 1u);
  EXPECT_EQ(b.GetPixel(0, 0), 0xFF00FFu);
}

TEST_P(ImageObjects, ALostSurfaceIsRestoredWithItsPictureAndKey) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(8, 4));
  t.WriteFile("pic.bmp", SmallBmp());
  int file = moDraw::LoadObject(t.e(), "pic.bmp", 2);
  moDraw::SetColorKeyFromCorner(t.e(), file);
  int made = moDraw::CreateObject(t.e(), 2, 2, 1);
  platform::Surface* s = moDraw::ObjectSurface(t.e(), file);
  // Picture and key are wiped before the loss, so finding them again later proves a reload and not
  // leftover contents.
  s->Fill({0, 0, 3, 2}, 0);
  s->ClearColorKey();
  s->MarkLost();
  moDraw::ObjectSurface(t.e(), made)->MarkLost();
  // The blit that sees the loss is dropped; the recovery reloads the file picture.
  moDraw::BltKeyed(t.e(), 0, 0, file, 0, 0, 3, 2);
  EXPECT_EQ(t.back().RawPixel(1, 0), 0u);
  // The surface is fetched from the slot again, so the checks look at what the table holds after
  // the recovery.
  s = moDraw::ObjectSurface(t.e(), file);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->IsLost());
  EXPECT_EQ(s->GetPixel(1, 0), 0x0000FFu);
  EXPECT_EQ(s->ColorKey(), s->RawPixel(0, 0));  // keyed again from its own corner
  EXPECT_FALSE(moDraw::ObjectSurface(t.e(), made)->IsLost());
  EXPECT_EQ(t.e().draw.ImageObjectTable[size_t(made)].name, "*");
}

TEST_P(ImageObjects, Fills) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start(4, 2));
  EXPECT_EQ(moDraw::FillScreenWhite(t.e()), 0u);
  EXPECT_EQ(t.back().RawPixel(3, 1), t.e().draw.WhitePixel);
  EXPECT_EQ(moDraw::ClearScreen(t.e()), 0u);
  EXPECT_EQ(t.back().RawPixel(3, 1), 0u);
  // A rectangle partly outside the back buffer fills nothing.
  EXPECT_NE(moDraw::FillScreenRect(t.e(), 2, 0, 6, 2, 5), 0u);
  EXPECT_EQ(t.back().RawPixel(2, 0), 0u);
  // The fill value is cut to its low 16 bits at both depths: 0x12345 is stored as 0x2345. These
  // fills return 0 on success.
  EXPECT_EQ(moDraw::FillScreenRect(t.e(), 1, 0, 2, 1, 0x12345), 0u);
  EXPECT_EQ(t.back().RawPixel(1, 0), 0x2345u);
}

TEST_P(ImageObjects, TexturesAreRoundedAsTheDeviceAsks) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  // With both bits set the 100 x 60 picture gets a 128 x 128 texture: the width goes up to the
  // next power of two and the height follows it. PictureWidth and PictureHeight keep the file's
  // own size.
  t.e().draw.Texture.TextureShape = 2 | 4;
  std::vector<uint32_t> rgb(100 * 60, 0x808080);
  rgb[0] = 0xFF0000;
  t.WriteFile("tex.bmp", MakeBmp24(100, 60, rgb));
  int id = moDraw::LoadObject(t.e(), "tex.bmp", 3);
  ASSERT_NE(id, 0);
  const moDraw::ImageObject& o = t.e().draw.ImageObjectTable[size_t(id)];
  EXPECT_EQ(o.width, 128);
  EXPECT_EQ(o.height, 128);
  EXPECT_EQ(t.e().draw.PictureWidth[size_t(id)], 100);
  EXPECT_EQ(t.e().draw.PictureHeight[size_t(id)], 60);
  // The picture is stretched over the whole texture: its corner pixel covers the corner.
  EXPECT_EQ(o.surface->GetPixel(1, 1), 0x0000FFu);
}

TEST_P(ImageObjects, TextureAlphaFromItsMaskOrItsKey) {
  ORV_REQUIRE_TEST_DATA("pngsuite");
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  t.e().draw.Texture.HasTextureFormat = true;
  // This format keeps alpha in bits 24 to 31 whatever the screen depth, which is what the shifts
  // below read.
  t.e().draw.Texture.TextureFormat = platform::PixelFormat::Argb8888;
  t.WriteFile("tex.bmp", MakeBmp24(2, 1, {0x000000, 0x406080}));
  // The mask is looked up under the texture's full name plus "a.png". This one is 32 x 32 against
  // a texture of 2 x 1.
  t.WriteFile("tex.bmpa.png", SuiteFile("pngsuite/basn0g08.png"));  // another size: unusable
  int hasAlpha = -1;
  int id = moDraw::LoadTexture(t.e(), "tex.bmp", 1, hasAlpha);
  ASSERT_NE(id, 0);
  EXPECT_EQ(hasAlpha, 0);  // the mask could not be copied: the key gave the alpha
  platform::Surface* s = moDraw::ObjectSurface(t.e(), id);
  // Black equals the key 0 and becomes fully transparent; the other pixel becomes opaque.
  EXPECT_EQ(s->RawPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(s->RawPixel(1, 0) >> 24, 0xFFu);
  // The mask's slot is free again.
  EXPECT_TRUE(t.e().draw.ImageObjectTable[size_t(id) - 1].name.empty());

  std::filesystem::remove(t.platform().files->Root() / "tex.bmpa.png");
  t.WriteFile("tex2.bmp", MakeBmp24(2, 1, {0x000000, 0x406080}));
  // The content decides how the mask is read, not its extension.
  t.WriteFile("tex2.bmpa.png", MakeBmp24(2, 1, {0x000000, 0x0000FF}));  // a BMP inside: fine
  id = moDraw::LoadTexture(t.e(), "tex2.bmp", 1, hasAlpha);
  ASSERT_NE(id, 0);
  EXPECT_EQ(hasAlpha, 1);
  s = moDraw::ObjectSurface(t.e(), id);
  // The mask's blue bits become the alpha: five of them in a 16-bit mask.
  EXPECT_EQ(s->RawPixel(1, 0) >> 24, GetParam() == 16 ? 0x1Fu : 0xFFu);
  // The mask's bits are stored as they are, without being widened: full blue gives 0x1F from five
  // bits and 0xFF from eight, and black gives 0.
  EXPECT_EQ(s->RawPixel(0, 0) >> 24, 0u);
}

TEST_P(ImageObjects, AMaskThatIsNoFileIsNoMask) {
  DrawTest t(GetParam());
  ASSERT_TRUE(t.Start());
  t.e().draw.Texture.HasTextureFormat = true;
  t.e().draw.Texture.TextureFormat = platform::PixelFormat::Argb8888;
  t.WriteFile("tex.bmp", MakeBmp24(2, 1, {0x000000, 0x406080}));
  const std::filesystem::path root = t.platform().files->Root();
  // Opening a FIFO for reading waits until someone writes to it, so a loader that opened this mask
  // would hang the test. It has to see beforehand that the name is no regular file.
  ASSERT_EQ(mkfifo((root / "tex.bmpa.png").c_str(), 0644), 0);
  // The second texture gets a directory under its mask name, which must be passed over in the same
  // way.
  std::filesystem::create_directory(root / "tex2.bmpa.png");
  std::filesystem::copy_file(root / "tex.bmp", root / "tex2.bmp");
  for (const char* name : {"tex.bmp", "tex2.bmp"}) {
    int hasAlpha = -1;
    int id = moDraw::LoadTexture(t.e(), name, 1, hasAlpha);
    ASSERT_NE(id, 0) << name;
    EXPECT_EQ(hasAlpha, 0) << name;  // from the key, as without a mask
    EXPECT_TRUE(t.boxes().empty()) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Depth, ImageObjects, ::testing::Values(16, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

}  // namespace
