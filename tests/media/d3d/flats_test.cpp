/*
 * Checks the 3D layer's flats: how their slots are handed out, what the quad calls write into the
 * vertices, and what reaches the back buffer. Each test builds its own D3DTest, so no flats or
 * textures pass from one test to another. The expected tables rely on one vertex order: bottom
 * left, top left, bottom right, top right. Pixel and binding checks draw between BeginScene and
 * EndScene, while several others read the vertices without a scene.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "media/d3d/d3d_fixture.h"
#include "media/d3d/mo4d.h"

namespace {

TEST(Flats, CreateHandsOutSlotOneFirstAndRefusesAFullTable) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  EXPECT_EQ(mo4D::Flat::Create(t.e()), 1);
  EXPECT_EQ(mo4D::Flat::Create(t.e()), 2);
  mo4D::Flat::Release(t.e(), 1);
  EXPECT_EQ(mo4D::Flat::Create(t.e()), 1);
  // Slots 1 and 2 are in use again by now, so this takes the remaining ones.
  for (int i = 3; i < mo4D::kFlatSlots; ++i) ASSERT_EQ(mo4D::Flat::Create(t.e()), i);
  // Taking the last slot must not warn; only the request after it shows the box, which says that
  // there are too many objects.
  EXPECT_TRUE(t.boxes().empty());
  EXPECT_EQ(mo4D::Flat::Create(t.e()), 0);
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_EQ(t.boxes()[0].text, "オブジェクト数が多過ぎます");
  EXPECT_EQ(mo4D::Flat::Load(t.e(), 4), 0);
  // The camera's slot stays reserved through a release.
  mo4D::Flat::Release(t.e(), 0);
  EXPECT_EQ(t.e().d3d.Flats[0].format, mo4D::kFormatCamera);
}

TEST(Flats, NewQuadDefaults) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  int tex = t.MakeTexture(20, 10, [](int, int) { return 0xFFFFFFFFu; });
  int plain = mo4D::Flat::Create(t.e());
  int textured = mo4D::Flat::Load(t.e(), tex);
  // A textured flat's coordinates are drawn in by 0.01 from each edge, a plain one's are not.
  const float plainUV[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  const float texUV[4][2] = {{0.01f, 0.99f}, {0.01f, 0.01f}, {0.99f, 0.99f}, {0.99f, 0.01f}};
  for (int i = 0; i < 4; ++i) {
    const platform::Vertex3D& p = t.Vertex(plain, i);
    EXPECT_EQ(p.diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(p.specular, 0xFF000000u);
    EXPECT_FLOAT_EQ(p.rhw, 0.99f);
    EXPECT_FLOAT_EQ(p.u, plainUV[i][0]) << i;
    EXPECT_FLOAT_EQ(p.v, plainUV[i][1]) << i;
    EXPECT_FLOAT_EQ(t.Vertex(textured, i).u, texUV[i][0]) << i;
    EXPECT_FLOAT_EQ(t.Vertex(textured, i).v, texUV[i][1]) << i;
  }
  const mo4D::Flat& f = t.e().d3d.Flats[size_t(textured)];
  EXPECT_EQ(f.image, tex);
  EXPECT_EQ(f.w, 20);
  EXPECT_EQ(f.h, 10);
  // Two triangles that share the edge from vertex 1 to vertex 2 and are wound the same way.
  EXPECT_EQ(f.indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(t.e().d3d.Flats[size_t(plain)].image, -1);
  // An image number outside the table leaves the flat untextured.
  EXPECT_EQ(t.e().d3d.Flats[size_t(mo4D::Flat::Load(t.e(), 99999))].image, -1);
}

TEST(Flats, CornerColoursAndAlpha) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  int f = mo4D::Flat::Create(t.e());
  struct Case {
    void (*set)(Engine&, int, float, float, float);
    int vertex;
  };
  const Case cases[] = {{mo4D::SetQuadColorTopLeft, 1},
                        {mo4D::SetQuadColorTopRight, 3},
                        {mo4D::SetQuadColorBottomLeft, 0},
                        {mo4D::SetQuadColorBottomRight, 2}};
  // Each round starts from white, so a call that touched a second corner would show.
  for (const Case& c : cases) {
    mo4D::SetQuadColor(t.e(), f, 1, 1, 1);
    c.set(t.e(), f, 1, 0, 0);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(t.Vertex(f, i).diffuse, i == c.vertex ? 0xFFFF0000u : 0xFFFFFFFFu)
          << "vertex " << i << " after setting " << c.vertex;
  }
  mo4D::SetQuadColor(t.e(), f, 1, 1, 1);
  mo4D::SetQuadAlpha(t.e(), f, 0.5f);
  // 0.5 * 255 is 127.5, cut to 127 or 0x7F; the colour bytes stay as they were.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.Vertex(f, i).diffuse, 0x7FFFFFFFu);
  // A channel above 1 spills into the next byte of the colour word.
  mo4D::SetQuadColor(t.e(), f, 0, 2.0f, 0);
  // 2.0 * 255 is 510 or 0x1FE, so green's byte holds 0xFE and the carry puts 1 into red's. The
  // alpha set before is kept.
  EXPECT_EQ(t.Vertex(f, 0).diffuse, 0x7F000000u | (510u << 8));
}

TEST(Flats, LocksNestAndBadFlatsAreIgnored) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  int f = mo4D::Flat::Create(t.e());
  EXPECT_EQ(mo4D::LockVertexBuffer(t.e(), f, 1), 1);
  EXPECT_EQ(mo4D::LockVertexBuffer(t.e(), f, 1), 1);
  // The field is one less than the locks held: 1 after two locks, -1 when there are none.
  EXPECT_EQ(t.e().d3d.Flats[size_t(f)].lock, 1);
  mo4D::UnlockVertexBuffer(t.e(), f);
  // The first unlock leaves one lock, so the pointer must still be there.
  EXPECT_NE(t.e().d3d.Flats[size_t(f)].locked, nullptr);
  mo4D::UnlockVertexBuffer(t.e(), f);
  EXPECT_EQ(t.e().d3d.Flats[size_t(f)].locked, nullptr);
  EXPECT_EQ(t.e().d3d.Flats[size_t(f)].lock, -1);
  // A negative number, the camera's slot, large numbers and 7, which no Create in this test handed
  // out.
  for (int bad : {-1, 0, 4096, 1 << 30, 7}) {
    EXPECT_EQ(mo4D::LockVertexBuffer(t.e(), bad, 1), 0) << bad;
    mo4D::SetQuadColor(t.e(), bad, 1, 0, 0);
    mo4D::SetQuadPositions(t.e(), bad, 0, 0, 1, 0, 0, 1, 1, 1);
    mo4D::DrawQuadRotated(t.e(), 0, 0, 1, bad, 0, 0, 1, 1, 1, 1, 0);
    mo4D::DrawFlat(t.e(), bad);
    mo4D::Flat::Release(t.e(), bad);
  }
  EXPECT_EQ(t.e().d3d.PrimitiveCount, 0);
}

TEST(Flats, RotatedQuadAtAngleZeroLiesOnItsRectangle) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  int tex = t.MakeTexture(32, 16, [](int, int) { return 0xFFFFFFFFu; });
  int f = mo4D::Flat::Load(t.e(), tex);
  ASSERT_TRUE(mo4D::BeginScene(t.e()));
  mo4D::DrawQuadRotated(t.e(), 10, 20, 0, f, 0, 0, 32, 16, 30, 12, 0);
  const float at[4][2] = {{10, 32}, {10, 20}, {40, 32}, {40, 20}};
  // The rectangle starts at (10, 20) and is 30 by 12, so its far edges are x = 40 and y = 32.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(t.Vertex(f, i).x, at[i][0]) << i;
    EXPECT_FLOAT_EQ(t.Vertex(f, i).y, at[i][1]) << i;
  }
  // A quarter turn about the centre (25, 26).
  mo4D::DrawQuadRotated(t.e(), 10, 20, 1.5707963267948966f, f, 0, 0, 32, 16, 30, 12, 0);
  // From the centre this corner lies at (-15, -6); the turn takes it to (6, -15), which is (31,
  // 11) on the screen. Sine and cosine are rounded, hence the tolerance.
  EXPECT_NEAR(t.Vertex(f, 1).x, 25 + 6, 1e-4);  // top-left goes to the top right
  EXPECT_NEAR(t.Vertex(f, 1).y, 26 - 15, 1e-4);
  mo4D::EndScene(t.e());
}

TEST(Flats, MirroredTextureCoordinates) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  int tex = t.MakeTexture(16, 8, [](int, int) { return 0xFFFFFFFFu; });
  int f = mo4D::Flat::Load(t.e(), tex);
  struct Case {
    int flip;
    float uLeft, uRight, vTop, vBottom;
  };
  // The source runs from (0, 2) to (8, 6) in a 16 x 8 texture. Unmirrored, half a texel is added
  // to both the place and the size, as in 8.5 / 16.5; mirrored, it is taken from both, as in 7.5 /
  // 15.5.
  const float l = 0.5f / 16.5f, r = 8.5f / 16.5f, tp = 2.5f / 8.5f, b = 6.5f / 8.5f;
  const float ml = 7.5f / 15.5f, mr = -0.5f / 15.5f, mt = 5.5f / 7.5f, mb = 1.5f / 7.5f;
  // Flip 1 swaps left and right, 2 top and bottom, 3 both. The value 9 must act like 0, so its low
  // bit may not be read as a flag.
  const Case cases[] = {{0, l, r, tp, b},
                        {1, ml, mr, tp, b},
                        {2, l, r, mt, mb},
                        {3, ml, mr, mt, mb},
                        {9, l, r, tp, b}};
  for (const Case& c : cases) {
    mo4D::DrawQuadRotated(t.e(), 0, 0, 0, f, 0, 2, 8, 6, 8, 4, c.flip);
    EXPECT_FLOAT_EQ(t.Vertex(f, 1).u, c.uLeft) << c.flip;
    EXPECT_FLOAT_EQ(t.Vertex(f, 3).u, c.uRight) << c.flip;
    EXPECT_FLOAT_EQ(t.Vertex(f, 1).v, c.vTop) << c.flip;
    EXPECT_FLOAT_EQ(t.Vertex(f, 0).v, c.vBottom) << c.flip;
  }
}

TEST(Flats, SameImageInARowBindsOnce) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  int a = t.MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
  int b = t.MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
  int fa1 = mo4D::Flat::Load(t.e(), a), fa2 = mo4D::Flat::Load(t.e(), a);
  int fb = mo4D::Flat::Load(t.e(), b);
  // Starts from a number that should match neither image, so that the first draw has to bind.
  t.e().d3d.BoundTexture = 0xFFFF;
  ASSERT_TRUE(mo4D::BeginScene(t.e()));
  mo4D::DrawFlat(t.e(), fa1);
  mo4D::DrawFlat(t.e(), fa2);
  EXPECT_EQ(t.e().d3d.TextureBinds, 1);
  mo4D::DrawFlat(t.e(), fb);
  mo4D::DrawFlat(t.e(), fa1);
  // Only the last texture is remembered: going to `b` binds once and coming back to `a` binds
  // again.
  EXPECT_EQ(t.e().d3d.TextureBinds, 3);
  // Four draws of six indices each.
  EXPECT_EQ(t.e().d3d.PrimitiveCount, 24);
  mo4D::EndScene(t.e());
}

// A textured quad of the picture's size with point filtering shows the picture as a blit
// would, at both depths. With the layer's dithering (on from start-up) a 16-bit texture's
// green, which has a bit less than the screen's, falls between two screen levels and is
// dithered between them; red and blue stay exact.
TEST(Flats, DrawQuadAtPictureSizeMatchesTheBlit) {
  for (bool dither : {false, true})
    for (int bits : {16, 32}) {
      D3DTest t(bits);
      ASSERT_TRUE(t.Start3D(48, 32));
      EXPECT_TRUE(t.e().d3d.Render.dither);
      t.e().d3d.Render.dither = dither;
      auto colour = [](int x, int y) {
        // Steps of 16 and 20 stay distinct with five bits a channel, so a picture shifted by one
        // pixel would not match.
        return 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 20) << 8 | uint32_t(x * y * 3);
      };
      int tex = t.MakeTexture(12, 9, colour);
      int f = mo4D::Flat::Load(t.e(), tex);
      mo4D::SetTextureFilter(t.e(), 1, 1);
      ASSERT_TRUE(mo4D::BeginScene(t.e()));
      mo4D::DrawQuad(t.e(), 5, 7, f, 0, 0, 12, 9);
      mo4D::EndScene(t.e());
      platform::Surface* s = moDraw::ObjectSurface(t.e(), tex);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
          // The 12 x 9 picture drawn at (5, 7) ends before x = 17 and y = 16; every pixel outside
          // must stay black.
          bool inside = x >= 5 && x < 17 && y >= 7 && y < 16;
          uint32_t expected = inside ? t.back().PixelFromColor(s->GetPixel(x - 5, y - 7)) : 0;
          uint32_t got = t.back().RawPixel(x, y) & 0xFFFFFF;
          if (dither && bits == 16) {
            // The mask 0xF81F picks red and blue out of a 565 pixel; green is compared apart and
            // may be one of its 64 levels off.
            ASSERT_EQ(got & 0xF81F, expected & 0xF81F) << "at " << x << "," << y;
            int green = int(got >> 5 & 63), wanted = int(expected >> 5 & 63);
            ASSERT_LE(std::abs(green - wanted), 1)
                << "at " << x << "," << y << ": " << green << " for " << wanted;
          } else {
            ASSERT_EQ(got, expected & 0xFFFFFF) << bits << " bits at " << x << "," << y;
          }
        }
    }
}

TEST(Flats, SourceRectKeepsThePlaceAndSetsSizeAndCoordinates) {
  D3DTest t;
  ASSERT_TRUE(t.Start3D());
  int tex = t.MakeTexture(16, 16, [](int, int) { return 0xFFFFFFFFu; });
  int f = mo4D::Flat::Load(t.e(), tex);
  mo4D::Flat& flat = t.e().d3d.Flats[size_t(f)];
  flat.x = 3;
  flat.y = 4;
  mo4D::SetQuadSourceRect(t.e(), f, 4, 0, 12, 8);
  EXPECT_EQ(flat.w, 8);
  EXPECT_EQ(flat.h, 8);
  // Vertex 2 is the bottom right corner: the flat's place (3, 4) plus the new size of 8 x 8 gives
  // (11, 12).
  EXPECT_FLOAT_EQ(t.Vertex(f, 2).x, 11);
  EXPECT_FLOAT_EQ(t.Vertex(f, 2).y, 12);
  EXPECT_FLOAT_EQ(t.Vertex(f, 1).u, 4.5f / 16.5f);
  EXPECT_FLOAT_EQ(t.Vertex(f, 0).v, 8.5f / 16.5f);
}

}  // namespace
