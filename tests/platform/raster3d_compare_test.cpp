// The rasterizer against its reference (the per-pixel loop it replaced): thousands of seeded
// random scenes of quads and triangles with every render state, texture format, clip, key,
// blend and depth arrangement, at 16 and 32 bits, must come out bit for bit the same in
// colour and in depth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_one_colour.h"
#include "platform/raster3d/raster3d_rectangle.h"
#include "platform/raster3d_model_reference.h"

namespace {

using platform::BlendFactor;
using platform::FillMode;
using platform::PixelFormat;
using platform::RasterState;
using platform::Surface;
using platform::TextureFilter;
using platform::Vertex3D;
using platform::raster::DepthRow;

struct Random {
  std::mt19937 engine;
  explicit Random(uint32_t seed) : engine(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
  float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  uint32_t Bits() { return uint32_t(engine()); }
  template <class T, size_t N>
  T Pick(const T (&items)[N]) {
    return items[size_t(Int(0, int(N) - 1))];
  }
};

const PixelFormat kFormats[] = {PixelFormat::Rgb565, PixelFormat::Xrgb8888, PixelFormat::Argb8888,
                                PixelFormat::Argb4444, PixelFormat::Argb1555};
const BlendFactor kFactors[] = {BlendFactor::Zero,      BlendFactor::One,
                                BlendFactor::SrcAlpha,  BlendFactor::InvSrcAlpha,
                                BlendFactor::DestColor, BlendFactor::InvDestColor};

// A texture of random size and format; some texels are keyed out (alpha 0), as the colour
// key fill leaves them, and some are plain patterns so filtering has gradients to mix.
Surface RandomTexture(Random& rng) {
  int w = rng.Chance(50) ? 1 << rng.Int(0, 5) : rng.Int(1, 23);
  int h = rng.Chance(50) ? 1 << rng.Int(0, 5) : rng.Int(1, 23);
  Surface t(w, h, rng.Pick(kFormats));
  bool noise = rng.Chance(50);
  int keyed = rng.Int(0, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = noise ? rng.Bits() : uint32_t(x * 0x0B1731 + y * 0x2F0513) | 0xFF000000u;
      uint32_t p = t.PixelFromArgb(v);
      if (keyed && (x + y * 3) % (keyed + 2) == 0) p &= ~t.Masks().alpha;
      t.SetRawPixel(x, y, p);
    }
  return t;
}

// The same random pixels in both targets.
void RandomPixels(Random& rng, Surface& ours, Surface& theirs) {
  const uint32_t mask = ours.Format() == PixelFormat::Rgb565 ? 0xFFFF : 0xFFFFFFFF;
  for (int y = 0; y < ours.Height(); ++y)
    for (int x = 0; x < ours.Width(); ++x) {
      const uint32_t p = rng.Bits() & mask;
      ours.SetRawPixel(x, y, p);
      theirs.SetRawPixel(x, y, p);
    }
}

uint32_t RandomColour(Random& rng) {
  switch (rng.Int(0, 4)) {
    case 0:
      return 0xFFFFFFFF;
    case 1:
      return uint32_t(rng.Int(0, 255)) << 24 | 0xFFFFFF;
    case 2:
      return uint32_t(rng.Int(0, 255)) << 24;
    default:
      return rng.Bits();
  }
}

RasterState RandomState(Random& rng, int w, int h) {
  RasterState s;
  s.alphaBlend = rng.Chance(75);
  s.srcBlend = rng.Pick(kFactors);
  s.dstBlend = rng.Pick(kFactors);
  if (rng.Chance(40)) {
    // The pairs the 3D layer's blend modes use.
    const BlendFactor pairs[][2] = {{BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},
                                    {BlendFactor::SrcAlpha, BlendFactor::One},
                                    {BlendFactor::Zero, BlendFactor::InvSrcAlpha},
                                    {BlendFactor::InvDestColor, BlendFactor::Zero},
                                    {BlendFactor::DestColor, BlendFactor::SrcAlpha}};
    int i = rng.Int(0, 4);
    s.srcBlend = pairs[i][0];
    s.dstBlend = pairs[i][1];
  }
  s.minFilter = rng.Chance(50) ? TextureFilter::Point : TextureFilter::Linear;
  s.magFilter = rng.Chance(50) ? TextureFilter::Point : TextureFilter::Linear;
  s.textureAlphaOnly = rng.Chance(30);
  s.gouraud = rng.Chance(70);
  int fill = rng.Int(0, 19);
  s.fill = fill == 0 ? FillMode::Wireframe : fill == 1 ? FillMode::Points : FillMode::Solid;
  s.zTest = rng.Chance(70);
  s.specular = rng.Chance(70);
  s.perspective = rng.Chance(70);
  s.cullCounterClockwise = rng.Chance(50);
  if (rng.Chance(30)) {
    int l = rng.Int(-4, w), t = rng.Int(-4, h);
    s.viewport = {l, t, l + rng.Int(0, w + 4), t + rng.Int(0, h + 4)};
  }
  return s;
}

// Four corners in the flats' order (bottom-left, top-left, bottom-right, top-right).
void RandomQuad(Random& rng, int w, int h, Vertex3D* v) {
  float l = rng.Real(-8, float(w)), t = rng.Real(-8, float(h));
  float r = l + rng.Real(0, float(w)), b = t + rng.Real(0, float(h));
  if (rng.Chance(30)) {
    // Whole or half pixels, as sprites drawn with point filtering are.
    l = float(int(l)) - (rng.Chance(50) ? 0.5f : 0), t = float(int(t));
    r = l + float(rng.Int(1, w)), b = t + float(rng.Int(1, h));
  }
  float xs[4] = {l, l, r, r}, ys[4] = {b, t, b, t};
  int shape = rng.Int(0, 9);
  if (shape < 3) {
    // Turned about its centre.
    float a = rng.Real(0, 6.3f), c = std::cos(a), s = std::sin(a);
    float cx = (l + r) / 2, cy = (t + b) / 2;
    for (int i = 0; i < 4; ++i) {
      float dx = xs[i] - cx, dy = ys[i] - cy;
      xs[i] = cx + c * dx - s * dy;
      ys[i] = cy + s * dx + c * dy;
    }
  } else if (shape < 5) {
    for (int i = 0; i < 4; ++i) xs[i] += rng.Real(-6, 6), ys[i] += rng.Real(-6, 6);
  }
  bool flatUv = rng.Chance(40);
  float u0 = flatUv ? 0.01f : rng.Real(-2, 2), v0 = flatUv ? 0.01f : rng.Real(-2, 2);
  float u1 = flatUv ? 0.99f : rng.Real(-2, 3), v1 = flatUv ? 0.99f : rng.Real(-2, 3);
  float us[4] = {u0, u0, u1, u1}, vs[4] = {v1, v0, v1, v0};
  bool sameColour = rng.Chance(60), sameZ = rng.Chance(70), sameRhw = rng.Chance(60);
  uint32_t colour = RandomColour(rng);
  uint32_t specular = rng.Chance(70) ? 0xFF000000 : rng.Bits() & 0xFF3F3F3F;
  float z = rng.Chance(50) ? 0 : rng.Real(-0.2f, 1.2f);
  float rhw = rng.Chance(50) ? 0.99f : 1;
  for (int i = 0; i < 4; ++i) {
    v[i] = {xs[i],
            ys[i],
            sameZ ? z : rng.Real(-0.2f, 1.2f),
            sameRhw ? rhw : rng.Real(0.1f, 3),
            sameColour ? colour : RandomColour(rng),
            specular,
            us[i],
            vs[i]};
  }
}

template <class Raster>
void DrawScene(Raster& raster, Surface& target, const std::vector<Vertex3D>& vertices,
               const std::vector<uint16_t>& indices, const Surface* texture,
               const RasterState& state) {
  raster.DrawIndexed(target, vertices.data(), vertices.size(), indices.data(), indices.size(),
                     texture, state);
}

template <class Theirs>
void ExpectSame(const Surface& ours, const Surface& theirs, const platform::Raster3D& ourDepth,
                const Theirs& theirDepth, const std::string& what) {
  for (int y = 0; y < ours.Height(); ++y)
    for (int x = 0; x < ours.Width(); ++x) {
      ASSERT_EQ(ours.RawPixel(x, y), theirs.RawPixel(x, y))
          << what << " colour at " << x << "," << y;
      float a = ourDepth.Depth(x, y), b = theirDepth.Depth(x, y);
      ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
          << what << " depth at " << x << "," << y << ": " << a << " vs " << b;
    }
}

// Runs a comparison with the 256-bit pass allowed and then with the stage loops alone (on a
// processor without the wide unit both runs take the stage loops).
template <class Body>
void WithAndWithoutTheWideUnit(Body body) {
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide unit" : "stage loops");
    platform::raster::AllowWideUnit(wide);
    body();
    platform::raster::AllowWideUnit(true);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

void RandomScenes() {
  Random rng(20261218);
  const PixelFormat targets[] = {PixelFormat::Rgb565, PixelFormat::Xrgb8888, PixelFormat::Argb8888};
  for (int scene = 0; scene < 3000; ++scene) {
    int w = rng.Int(1, 48), h = rng.Int(1, 36);
    PixelFormat format = scene % 2 ? PixelFormat::Rgb565 : rng.Pick(targets);
    Surface ours(w, h, format), theirs(w, h, format);
    RandomPixels(rng, ours, theirs);
    // The depth buffer may be smaller or larger than the target.
    int dw = rng.Chance(85) ? w : rng.Int(0, w + 8), dh = rng.Chance(85) ? h : rng.Int(0, h + 8);
    platform::Raster3D mine(dw, dh);
    raster3d_model::Raster3D reference(dw, dh);
    for (int c = rng.Int(0, 2); c > 0; --c) {
      int l = rng.Int(-2, w), t = rng.Int(-2, h);
      platform::Rect area{l, t, l + rng.Int(0, w), t + rng.Int(0, h)};
      uint32_t colour = rng.Bits();
      float depth = rng.Chance(50) ? 1.0f : rng.Real(-0.1f, 1.1f);
      mine.Clear(ours, area, colour, depth);
      reference.Clear(theirs, area, colour, depth);
    }
    Surface texture = RandomTexture(rng);
    if (rng.Chance(3)) texture.MarkLost();
    for (int draw = rng.Int(1, 4); draw > 0; --draw) {
      RasterState state = RandomState(rng, w, h);
      std::vector<Vertex3D> vertices;
      std::vector<uint16_t> indices;
      for (int n = rng.Int(1, 3); n > 0; --n) {
        uint16_t base = uint16_t(vertices.size());
        vertices.resize(vertices.size() + 4);
        RandomQuad(rng, w, h, &vertices[base]);
        if (rng.Chance(25)) {
          // A lone triangle of any winding.
          for (int i = 0; i < 3; ++i) indices.push_back(uint16_t(base + rng.Int(0, 3)));
        } else {
          for (uint16_t i : {0, 1, 2, 1, 3, 2}) indices.push_back(uint16_t(base + i));
        }
      }
      if (rng.Chance(3))
        for (Vertex3D& v : vertices) v.x = v.x * 1e7f, v.y = v.y * 3e6f;  // the guard band
      const Surface* tex = rng.Chance(20) ? nullptr : &texture;
      DrawScene(mine, ours, vertices, indices, tex, state);
      DrawScene(reference, theirs, vertices, indices, tex, state);
    }
    ExpectSame(ours, theirs, mine, reference, "scene " + std::to_string(scene));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The screen fade and other flat quads: two triangles at one depth over whole or part rows,
// drawn again and again over rows that were cleared whole, in part, or drawn at other depths
// (equal, nearer, farther, -0 against 0, undefined), mixed with textured and sloped triangles
// and points, with the depths read back between the draws.
// `Other` draws the same scenes as the rasterizer; `mineFirst` and `otherFirst` run before
// each of their draws. `dither` lets the flat quads dither.
template <class Other>
void CompareFlatQuads(uint32_t seed, int scenes, bool dither, void (*mineFirst)(),
                      void (*otherFirst)()) {
  Random rng(seed);
  const PixelFormat targets[] = {PixelFormat::Rgb565, PixelFormat::Xrgb8888, PixelFormat::Argb8888};
  const float nan = std::nanf("");
  const float depths[] = {0.0f, -0.0f, 1.0f, 0.5f, 0.25f, 0.75f, -0.1f, nan};
  for (int scene = 0; scene < scenes; ++scene) {
    // Some targets wider than a chunk of the span loops.
    const bool wide = rng.Chance(15);
    int w = wide ? rng.Int(100, 300) : rng.Int(1, 40), h = wide ? rng.Int(1, 6) : rng.Int(1, 24);
    PixelFormat format = rng.Pick(targets);
    Surface ours(w, h, format), theirs(w, h, format);
    RandomPixels(rng, ours, theirs);
    int dw = rng.Chance(90) ? w : rng.Int(0, w + 8), dh = rng.Chance(90) ? h : rng.Int(0, h + 8);
    platform::Raster3D mine(dw, dh);
    Other reference(dw, dh);
    Surface texture = RandomTexture(rng);
    float last = 0;
    auto pickDepth = [&] {
      if (rng.Chance(30)) return last;
      last = rng.Chance(80) ? rng.Pick(depths) : rng.Real(-0.2f, 1.2f);
      return last;
    };
    for (int step = rng.Int(2, 10); step > 0; --step) {
      const int kind = rng.Int(0, 9);
      if (kind <= 1) {
        // A clear of the whole target, or of part of it (part rows, or whole rows of a band).
        platform::Rect area{0, 0, w, h};
        if (rng.Chance(60)) {
          int l = rng.Int(-2, w), t = rng.Int(-2, h);
          area = {l, t, l + rng.Int(0, w + 2), t + rng.Int(0, h + 2)};
          if (rng.Chance(30)) area.left = 0, area.right = w;
        }
        uint32_t colour = rng.Bits();
        float depth = rng.Chance(10) ? nan : pickDepth();
        mineFirst();
        mine.Clear(ours, area, colour, depth);
        otherFirst();
        reference.Clear(theirs, area, colour, depth);
      } else if (kind <= 6) {
        // A flat quad split in two triangles at one depth, over the whole target or a part,
        // drawn one to three times.
        float l = 0, t = 0, r = float(w), b = float(h);
        if (rng.Chance(50)) {
          l = rng.Chance(50) ? float(rng.Int(-3, w)) : rng.Real(-3, float(w));
          r = rng.Chance(50) ? float(rng.Int(int(l), w + 3)) : l + rng.Real(0, float(w + 3));
          if (rng.Chance(50)) {
            t = rng.Real(-3, float(h));
            b = t + rng.Real(0, float(h + 3));
          }
        }
        float z = pickDepth();
        if (std::isnan(z)) z = 0;  // vertices at an undefined depth drop their triangle
        uint32_t colour = RandomColour(rng);
        const float lo = 0, hi = 1;  // texel edges at pixel centres
        const Vertex3D quad[4] = {{l, b, z, 0.99f, colour, 0xFF000000, lo, hi},
                                  {l, t, z, 0.99f, colour, 0xFF000000, lo, lo},
                                  {r, b, z, 0.99f, colour, 0xFF000000, hi, hi},
                                  {r, t, z, 0.99f, colour, 0xFF000000, hi, lo}};
        std::vector<Vertex3D> vertices(quad, quad + 4);
        // Zero and minus zero at the corners of one quad: depths alike, their bits not.
        if (z == 0 && rng.Chance(30)) vertices[size_t(rng.Int(0, 3))].z = -z;
        std::vector<uint16_t> indices = {0, 1, 2, 1, 3, 2};
        if (rng.Chance(20)) indices = {0, 1, 2};
        if (rng.Chance(10)) indices = {1, 3, 2};
        RasterState state;
        state.dither = dither && rng.Chance(70);
        state.alphaBlend = rng.Chance(80);
        state.srcBlend = rng.Pick(kFactors);
        state.dstBlend = rng.Pick(kFactors);
        if (rng.Chance(50)) {
          bool brighten = rng.Chance(50);
          state.srcBlend = brighten ? BlendFactor::SrcAlpha : BlendFactor::Zero;
          state.dstBlend = brighten ? BlendFactor::One : BlendFactor::InvSrcAlpha;
        }
        state.zTest = rng.Chance(90);
        state.cullCounterClockwise = rng.Chance(50);
        if (rng.Chance(10)) {
          int vl = rng.Int(-2, w), vt = rng.Int(-2, h);
          state.viewport = {vl, vt, vl + rng.Int(0, w + 2), vt + rng.Int(0, h + 2)};
        }
        const Surface* tex = rng.Chance(15) ? &texture : nullptr;
        for (int times = rng.Int(1, 3); times > 0; --times) {
          mineFirst();
          DrawScene(mine, ours, vertices, indices, tex, state);
          otherFirst();
          DrawScene(reference, theirs, vertices, indices, tex, state);
        }
      } else if (kind <= 8) {
        // Textured, sloped or point triangles over those rows.
        RasterState state = RandomState(rng, w, h);
        state.zTest = rng.Chance(85);
        std::vector<Vertex3D> vertices(4);
        RandomQuad(rng, w, h, vertices.data());
        if (rng.Chance(50))
          for (Vertex3D& v : vertices) v.z = rng.Chance(50) ? last : v.z;
        std::vector<uint16_t> indices = {0, 1, 2, 1, 3, 2};
        const Surface* tex = rng.Chance(25) ? nullptr : &texture;
        mineFirst();
        DrawScene(mine, ours, vertices, indices, tex, state);
        otherFirst();
        DrawScene(reference, theirs, vertices, indices, tex, state);
      } else {
        ExpectSame(ours, theirs, mine, reference, "scene " + std::to_string(scene) + " midway");
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
    ExpectSame(ours, theirs, mine, reference, "scene " + std::to_string(scene));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Two rasterizers keep every row's depths alike: the bound, the uniform value and the run,
// bit for bit.
void ExpectSameRows(const platform::Raster3D& ours, const platform::Raster3D& theirs,
                    const std::string& what) {
  for (int y = 0; y < ours.Height(); ++y) {
    const DepthRow a = ours.RowDescription(y), b = theirs.RowDescription(y);
    ASSERT_TRUE(SameBits(a.min, b.min) && a.uniform == b.uniform && SameBits(a.base, b.base) &&
                a.runFrom == b.runFrom && a.runTo == b.runTo && SameBits(a.runZ, b.runZ))
        << what << " depth row " << y << ": min " << a.min << "/" << b.min << ", uniform "
        << a.uniform << "/" << b.uniform << " at " << a.base << "/" << b.base << ", run "
        << a.runFrom << ".." << a.runTo << "/" << b.runFrom << ".." << b.runTo << " at " << a.runZ
        << "/" << b.runZ;
  }
}

// A side of a rectangle: on whole pixels, halves, sixteenths, just either side of a pixel centre
// or of the middle of a snapping step (rounded away from zero), or anywhere; some beyond the
// target.
float RectangleSide(Random& rng, int extent) {
  const float whole = float(rng.Int(-3, extent + 3));
  const float offsets[] = {0.5f,       -0.5f,      1 / 16.0f,  -1 / 16.0f, 1 / 32.0f, -1 / 32.0f,
                           0.01f,      -0.01f,     0.03f,      -0.03f,     0.47f,     0.53f,
                           15 / 16.0f, 17 / 32.0f, 15 / 32.0f, 1e-6f};
  switch (rng.Int(0, 4)) {
    case 0:
      return whole;
    case 1:
    case 2:
      return whole + rng.Pick(offsets);
    case 3:
      return whole + float(rng.Int(0, 15)) / 16;
    default:
      return rng.Real(-3, float(extent + 3));
  }
}

// How a flat quad's four corners (bottom-left, top-left, bottom-right, top-right) are made into
// two triangles and moved: the halves of a rectangle cut either way, with either winding; and
// shapes close to one that must be drawn as their two triangles are.
enum class QuadShape {
  Halves,             // cut from top-left to bottom-right, as the flats draw
  OtherCut,           // cut from bottom-left to top-right
  FirstReversed,      // the first half wound the other way (culled, or drawn)
  BothReversed,       // both halves wound the other way
  NudgedWithinASnap,  // a corner moved by a third of a snapping step: mostly the same rectangle
  Parallelogram,      // the top side shifted sideways
  Trapezoid,          // the top-right corner moved sideways
  CornerMovedAStep,   // a corner moved by one snapping step, up, down or sideways
  SameHalfTwice,      // one half drawn twice: blended twice, never the other half
  OverlappingHalves,  // two halves that leave out neighbouring corners
  Count
};

struct FlatQuad {
  std::vector<Vertex3D> vertices;
  std::vector<uint16_t> indices;
};

FlatQuad MakeFlatQuad(Random& rng, QuadShape shape, float l, float t, float r, float b, float z,
                      uint32_t colour) {
  FlatQuad q;
  q.vertices = {{l, b, z, 0.99f, colour, 0xFF000000, 0, 1},
                {l, t, z, 0.99f, colour, 0xFF000000, 0, 0},
                {r, b, z, 0.99f, colour, 0xFF000000, 1, 1},
                {r, t, z, 0.99f, colour, 0xFF000000, 1, 0}};
  q.indices = {0, 1, 2, 1, 3, 2};
  const float shifts[] = {1 / 16.0f, -1 / 16.0f, 0.5f, -0.5f, 2, -3};
  Vertex3D& some = q.vertices[size_t(rng.Int(0, 3))];
  switch (shape) {
    case QuadShape::OtherCut:
      q.indices = {0, 1, 3, 0, 3, 2};
      break;
    case QuadShape::FirstReversed:
      q.indices = {0, 2, 1, 1, 3, 2};
      break;
    case QuadShape::BothReversed:
      q.indices = {0, 2, 1, 1, 2, 3};
      break;
    case QuadShape::NudgedWithinASnap:
      (rng.Chance(50) ? some.x : some.y) += rng.Chance(50) ? 0.02f : -0.02f;
      break;
    case QuadShape::Parallelogram: {
      const float shift = rng.Pick(shifts);
      q.vertices[1].x += shift, q.vertices[3].x += shift;
      break;
    }
    case QuadShape::Trapezoid:
      q.vertices[3].x += rng.Pick(shifts);
      break;
    case QuadShape::CornerMovedAStep:
      (rng.Chance(50) ? some.x : some.y) += rng.Chance(50) ? 1 / 16.0f : -1 / 16.0f;
      break;
    case QuadShape::SameHalfTwice:
      q.indices = {0, 1, 2, 0, 1, 2};
      break;
    case QuadShape::OverlappingHalves:
      q.indices = {0, 1, 2, 0, 3, 2};
      break;
    default:
      break;
  }
  return q;
}

// Flat quads at one depth that are, or nearly are, axis-aligned rectangles, drawn over rows
// cleared whole or in part, or drawn before at depths above, below and equal to theirs (-0
// against 0, undefined), at 16 and 32 bits, dithered or not, clipped by the viewport or the
// target, with the rows of a block of whole rows passing or failing the depth test: drawn
// with rectangles found at once they must leave the pixels, depths and row descriptions that
// the two triangles' row walk leaves, and (where the reference knows the state) the
// reference's pixels and depths.
void CompareFlatRectangles(uint32_t seed, int scenes) {
  Random rng(seed);
  const PixelFormat targets[] = {PixelFormat::Rgb565, PixelFormat::Xrgb8888, PixelFormat::Argb8888};
  const float nan = std::nanf("");
  const float depths[] = {0.0f, -0.0f, 1.0f, 0.5f, 0.25f, 0.75f, -0.1f, nan};
  struct Draws {
    platform::Raster3D raster;
    Surface target;
  };
  for (int scene = 0; scene < scenes; ++scene) {
    // Some rows longer than a chunk; 16-bit rows of odd width have a padded pitch, so their
    // whole rows are not one block.
    const int size = rng.Int(0, 19);
    int w = size < 3 ? rng.Int(100, 300) : rng.Int(1, 40),
        h = size < 3 ? rng.Int(1, 6) : rng.Int(1, 24);
    if (scene % 200 == 0) w = 640, h = 480;  // the screen fade's target
    const PixelFormat format = rng.Pick(targets);
    const int dw = rng.Chance(90) ? w : rng.Int(0, w + 8),
              dh = rng.Chance(90) ? h : rng.Int(0, h + 8);
    Draws mine{platform::Raster3D(dw, dh), Surface(w, h, format)};
    Draws walk{platform::Raster3D(dw, dh), Surface(w, h, format)};
    raster3d_model::Raster3D reference(dw, dh);
    Surface theirs(w, h, format);
    RandomPixels(rng, mine.target, theirs);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) walk.target.SetRawPixel(x, y, theirs.RawPixel(x, y));
    // The reference has no dithering: it sees only scenes whose dithering changes nothing.
    bool referenceKnows = true;
    float last = 0;
    auto pickDepth = [&] {
      if (rng.Chance(40)) return last;
      last = rng.Chance(80) ? rng.Pick(depths) : rng.Real(-0.2f, 1.2f);
      return last;
    };
    auto draw = [&](const FlatQuad& q, const RasterState& state) {
      for (bool rectangles : {true, false}) {
        platform::raster::AllowFlatRectangles(rectangles);
        Draws& d = rectangles ? mine : walk;
        DrawScene(d.raster, d.target, q.vertices, q.indices, nullptr, state);
      }
      platform::raster::AllowFlatRectangles(true);
      DrawScene(reference, theirs, q.vertices, q.indices, nullptr, state);
      referenceKnows = referenceKnows && (!state.dither || format != PixelFormat::Rgb565);
    };
    auto expectSame = [&](const std::string& what) {
      ExpectSame(mine.target, walk.target, mine.raster, walk.raster, what + " (row walk)");
      if (::testing::Test::HasFatalFailure()) return;
      ExpectSameRows(mine.raster, walk.raster, what);
      if (::testing::Test::HasFatalFailure() || !referenceKnows) return;
      ExpectSame(mine.target, theirs, mine.raster, reference, what + " (reference)");
    };
    const int steps = w * h > 100000 ? 3 : rng.Int(2, 10);
    for (int step = steps; step > 0; --step) {
      const int kind = rng.Int(0, 9);
      if (kind <= 1) {
        // A clear of the whole target or a part (part rows, or a band of whole rows).
        platform::Rect area{0, 0, w, h};
        if (rng.Chance(60)) {
          const int l = rng.Int(-2, w), t = rng.Int(-2, h);
          area = {l, t, l + rng.Int(0, w + 2), t + rng.Int(0, h + 2)};
          if (rng.Chance(40)) area.left = 0, area.right = w;
        }
        const uint32_t colour = rng.Bits();
        const float depth = rng.Chance(10) ? nan : pickDepth();
        for (Draws* d : {&mine, &walk}) d->raster.Clear(d->target, area, colour, depth);
        reference.Clear(theirs, area, colour, depth);
      } else if (kind <= 8) {
        // A rectangle, whole rows or part, over all the target or any part of it.
        float l = 0, t = 0, r = float(w), b = float(h);
        if (rng.Chance(60)) l = RectangleSide(rng, w), r = RectangleSide(rng, w);
        if (rng.Chance(50)) t = RectangleSide(rng, h), b = RectangleSide(rng, h);
        if (r < l) std::swap(l, r);
        if (b < t) std::swap(t, b);
        float z = pickDepth();
        if (std::isnan(z)) z = 0;  // vertices at an undefined depth drop their triangle
        const QuadShape shape =
            rng.Chance(50) ? QuadShape::Halves : QuadShape(rng.Int(0, int(QuadShape::Count) - 1));
        FlatQuad q = MakeFlatQuad(rng, shape, l, t, r, b, z, RandomColour(rng));
        // Zero and minus zero at the corners of one quad: depths alike, their bits not.
        if (z == 0 && rng.Chance(20)) q.vertices[size_t(rng.Int(0, 3))].z = -z;
        RasterState state;
        state.dither = rng.Chance(70);
        state.alphaBlend = rng.Chance(85);
        state.srcBlend = rng.Pick(kFactors);
        state.dstBlend = rng.Pick(kFactors);
        if (rng.Chance(60)) {
          const bool brighten = rng.Chance(50);
          state.srcBlend = brighten ? BlendFactor::SrcAlpha : BlendFactor::Zero;
          state.dstBlend = brighten ? BlendFactor::One : BlendFactor::InvSrcAlpha;
        }
        state.zTest = rng.Chance(90);
        state.cullCounterClockwise = rng.Chance(50);
        if (rng.Chance(20)) {
          const int vl = rng.Int(-2, w), vt = rng.Int(-2, h);
          state.viewport = {vl, vt, vl + rng.Int(0, w + 2), vt + rng.Int(0, h + 2)};
          if (rng.Chance(30)) state.viewport.left = 0, state.viewport.right = w;
        }
        for (int times = rng.Int(1, 2); times > 0; --times) draw(q, state);
      } else {
        expectSame("scene " + std::to_string(scene) + " midway");
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
    expectSame("scene " + std::to_string(scene));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Which pairs of triangles are the two halves of a rectangle, and the pixels they cover: the
// left and top sides own the pixel centres on them, the right and bottom sides do not, and
// the bounds clip.
TEST(Raster3DRectangles, HalvesAreFoundAndTheirPixelsCounted) {
  using platform::raster::PixelBox;
  struct Case {
    const char* what;
    int64_t x[6], y[6];  // sixteenths of a pixel
    bool halves;
    PixelBox covered;
  };
  const PixelBox bounds{-100, -100, 100, 100};
  const Case cases[] = {
      {"whole pixels, cut top-left to bottom-right",
       {0, 0, 64, 0, 64, 64},
       {48, 0, 48, 0, 0, 48},
       true,
       {0, 0, 3, 2}},
      {"the other cut", {0, 0, 64, 0, 64, 64}, {48, 0, 0, 48, 0, 48}, true, {0, 0, 3, 2}},
      {"the first half wound the other way",
       {0, 64, 0, 0, 64, 64},
       {48, 48, 0, 0, 0, 48},
       true,
       {0, 0, 3, 2}},
      {"sides a step past pixel centres",
       {1, 1, 65, 1, 65, 65},
       {49, 1, 49, 1, 1, 49},
       true,
       {1, 1, 4, 3}},
      {"sides a step before pixel centres",
       {-1, -1, 63, -1, 63, 63},
       {47, -1, 47, -1, -1, 47},
       true,
       {0, 0, 3, 2}},
      {"half pixels", {8, 8, 72, 8, 72, 72}, {56, 8, 56, 8, 8, 56}, true, {1, 1, 4, 3}},
      {"negative sides", {-40, -40, 8, -40, 8, 8}, {8, -40, 8, -40, -40, 8}, true, {-2, -2, 0, 0}},
      {"narrower than a pixel between centres",
       {17, 17, 31, 17, 31, 31},
       {48, 0, 48, 0, 0, 48},
       false,
       {}},
      {"a parallelogram", {0, 8, 64, 8, 72, 64}, {48, 0, 48, 0, 0, 48}, false, {}},
      {"a corner a step out", {0, 0, 64, 0, 65, 64}, {48, 0, 48, 0, 0, 48}, false, {}},
      {"one half twice", {0, 0, 64, 0, 0, 64}, {48, 0, 48, 48, 0, 48}, false, {}},
      {"halves leaving out neighbouring corners",
       {0, 0, 64, 0, 64, 64},
       {48, 0, 48, 48, 0, 48},
       false,
       {}},
      {"a line", {0, 0, 0, 0, 0, 0}, {48, 0, 48, 0, 0, 48}, false, {}},
  };
  for (const Case& c : cases) {
    PixelBox covered;
    ASSERT_EQ(platform::raster::HalvesOfRectangle(c.x, c.y, bounds, covered), c.halves) << c.what;
    if (!c.halves) continue;
    EXPECT_EQ(covered.left, c.covered.left) << c.what;
    EXPECT_EQ(covered.top, c.covered.top) << c.what;
    EXPECT_EQ(covered.right, c.covered.right) << c.what;
    EXPECT_EQ(covered.bottom, c.covered.bottom) << c.what;
  }
  // The bounds clip.
  const int64_t x[6] = {0, 0, 64, 0, 64, 64}, y[6] = {48, 0, 48, 0, 0, 48};
  PixelBox covered;
  ASSERT_TRUE(platform::raster::HalvesOfRectangle(x, y, {1, 2, 2, 9}, covered));
  EXPECT_EQ(covered.left, 1);
  EXPECT_EQ(covered.top, 2);
  EXPECT_EQ(covered.right, 2);
  EXPECT_EQ(covered.bottom, 2);
  EXPECT_FALSE(platform::raster::HalvesOfRectangle(x, y, {4, 0, 9, 9}, covered));
}

TEST(Raster3DRectangles, FlatRectanglesAreTheRowWalkOfTheirTriangles) {
  CompareFlatRectangles(20261221, 4000);
}

// The same with the SSE2 loops, which write no 16-bit blocks of whole rows.
TEST(Raster3DRectangles, FlatRectanglesAreTheRowWalkWithoutTheWideUnit) {
  platform::raster::AllowWideUnit(false);
  CompareFlatRectangles(20261222, 2000);
  platform::raster::AllowWideUnit(true);
}

TEST(Raster3DCompare, RandomScenesMatchTheReference) { WithAndWithoutTheWideUnit(RandomScenes); }

// Textures whose texels hold their own place, drawn so that texel places fall on whole numbers
// at pixel centres, or within a rounding of them: a quad spanning exactly the texture's size
// (whole rows, longer than one chunk), at reciprocals of w that make the texture coordinates
// exact or not, or that differ from side to side (perspective), with both filters. A pixel whose
// tap was taken from the wrong side of a whole number reads its neighbour's texel.
void WholeNumberTaps() {
  // Negative: the far side's reciprocal of w is 1.5 times the near side's (perspective).
  const float rhws[] = {1, 0.5f, 2, 0.99f, 0.7f, 1.3f, 3, -1, -0.99f};
  const int sizes[] = {640, 600, 1000, 257, 64};
  int scene = 0;
  for (int size : sizes)
    for (float rhw : rhws)
      for (bool linear : {false, true})
        for (bool across : {true, false}) {
          // A row (or column) of texels numbered by place; the target one row (or column) taller
          // so the quad's edge rows are drawn too.
          const int tw = across ? size : 1, th = across ? 1 : size;
          Surface texture(tw, th, PixelFormat::Argb8888);
          for (int i = 0; i < size; ++i)
            texture.SetRawPixel(across ? i : 0, across ? 0 : i,
                                0xFF000000u | uint32_t(i * 0x0101 + 7));
          const int w = across ? size + 3 : 4, h = across ? 4 : size + 3;
          Surface ours(w, h, PixelFormat::Xrgb8888), theirs(w, h, PixelFormat::Xrgb8888);
          platform::Raster3D mine(w, h);
          raster3d_model::Raster3D reference(w, h);
          RasterState state;
          state.zTest = false;
          state.minFilter = state.magFilter = linear ? TextureFilter::Linear : TextureFilter::Point;
          for (float shift : {0.0f, 0.5f, -0.5f}) {
            const float r = float(across ? size : 4) + shift, b = float(across ? 4 : size) + shift;
            const float near = std::fabs(rhw), far = rhw < 0 ? near * 1.5f : near;
            // The far side: the right for a row of texels, the bottom for a column.
            const float bottomLeft = across ? near : far, right = across ? far : near;
            const float bottomRight = far;
            const Vertex3D v[4] = {{shift, b, 0, bottomLeft, 0xFFFFFFFF, 0xFF000000, 0, 1},
                                   {shift, shift, 0, near, 0xFFFFFFFF, 0xFF000000, 0, 0},
                                   {r, b, 0, bottomRight, 0xFFFFFFFF, 0xFF000000, 1, 1},
                                   {r, shift, 0, right, 0xFFFFFFFF, 0xFF000000, 1, 0}};
            const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
            mine.DrawIndexed(ours, v, 4, indices, 6, &texture, state);
            reference.DrawIndexed(theirs, v, 4, indices, 6, &texture, state);
            ExpectSame(ours, theirs, mine, reference, "scene " + std::to_string(scene++));
            if (::testing::Test::HasFatalFailure()) return;
          }
        }
}

TEST(Raster3DCompare, TapsOnWholeNumbersMatchTheReference) {
  WithAndWithoutTheWideUnit(WholeNumberTaps);
}

// A texture of random texels.
Surface NoiseTexture(Random& rng, int w, int h, PixelFormat format) {
  Surface texture(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) texture.SetRawPixel(x, y, rng.Bits());
  return texture;
}

// An upright quad's sides over a w x h target, reaching past its edges: on whole pixels
// (`grid`) or anywhere.
struct Sides {
  float l, t, r, b;
};
Sides RandomSides(Random& rng, int w, int h, bool grid) {
  Sides s;
  s.l = grid ? float(rng.Int(-8, w)) : rng.Real(-8, float(w));
  s.t = grid ? float(rng.Int(-4, h)) : rng.Real(-4, float(h));
  s.r = s.l + (grid ? float(rng.Int(1, w + 8)) : rng.Real(0.5f, float(w + 8)));
  s.b = s.t + (grid ? float(rng.Int(1, h + 4)) : rng.Real(0.5f, float(h + 4)));
  return s;
}

// One draw by both rasterizers; dithered draws are held to the stage loops (the reference
// has no dithering).
template <class Theirs>
void DrawBoth(platform::Raster3D& mine, Surface& ours, Theirs& reference, Surface& theirs,
              const Vertex3D* v, const uint16_t* indices, const Surface& texture,
              const RasterState& state) {
  const bool wide = platform::raster::HasWideUnit();
  mine.DrawIndexed(ours, v, 4, indices, 6, &texture, state);
  if (state.dither) platform::raster::AllowWideUnit(false);
  reference.DrawIndexed(theirs, v, 4, indices, 6, &texture, state);
  platform::raster::AllowWideUnit(wide);
}

// Wide targets (rows longer than a chunk) of 32 and 16 bits, dithered or not, affine quads of
// every blend the 3D layer uses and others, point and linear filtering, every texture format,
// coordinates
// from exact grids (multiples of a texel, power-of-two reciprocals of w) to far out, gouraud
// colours, specular, a depth test that some pixels fail.
// The reference has no dithering: dithered scenes are held to the stage loops instead, which
// the dithering tests hold to the pattern.
template <class Theirs>
void WideAffineScenes(bool dithered) {
  Random rng(dithered ? 1219 : 1218);
  const BlendFactor pairs[][2] = {{BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},
                                  {BlendFactor::SrcAlpha, BlendFactor::One},
                                  {BlendFactor::Zero, BlendFactor::InvSrcAlpha},
                                  {BlendFactor::InvDestColor, BlendFactor::Zero},
                                  {BlendFactor::DestColor, BlendFactor::SrcAlpha},
                                  {BlendFactor::One, BlendFactor::One}};
  for (int scene = 0; scene < 600; ++scene) {
    const int w = rng.Int(1, 420), h = rng.Int(1, 24);
    const PixelFormat targets[] = {PixelFormat::Xrgb8888, PixelFormat::Argb8888,
                                   PixelFormat::Rgb565};
    const PixelFormat format = rng.Pick(targets);
    Surface ours(w, h, format), theirs(w, h, format);
    RandomPixels(rng, ours, theirs);
    platform::Raster3D mine(w, h);
    Theirs reference(w, h);
    if (rng.Chance(50)) {
      const float depth = rng.Real(0, 1);
      mine.Clear(ours, {0, 0, w / 2, h}, 0xFF102030, depth);
      reference.Clear(theirs, {0, 0, w / 2, h}, 0xFF102030, depth);
    }
    const int tw = rng.Chance(50) ? 1 << rng.Int(0, 7) : rng.Int(1, 100);
    const int th = rng.Chance(50) ? 1 << rng.Int(0, 7) : rng.Int(1, 100);
    const Surface texture =
        NoiseTexture(rng, tw, th, rng.Chance(40) ? PixelFormat::Argb8888 : rng.Pick(kFormats));
    for (int draw = rng.Int(1, 3); draw > 0; --draw) {
      RasterState state;
      state.alphaBlend = rng.Chance(80);
      const int pair = rng.Int(0, 5);
      state.srcBlend = pairs[pair][0];
      state.dstBlend = pairs[pair][1];
      state.minFilter = state.magFilter =
          rng.Chance(50) ? TextureFilter::Linear : TextureFilter::Point;
      state.textureAlphaOnly = rng.Chance(30);
      state.gouraud = rng.Chance(50);
      state.specular = rng.Chance(50);
      state.zTest = rng.Chance(60);
      state.dither = dithered;
      state.cullCounterClockwise = false;
      // Whole pixels and texels or anything; rhw a power of two or not, the same at every corner.
      const auto [l, t, r, b] = RandomSides(rng, w, h, rng.Chance(50));
      const float rhws[] = {1, 0.5f, 0.25f, 4, 0.99f, 1.7f};
      const float rhw = rhws[rng.Int(0, 5)];
      // Perspective-correct: each corner its own reciprocal of w.
      const bool perspective = rng.Chance(40);
      auto cornerRhw = [&] { return perspective ? rng.Real(0.1f, 3) : rhw; };
      float u0, u1, v0, v1;
      switch (rng.Int(0, 3)) {
        case 0:  // one texel a pixel or whole repeats
          u0 = float(rng.Int(-4, 4)), u1 = u0 + float(rng.Int(1, 4));
          v0 = float(rng.Int(-4, 4)), v1 = v0 + float(rng.Int(1, 4));
          break;
        case 1:
          u0 = float(rng.Int(-tw, tw)) / float(tw), u1 = u0 + (r - l) / float(tw);
          v0 = float(rng.Int(-th, th)) / float(th), v1 = v0 + (b - t) / float(th);
          break;
        case 2:  // far out: beyond the fixed-point form
          u0 = rng.Real(-3e6f, 3e6f), u1 = u0 + rng.Real(-5e5f, 5e5f);
          v0 = rng.Real(-3e6f, 3e6f), v1 = v0 + rng.Real(-5e5f, 5e5f);
          break;
        default:
          u0 = rng.Real(-3, 3), u1 = rng.Real(-3, 3), v0 = rng.Real(-3, 3), v1 = rng.Real(-3, 3);
          break;
      }
      const float z = rng.Real(0, 1);
      Vertex3D v[4] = {{l, b, z, cornerRhw(), RandomColour(rng), 0xFF000000, u0, v1},
                       {l, t, z, cornerRhw(), RandomColour(rng), 0xFF000000, u0, v0},
                       {r, b, z, cornerRhw(), RandomColour(rng), 0xFF000000, u1, v1},
                       {r, t, z, cornerRhw(), RandomColour(rng), 0xFF000000, u1, v0}};
      if (rng.Chance(50))
        for (Vertex3D& c : v) c.specular = rng.Bits() & 0xFF3F3F3F;
      if (rng.Chance(30))
        for (Vertex3D& c : v) c.z = rng.Real(0, 1);
      const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
      DrawBoth(mine, ours, reference, theirs, v, indices, texture, state);
    }
    ExpectSame(ours, theirs, mine, reference, "scene " + std::to_string(scene));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Textured quads whose halves may be drawn row by row as one span: halves that share their
// planes (a rectangle or parallelogram mapped evenly, exact grids and far-out coordinates)
// and halves that differ by a hair or more (a fourth corner's texture coordinate, colour,
// depth or rhw moved, flat shading from different first corners), in both orders of the
// halves, over targets of 32 and 16 bits.
// The reference has no dithering: dithered scenes are held to the stage loops instead.
template <class Theirs>
void JoinedQuadScenes(bool dithered) {
  Random rng(dithered ? 1221 : 1220);
  const uint16_t orders[][6] = {{0, 1, 2, 1, 3, 2}, {1, 3, 2, 0, 1, 2}, {0, 1, 2, 2, 1, 3}};
  for (int scene = 0; scene < 800; ++scene) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 20);
    const PixelFormat targets[] = {PixelFormat::Xrgb8888, PixelFormat::Rgb565};
    const PixelFormat format = rng.Pick(targets);
    Surface ours(w, h, format), theirs(w, h, format);
    RandomPixels(rng, ours, theirs);
    platform::Raster3D mine(w, h);
    Theirs reference(w, h);
    // Bands of rows at other depths, so that some rows of a quad pass the depth test whole
    // and others not, in any order.
    for (int band = rng.Int(0, 3); band > 0; --band) {
      const int top = rng.Int(0, h - 1), bottom = rng.Int(top + 1, h);
      const int left = rng.Chance(50) ? 0 : rng.Int(0, w - 1);
      const float depth = rng.Real(0, 1);
      mine.Clear(ours, {left, top, w, bottom}, 0xFF203040, depth);
      reference.Clear(theirs, {left, top, w, bottom}, 0xFF203040, depth);
    }
    const int tw = rng.Chance(60) ? 1 << rng.Int(0, 6) : rng.Int(1, 70);
    const int th = rng.Chance(60) ? 1 << rng.Int(0, 6) : rng.Int(1, 70);
    const Surface texture =
        NoiseTexture(rng, tw, th, rng.Chance(50) ? PixelFormat::Argb8888 : rng.Pick(kFormats));
    for (int draw = rng.Int(1, 3); draw > 0; --draw) {
      RasterState state;
      state.alphaBlend = rng.Chance(80);
      state.srcBlend = BlendFactor::SrcAlpha;
      state.dstBlend = rng.Chance(70) ? BlendFactor::InvSrcAlpha : BlendFactor::One;
      state.minFilter = state.magFilter =
          rng.Chance(70) ? TextureFilter::Linear : TextureFilter::Point;
      state.gouraud = rng.Chance(70);
      state.specular = rng.Chance(30);
      state.zTest = rng.Chance(70);
      state.dither = dithered;
      state.cullCounterClockwise = false;
      const auto [l, t, r, b] = RandomSides(rng, w, h, rng.Chance(50));
      // A parallelogram: the right side shifted down (or up) against the left.
      const float shear = rng.Chance(30) ? rng.Real(-6, 6) : 0;
      float u0, u1, v0, v1;
      switch (rng.Int(0, 2)) {
        case 0:  // one texel a pixel, from a whole texel
          u0 = float(rng.Int(-tw, tw)) / float(tw), u1 = u0 + (r - l) / float(tw);
          v0 = float(rng.Int(-th, th)) / float(th), v1 = v0 + (b - t) / float(th);
          break;
        case 1:  // far out
          u0 = rng.Real(-3e5f, 3e5f), u1 = u0 + rng.Real(-2e3f, 2e3f);
          v0 = rng.Real(-3e5f, 3e5f), v1 = v0 + rng.Real(-2e3f, 2e3f);
          break;
        default:
          u0 = rng.Real(-2, 2), u1 = rng.Real(-2, 2), v0 = rng.Real(-2, 2), v1 = rng.Real(-2, 2);
          break;
      }
      // A depth of -0 too (its plane gives +0 at every pixel).
      const float z = rng.Chance(10) ? -0.0f : rng.Real(0, 1);
      const float rhw = rng.Chance(50) ? 1.0f : rng.Real(0.2f, 3);
      const uint32_t colour = RandomColour(rng), specular = rng.Bits() & 0xFF3F3F3F;
      Vertex3D v[4] = {{l, b, z, rhw, colour, specular, u0, v1},
                       {l, t, z, rhw, colour, specular, u0, v0},
                       {r, b + shear, z, rhw, colour, specular, u1, v1},
                       {r, t + shear, z, rhw, colour, specular, u1, v0}};
      // The fourth corner (in the second half only) moved a hair, or more.
      Vertex3D& last = v[3];
      switch (rng.Int(0, 9)) {
        case 0:
          last.u = std::nextafter(last.u, rng.Chance(50) ? 1e9f : -1e9f);
          break;
        case 1:
          last.v = std::nextafter(last.v, rng.Chance(50) ? 1e9f : -1e9f);
          break;
        case 2:
          last.u += rng.Real(-0.5f, 0.5f);
          break;
        case 3:
          last.diffuse ^= 1u << rng.Int(0, 31);
          break;
        case 4:
          last.z = std::nextafter(last.z, 2.0f);
          break;
        case 5:
          last.rhw = std::nextafter(last.rhw, 0.0f);
          break;
        case 6:
          last.specular ^= 1u << rng.Int(0, 21);
          break;
        default:
          break;  // the halves share their planes
      }
      DrawBoth(mine, ours, reference, theirs, v, orders[rng.Int(0, 2)], texture, state);
    }
    ExpectSame(ours, theirs, mine, reference, "scene " + std::to_string(scene));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Upright textured rectangles on whole pixels mapped on texel grids, so that their rows are
// drawn together with the first row's taps: targets wider than a chunk, textures drawn at
// one texel a pixel, larger (rows of texels repeating) and smaller, turned upside down,
// mirrored or skewed, reaching across a repeating texture's sides, in every texture format and
// width (powers of two from 8, others, narrower than eight), colours white, alpha only or any, the
// game's blends, a depth test that whole rows pass or some fail, point or linear filtered.
template <class Theirs>
void UprightRectangleScenes(bool dithered) {
  Random rng(dithered ? 1223 : 1222), extra(dithered ? 1225 : 1224);
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  for (int scene = 0; scene < 500; ++scene) {
    // Some taller than the 64 rows drawn together, over textures taller than that (whose rows
    // do not repeat every 64 rows).
    const bool tall = rng.Chance(20);
    const int w = rng.Int(8, 640), h = tall ? rng.Int(60, 200) : rng.Int(2, 40);
    const PixelFormat targets[] = {PixelFormat::Xrgb8888, PixelFormat::Rgb565};
    const PixelFormat format = rng.Pick(targets);
    Surface ours(w, h, format), theirs(w, h, format);
    RandomPixels(rng, ours, theirs);
    platform::Raster3D mine(w, h);
    Theirs reference(w, h);
    mine.Clear(ours, {0, 0, w, h}, 0xFF000000, 1.0f);
    reference.Clear(theirs, {0, 0, w, h}, 0xFF000000, 1.0f);
    if (rng.Chance(20)) {
      const int top = rng.Int(0, h - 1), left = rng.Int(0, w - 1);
      mine.Clear(ours, {left, top, w, top + 1}, 0xFF203040, 0.0f);
      reference.Clear(theirs, {left, top, w, top + 1}, 0xFF203040, 0.0f);
    }
    const int tw = rng.Chance(70) ? 8 << rng.Int(0, 3) : rng.Int(1, 40);
    const int th = tall ? 1 << rng.Int(7, 8) : rng.Chance(70) ? 1 << rng.Int(0, 6) : rng.Int(1, 40);
    Surface texture =
        NoiseTexture(rng, tw, th, rng.Chance(70) ? PixelFormat::Argb8888 : rng.Pick(kFormats));
    // Opaque textures, whose source alpha is the colour's, some with one texel that is not.
    if (rng.Chance(40)) {
      const uint32_t alpha = texture.Masks().alpha;
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) texture.SetRawPixel(x, y, texture.RawPixel(x, y) | alpha);
      if (alpha && rng.Chance(30)) {
        const int x = rng.Int(0, tw - 1), y = rng.Int(0, th - 1);
        texture.SetRawPixel(x, y, (texture.RawPixel(x, y) & ~alpha) | (rng.Bits() & alpha) % alpha);
      }
    }
    for (int draw = rng.Int(1, 3); draw > 0; --draw) {
      RasterState state;
      state.alphaBlend = rng.Chance(85);
      const BlendFactor pairs[][2] = {{BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},
                                      {BlendFactor::SrcAlpha, BlendFactor::One},
                                      {BlendFactor::Zero, BlendFactor::InvSrcAlpha}};
      const int pair = rng.Chance(60) ? 0 : rng.Int(1, 2);
      state.srcBlend = pairs[pair][0];
      state.dstBlend = pairs[pair][1];
      // Some point filtered, as directly drawn sprites are, and some with the game's flats'
      // rhw (chosen from their own sequence, so the scenes are otherwise the same).
      const bool point = extra.Chance(35);
      state.minFilter = state.magFilter = point ? TextureFilter::Point : TextureFilter::Linear;
      const float rhw = extra.Chance(50) ? 0.99f : 1.0f;
      state.specular = rng.Chance(10);
      state.zTest = rng.Chance(70);
      state.dither = dithered;
      state.cullCounterClockwise = false;
      const float l = float(rng.Int(-8, w - 1)), t = float(rng.Int(-4, h - 1));
      const float r = l + float(rng.Int(1, w + 8)), b = t + float(rng.Int(2, h + 4));
      // Pixels a texel: a multiple of a quarter, or of a fifth (drawn 2.5 or 5 times larger),
      // upside down or mirrored some of the time; the first texel on a quarter texel.
      auto scale = [&] {
        const float scales[] = {1, 1, 2, 3, 0.5f, 0.25f, 0.4f, 0.2f, 1.25f, 0.75f};
        return rng.Pick(scales) * (rng.Chance(15) ? -1.0f : 1.0f);
      };
      const float su = scale(), sv = scale();
      const float u0 = float(rng.Int(-4 * tw, 4 * tw)) / float(4 * tw);
      const float v0 = float(rng.Int(-4 * th, 4 * th)) / float(4 * th);
      const float u1 = u0 + (r - l) * su / float(tw), v1 = v0 + (b - t) * sv / float(th);
      const uint32_t colours[] = {
          0xFFFFFFFF, 0xC0FFFFFF, 0x80FFFFFF, 0x00FFFFFF, rng.Bits() | 0xFFFFFF, RandomColour(rng)};
      const uint32_t colour = rng.Pick(colours);
      const uint32_t specular = state.specular ? rng.Bits() & 0xFF3F3F3F : 0xFF000000;
      const float z = rng.Real(0, 0.9f);
      // The texture skewed on the rectangle (u changing down it) some of the time.
      const float skew = rng.Chance(20) ? float(rng.Int(-8, 8)) / float(4 * tw) : 0;
      Vertex3D v[4] = {{l, b, z, rhw, colour, specular, u0, v1},
                       {l, t, z, rhw, colour, specular, u0 + skew, v0},
                       {r, b, z, rhw, colour, specular, u1, v1},
                       {r, t, z, rhw, colour, specular, u1 + skew, v0}};
      DrawBoth(mine, ours, reference, theirs, v, indices, texture, state);
    }
    ExpectSame(ours, theirs, mine, reference, "scene " + std::to_string(scene));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// An opaque texture drawn, changed by each of the ways of writing a surface so that one
// texel is no longer opaque, and drawn again: the second draw sees the change. `kept`: the
// texture's memory as a Lock gave it before the first draw, which a caller may write through.
TEST(Raster3DCompare, OpaqueTexturesChangedBetweenDrawsMatchTheReference) {
  using Change = void (*)(Surface&, uint8_t * kept, int keptPitch);
  const Change changes[] = {
      [](Surface& s, uint8_t*, int) { s.SetRawPixel(9, 5, 0x00123456); },
      [](Surface& s, uint8_t*, int) {
        s.Fill({9, 5, 10, 6}, 0x80123456);
      },
      [](Surface& s, uint8_t*, int) {
        int pitch = 0;
        uint8_t* p = s.Lock(pitch);
        p[5 * pitch + 9 * 4 + 3] = 0x7F;
      },
      [](Surface& s, uint8_t*, int) {
        Surface from(1, 1, PixelFormat::Argb8888);
        from.SetRawPixel(0, 0, 0x40FF0000);
        s.BltFast(9, 5, from, {0, 0, 1, 1}, false);
      },
      [](Surface&, uint8_t* kept, int keptPitch) { kept[5 * keptPitch + 9 * 4 + 3] = 0x20; },
  };
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  RasterState state;
  state.alphaBlend = true;
  state.srcBlend = BlendFactor::SrcAlpha;
  state.dstBlend = BlendFactor::InvSrcAlpha;
  state.minFilter = state.magFilter = TextureFilter::Linear;
  state.cullCounterClockwise = false;
  const uint32_t c = 0xC0FFFFFF;
  const Vertex3D v[4] = {{0, 32, 0.5f, 1, c, 0, 0.01f, 0.99f},
                         {0, 0, 0.5f, 1, c, 0, 0.01f, 0.01f},
                         {32, 32, 0.5f, 1, c, 0, 0.99f, 0.99f},
                         {32, 0, 0.5f, 1, c, 0, 0.99f, 0.01f}};
  for (size_t i = 0; i < std::size(changes); ++i) {
    Surface texture(32, 32, PixelFormat::Argb8888);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        texture.SetRawPixel(x, y, 0xFF000000u | uint32_t(x * 0x70503 + y));
    int keptPitch = 0;
    uint8_t* const kept = texture.Lock(keptPitch);
    Surface ours(32, 32, PixelFormat::Xrgb8888), theirs(32, 32, PixelFormat::Xrgb8888);
    platform::Raster3D mine(32, 32);
    raster3d_model::Raster3D reference(32, 32);
    for (int pass = 0; pass < 2; ++pass) {
      ours.Fill({0, 0, 32, 32}, 0xFF808080);
      theirs.Fill({0, 0, 32, 32}, 0xFF808080);
      mine.Clear(ours, {0, 0, 32, 32}, 0xFF808080, 1.0f);
      reference.Clear(theirs, {0, 0, 32, 32}, 0xFF808080, 1.0f);
      DrawBoth(mine, ours, reference, theirs, v, indices, texture, state);
      ExpectSame(ours, theirs, mine, reference, "change " + std::to_string(i));
      changes[i](texture, kept, keptPitch);
    }
  }
}

TEST(Raster3DCompare, UprightRectanglesMatchTheReference) {
  WithAndWithoutTheWideUnit([] { UprightRectangleScenes<raster3d_model::Raster3D>(false); });
}

TEST(Raster3DCompare, DitheredUprightRectanglesMatchTheStageLoops) {
  UprightRectangleScenes<platform::Raster3D>(true);
}

// Many small quads over the same rows, as a frame of sprites draws them: most at one depth,
// side by side, apart or overlapping, in any order, some at other depths, over rows cleared
// whole or in part, between points and sloped triangles, with the depths read back midway. Each
// row's depth description then holds spans of one depth that do not touch, across the words of
// rows wider than 64 pixels, and is written out when another depth, a point or a part clear
// needs the memory.
void SmallQuadsSharingRows() {
  Random rng(1222);
  const float depths[] = {0.0f, -0.0f, 0.5f, 0.25f, 1.0f};
  for (int scene = 0; scene < 800; ++scene) {
    const int w = rng.Int(20, 300), h = rng.Int(1, 16);
    const PixelFormat targets[] = {PixelFormat::Xrgb8888, PixelFormat::Rgb565};
    const PixelFormat format = rng.Pick(targets);
    Surface ours(w, h, format), theirs(w, h, format);
    RandomPixels(rng, ours, theirs);
    platform::Raster3D mine(w, h);
    raster3d_model::Raster3D reference(w, h);
    const Surface texture = NoiseTexture(rng, 8, 8, PixelFormat::Argb8888);
    float z = rng.Pick(depths);
    for (int step = rng.Int(5, 60); step > 0; --step) {
      const int kind = rng.Int(0, 19);
      if (kind == 0) {
        // The whole target, whole rows of a band, or part rows.
        platform::Rect area{0, 0, w, h};
        const int top = rng.Int(0, h - 1), bottom = rng.Int(top + 1, h);
        if (rng.Chance(50)) area = {0, top, w, bottom};
        if (rng.Chance(30)) area = {rng.Int(0, w - 1), top, w, bottom};
        const float depth = rng.Pick(depths);
        mine.Clear(ours, area, 0xFF102030, depth);
        reference.Clear(theirs, area, 0xFF102030, depth);
      } else if (kind == 1) {
        ExpectSame(ours, theirs, mine, reference, "scene " + std::to_string(scene) + " midway");
        if (::testing::Test::HasFatalFailure()) return;
      } else {
        if (rng.Chance(15)) z = rng.Pick(depths);
        RasterState state;
        state.alphaBlend = rng.Chance(70);
        state.srcBlend = BlendFactor::SrcAlpha;
        state.dstBlend = BlendFactor::InvSrcAlpha;
        state.cullCounterClockwise = false;
        state.fill = kind == 2 ? FillMode::Points : FillMode::Solid;
        const float l = float(rng.Int(-4, w)), t = float(rng.Int(-2, h));
        // Now and then wide enough to cover words of the marks whole.
        const float r = l + float(rng.Chance(20) ? rng.Int(41, 200) : rng.Int(1, 40));
        const float b = t + float(rng.Int(1, 8));
        const uint32_t colour = rng.Chance(70) ? 0xC0FFFFFF : RandomColour(rng);
        // Sloped depths now and then.
        const float zr = kind == 3 ? rng.Real(0, 1) : z;
        const Vertex3D v[4] = {{l, b, z, 1, colour, 0xFF000000, 0, 1},
                               {l, t, z, 1, colour, 0xFF000000, 0, 0},
                               {r, b, zr, 1, colour, 0xFF000000, 1, 1},
                               {r, t, zr, 1, colour, 0xFF000000, 1, 0}};
        const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
        const Surface* tex = rng.Chance(70) ? &texture : nullptr;
        mine.DrawIndexed(ours, v, 4, indices, 6, tex, state);
        reference.DrawIndexed(theirs, v, 4, indices, 6, tex, state);
      }
    }
    ExpectSame(ours, theirs, mine, reference, "scene " + std::to_string(scene));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(Raster3DCompare, SmallQuadsSharingRowsMatchTheReference) {
  WithAndWithoutTheWideUnit(SmallQuadsSharingRows);
}

TEST(Raster3DCompare, JoinedQuadHalvesMatchTheReference) {
  WithAndWithoutTheWideUnit([] { JoinedQuadScenes<raster3d_model::Raster3D>(false); });
}

TEST(Raster3DCompare, DitheredJoinedQuadHalvesMatchTheStageLoops) {
  JoinedQuadScenes<platform::Raster3D>(true);
}

TEST(Raster3DCompare, FlatQuadsAtOneDepthMatchTheReference) {
  CompareFlatQuads<raster3d_model::Raster3D>(
      20261219, 3000, false, [] {}, [] {});
}

// The one-colour loops of the wide unit against the SSE2 ones, dithering included (which the
// reference does not know): the same pixels and depths.
TEST(Raster3DCompare, FlatQuadsAreTheSameWithoutTheWideUnit) {
  CompareFlatQuads<platform::Raster3D>(
      20261220, 3000, true, [] { platform::raster::AllowWideUnit(true); },
      [] { platform::raster::AllowWideUnit(false); });
  platform::raster::AllowWideUnit(true);
}

TEST(Raster3DCompare, WideAffineScenesMatchTheReference) {
  WithAndWithoutTheWideUnit([] { WideAffineScenes<raster3d_model::Raster3D>(false); });
}

TEST(Raster3DCompare, DitheredAffineScenesMatchTheStageLoops) {
  WideAffineScenes<platform::Raster3D>(true);
}

}  // namespace
