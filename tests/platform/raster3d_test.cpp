#include "platform/raster3d/raster3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/raster3d/raster3d_pixels.h"

namespace {

using platform::BlendFactor;
using platform::PixelFormat;
using platform::Raster3D;
using platform::RasterState;
using platform::Surface;
using platform::TextureFilter;
using platform::Vertex3D;

const uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};

// A quad in the flats' vertex order (bottom-left, top-left, bottom-right, top-right) with
// texture coordinates for its top-left and bottom-right corners.
struct Quad {
  Vertex3D v[4];
};

Quad MakeQuad(float l, float t, float r, float b, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1, uint32_t diffuse = 0xFFFFFFFF, float z = 0) {
  Quad q;
  q.v[0] = {l, b, z, 1, diffuse, 0xFF000000, u0, v1};
  q.v[1] = {l, t, z, 1, diffuse, 0xFF000000, u0, v0};
  q.v[2] = {r, b, z, 1, diffuse, 0xFF000000, u1, v1};
  q.v[3] = {r, t, z, 1, diffuse, 0xFF000000, u1, v0};
  return q;
}

size_t Draw(Raster3D& r, Surface& target, const Quad& q, const Surface* texture,
            const RasterState& s) {
  return r.DrawIndexed(target, q.v, 4, kQuadIndices, 6, texture, s);
}

Surface Pattern(int w, int h, PixelFormat f) {
  Surface s(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      s.SetPixel(x, y,
                 uint32_t((x * 37 + y * 11) & 0xFF) | uint32_t((x * 5) & 0xFF) << 8 |
                     uint32_t((y * 23) & 0xFF) << 16);
  return s;
}

RasterState PointState() {
  RasterState s;
  s.minFilter = s.magFilter = TextureFilter::Point;
  return s;
}

std::string Where(int x, int y) { return "at " + std::to_string(x) + "," + std::to_string(y); }

// With point sampling, a quad whose pixel centres fall on texel centres copies the texture
// exactly as a blit would, at either colour depth.
TEST(Raster3D, AxisAlignedQuadEqualsBlit) {
  for (PixelFormat f : {PixelFormat::Rgb565, PixelFormat::Xrgb8888}) {
    Surface texture = Pattern(16, 12, f);
    Surface drawn(40, 30, f), blitted(40, 30, f);
    Raster3D r(40, 30);
    Draw(r, drawn, MakeQuad(5 - 0.5f, 7 - 0.5f, 21 - 0.5f, 19 - 0.5f), &texture, PointState());
    ASSERT_EQ(blitted.BltFast(5, 7, texture, {0, 0, 16, 12}, false), platform::BlitResult::Ok);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(drawn.RawPixel(x, y), blitted.RawPixel(x, y)) << Where(x, y);
  }
}

TEST(Raster3D, HalfTurnQuadShowsTheTextureUpsideDown) {
  Surface texture = Pattern(8, 6, PixelFormat::Xrgb8888);
  Surface target(8, 6, PixelFormat::Xrgb8888);
  Raster3D r(8, 6);
  // The corners turned by half a turn: what was top-left now lies bottom-right.
  Draw(r, target, MakeQuad(-0.5f, -0.5f, 7.5f, 5.5f, 1, 1, 0, 0), &texture, PointState());
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(target.RawPixel(x, y) & 0xFFFFFF, texture.RawPixel(7 - x, 5 - y) & 0xFFFFFF)
          << Where(x, y);
}

// Depth test less-or-equal: a nearer quad hides a farther one drawn after it; at equal depth
// the later one wins.
TEST(Raster3D, DepthOrder) {
  struct Case {
    float firstZ, secondZ;
    uint32_t expected;
  };
  const Case cases[] = {{0.5f, 0.7f, 0xFF0000}, {0.7f, 0.5f, 0x00FF00}, {0.5f, 0.5f, 0x00FF00}};
  for (const Case& c : cases) {
    Surface target(4, 4, PixelFormat::Xrgb8888);
    Raster3D r(4, 4);
    RasterState s;
    Draw(r, target, MakeQuad(0, 0, 4, 4, 0, 0, 1, 1, 0xFFFF0000, c.firstZ), nullptr, s);
    Draw(r, target, MakeQuad(0, 0, 4, 4, 0, 0, 1, 1, 0xFF00FF00, c.secondZ), nullptr, s);
    EXPECT_EQ(target.RawPixel(2, 2) & 0xFFFFFF, c.expected) << c.firstZ << " then " << c.secondZ;
    EXPECT_FLOAT_EQ(r.Depth(2, 2), std::min(c.firstZ, c.secondZ));
  }
}

TEST(Raster3D, ClearSetsColourAndDepth) {
  Surface target(6, 6, PixelFormat::Rgb565);
  Raster3D r(6, 6);
  RasterState s;
  Draw(r, target, MakeQuad(0, 0, 6, 6, 0, 0, 1, 1, 0xFFFFFFFF, 0.25f), nullptr, s);
  r.Clear(target, {1, 1, 3, 3}, 0xFF0000FF, 1.0f);
  EXPECT_EQ(target.RawPixel(1, 1), 0x001Fu);
  EXPECT_EQ(target.RawPixel(3, 3), 0xFFFFu);
  EXPECT_FLOAT_EQ(r.Depth(2, 2), 1.0f);
  EXPECT_FLOAT_EQ(r.Depth(4, 4), 0.25f);
}

// Each blend mode the layer uses, on a known background, at both depths.
TEST(Raster3D, BlendModes) {
  struct Case {
    const char* name;
    BlendFactor src, dst;
    uint32_t quad;        // diffuse ARGB of an untextured quad
    uint32_t background;  // 0xRRGGBB
    uint32_t expected;    // 0xRRGGBB (32-bit target)
  };
  const Case cases[] = {
      {"alpha", BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, 0x80FF0000, 0x0000FF, 0x80007F},
      {"additive", BlendFactor::SrcAlpha, BlendFactor::One, 0x80FF8000, 0x202020, 0xA06020},
      {"additive saturates", BlendFactor::SrcAlpha, BlendFactor::One, 0xFFFFFFFF, 0x808080,
       0xFFFFFF},
      {"darken", BlendFactor::Zero, BlendFactor::InvSrcAlpha, 0x40000000, 0xC08040, 0x906030},
      {"invert", BlendFactor::InvDestColor, BlendFactor::Zero, 0xFFFFFFFF, 0x30C000, 0xCF3FFF},
      {"multiply", BlendFactor::DestColor, BlendFactor::SrcAlpha, 0x00808080, 0xFF4000, 0x802000},
  };
  for (const Case& c : cases) {
    Surface target(4, 4, PixelFormat::Xrgb8888);
    target.Fill({0, 0, 4, 4}, c.background);
    Raster3D r(4, 4);
    RasterState s;
    s.alphaBlend = true;
    s.srcBlend = c.src;
    s.dstBlend = c.dst;
    Draw(r, target, MakeQuad(0, 0, 4, 4, 0, 0, 1, 1, c.quad), nullptr, s);
    uint32_t got = target.RawPixel(1, 1) & 0xFFFFFF;
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int(got >> shift & 0xFF), int(c.expected >> shift & 0xFF), 1)
          << c.name << " channel at bit " << shift;
  }
}

TEST(Raster3D, BlendOnSixteenBitTarget) {
  Surface target(2, 2, PixelFormat::Rgb565);
  target.Fill({0, 0, 2, 2}, 0x001F);  // blue
  Raster3D r(2, 2);
  RasterState s;
  s.alphaBlend = true;
  s.srcBlend = BlendFactor::SrcAlpha;
  s.dstBlend = BlendFactor::InvSrcAlpha;
  Draw(r, target, MakeQuad(0, 0, 2, 2, 0, 0, 1, 1, 0x80FF0000), nullptr, s);
  uint32_t p = target.RawPixel(0, 0);
  EXPECT_EQ(p >> 11, 16u);
  EXPECT_EQ(p >> 5 & 63, 0u);
  EXPECT_EQ(p & 31, 15u);
}

// Texels whose alpha was cleared by the colour key let the background through under alpha
// blending; opaque drawing ignores the alpha.
TEST(Raster3D, KeyAlphaTexelsAreTransparentWhenBlended) {
  Surface texture(2, 1, PixelFormat::Argb8888);
  texture.SetRawPixel(0, 0, 0x00FF00FF);  // keyed: alpha 0
  texture.SetRawPixel(1, 0, 0xFF00FF00);
  for (bool blend : {true, false}) {
    Surface target(2, 1, PixelFormat::Xrgb8888);
    target.Fill({0, 0, 2, 1}, 0x123456);
    Raster3D r(2, 1);
    RasterState s = PointState();
    s.alphaBlend = blend;
    s.srcBlend = BlendFactor::SrcAlpha;
    s.dstBlend = BlendFactor::InvSrcAlpha;
    Draw(r, target, MakeQuad(-0.5f, -0.5f, 1.5f, 0.5f), &texture, s);
    EXPECT_EQ(target.RawPixel(0, 0) & 0xFFFFFF, blend ? 0x123456u : 0xFF00FFu) << blend;
    EXPECT_EQ(target.RawPixel(1, 0) & 0xFFFFFF, 0x00FF00u) << blend;
  }
}

TEST(Raster3D, ViewportClipsDrawing) {
  Surface target(10, 10, PixelFormat::Xrgb8888);
  Raster3D r(10, 10);
  RasterState s;
  s.viewport = {2, 3, 6, 7};
  Draw(r, target, MakeQuad(-5, -5, 20, 20), nullptr, s);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
      ASSERT_EQ(target.RawPixel(x, y) != 0, inside) << Where(x, y);
    }
}

// Two triangles of one quad share the diagonal: additive drawing of 1 per triangle leaves
// no pixel at 2 and no hole inside the quad, whatever the quad's shape.
TEST(Raster3D, SharedEdgesAreDrawnOnce) {
  struct Case {
    float x[4], y[4];  // bottom-left, top-left, bottom-right, top-right
  };
  const Case cases[] = {
      {{0, 0, 16, 16}, {16, 0, 16, 0}},
      {{1.25f, 3.5f, 14.75f, 12.2f}, {15.1f, 0.3f, 13.9f, 1.7f}},
      {{8, 0, 16, 8}, {16, 8, 8, 0}},  // a diamond: edges through pixel centres
      {{2.5f, 2.5f, 13.5f, 13.5f}, {13.5f, 2.5f, 13.5f, 2.5f}},
  };
  for (const Case& c : cases) {
    Surface target(17, 17, PixelFormat::Xrgb8888);
    Raster3D r(17, 17);
    RasterState s;
    s.zTest = false;
    s.alphaBlend = true;
    s.srcBlend = BlendFactor::One;
    s.dstBlend = BlendFactor::One;
    Quad q;
    for (int i = 0; i < 4; ++i) q.v[i] = {c.x[i], c.y[i], 0, 1, 0xFF000001, 0xFF000000, 0, 0};
    Draw(r, target, q, nullptr, s);
    int covered = 0;
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 17; ++x) {
        uint32_t p = target.RawPixel(x, y) & 0xFF;
        ASSERT_LE(p, 1u) << Where(x, y) << " of case " << c.x[1] << "," << c.y[1];
        covered += int(p);
      }
    // The area of the quad in pixels, by the shoelace formula over its outline.
    const int outline[4] = {1, 3, 2, 0};
    double area = 0;
    for (int i = 0; i < 4; ++i) {
      int a = outline[i], b = outline[(i + 1) % 4];
      area += double(c.x[a]) * c.y[b] - double(c.x[b]) * c.y[a];
    }
    area = std::fabs(area) / 2;
    EXPECT_NEAR(covered, area, std::sqrt(area) * 4 + 2) << "case " << c.x[1] << "," << c.y[1];
  }
}

// Counter-clockwise triangles are the back of a quad and are not drawn.
TEST(Raster3D, BackFacingTrianglesAreCulled) {
  Surface target(8, 8, PixelFormat::Xrgb8888);
  Raster3D r(8, 8);
  RasterState s;
  Quad mirrored = MakeQuad(8, 0, 0, 8);  // left and right swapped
  EXPECT_EQ(Draw(r, target, mirrored, nullptr, s), 2u);
  EXPECT_EQ(target.RawPixel(4, 4), 0u);
  s.cullCounterClockwise = false;
  Draw(r, target, mirrored, nullptr, s);
  EXPECT_NE(target.RawPixel(4, 4), 0u);
}

TEST(Raster3D, HugeAndNonFiniteCoordinatesStayInBounds) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float l, t, r, b;
    bool covers;  // the 8 x 8 target is covered whole
    float z = 0;
  };
  const Case cases[] = {
      {"huge", -1e11f, -1e11f, 1e11f, 1e11f, true},
      {"too far to place: dropped", -1e30f, -1e30f, 1e30f, 1e30f, false},
      {"far beyond", 1e20f, 1e20f, 2e20f, 2e20f, false},
      {"near the integer limit", -3e9f, -3e9f, 5e9f, 5e9f, true},
      {"infinite", -inf, 0, inf, 8, false},
      {"not a number", nan, 0, 8, 8, false},
      {"depth not a number: dropped", 0, 0, 8, 8, false, nan},
      {"depth infinite: dropped", 0, 0, 8, 8, false, inf},
      {"depth huge: behind", 0, 0, 8, 8, false, 1e30f},
      {"depth hugely negative: in front", 0, 0, 8, 8, true, -1e30f},
  };
  for (const Case& c : cases) {
    Surface target(8, 8, PixelFormat::Rgb565);
    Raster3D r(8, 8);
    RasterState s;
    Draw(r, target, MakeQuad(c.l, c.t, c.r, c.b, 0, 0, 1, 1, 0xFFFFFFFF, c.z), nullptr, s);
    int covered = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) covered += target.RawPixel(x, y) == 0xFFFF;
    EXPECT_EQ(covered, c.covers ? 64 : 0) << c.name;
  }
  // Texture coordinates that are huge or undefined read some texel, never outside.
  Surface texture = Pattern(4, 4, PixelFormat::Rgb565);
  Surface target(8, 8, PixelFormat::Rgb565);
  Raster3D r(8, 8);
  Draw(r, target, MakeQuad(0, 0, 8, 8, -1e30f, nan, 1e30f, inf), &texture, RasterState{});
  Quad zeroRhw = MakeQuad(0, 0, 8, 8);
  for (Vertex3D& v : zeroRhw.v) v.rhw = 0;
  Draw(r, target, zeroRhw, &texture, RasterState{});
}

// A rasterizer with no pixels in one direction (a window minimised to nothing) keeps no
// depth rows to point into: it draws and clears nothing and reads every depth as 1.
TEST(Raster3D, EmptyDepthBuffersDrawNothing) {
  const struct { int w, h; } sizes[] = {{0, 5}, {5, 0}, {0, 0}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    Raster3D r(size.w, size.h);
    Surface target(4, 4, PixelFormat::Xrgb8888);
    r.Clear(target, {0, 0, 4, 4}, 0xFF102030, 0.5f);
    Draw(r, target, MakeQuad(0, 0, 4, 4), nullptr, RasterState{});
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(target.RawPixel(x, y), 0u) << Where(x, y);
        EXPECT_EQ(r.Depth(x, y), 1.0f) << Where(x, y);
      }
  }
}

// A quad is drawn as its two triangles one after the other would be, whatever of it the two
// halves share: rectangles whose halves differ in one corner's depth, colour, texture
// position, shading or facing each keep their own half's values.
TEST(Raster3D, QuadsAreTheirTwoTrianglesDrawnOneByOne) {
  struct Case {
    const char* name;
    void (*change)(Quad&, RasterState&);
    uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  };
  const Case cases[] = {
      {"the same planes", [](Quad&, RasterState&) {}},
      {"one corner's depth", [](Quad& q, RasterState&) { q.v[3].z = 0.25f; }},
      {"one corner's colour", [](Quad& q, RasterState&) { q.v[3].diffuse = 0xFF20C040; }},
      {"one corner's alpha", [](Quad& q, RasterState&) { q.v[3].diffuse = 0x80FFFFFF; }},
      {"one corner's specular", [](Quad& q, RasterState&) { q.v[3].specular = 0xFF302010; }},
      {"one corner's texture position", [](Quad& q, RasterState&) { q.v[3].u = 0.7f; }},
      {"one corner's rhw", [](Quad& q, RasterState&) { q.v[3].rhw = 0.5f; }},
      {"flat shading, the halves' first corners of two colours",
       [](Quad& q, RasterState& s) {
         s.gouraud = false;
         q.v[1].diffuse = 0xFF4080C0;
       }},
      {"the second half turned away", [](Quad&, RasterState&) {}, {0, 1, 2, 1, 2, 3}},
      {"the second half turned away, not culled",
       [](Quad&, RasterState& s) { s.cullCounterClockwise = false; },
       {0, 1, 2, 1, 2, 3}},
  };
  Surface texture = Pattern(8, 8, PixelFormat::Argb8888);
  const Surface* const textures[] = {nullptr, &texture};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Surface* tex : textures) {
      Quad q = MakeQuad(1.5f, 2, 13.5f, 11, 0, 0, 1, 1, 0xFFFFFFFF, 0.5f);
      RasterState s = PointState();
      s.alphaBlend = true;
      s.srcBlend = BlendFactor::SrcAlpha;
      s.dstBlend = BlendFactor::InvSrcAlpha;
      c.change(q, s);
      Surface pair(16, 16, PixelFormat::Xrgb8888), alone(16, 16, PixelFormat::Xrgb8888);
      Raster3D rp(16, 16), ra(16, 16);
      rp.Clear(pair, {0, 0, 16, 16}, 0xFF808080, 0.75f);
      ra.Clear(alone, {0, 0, 16, 16}, 0xFF808080, 0.75f);
      rp.DrawIndexed(pair, q.v, 4, c.indices, 6, tex, s);
      ra.DrawIndexed(alone, q.v, 4, c.indices, 3, tex, s);
      ra.DrawIndexed(alone, q.v, 4, c.indices + 3, 3, tex, s);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          ASSERT_EQ(pair.RawPixel(x, y), alone.RawPixel(x, y)) << Where(x, y);
          ASSERT_EQ(rp.Depth(x, y), ra.Depth(x, y)) << Where(x, y);
        }
    }
  }
}

TEST(Raster3D, IndicesPastTheVerticesDropTheirTriangle) {
  Surface target(4, 4, PixelFormat::Xrgb8888);
  Raster3D r(4, 4);
  Quad q = MakeQuad(0, 0, 4, 4);
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 9};
  EXPECT_EQ(r.DrawIndexed(target, q.v, 4, indices, 6, nullptr, RasterState{}), 1u);
  EXPECT_EQ(r.DrawIndexed(target, q.v, 4, indices, 5, nullptr, RasterState{}), 1u);
}

// Linear filtering mixes neighbouring texels; point filtering picks one.
TEST(Raster3D, FilterChoice) {
  Surface texture(2, 1, PixelFormat::Xrgb8888);
  texture.SetRawPixel(0, 0, 0x000000);
  texture.SetRawPixel(1, 0, 0xFFFFFF);
  struct Case {
    TextureFilter mag;
    int lowest, highest;  // of the middle pixel's blue channel
  };
  const Case cases[] = {{TextureFilter::Point, 0, 0}, {TextureFilter::Linear, 60, 130}};
  for (const Case& c : cases) {
    Surface target(8, 1, PixelFormat::Xrgb8888);
    Raster3D r(8, 1);
    RasterState s;
    s.magFilter = c.mag;
    // Pixel 3's centre samples u = 3.5 / 8, a quarter of a texel left of the middle.
    Draw(r, target, MakeQuad(-0.5f, -0.5f, 7.5f, 0.5f), &texture, s);
    int blue = int(target.RawPixel(3, 0) & 0xFF);
    EXPECT_GE(blue, c.lowest);
    EXPECT_LE(blue, c.highest);
  }
}

TEST(Raster3D, ShadingModes) {
  Quad q = MakeQuad(-0.5f, -0.5f, 8.5f, 0.5f);
  q.v[0].diffuse = q.v[1].diffuse = 0xFF000000;
  q.v[2].diffuse = q.v[3].diffuse = 0xFF0000FF;
  for (bool gouraud : {true, false}) {
    Surface target(9, 1, PixelFormat::Xrgb8888);
    Raster3D r(9, 1);
    RasterState s;
    s.gouraud = gouraud;
    Draw(r, target, q, nullptr, s);
    int middle = int(target.RawPixel(4, 0) & 0xFF);
    if (gouraud)
      EXPECT_NEAR(middle, 128, 2);
    else
      EXPECT_TRUE(middle == 0 || middle == 255) << middle;
  }
}

// Perspective-correct texturing: the same texture coordinates, weighted by rhw, move the
// texture's middle towards the corner with the larger weight.
TEST(Raster3D, RhwWeightsTheTextureCoordinates) {
  Surface texture(2, 1, PixelFormat::Xrgb8888);
  texture.SetRawPixel(0, 0, 0x000000);
  texture.SetRawPixel(1, 0, 0xFFFFFF);
  Quad q = MakeQuad(-0.5f, -0.5f, 15.5f, 0.5f);
  q.v[0].rhw = q.v[1].rhw = 3;  // left side near
  Surface target(16, 1, PixelFormat::Xrgb8888);
  Raster3D r(16, 1);
  Draw(r, target, q, &texture, PointState());
  // Without weights the switch to white is at pixel 8; the near side stretches, so later.
  EXPECT_EQ(target.RawPixel(9, 0) & 0xFF, 0u);
  EXPECT_EQ(target.RawPixel(14, 0) & 0xFF, 0xFFu);
}

// Corners sharing one rhw map the texture affinely, whatever that rhw is: the same texels as
// rhw 1 for the flats' 0.99, and for a weight of 0 or below too, which a division by the
// interpolated weight could not map at all.
TEST(Raster3D, CornersSharingOneRhwMapTheTextureAffinely) {
  Surface texture = Pattern(8, 4, PixelFormat::Xrgb8888);
  Surface expected(8, 4, PixelFormat::Xrgb8888);
  Raster3D plain(8, 4);
  Draw(plain, expected, MakeQuad(-0.5f, -0.5f, 7.5f, 3.5f), &texture, PointState());
  for (float rhw : {0.99f, 0.0f, -2.0f, 1e-30f}) {
    Quad q = MakeQuad(-0.5f, -0.5f, 7.5f, 3.5f);
    for (Vertex3D& v : q.v) v.rhw = rhw;
    Surface target(8, 4, PixelFormat::Xrgb8888);
    Raster3D r(8, 4);
    Draw(r, target, q, &texture, PointState());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(target.RawPixel(x, y), expected.RawPixel(x, y))
            << "rhw " << rhw << " " << Where(x, y);
  }
}

TEST(Raster3D, WireframeAndPointsDrawOnlyOutlines) {
  for (platform::FillMode mode : {platform::FillMode::Wireframe, platform::FillMode::Points}) {
    Surface target(10, 10, PixelFormat::Xrgb8888);
    Raster3D r(10, 10);
    RasterState s;
    s.fill = mode;
    Draw(r, target, MakeQuad(1, 1, 8, 8), nullptr, s);
    EXPECT_NE(target.RawPixel(1, 1), 0u);
    EXPECT_EQ(target.RawPixel(4, 6), 0u);
    EXPECT_EQ(target.RawPixel(1, 4) != 0, mode == platform::FillMode::Wireframe);
  }
}

// A line reaching beyond the guard band is cut where it crosses it: its pixels inside the
// target are all drawn, whichever end lies beyond and on whichever side.
TEST(Raster3D, WireframeLinesBeyondTheGuardBandKeepTheirPixelsInside) {
  struct Case {
    const char* name;
    float corners[3][2];  // the first two the line looked at, the third far from the target
    bool row;             // the line is row 2 (else column 2) of the 10 x 10 target
  };
  const Case cases[] = {
      {"beyond the left", {{-2e6f, 2}, {9, 2}, {9, 1e6f}}, true},
      {"beyond the right", {{2e6f, 2}, {0, 2}, {0, 1e6f}}, true},
      {"beyond the top", {{2, -2e6f}, {2, 9}, {1e6f, 9}}, false},
      {"beyond the bottom", {{2, 2e6f}, {2, 0}, {1e6f, 0}}, false},
      {"both ends beyond", {{-2e6f, 2}, {2e6f, 2}, {0, 1e6f}}, true},
  };
  for (const Case& c : cases) {
    Surface target(10, 10, PixelFormat::Xrgb8888);
    Raster3D r(10, 10);
    RasterState s;
    s.fill = platform::FillMode::Wireframe;
    Vertex3D v[3];
    for (int i = 0; i < 3; ++i) v[i] = {c.corners[i][0], c.corners[i][1], 0, 1};
    // Both windings, so that one is drawn whichever way the culling faces.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 1};
    r.DrawIndexed(target, v, 3, indices, 6, nullptr, s);
    for (int i = 0; i < 10; ++i) {
      const int x = c.row ? i : 2, y = c.row ? 2 : i;
      EXPECT_NE(target.RawPixel(x, y), 0u) << c.name << " " << Where(x, y);
    }
  }
}

// Dithering spreads a colour between two 5-6-5 levels over an ordered 4 x 4 pattern whose
// share of the upper level is the colour's share of the step; 32-bit targets are unchanged.
TEST(Raster3D, DitherOrderedFourByFourOnSixteenBitTargets) {
  // Red 4, half of the step from level 0 (0) to level 1 (8), takes the upper level where the
  // threshold is 8 or more.
  const char* const halfway[4] = {"0101", "1010", "0101", "1010"};
  Surface target(8, 8, PixelFormat::Rgb565);
  Raster3D r(8, 8);
  RasterState s;
  s.dither = true;
  Draw(r, target, MakeQuad(0, 0, 8, 8, 0, 0, 1, 1, 0xFF040000), nullptr, s);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(int(target.RawPixel(x, y) >> 11), halfway[y & 3][x & 3] - '0') << Where(x, y);
  // Over each 4 x 4 tile, v eighths of a red step become 2 v pixels of the upper level.
  for (int v = 0; v < 8; ++v) {
    Surface t(4, 4, PixelFormat::Rgb565);
    Raster3D tr(4, 4);
    Draw(tr, t, MakeQuad(0, 0, 4, 4, 0, 0, 1, 1, 0xFF000000u | uint32_t(16 + v) << 16), nullptr, s);
    int upper = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) upper += int(t.RawPixel(x, y) >> 11) - 2;
    EXPECT_EQ(upper, 2 * v) << v;
  }
  // Colours the target shows exactly stay as they are: white, black and every level's
  // 8-bit value.
  for (uint32_t colour : {0xFFFFFFFFu, 0xFF000000u, 0xFF084108u, 0xFFF7FBF7u, 0xFF8C8A84u}) {
    Surface t(4, 4, PixelFormat::Rgb565);
    Raster3D tr(4, 4);
    Draw(tr, t, MakeQuad(0, 0, 4, 4, 0, 0, 1, 1, colour), nullptr, s);
    const uint32_t exact = t.PixelFromArgb(colour);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(t.RawPixel(x, y), exact) << std::hex << colour;
  }
  // Every grey drawn (eight pixels at a time) agrees with the one-pixel rule points use.
  for (int c = 0; c < 256; ++c) {
    Surface t(8, 4, PixelFormat::Rgb565);
    Raster3D tr(8, 4);
    Draw(tr, t, MakeQuad(0, 0, 8, 4, 0, 0, 1, 1, 0xFF000000u | uint32_t(c) * 0x010101u), nullptr,
         s);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        const int m = platform::raster::kDither4x4[y][x & 3];
        const uint32_t expected = uint32_t(platform::raster::DitherChannel(c, 5, m) << 11 |
                                           platform::raster::DitherChannel(c, 6, m) << 5 |
                                           platform::raster::DitherChannel(c, 5, m));
        ASSERT_EQ(t.RawPixel(x, y), expected) << "grey " << c << " " << Where(x, y);
      }
  }
  // A 32-bit target shows the colour as it is.
  Surface wide(4, 4, PixelFormat::Xrgb8888);
  Raster3D wr(4, 4);
  Draw(wr, wide, MakeQuad(0, 0, 4, 4, 0, 0, 1, 1, 0xFF040302), nullptr, s);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(wide.RawPixel(x, y), 0x040302u) << Where(x, y);
}

// Points and lines are dithered like filled triangles.
TEST(Raster3D, DitherAppliesToPoints) {
  Surface target(4, 4, PixelFormat::Rgb565);
  Raster3D r(4, 4);
  RasterState s;
  s.dither = true;
  s.fill = platform::FillMode::Points;
  // The corners land on 0,0 (threshold 0) and 1,0 (threshold 8).
  Quad q = MakeQuad(0, 0, 1, 3, 0, 0, 1, 1, 0xFF040000);
  Draw(r, target, q, nullptr, s);
  EXPECT_EQ(target.RawPixel(0, 0) >> 11, 0u);
  EXPECT_EQ(target.RawPixel(1, 0) >> 11, 1u);
}

}  // namespace
