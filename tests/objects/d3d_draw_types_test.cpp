/*
 * Draws a sprite through a textured flat with the 3D draw types and checks the vertices, the blend
 * state, the number of indices and the resulting pixels. Sprite3D starts the display, builds the
 * texture and flat, and gives object 0 defaults that show the whole image once at full size and
 * alpha. Its Draw wraps one routine call in a scene. All quads of a flat reuse the same four
 * vertices, so after a draw they hold the last quad. The plane geometry tests cover the arithmetic
 * behind the free quad.
 */
#include "objects/d3d_draw_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "media/d3d/d3d_fixture.h"
#include "objects/plane_geometry.h"

namespace {

// A started display with 3D in use, one sprite (object 0) whose flat is textured with a
// w x h image, and the draw table filled with the 3D types.
class Sprite3D {
 public:
  // Returns early if 3D cannot be started, leaving ok() false and no flat or table set up, so a
  // test must check ok() before anything else.
  explicit Sprite3D(int bits = 32, int width = 64, int height = 48, int tw = 16, int th = 8)
      : t_(bits) {
    ok_ = t_.Start3D(width, height);
    if (!ok_) return;
    e().objects.ObjectTable.resize(2);
    // Red grows with x and green with y, so in the default 16 x 8 image every texel differs and
    // none is black: red runs from 7 to 127 and green from 15 to 127.
    texture_ = t_.MakeTexture(tw, th, [](int x, int y) {
      return 0xFF000000u | uint32_t(x * 8 + 7) << 16 | uint32_t(y * 16 + 15) << 8 | 0x40;
    });
    flat_ = mo4D::Flat::Load(e(), texture_);
    // Indexed by object number; 0 means the object has no flat.
    e().scene.ObjectFlatTable = {flat_, 0};
    // Has to follow Start3D, since the 3D types are entered only while 3D is in use.
    InitDrawTable(e());
    ObjectRecord& o = sprite();
    o.Set(field::dDrawFn, 35);
    o.Set(field::dZoom, 100.0f);
    o.Set(field::dBlend, 100);
    o.Set(field::dDrawX1, 0);
    o.Set(field::dDrawY1, 0);
    o.Set(field::dDrawX2, tw);
    o.Set(field::dDrawY2, th);
    o.Set(field::CellWidth, tw);
    o.Set(field::CellHeight, th);
    o.Set(field::SheetColumns, 1);
  }
  bool ok() const { return ok_; }
  Engine& e() { return t_.e(); }
  D3DTest& t() { return t_; }
  ObjectRecord& sprite() { return e().objects.ObjectTable[0]; }
  int flat() const { return flat_; }
  int texture() const { return texture_; }
  // Vertex 1 is the top left corner, 3 the top right, 0 the bottom left and 2 the bottom right.
  const platform::Vertex3D& V(int i) { return t_.Vertex(flat_, i); }

  // Draws object 0 inside a 3D scene.
  void Draw(int type) {
    sprite().Set(field::dDrawFn, type);
    // A failed assertion here leaves Draw only; the calling test goes on to its own checks.
    ASSERT_TRUE(mo4D::BeginScene(e()));
    CallDrawRoutine(e(), 0);
    mo4D::EndScene(e());
  }

 private:
  D3DTest t_;
  bool ok_ = false;
  int texture_ = 0;
  int flat_ = 0;
};

TEST(Draw3D, TableHoldsTheThreeDTypesOnlyWithThreeD) {
  Sprite3D s;
  ASSERT_TRUE(s.ok());
  const int types[] = {35, 36, 41, 42, 43, 44, 45, 46, 47, 48};
  for (int type : types) EXPECT_NE(s.e().objects.DrawTable[size_t(type)], &DoNothing) << type;
  EXPECT_EQ(s.e().objects.DrawTable[40], &DoNothing);
  // Changing the flag does not touch the table; the types turn into DoNothing when the table is
  // filled again. Type 40 is DoNothing either way.
  s.e().script.s3DFlg = 0;
  InitDrawTable(s.e());
  for (int type : types) EXPECT_EQ(s.e().objects.DrawTable[size_t(type)], &DoNothing) << type;
}

// One turn and a quarter is reduced to a quarter, and the reduced angle is stored in the record.
// The top left corner is (-8, -4) from the centre and turns to (4, -8), which is clockwise on the
// screen.
TEST(Draw3D, SpriteTurnsByItsMaskedAngle) {
  Sprite3D s;
  ASSERT_TRUE(s.ok());
  int32_t steps = s.e().angles.AngleSteps;
  s.sprite().Set(field::dXdwpos, 20.0f);
  s.sprite().Set(field::dYdwpos, 10.0f);
  s.sprite().Set(field::dAngle, steps + steps / 4);
  s.Draw(35);
  EXPECT_EQ(s.sprite().Get(field::dAngle), steps / 4);
  // A quarter turn about the centre (28, 14) of the 16 x 8 cell.
  EXPECT_NEAR(s.V(1).x, 28 + 4, 1e-4);
  EXPECT_NEAR(s.V(1).y, 14 - 8, 1e-4);
  s.sprite().Set(field::dAngle, 0);
  s.Draw(35);
  // Unturned, the corners are the position plus the cell: 20 + 16 = 36 and 10 + 8 = 18.
  EXPECT_FLOAT_EQ(s.V(1).x, 20);
  EXPECT_FLOAT_EQ(s.V(2).x, 36);
  EXPECT_FLOAT_EQ(s.V(2).y, 18);
}

TEST(Draw3D, ZoomAndPixelSnapping) {
  struct Case {
    float zoom, x;
    int min, mag;
    float left, width;
  };
  // Filter 1 is point and 2 linear. Up to full size the magnification filter decides at zoom 100
  // and the minification filter below it. At zoom 50 the 16-pixel cell shrinks to 8 about its
  // centre 18.7, so the left edge is 14.7, which point minification lowers to 14.
  const Case cases[] = {
      {100, 10.7f, 1, 1, 10, 16},                     // point: whole pixels
      {100, 10.7f, 1, 2, 10.7f, 16},                  // linear magnification: as it is
      {100.5f, 10.0f, 2, 2, 10 + 8 - 8.04f, 16.08f},  // 1.005 about the centre
      {50, 10.7f, 1, 2, 14, 8},                       // minified with point minification
      {50, 10.7f, 2, 1, 14.7f, 8},
  };
  for (const Case& c : cases) {
    Sprite3D s;
    ASSERT_TRUE(s.ok());
    mo4D::SetTextureFilter(s.e(), c.min, c.mag);
    s.sprite().Set(field::dZoom, c.zoom);
    s.sprite().Set(field::dXdwpos, c.x);
    s.Draw(35);
    EXPECT_NEAR(s.V(1).x, c.left, 1e-4) << c.zoom << " " << c.min << c.mag;
    EXPECT_NEAR(s.V(3).x - s.V(1).x, c.width, 1e-4) << c.zoom;
  }
}

// One quad is 6 indices. Type 48 draws a second quad when dBlend is not 0, additive for positive
// and inverting for negative values, and the state checked is that of the last quad. The alpha
// byte comes from the size of dBlend: 50% of 255 is 0x7F and 30% is 0x4C. For type 48 at 0 the
// single quad has full alpha.
TEST(Draw3D, BlendModesAndAlphaOfEachType) {
  struct Case {
    int type;
    int32_t blend;
    platform::BlendFactor src, dst;
    uint32_t alphaByte;
    int32_t indices;  // drawn this frame
  };
  using F = platform::BlendFactor;
  const Case cases[] = {
      {35, 50, F::SrcAlpha, F::InvSrcAlpha, 0x7F, 6}, {36, 100, F::SrcAlpha, F::One, 0xFF, 6},
      {41, 100, F::DestColor, F::SrcAlpha, 0xFF, 6},  {48, 0, F::SrcAlpha, F::InvSrcAlpha, 0xFF, 6},
      {48, 50, F::SrcAlpha, F::One, 0x7F, 12},        {48, -30, F::InvDestColor, F::Zero, 0x4C, 12},
  };
  for (const Case& c : cases) {
    Sprite3D s;
    ASSERT_TRUE(s.ok());
    s.sprite().Set(field::dBlend, c.blend);
    s.Draw(c.type);
    const platform::RasterState& r = s.e().d3d.Render;
    EXPECT_TRUE(r.alphaBlend) << c.type;
    EXPECT_EQ(r.srcBlend, c.src) << c.type << " " << c.blend;
    EXPECT_EQ(r.dstBlend, c.dst) << c.type << " " << c.blend;
    EXPECT_EQ(s.V(0).diffuse >> 24, c.alphaByte) << c.type << " " << c.blend;
    EXPECT_EQ(s.e().d3d.PrimitiveCount, c.indices) << c.type << " " << c.blend;
  }
}

// At alpha 100, zoom 100 and point filters the sprite shows its frame as a blit would. With
// the layer's dithering a 16-bit texture's green (a bit short of the screen's) lies between
// two screen levels and is dithered between them.
TEST(Draw3D, SpriteAtFullAlphaShowsItsFrame) {
  for (bool dither : {false, true})
    for (int bits : {16, 32}) {
      Sprite3D s(bits);
      ASSERT_TRUE(s.ok());
      s.e().d3d.Render.dither = dither;
      mo4D::SetTextureFilter(s.e(), 1, 1);
      s.sprite().Set(field::dXdwpos, 7.0f);
      s.sprite().Set(field::dYdwpos, 5.0f);
      s.Draw(35);
      platform::Surface& back = s.t().back();
      platform::Surface* tex = moDraw::ObjectSurface(s.e(), s.texture());
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          // The 16 x 8 image at (7, 5) covers columns 7 to 22 and rows 5 to 12; all other pixels
          // must stay 0.
          bool inside = x >= 7 && x < 23 && y >= 5 && y < 13;
          uint32_t expected = inside ? back.PixelFromColor(tex->GetPixel(x - 7, y - 5)) : 0;
          uint32_t got = back.RawPixel(x, y) & 0xFFFFFF;
          if (dither && bits == 16) {
            // The mask keeps red and blue of a 5-6-5 pixel, which must match exactly; the 6 green
            // bits between them may be one level off.
            ASSERT_EQ(got & 0xF81F, expected & 0xF81F) << "at " << x << "," << y;
            ASSERT_LE(std::abs(int(got >> 5 & 63) - int(expected >> 5 & 63)), 1)
                << "at " << x << "," << y;
          } else {
            ASSERT_EQ(got, expected & 0xFFFFFF) << bits << " bits at " << x << "," << y;
          }
        }
    }
}

TEST(Draw3D, ObjectsWithoutAFlatDrawNothing) {
  Sprite3D s;
  ASSERT_TRUE(s.ok());
  // Covers an entry of 0, an empty table, a negative number and numbers under which no flat was
  // loaded. All types run against each table, and the count has to stay 0 over all of them.
  for (std::vector<int32_t> table :
       {std::vector<int32_t>{0, 0}, std::vector<int32_t>{}, std::vector<int32_t>{-5, 0},
        std::vector<int32_t>{9999, 0}, std::vector<int32_t>{77, 0}}) {
    s.e().scene.ObjectFlatTable = table;
    for (int type : {35, 36, 41, 42, 43, 44, 45, 46, 47, 48}) s.Draw(type);
  }
  EXPECT_EQ(s.e().d3d.PrimitiveCount, 0);
  EXPECT_EQ(s.t().back().RawPixel(1, 1), 0u);
}

TEST(Draw3D, NumberDrawsOneQuadPerDigitAndTheMinus) {
  struct Case {
    int32_t value;
    int32_t quads;
  };
  // Zero still has one digit. INT32_MIN has ten digits and a minus, and its magnitude does not fit
  // an int32_t, so negating it in that type would overflow.
  const Case cases[] = {{0, 1}, {7, 1}, {305, 3}, {-305, 4}, {INT32_MIN, 11}};
  for (const Case& c : cases) {
    Sprite3D s(32, 64, 48, 64, 8);
    ASSERT_TRUE(s.ok());
    s.sprite().Set(field::SheetColumns, 11);
    s.sprite().Set(field::CellWidth, 5);
    s.sprite().Set(field::l(0), c.value);
    s.Draw(42);
    EXPECT_EQ(s.e().d3d.PrimitiveCount, c.quads * 6) << c.value;
  }
  Sprite3D s;
  ASSERT_TRUE(s.ok());
  // Without columns a digit has no cell to show, so the number is left out altogether.
  s.sprite().Set(field::SheetColumns, 0);  // no cells
  s.Draw(43);
  EXPECT_EQ(s.e().d3d.PrimitiveCount, 0);
}

TEST(Draw3D, NumberDigitsStepLeftFromTheUnits) {
  Sprite3D s(32, 64, 48, 64, 8);
  ASSERT_TRUE(s.ok());
  s.sprite().Set(field::SheetColumns, 10);
  s.sprite().Set(field::CellWidth, 6);
  s.sprite().Set(field::dGapSz, 2);
  s.sprite().Set(field::dXdwpos, 40.0f);
  s.sprite().Set(field::l(0), 12);
  s.Draw(42);
  // The last quad drawn is the tens digit, one cell and gap left of the units, showing
  // cell 1.
  EXPECT_FLOAT_EQ(s.V(1).x, 40 - 8);
  // Cell 1 starts at texel 6 of the 64-pixel texture; the half texel is part of the texture
  // mapping expected here.
  EXPECT_FLOAT_EQ(s.V(1).u, (6 + 0.5f) / 64.5f);
}

TEST(Draw3D, TextDrawsOneQuadACharacter) {
  struct Case {
    const char* label;
    int32_t quads;
  };
  // The label is a format for l(0) = 42: "%d" gives two characters and "%05d!" gives "00042!",
  // six. The tab gets no quad, so "AB\tC" counts three.
  const Case cases[] = {{"", 0}, {"%d", 2}, {"AB\tC", 3}, {"%05d!", 6}};
  for (const Case& c : cases) {
    Sprite3D s(32, 64, 48, 64, 64);
    ASSERT_TRUE(s.ok());
    s.sprite().SetLabel(c.label);
    // Set after the label, so that the last byte holds a character; drawing must zero it even when
    // the text ends earlier or is empty.
    s.sprite().Set(RecordField<uint8_t>{field::kLabel + 11}, uint8_t{'x'});
    // 16 columns of 4 pixels on a 64 x 64 texture make 256 cells, one for each byte value.
    s.sprite().Set(field::SheetColumns, 16);
    s.sprite().Set(field::CellWidth, 4);
    s.sprite().Set(field::CellHeight, 4);
    s.sprite().Set(field::l(0), 42);
    s.Draw(46);
    EXPECT_EQ(s.e().d3d.PrimitiveCount, c.quads * 6) << c.label;
    EXPECT_EQ(s.sprite().Get(RecordField<uint8_t>{field::kLabel + 11}), 0) << c.label;
  }
}

TEST(Draw3D, FreeQuadTakesItsCornersAndPutsRhwBack) {
  Sprite3D s;
  ASSERT_TRUE(s.ok());
  // Order is top left, top right, bottom left, bottom right, each as x and y in f(0) to f(7).
  const float corners[8] = {10, 5, 30, 5, 2, 40, 38, 40};  // a trapezoid
  for (uint32_t i = 0; i < 8; ++i) s.sprite().Set(field::f(i), corners[i]);
  s.Draw(44);
  EXPECT_FLOAT_EQ(s.V(1).x, 10);
  EXPECT_FLOAT_EQ(s.V(3).x, 30);
  EXPECT_FLOAT_EQ(s.V(0).x, 2);
  EXPECT_FLOAT_EQ(s.V(2).y, 40);
  // The free quad changes rhw for its perspective. Since the flat keeps its vertices, leftover
  // weights would distort the next quad drawn through it.
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s.V(i).rhw, 1.0f) << i;
  EXPECT_EQ(s.e().d3d.PrimitiveCount, 6);
  EXPECT_NE(s.t().back().RawPixel(20, 20), 0u);
  // Corners that are not numbers draw nothing and harm nothing.
  s.sprite().Set(field::f(0), std::nanf(""));
  s.sprite().Set(field::f(7), INFINITY);
  s.Draw(45);
}

// A corner's weight matches the distance from the crossing of the diagonals to its horizontal
// edge. In the trapezoid they cross at (20, 20/3), which is 20/3 below the top and 40/3 above the
// bottom, the same 1 to 2 ratio as the widths 20 and 40. Four equal corners have no usable
// crossing and get 1 each.
TEST(PlaneGeometry, RhwWeights) {
  struct Case {
    const char* name;
    PlanePoint tl, tr, bl, br;
    std::array<float, 4> expected;
  };
  const Case cases[] = {
      {"rectangle: half its height each", {0, 0}, {40, 0}, {0, 20}, {40, 20}, {10, 10, 10, 10}},
      {"trapezoid with a top half the bottom",
       {10, 0},
       {30, 0},
       {0, 20},
       {40, 20},
       {20 / 3.0f, 20 / 3.0f, 40 / 3.0f, 40 / 3.0f}},
      {"parallelogram: all equal", {10, 0}, {50, 0}, {0, 20}, {40, 20}, {0, 0, 0, 0}},
      {"one point", {3, 3}, {3, 3}, {3, 3}, {3, 3}, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    std::array<float, 4> w = QuadRhwWeights(c.tl, c.tr, c.bl, c.br);
    // An expected 0 is a marker: the weights only have to equal each other, whatever their size.
    if (c.expected[0] == 0) {
      for (int i = 1; i < 4; ++i) EXPECT_NEAR(w[size_t(i)], w[0], 1e-4) << c.name;
      continue;
    }
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(w[i], c.expected[i], 1e-4) << c.name << " " << i;
  }
}

TEST(PlaneGeometry, LinesMeetOrAreParallel) {
  PlanePoint p;
  EXPECT_TRUE(LineIntersection(p, {0, 0}, {10, 10}, {0, 10}, {10, 0}));
  EXPECT_FLOAT_EQ(p.x, 5);
  EXPECT_FLOAT_EQ(p.y, 5);
  EXPECT_FALSE(LineIntersection(p, {0, 0}, {10, 0}, {0, 5}, {10, 5}));
  // Left of the direction from a to b on the screen is positive.
  EXPECT_GT(SignedLineDistance({0, 0}, {10, 0}, {5, -3}), 0);
  EXPECT_NEAR(SignedLineDistance({0, 0}, {10, 0}, {5, 3}), -3, 1e-9);
  EXPECT_NEAR(LineDistance({0, 0}, {10, 0}, {5, 3}), 3, 1e-9);
  // A line given by two equal points has no direction, and the distance is reported as 0.
  EXPECT_EQ(SignedLineDistance({2, 2}, {2, 2}, {5, 3}), 0);
}

TEST(Draw3D, TiledBackgroundCoversTheScreenAndScrolls) {
  Sprite3D s(32, 640, 480, 64, 64);
  ASSERT_TRUE(s.ok());
  s.e().shell.FrameDelta = 1.0f;
  ASSERT_TRUE(mo4D::BeginScene(s.e()));
  // Each call scrolls by -30 and the offset wraps by the 64-pixel tile: -90 + 64 = -26, then -56.
  const float expected[] = {-30, -60, -26, -56};
  for (float ox : expected) {
    // The count adds up over the scene, so it is reset to measure one call.
    s.e().d3d.PrimitiveCount = 0;
    DrawTiledBackground3D(s.e(), -30, 0, 0, 0, s.flat(), 0, 0, 64, 64, 0);
    // 13 columns and 10 rows, each three more than the whole tiles that fit in 640 x 480, stay the
    // same at every offset.
    EXPECT_EQ(s.e().d3d.PrimitiveCount, 13 * 10 * 6);
    EXPECT_FLOAT_EQ(s.sprite().Get(field::TileScrollX), ox);
  }
  s.e().d3d.PrimitiveCount = 0;
  DrawTiledBackground3D(s.e(), -30, 0, 0, 0, s.flat(), 10, 10, 10, 40, 0);  // no width
  EXPECT_EQ(s.e().d3d.PrimitiveCount, 0);
  // An empty source rectangle returns before scrolling, so the offset keeps its last value.
  EXPECT_FLOAT_EQ(s.sprite().Get(field::TileScrollX), -56);
  mo4D::EndScene(s.e());
  EXPECT_NE(s.t().back().RawPixel(639, 479), 0u);
}

}  // namespace

namespace {

// The size limit of the software tiled layers guards their work image; through a flat the
// quads need no work image, so a large stretch size still draws.
TEST(Draw3D, TiledFlatLayersIgnoreTheStretchSize) {
  for (int type : {27, 28}) {
    SCOPED_TRACE(type);
    Sprite3D s(32, 640, 480, 64, 64);
    ASSERT_TRUE(s.ok());
    s.e().shell.ScreenWidth = 640;
    s.e().shell.ScreenHeight = 480;
    s.sprite().Set(field::dDrawX2, 64);
    s.sprite().Set(field::dDrawY2, 64);
    // One pixel wider than the screen, and with the next line far taller, so both directions
    // exceed it.
    s.sprite().Set(field::dSXsiz, 641);
    s.sprite().Set(field::dSYsiz, 4000);
    s.e().d3d.PrimitiveCount = 0;
    s.Draw(type);
    // The same 130 quads as for a 64 x 64 tile, so the grid follows the source rectangle and not
    // the stretch size.
    EXPECT_EQ(s.e().d3d.PrimitiveCount, 13 * 10 * 6);
  }
}

}  // namespace
