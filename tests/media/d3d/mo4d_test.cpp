/*
 * Drives the mo4D functions on a started engine and checks what they leave behind: the fields of
 * e().d3d, the raster state in d3d.Render, and raw pixels read back from the back buffer or a
 * texture's surface. Within one test the calls build on each other, so their order matters.
 * Drawing calls take effect between BeginScene and EndScene. Where the colour depth changes the
 * result, the same checks run at 16 and 32 bits.
 */
#include "media/d3d/mo4d.h"

#include <gtest/gtest.h>

#include "media/d3d/d3d_fixture.h"

namespace {

using platform::BlendFactor;
using platform::PixelFormat;

class Mo4D : public ::testing::TestWithParam<int> {};

TEST_P(Mo4D, InitTakesTheSoftwareDeviceAndAnAlphaFormatOfTheDisplayDepth) {
  D3DTest t(GetParam());
  ASSERT_TRUE(t.Start3D(64, 48));
  const mo4D::State& d = t.e().d3d;
  EXPECT_EQ(d.TextureCaps, 1);  // accepted on the second pass: no hardware rasterizer
  ASSERT_GE(d.TextureFormatIndex, 0);
  PixelFormat chosen = d.TextureFormats[size_t(d.TextureFormatIndex)];
  EXPECT_EQ(chosen, GetParam() == 16 ? PixelFormat::Argb1555 : PixelFormat::Argb8888);
  EXPECT_TRUE(t.e().draw.Texture.HasTextureFormat);
  EXPECT_EQ(t.e().draw.Texture.TextureFormat, chosen);
  EXPECT_EQ(d.Flats[0].format, mo4D::kFormatCamera);
  EXPECT_EQ(d.Viewport3D.right, 64);
  EXPECT_EQ(d.Viewport3D.bottom, 48);
  EXPECT_EQ(d.TextureManageAllowed, 1);
  EXPECT_EQ(d.ClearColor3D, 0xFF000000u);
  EXPECT_EQ(d.Ambient, 0xFF7F7F7Fu);
  // Projection for a 60-degree field of view, aspect 48 / 64, near 1, far 1000.
  EXPECT_NEAR(d.Projection[0], 0.75 * 1.7320508, 1e-5);
  EXPECT_NEAR(d.Projection[5], 1.7320508, 1e-5);
  // Element 11 copies z into w, so the final depth is (z * m10 + m14) / z. At z = 1 this is (1000
  // - 1000) / 999 = 0, and at z = 1000 it is (1000000 - 1000) / 999 / 1000 = 1: the near and far
  // planes map to 0 and 1.
  EXPECT_NEAR(d.Projection[10], 1000.0 / 999.0, 1e-6);
  EXPECT_EQ(d.Projection[11], 1.0f);
  EXPECT_NEAR(d.Projection[14], -1000.0 / 999.0, 1e-6);
  EXPECT_TRUE(t.boxes().empty());
}

TEST_P(Mo4D, WithoutADeviceInitFailsWithItsMessageAndNoSceneBegins) {
  D3DTest t(GetParam());
  // Has to come before Start(), where 3D initialisation runs. Start() still returns true; the
  // failure shows in Ready and the message box.
  t.display().has3D = false;
  ASSERT_TRUE(t.Start());
  EXPECT_FALSE(t.e().d3d.Ready);
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_EQ(t.boxes()[0].text, "Direct3D IMが見つかりません");
  EXPECT_FALSE(mo4D::BeginScene(t.e()));
  EXPECT_EQ(mo4D::Flat::Create(t.e()), 1);  // a slot, but no buffer: it never draws
  EXPECT_FALSE(t.e().d3d.Flats[1].hasBuffer);
}

TEST_P(Mo4D, ClearFillsTheViewportWithTheClearColour) {
  D3DTest t(GetParam());
  ASSERT_TRUE(t.Start3D(16, 16));
  t.back().Fill({0, 0, 16, 16}, t.back().PixelFromColor(0x00FF00));
  mo4D::SetClearColor(t.e(), 1.0f, 0, 0.5f);
  // The numbers are edges, not a size, and the right and bottom ones are exclusive: (7, 7) is
  // cleared and (8, 8) keeps the background.
  mo4D::SetViewport(t.e(), 4, 4, 8, 8);
  ASSERT_TRUE(mo4D::BeginScene(t.e()));
  EXPECT_FALSE(mo4D::BeginScene(t.e()));  // one scene at a time
  mo4D::Clear(t.e());
  mo4D::EndScene(t.e());
  // Channels are cut off, not rounded: 0.5 * 255 = 127.5 gives 0x7F.
  EXPECT_EQ(t.e().d3d.ClearColor3D, 0xFFFF007Fu);
  EXPECT_EQ(t.back().GetPixel(5, 5), t.back().GetPixel(7, 7));
  EXPECT_EQ(t.back().GetPixel(5, 5) & 0xFF, 0xFFu);  // red
  EXPECT_EQ(t.back().GetPixel(3, 3), 0x00FF00u);
  EXPECT_EQ(t.back().GetPixel(8, 8), 0x00FF00u);
}

INSTANTIATE_TEST_SUITE_P(Depth, Mo4D, ::testing::Values(16, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

TEST(Mo4DTextureFormat, ThreePasses) {
  // expected is an index into offered. In the first case 1-5-5-5 wins at depth 16 though it is
  // listed second; in the third, 4-4-4-4 is taken at depth 32 and Xrgb8888 before it is passed
  // over for having no alpha.
  struct Case {
    const char* name;
    std::vector<PixelFormat> offered;
    int depth;
    int32_t expected;
  };
  const Case cases[] = {
      {"16 bits: 1-5-5-5 before 4-4-4-4", {PixelFormat::Argb4444, PixelFormat::Argb1555}, 16, 1},
      {"16 bits: only 4-4-4-4", {PixelFormat::Rgb565, PixelFormat::Argb4444}, 16, 1},
      {"32 bits without a 32-bit alpha format",
       {PixelFormat::Xrgb8888, PixelFormat::Argb4444, PixelFormat::Argb1555},
       32,
       1},
      {"32 bits", {PixelFormat::Argb1555, PixelFormat::Argb8888}, 32, 1},
      {"no alpha at all", {PixelFormat::Rgb565, PixelFormat::Xrgb8888}, 16, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mo4D::ChooseTextureFormat(c.offered, c.depth), c.expected) << c.name;
}

TEST(Mo4DStates, BlendModes) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  struct Case {
    int mode;
    bool blend;
    BlendFactor src, dst;
  };
  const Case cases[] = {
      {2, true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},
      {3, true, BlendFactor::SrcAlpha, BlendFactor::One},
      {4, true, BlendFactor::Zero, BlendFactor::InvSrcAlpha},
      {5, true, BlendFactor::InvDestColor, BlendFactor::Zero},
      {6, true, BlendFactor::DestColor, BlendFactor::SrcAlpha},
      {1, false, BlendFactor::DestColor, BlendFactor::SrcAlpha},  // factors stay
      {7, false, BlendFactor::DestColor, BlendFactor::SrcAlpha},  // nothing changes
  };
  // The modes run on one engine, so the rows depend on their order: modes 1 and 7 are expected to
  // show the factors mode 6 left, and mode 7 the blending that mode 1 turned off.
  for (const Case& c : cases) {
    mo4D::SetBlendMode(t.e(), c.mode);
    const platform::RasterState& r = t.e().d3d.Render;
    EXPECT_EQ(r.alphaBlend, c.blend) << c.mode;
    EXPECT_EQ(r.srcBlend, c.src) << c.mode;
    EXPECT_EQ(r.dstBlend, c.dst) << c.mode;
  }
  // A mode the device cannot blend sets its factors and draws opaque.
  t.e().d3d.BlendModeSupported[1] = 0;
  // Entry 1 of the table answers for mode 3. The destination factor was SrcAlpha before this call,
  // so One proves that the factors are written even though blending stays off.
  mo4D::SetBlendMode(t.e(), 3);
  EXPECT_FALSE(t.e().d3d.Render.alphaBlend);
  EXPECT_EQ(t.e().d3d.Render.dstBlend, BlendFactor::One);
}

TEST(Mo4DStates, FiltersShadingAndAlphaOp) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  struct Case {
    int min, mag;
    int minState, magState;
  };
  // From the second row on, a value other than 1 or 2 comes out as the state the row before left:
  // 3 keeps min at 2, 5 keeps mag at 2, and 0 with -1 keeps 1 and 2.
  const Case cases[] = {{1, -1, 1, 1}, {2, 1, 2, 1}, {3, 2, 2, 2}, {1, 5, 1, 2}, {0, -1, 1, 2}};
  for (const Case& c : cases) {
    mo4D::SetTextureFilter(t.e(), c.min, c.mag);
    EXPECT_EQ(t.e().d3d.MinFilterState, c.minState) << c.min << "," << c.mag;
    EXPECT_EQ(t.e().d3d.MagFilterState, c.magState) << c.min << "," << c.mag;
    EXPECT_EQ(t.e().d3d.Render.minFilter == platform::TextureFilter::Point, c.minState == 1);
    EXPECT_EQ(t.e().d3d.Render.magFilter == platform::TextureFilter::Point, c.magState == 1);
  }
  mo4D::SetShadeMode(t.e(), 3);
  EXPECT_EQ(t.e().d3d.Render.fill, platform::FillMode::Wireframe);
  mo4D::SetShadeMode(t.e(), 1);
  EXPECT_TRUE(t.e().d3d.Render.gouraud);
  mo4D::SetAlphaOp(t.e(), 1);
  EXPECT_TRUE(t.e().d3d.Render.textureAlphaOnly);
  mo4D::SetAlphaOp(t.e(), 2);
  EXPECT_FALSE(t.e().d3d.Render.textureAlphaOnly);
}

TEST(Mo4DKey, KeyColourInTheChosenFormatGivesTheTextureItsAlpha) {
  for (int bits : {16, 32}) {
    D3DTest t(bits);
    ASSERT_TRUE(t.Start3D());
    mo4D::SetColorKey(t.e(), 1.0f, 0, 1.0f);
    EXPECT_EQ(t.e().d3d.TextureKeyColor, bits == 16 ? 0x7C1Fu : 0xFF00FFu);
    int tex = t.MakeTexture(2, 1, [](int x, int) { return x == 0 ? 0xFFFF00FFu : 0xFF00FF00u; });
    ASSERT_NE(tex, 0);
    mo4D::ColorKeyToAlpha(t.e(), tex);
    platform::Surface* s = moDraw::ObjectSurface(t.e(), tex);
    uint32_t alpha = s->Masks().alpha;
    EXPECT_EQ(s->RawPixel(0, 0) & alpha, 0u) << bits;
    EXPECT_EQ(s->RawPixel(1, 0) & alpha, alpha) << bits;
    // A new key gives the texture a new alpha from its colours.
    mo4D::SetColorKey(t.e(), 0, 1.0f, 0);
    mo4D::ColorKeyToAlpha(t.e(), tex);
    EXPECT_EQ(s->RawPixel(0, 0) & alpha, alpha) << bits;
    EXPECT_EQ(s->RawPixel(1, 0) & alpha, 0u) << bits;
    // Image numbers out of range are ignored.
    mo4D::ColorKeyToAlpha(t.e(), -1);
    mo4D::ColorKeyToAlpha(t.e(), 5000);
    EXPECT_EQ(mo4D::CopyMaskToAlpha(t.e(), tex, 5000), 0);
  }
}

// The key is compared in the texture's own layout, converted as the texels themselves were:
// every colour a picture holds can be its key, at either depth.
TEST(Mo4DKey, EveryKeyColourMatchesItsOwnTexels) {
  // c / 255 narrowed to float can fall just short of the exact quotient, so cutting off its
  // product with 255 may give c - 1. At 32 bits such a key would miss its texel.
  auto channel = [](int c) { return static_cast<float>(c / 255.0); };
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    D3DTest t(bits);
    ASSERT_TRUE(t.Start3D());
    // A mid-tone key, and a colour one step of five bits away from it.
    int tex = t.MakeTexture(2, 1, [](int x, int) { return x == 0 ? 0xFFC8A078u : 0xFFC0A078u; });
    ASSERT_NE(tex, 0);
    // The channels spell 0xC8A078, the first texel. In five bits red is 200 >> 3 = 25 against 192
    // >> 3 = 24 for the neighbour, so the two stay distinct at 16 bits as well.
    mo4D::SetColorKey(t.e(), channel(200), channel(160), channel(120));
    mo4D::ColorKeyToAlpha(t.e(), tex);
    platform::Surface* s = moDraw::ObjectSurface(t.e(), tex);
    uint32_t alpha = s->Masks().alpha;
    EXPECT_EQ(s->RawPixel(0, 0) & alpha, 0u);
    EXPECT_EQ(s->RawPixel(1, 0) & alpha, alpha);
    // Every grey level keys its own texel.
    int greys = t.MakeTexture(256, 1, [](int x, int) {
      return 0xFF000000u | uint32_t(x) << 16 | uint32_t(x) << 8 | uint32_t(x);
    });
    ASSERT_NE(greys, 0);
    platform::Surface* g = moDraw::ObjectSurface(t.e(), greys);
    for (int c = 0; c < 256; ++c) {
      mo4D::SetColorKey(t.e(), channel(c), channel(c), channel(c));
      mo4D::ColorKeyToAlpha(t.e(), greys);
      // Checks just the texel of this grey: at 16 bits neighbouring levels share one five-bit
      // value and turn transparent together. The mask comes from the first texture, so both must
      // have the same format.
      ASSERT_EQ(g->RawPixel(c, 0) & alpha, 0u) << "grey " << c;
    }
  }
}

TEST(Mo4DKey, MaskOfAnotherSizeLeavesTheTextureAlone) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  int tex = t.MakeTexture(2, 2, [](int, int) { return 0xFF123456u; });
  int mask = t.MakeObject(3, 2, [](int, int) { return 0u; });
  EXPECT_EQ(mo4D::CopyMaskToAlpha(t.e(), tex, mask), 0);
  EXPECT_EQ(moDraw::ObjectSurface(t.e(), tex)->RawPixel(1, 1) >> 24, 0xFFu);
}

TEST(Mo4DMatrix, ProductMayOverwriteItsFactor) {
  mo4D::Matrix a, b;
  for (int i = 0; i < 16; ++i) {
    a[size_t(i)] = float(i + 1);
    // Small whole numbers keep the float sums exact, so the comparisons need no tolerance. b[0],
    // b[4], b[8] and b[12] are -2, 1, -1 and 2, which makes element 0 of the product -2 + 2 - 3 +
    // 8 = 5.
    b[size_t(i)] = float((i * 7) % 5 - 2);
  }
  mo4D::Matrix separate;
  mo4D::MatrixMultiply(separate, a, b);
  EXPECT_EQ(separate[0], 1 * b[0] + 2 * b[4] + 3 * b[8] + 4 * b[12]);
  mo4D::Matrix aliased = a;
  // The output is also the left factor here and the right one below, so an element stored early
  // must not be read back as input for a later sum.
  mo4D::MatrixMultiply(aliased, aliased, b);
  EXPECT_EQ(aliased, separate);
  mo4D::Matrix right = b;
  mo4D::MatrixMultiply(right, a, right);
  EXPECT_EQ(right, separate);
}

// The screen fade brightens additively or darkens by its strength, clamped to -100..100,
// inside the clip rectangle.
TEST(Mo4DFade, StrengthAndClip) {
  // On a background of 128, strength 50 adds about 127 and already reaches white; -30 leaves 70
  // percent, 128 * 0.7 = 89.6, or 0x5A. 250 and -400 act like 100 and -100.
  struct Case {
    int strength;
    uint32_t expected;  // of a 0x808080 background
  };
  const Case cases[] = {{250, 0xFFFFFF},  {100, 0xFFFFFF},  {50, 0xFFFFFF}, {-30, 0x5A5A5A},
                        {-100, 0x000000}, {-400, 0x000000}, {0, 0x808080}};
  for (const Case& c : cases) {
    D3DTest t;
    ASSERT_TRUE(t.Start3D(16, 16));
    t.e().shell.FadeFlat = mo4D::Flat::Create(t.e());
    t.back().Fill({0, 0, 16, 16}, 0x808080);
    moDraw::SetClip(t.e(), 0, 0, 8, 16);
    ASSERT_TRUE(mo4D::BeginScene(t.e()));
    mo4D::DrawScreenFade(t.e(), -10, -10, 100, 100, c.strength);
    mo4D::EndScene(t.e());
    uint32_t got = t.back().RawPixel(4, 4) & 0xFFFFFF;
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int(got >> shift & 0xFF), int(c.expected >> shift & 0xFF), 1) << c.strength;
    EXPECT_EQ(t.back().RawPixel(12, 4) & 0xFFFFFF, 0x808080u) << "outside the clip";
    EXPECT_FALSE(t.e().d3d.Render.alphaBlend) << "blending is off again";
  }
}

TEST(Mo4DFade, NothingWithoutTheFadeFlatOrOutsideTheScene) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D(8, 8));
  t.back().Fill({0, 0, 8, 8}, 0x808080);
  // Slot 0 counts as no fade flat, like -1 and a number no flat was created for.
  for (int flat : {-1, 0, 77}) {
    t.e().shell.FadeFlat = flat;
    ASSERT_TRUE(mo4D::BeginScene(t.e()));
    mo4D::DrawScreenFade(t.e(), 0, 0, 8, 8, 100);
    mo4D::EndScene(t.e());
  }
  t.e().shell.FadeFlat = mo4D::Flat::Create(t.e());
  mo4D::DrawScreenFade(t.e(), 0, 0, 8, 8, 100);  // no scene begun
  EXPECT_EQ(t.back().RawPixel(3, 3), 0x808080u);
}

TEST(Mo4DRelease, FlatsAndDeviceGo) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  int flat = mo4D::Flat::Create(t.e());
  ASSERT_EQ(flat, 1);
  mo4D::Release(t.e());
  EXPECT_EQ(t.e().d3d.Flats[1].format, mo4D::kFormatFree);
  EXPECT_FALSE(t.e().d3d.Device3D);
  EXPECT_FALSE(mo4D::BeginScene(t.e()));
}

}  // namespace
