// The rasterizer against the plain reference of its arithmetic: thousands of seeded random
// scenes of every kind the 3D layer draws and more (a table below), at 16 and 32 bits, every
// texture format, filter, blend pair, key, colour, depth state, dither, clip, rotation, zoom and
// per-corner rhw, must come out bit for bit the same in colour and in depth. Each scene has its
// own seed, so a failing one is named by its kind, target depth and number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_rectangle.h"
#include "platform/raster3d/raster3d_run.h"
#include "platform/raster3d_model_reference.h"

namespace {

using platform::BlendFactor;
using platform::FillMode;
using platform::PixelFormat;
using platform::RasterState;
using platform::Surface;
using platform::TextureFilter;
using platform::Vertex3D;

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
  s.dither = rng.Chance(30);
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

// A texture of random texels.
Surface NoiseTexture(Random& rng, int w, int h, PixelFormat format) {
  Surface texture(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) texture.SetRawPixel(x, y, rng.Bits());
  return texture;
}

// A target of the given depth: 5-6-5, or 32 bits with or without alpha.
PixelFormat TargetFormat(Random& rng, int bits) {
  if (bits == 16) return PixelFormat::Rgb565;
  return rng.Chance(50) ? PixelFormat::Xrgb8888 : PixelFormat::Argb8888;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Both rasterizers with their own targets, drawing the same things.
struct Pair {
  Surface ours, theirs;
  platform::Raster3D mine;
  raster3d_model::Raster3D reference;

  // `dw` x `dh`: the depth buffer, which may be smaller or larger than the target.
  Pair(int w, int h, PixelFormat format, int dw, int dh)
      : ours(w, h, format), theirs(w, h, format), mine(dw, dh), reference(dw, dh) {}
  Pair(int w, int h, PixelFormat format) : Pair(w, h, format, w, h) {}
  int W() const { return ours.Width(); }
  int H() const { return ours.Height(); }

  void RandomPixels(Random& rng) {
    const uint32_t mask = ours.Format() == PixelFormat::Rgb565 ? 0xFFFF : 0xFFFFFFFF;
    for (int y = 0; y < H(); ++y)
      for (int x = 0; x < W(); ++x) {
        const uint32_t p = rng.Bits() & mask;
        ours.SetRawPixel(x, y, p), theirs.SetRawPixel(x, y, p);
      }
  }
  void Clear(const platform::Rect& area, uint32_t argb, float depth) {
    mine.Clear(ours, area, argb, depth);
    reference.Clear(theirs, area, argb, depth);
  }
  // `theirTexture`: the reference's copy of the texture, where it is a target of its own.
  void Draw(const Vertex3D* v, size_t n, const uint16_t* indices, size_t count,
            const Surface* texture, const RasterState& state, const Surface* theirTexture) {
    const size_t a = mine.DrawIndexed(ours, v, n, indices, count, texture, state);
    const size_t b = reference.DrawIndexed(theirs, v, n, indices, count, theirTexture, state);
    EXPECT_EQ(a, b) << "triangles drawn";
  }
  void Draw(const Vertex3D* v, size_t n, const uint16_t* indices, size_t count,
            const Surface* texture, const RasterState& state) {
    Draw(v, n, indices, count, texture, state, texture);
  }
  void Draw(const std::vector<Vertex3D>& v, const std::vector<uint16_t>& indices,
            const Surface* texture, const RasterState& state) {
    Draw(v.data(), v.size(), indices.data(), indices.size(), texture, state, texture);
  }
  void Quad(const Vertex3D* v, const Surface* texture, const RasterState& state) {
    static const uint16_t kHalves[6] = {0, 1, 2, 1, 3, 2};
    Draw(v, 4, kHalves, 6, texture, state, texture);
  }

  // Every pixel and depth alike, or where they first differ and how many do.
  ::testing::AssertionResult Same() const {
    long colours = 0, depths = 0;
    std::ostringstream first;
    first.precision(9);
    for (int y = 0; y < H(); ++y)
      for (int x = 0; x < W(); ++x) {
        const uint32_t a = ours.RawPixel(x, y), b = theirs.RawPixel(x, y);
        const float za = mine.Depth(x, y), zb = reference.Depth(x, y);
        if (a != b && !colours++ && !depths)
          first << "colour at " << x << "," << y << ": 0x" << std::hex << a << " vs reference 0x"
                << b << std::dec;
        if (!SameBits(za, zb) && !depths++ && !colours)
          first << "depth at " << x << "," << y << ": " << za << " vs reference " << zb;
      }
    if (!colours && !depths) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << first.str() << " (" << colours << " colours and " << depths << " depths differ)";
  }
};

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

// Anything: quads and lone triangles of any winding in random states over random pixels,
// clears, depth buffers of other sizes than the target, lost textures, the guard band, lines and
// points.
void RandomScene(Random& rng, int bits) {
  const int w = rng.Int(1, 48), h = rng.Int(1, 36);
  const int dw = rng.Chance(85) ? w : rng.Int(0, w + 8),
            dh = rng.Chance(85) ? h : rng.Int(0, h + 8);
  Pair p(w, h, TargetFormat(rng, bits), dw, dh);
  p.RandomPixels(rng);
  for (int c = rng.Int(0, 2); c > 0; --c) {
    const int l = rng.Int(-2, w), t = rng.Int(-2, h);
    p.Clear({l, t, l + rng.Int(0, w), t + rng.Int(0, h)}, rng.Bits(),
            rng.Chance(50) ? 1.0f : rng.Real(-0.1f, 1.1f));
  }
  Surface texture = RandomTexture(rng);
  if (rng.Chance(3)) texture.MarkLost();
  for (int draw = rng.Int(1, 4); draw > 0; --draw) {
    const RasterState state = RandomState(rng, w, h);
    std::vector<Vertex3D> vertices;
    std::vector<uint16_t> indices;
    for (int n = rng.Int(1, 3); n > 0; --n) {
      const uint16_t base = uint16_t(vertices.size());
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
    p.Draw(vertices, indices, rng.Chance(20) ? nullptr : &texture, state);
  }
  ASSERT_TRUE(p.Same());
}

// The screen fade and other flat quads: two triangles at one depth over whole or part rows,
// drawn again and again over rows that were cleared whole, in part, or drawn at other depths
// (equal, nearer, farther, -0 against 0, undefined), mixed with textured and sloped triangles
// and points, with the pixels compared midway too.
void FlatQuadScene(Random& rng, int bits) {
  const float nan = std::nanf("");
  const float depths[] = {0.0f, -0.0f, 1.0f, 0.5f, 0.25f, 0.75f, -0.1f, nan};
  // Some targets wider than the loops' chunks.
  const bool wide = rng.Chance(15);
  const int w = wide ? rng.Int(100, 300) : rng.Int(1, 40),
            h = wide ? rng.Int(1, 6) : rng.Int(1, 24);
  const int dw = rng.Chance(90) ? w : rng.Int(0, w + 8),
            dh = rng.Chance(90) ? h : rng.Int(0, h + 8);
  Pair p(w, h, TargetFormat(rng, bits), dw, dh);
  p.RandomPixels(rng);
  const Surface texture = RandomTexture(rng);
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
        const int l = rng.Int(-2, w), t = rng.Int(-2, h);
        area = {l, t, l + rng.Int(0, w + 2), t + rng.Int(0, h + 2)};
        if (rng.Chance(30)) area.left = 0, area.right = w;
      }
      const uint32_t colour = rng.Bits();
      p.Clear(area, colour, rng.Chance(10) ? nan : pickDepth());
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
      const uint32_t colour = RandomColour(rng);
      std::vector<Vertex3D> vertices = {{l, b, z, 0.99f, colour, 0xFF000000, 0, 1},
                                        {l, t, z, 0.99f, colour, 0xFF000000, 0, 0},
                                        {r, b, z, 0.99f, colour, 0xFF000000, 1, 1},
                                        {r, t, z, 0.99f, colour, 0xFF000000, 1, 0}};
      // Zero and minus zero at the corners of one quad: depths alike, their bits not.
      if (z == 0 && rng.Chance(30)) vertices[size_t(rng.Int(0, 3))].z = -z;
      std::vector<uint16_t> indices = {0, 1, 2, 1, 3, 2};
      if (rng.Chance(20)) indices = {0, 1, 2};
      if (rng.Chance(10)) indices = {1, 3, 2};
      RasterState state;
      state.dither = rng.Chance(50);
      state.alphaBlend = rng.Chance(80);
      state.srcBlend = rng.Pick(kFactors);
      state.dstBlend = rng.Pick(kFactors);
      if (rng.Chance(50)) {
        const bool brighten = rng.Chance(50);
        state.srcBlend = brighten ? BlendFactor::SrcAlpha : BlendFactor::Zero;
        state.dstBlend = brighten ? BlendFactor::One : BlendFactor::InvSrcAlpha;
      }
      state.zTest = rng.Chance(90);
      state.cullCounterClockwise = rng.Chance(50);
      if (rng.Chance(10)) {
        const int vl = rng.Int(-2, w), vt = rng.Int(-2, h);
        state.viewport = {vl, vt, vl + rng.Int(0, w + 2), vt + rng.Int(0, h + 2)};
      }
      const Surface* tex = rng.Chance(15) ? &texture : nullptr;
      for (int times = rng.Int(1, 3); times > 0; --times) p.Draw(vertices, indices, tex, state);
    } else if (kind <= 8) {
      // Textured, sloped or point triangles over those rows.
      RasterState state = RandomState(rng, w, h);
      state.zTest = rng.Chance(85);
      std::vector<Vertex3D> vertices(4);
      RandomQuad(rng, w, h, vertices.data());
      if (rng.Chance(50))
        for (Vertex3D& v : vertices) v.z = rng.Chance(50) ? last : v.z;
      p.Draw(vertices, {0, 1, 2, 1, 3, 2}, rng.Chance(25) ? nullptr : &texture, state);
    } else {
      ASSERT_TRUE(p.Same()) << "midway";
    }
  }
  ASSERT_TRUE(p.Same());
}

// Flat quads at one depth that are, or nearly are, axis-aligned rectangles (sides on whole
// pixels, halves, sixteenths, either side of a pixel centre or of a snapping step's middle),
// cut and wound every way, drawn over rows cleared whole or in part or drawn before at depths
// above, below and equal to theirs, dithered or not, clipped by the viewport or the target;
// now and then over the whole of a 640 x 480 target, as the screen fade.
void FlatRectangleScene(Random& rng, int bits) {
  const float nan = std::nanf("");
  const float depths[] = {0.0f, -0.0f, 1.0f, 0.5f, 0.25f, 0.75f, -0.1f, nan};
  const int size = rng.Int(0, 19);
  int w = size < 3 ? rng.Int(100, 300) : rng.Int(1, 40),
      h = size < 3 ? rng.Int(1, 6) : rng.Int(1, 24);
  if (rng.Chance(1)) w = 640, h = 480;
  const int dw = rng.Chance(90) ? w : rng.Int(0, w + 8),
            dh = rng.Chance(90) ? h : rng.Int(0, h + 8);
  Pair p(w, h, TargetFormat(rng, bits), dw, dh);
  p.RandomPixels(rng);
  float last = 0;
  auto pickDepth = [&] {
    if (rng.Chance(40)) return last;
    last = rng.Chance(80) ? rng.Pick(depths) : rng.Real(-0.2f, 1.2f);
    return last;
  };
  const int steps = w * h > 100000 ? 3 : rng.Int(2, 10);
  for (int step = steps; step > 0; --step) {
    const int kind = rng.Int(0, 9);
    if (kind <= 1) {
      platform::Rect area{0, 0, w, h};
      if (rng.Chance(60)) {
        const int l = rng.Int(-2, w), t = rng.Int(-2, h);
        area = {l, t, l + rng.Int(0, w + 2), t + rng.Int(0, h + 2)};
        if (rng.Chance(40)) area.left = 0, area.right = w;
      }
      const uint32_t colour = rng.Bits();
      p.Clear(area, colour, rng.Chance(10) ? nan : pickDepth());
    } else if (kind <= 8) {
      float l = 0, t = 0, r = float(w), b = float(h);
      if (rng.Chance(60)) l = RectangleSide(rng, w), r = RectangleSide(rng, w);
      if (rng.Chance(50)) t = RectangleSide(rng, h), b = RectangleSide(rng, h);
      if (r < l) std::swap(l, r);
      if (b < t) std::swap(t, b);
      float z = pickDepth();
      if (std::isnan(z)) z = 0;
      const QuadShape shape =
          rng.Chance(50) ? QuadShape::Halves : QuadShape(rng.Int(0, int(QuadShape::Count) - 1));
      FlatQuad q = MakeFlatQuad(rng, shape, l, t, r, b, z, RandomColour(rng));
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
      for (int times = rng.Int(1, 2); times > 0; --times)
        p.Draw(q.vertices, q.indices, nullptr, state);
    } else {
      ASSERT_TRUE(p.Same()) << "midway";
    }
  }
  ASSERT_TRUE(p.Same());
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

// A picture made a texture as the layer makes them: the key colour's texels alpha 0 (a
// border, and spots), every other texel opaque.
Surface KeyedPicture(Random& rng, int w, int h, PixelFormat format) {
  Surface t(w, h, format);
  const int border = rng.Int(0, 3), spots = rng.Int(0, 5);
  const uint32_t alpha = t.Masks().alpha;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool key = x < border || y < border || x >= w - border || y >= h - border ||
                       (spots && (x * 7 + y * 3) % (spots + 3) == 0);
      uint32_t texel = t.PixelFromArgb(0xFF000000u | (key ? 0xFF00FFu : rng.Bits()));
      texel = key ? texel & ~alpha : texel | alpha;
      t.SetRawPixel(x, y, texel);
    }
  return t;
}

// The game's own flats over a back buffer, as the layer builds them: rhw 0.99, diffuse white
// or a draw type's alpha, specular 0xFF000000, texture coordinates (c + 0.5) / (S + 0.5) of a
// source rectangle of a keyed picture; upright on whole pixels (sprites drawn at integer
// positions), turned about their centre, zoomed, mirrored; under the layer's states (depth
// test, dithering, its blend modes, the draw types' filters).
void GameFlatScene(Random& rng, int bits) {
  const int w = rng.Int(32, 160), h = rng.Int(24, 120);
  Pair p(w, h, bits == 16 ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888);
  p.Clear({0, 0, w, h}, rng.Bits(), 1.0f);
  const int tw = rng.Chance(60) ? 1 << rng.Int(3, 6) : rng.Int(4, 70);
  const int th = rng.Chance(60) ? 1 << rng.Int(3, 6) : rng.Int(4, 70);
  const PixelFormat alphaFormat =
      bits == 16 ? (rng.Chance(70) ? PixelFormat::Argb1555 : PixelFormat::Argb4444)
                 : PixelFormat::Argb8888;
  const Surface texture = KeyedPicture(rng, tw, th, alphaFormat);
  const BlendFactor modes[][2] = {{BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},
                                  {BlendFactor::SrcAlpha, BlendFactor::One},
                                  {BlendFactor::Zero, BlendFactor::InvSrcAlpha},
                                  {BlendFactor::InvDestColor, BlendFactor::Zero},
                                  {BlendFactor::DestColor, BlendFactor::SrcAlpha}};
  RasterState s;
  s.dither = rng.Chance(80);
  for (int n = rng.Int(3, 30); n > 0; --n) {
    if (n == 1 || rng.Chance(30)) {
      // A draw type's states.
      const int mode = rng.Int(0, 5);
      s.alphaBlend = mode < 5;
      s.srcBlend = modes[mode % 5][0], s.dstBlend = modes[mode % 5][1];
      s.minFilter = s.magFilter = rng.Chance(50) ? TextureFilter::Point : TextureFilter::Linear;
      if (rng.Chance(10)) s.minFilter = TextureFilter::Point, s.magFilter = TextureFilter::Linear;
      s.zTest = rng.Chance(80);
      s.cullCounterClockwise = rng.Chance(50);
    }
    const int sx = rng.Int(0, tw - 1), sy = rng.Int(0, th - 1);
    const int sw = rng.Int(1, tw - sx), sh = rng.Int(1, th - sy);
    auto coordinate = [](int c, int size) { return float((c + 0.5) / (size + 0.5)); };
    const float u0 = coordinate(sx, tw), u1 = coordinate(sx + sw, tw);
    const float v0 = coordinate(sy, th), v1 = coordinate(sy + sh, th);
    const double x = rng.Int(-sw, w), y = rng.Int(-sh, h);
    const double hw = sw / 2.0, hh = sh / 2.0;
    double angle = 0, zoomX = 1, zoomY = 1;
    const int shape = rng.Int(0, 9);
    if (shape >= 5) {
      const double zooms[] = {0.5, 0.75, 1.25, 1.5, 2, 3, -1};
      zoomX = rng.Chance(30) ? rng.Real(0.2f, 3) : rng.Pick(zooms);
      zoomY = rng.Chance(50) ? zoomX : rng.Pick(zooms);
    }
    if (shape >= 3 && shape <= 7)
      angle = rng.Chance(30) ? rng.Int(0, 7) * 3.14159265358979323846 / 4 : rng.Real(0, 6.3f);
    const uint32_t diffuse =
        rng.Chance(60) ? 0xFFFFFFFF : uint32_t(rng.Int(0, 255)) << 24 | 0xFFFFFF;
    const float z = rng.Chance(60) ? 0 : rng.Real(0, 1);
    const double c = std::cos(angle), sn = std::sin(angle);
    const double offsets[4][2] = {{-hw, hh}, {-hw, -hh}, {hw, hh}, {hw, -hh}};
    const float us[4] = {u0, u0, u1, u1}, vs[4] = {v1, v0, v1, v0};
    Vertex3D v[4];
    for (int i = 0; i < 4; ++i) {
      const double dx = offsets[i][0] * zoomX, dy = offsets[i][1] * zoomY;
      v[i] = {float(x + hw + c * dx - sn * dy),
              float(y + hh + sn * dx + c * dy),
              z,
              0.99f,
              diffuse,
              0xFF000000,
              us[i],
              vs[i]};
    }
    p.Quad(v, &texture, s);
  }
  ASSERT_TRUE(p.Same());
}

// Upright textured rectangles on whole pixels mapped on texel grids: targets wider than a
// chunk, textures drawn at one texel a pixel, larger (rows of texels repeating) and smaller,
// turned upside down, mirrored or skewed, reaching across a repeating texture's sides, in every
// texture format and width, colours white, alpha only or any, the game's blends, a depth test
// that whole rows pass or some fail, point or linear filtered, dithered or not.
void UprightRectangleScene(Random& rng, int bits) {
  // Some taller than 64 rows, over textures taller than that.
  const bool tall = rng.Chance(20);
  const int w = rng.Int(8, 640), h = tall ? rng.Int(60, 200) : rng.Int(2, 40);
  Pair p(w, h, TargetFormat(rng, bits));
  p.RandomPixels(rng);
  p.Clear({0, 0, w, h}, 0xFF000000, 1.0f);
  if (rng.Chance(20)) {
    const int top = rng.Int(0, h - 1), left = rng.Int(0, w - 1);
    p.Clear({left, top, w, top + 1}, 0xFF203040, 0.0f);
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
  const bool dithered = rng.Chance(50);
  for (int draw = rng.Int(1, 3); draw > 0; --draw) {
    RasterState state;
    state.alphaBlend = rng.Chance(85);
    const BlendFactor pairs[][2] = {{BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},
                                    {BlendFactor::SrcAlpha, BlendFactor::One},
                                    {BlendFactor::Zero, BlendFactor::InvSrcAlpha}};
    const int pair = rng.Chance(60) ? 0 : rng.Int(1, 2);
    state.srcBlend = pairs[pair][0];
    state.dstBlend = pairs[pair][1];
    state.minFilter = state.magFilter =
        rng.Chance(35) ? TextureFilter::Point : TextureFilter::Linear;
    // Filters that differ, so that exactly one texel a pixel shows which one is taken.
    if (rng.Chance(20))
      state.magFilter =
          state.minFilter == TextureFilter::Point ? TextureFilter::Linear : TextureFilter::Point;
    const float rhw = rng.Chance(50) ? 0.99f : 1.0f;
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
    const Vertex3D v[4] = {{l, b, z, rhw, colour, specular, u0, v1},
                           {l, t, z, rhw, colour, specular, u0 + skew, v0},
                           {r, b, z, rhw, colour, specular, u1, v1},
                           {r, t, z, rhw, colour, specular, u1 + skew, v0}};
    p.Quad(v, &texture, state);
  }
  ASSERT_TRUE(p.Same());
}

// Wide targets (rows longer than a chunk), affine quads of every blend the 3D layer uses and
// others, point and linear filtering, every texture format, coordinates from exact grids
// (multiples of a texel, power-of-two reciprocals of w) to far out, per-corner rhw, gouraud
// colours, specular, a depth test that some pixels fail, dithered or not.
void WideAffineScene(Random& rng, int bits) {
  const BlendFactor pairs[][2] = {{BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},
                                  {BlendFactor::SrcAlpha, BlendFactor::One},
                                  {BlendFactor::Zero, BlendFactor::InvSrcAlpha},
                                  {BlendFactor::InvDestColor, BlendFactor::Zero},
                                  {BlendFactor::DestColor, BlendFactor::SrcAlpha},
                                  {BlendFactor::One, BlendFactor::One}};
  const int w = rng.Int(1, 420), h = rng.Int(1, 24);
  Pair p(w, h, TargetFormat(rng, bits));
  p.RandomPixels(rng);
  if (rng.Chance(50)) p.Clear({0, 0, w / 2, h}, 0xFF102030, rng.Real(0, 1));
  const int tw = rng.Chance(50) ? 1 << rng.Int(0, 7) : rng.Int(1, 100);
  const int th = rng.Chance(50) ? 1 << rng.Int(0, 7) : rng.Int(1, 100);
  const Surface texture =
      NoiseTexture(rng, tw, th, rng.Chance(40) ? PixelFormat::Argb8888 : rng.Pick(kFormats));
  const bool dithered = rng.Chance(50);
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
      case 2:  // far out: beyond the texel positions' limits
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
    p.Quad(v, &texture, state);
  }
  ASSERT_TRUE(p.Same());
}

// Textured quads whose halves lie in one plane (a rectangle or parallelogram mapped evenly,
// exact grids and far-out coordinates) or differ by a hair or more (a fourth corner's texture
// coordinate, colour, depth or rhw moved, flat shading from different first corners), in both
// orders of the halves, over bands of rows at other depths.
void JoinedQuadScene(Random& rng, int bits) {
  const uint16_t orders[][6] = {{0, 1, 2, 1, 3, 2}, {1, 3, 2, 0, 1, 2}, {0, 1, 2, 2, 1, 3}};
  const int w = rng.Int(1, 300), h = rng.Int(1, 20);
  Pair p(w, h, TargetFormat(rng, bits));
  p.RandomPixels(rng);
  for (int band = rng.Int(0, 3); band > 0; --band) {
    const int top = rng.Int(0, h - 1), bottom = rng.Int(top + 1, h);
    const int left = rng.Chance(50) ? 0 : rng.Int(0, w - 1);
    p.Clear({left, top, w, bottom}, 0xFF203040, rng.Real(0, 1));
  }
  const int tw = rng.Chance(60) ? 1 << rng.Int(0, 6) : rng.Int(1, 70);
  const int th = rng.Chance(60) ? 1 << rng.Int(0, 6) : rng.Int(1, 70);
  const Surface texture =
      NoiseTexture(rng, tw, th, rng.Chance(50) ? PixelFormat::Argb8888 : rng.Pick(kFormats));
  const bool dithered = rng.Chance(50);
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
    p.Draw(v, 4, orders[rng.Int(0, 2)], 6, &texture, state);
  }
  ASSERT_TRUE(p.Same());
}

// Many small quads over the same rows, as a frame of sprites draws them: most at one depth,
// side by side, apart or overlapping, in any order, some at other depths, over rows cleared
// whole or in part, between points and sloped triangles, compared midway too.
void SmallQuadsScene(Random& rng, int bits) {
  const float depths[] = {0.0f, -0.0f, 0.5f, 0.25f, 1.0f};
  const int w = rng.Int(20, 300), h = rng.Int(1, 16);
  Pair p(w, h, bits == 16 ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888);
  p.RandomPixels(rng);
  const Surface texture = NoiseTexture(rng, 8, 8, PixelFormat::Argb8888);
  float z = rng.Pick(depths);
  const bool dithered = rng.Chance(50);
  for (int step = rng.Int(5, 60); step > 0; --step) {
    const int kind = rng.Int(0, 19);
    if (kind == 0) {
      // The whole target, whole rows of a band, or part rows.
      platform::Rect area{0, 0, w, h};
      const int top = rng.Int(0, h - 1), bottom = rng.Int(top + 1, h);
      if (rng.Chance(50)) area = {0, top, w, bottom};
      if (rng.Chance(30)) area = {rng.Int(0, w - 1), top, w, bottom};
      p.Clear(area, 0xFF102030, rng.Pick(depths));
    } else if (kind == 1) {
      ASSERT_TRUE(p.Same()) << "midway";
    } else {
      if (rng.Chance(15)) z = rng.Pick(depths);
      RasterState state;
      state.alphaBlend = rng.Chance(70);
      state.srcBlend = BlendFactor::SrcAlpha;
      state.dstBlend = BlendFactor::InvSrcAlpha;
      state.cullCounterClockwise = false;
      state.dither = dithered;
      state.fill = kind == 2 ? FillMode::Points : FillMode::Solid;
      const float l = float(rng.Int(-4, w)), t = float(rng.Int(-2, h));
      const float r = l + float(rng.Chance(20) ? rng.Int(41, 200) : rng.Int(1, 40));
      const float b = t + float(rng.Int(1, 8));
      const uint32_t colour = rng.Chance(70) ? 0xC0FFFFFF : RandomColour(rng);
      // Sloped depths now and then.
      const float zr = kind == 3 ? rng.Real(0, 1) : z;
      const Vertex3D v[4] = {{l, b, z, 1, colour, 0xFF000000, 0, 1},
                             {l, t, z, 1, colour, 0xFF000000, 0, 0},
                             {r, b, zr, 1, colour, 0xFF000000, 1, 1},
                             {r, t, zr, 1, colour, 0xFF000000, 1, 0}};
      p.Quad(v, rng.Chance(70) ? &texture : nullptr, state);
    }
  }
  ASSERT_TRUE(p.Same());
}

// Textures rewritten between draws by each way of writing a surface (a texel, a fill, a blit,
// through the memory of an earlier lock, keyed texels made opaque and back), and targets drawn
// into and then used as textures, again after further drawing, or drawn with themselves as
// their texture: each draw sees the texels as they are when it is made.
void RewrittenTextureScene(Random& rng, int bits) {
  const int w = rng.Int(8, 64), h = rng.Int(8, 48);
  Pair p(w, h, TargetFormat(rng, bits));
  p.RandomPixels(rng);
  const PixelFormat canvasFormats[] = {PixelFormat::Rgb565, PixelFormat::Xrgb8888,
                                       PixelFormat::Argb8888};
  Pair canvas(rng.Int(1, 40), rng.Int(1, 40), rng.Pick(canvasFormats));
  canvas.RandomPixels(rng);
  Surface texture = RandomTexture(rng);
  const int tw = texture.Width(), th = texture.Height();
  int keptPitch = 0;
  uint8_t* const kept = texture.Lock(keptPitch);
  const uint32_t alpha = texture.Masks().alpha;
  auto quad = [&](int width, int height, Vertex3D* v) {
    RandomQuad(rng, width, height, v);
    RasterState state = RandomState(rng, width, height);
    state.fill = FillMode::Solid;
    state.dither = rng.Chance(30);
    return state;
  };
  for (int step = rng.Int(2, 10); step > 0; --step) {
    const int x = rng.Int(0, tw - 1), y = rng.Int(0, th - 1);
    switch (rng.Int(0, 8)) {
      case 0:  // texels, some keyed or made opaque
        for (int n = rng.Int(1, 6); n > 0; --n) {
          const uint32_t texel = texture.RawPixel(rng.Int(0, tw - 1), rng.Int(0, th - 1));
          texture.SetRawPixel(rng.Int(0, tw - 1), rng.Int(0, th - 1),
                              rng.Chance(50) ? texel ^ alpha : rng.Bits());
        }
        break;
      case 1:
        texture.Fill({x, y, x + rng.Int(1, tw), y + rng.Int(1, th)},
                     rng.Chance(50) ? texture.PixelFromArgb(rng.Bits()) : 0);
        break;
      case 2: {
        const Surface from = NoiseTexture(rng, rng.Int(1, 8), rng.Int(1, 8), texture.Format());
        texture.BltFast(x, y, from, {0, 0, from.Width(), from.Height()}, false);
        break;
      }
      case 3:  // through the memory the first lock gave
        for (int n = rng.Int(1, 8); n > 0; --n)
          kept[size_t(rng.Int(0, th - 1)) * size_t(keptPitch) +
               size_t(rng.Int(0, tw * texture.BytesPerPixel() - 1))] = uint8_t(rng.Bits());
        break;
      case 4: {  // a draw into the canvas
        Vertex3D v[4];
        const RasterState state = quad(canvas.W(), canvas.H(), v);
        canvas.Quad(v, rng.Chance(50) ? &texture : nullptr, state);
        ASSERT_TRUE(canvas.Same()) << "canvas";
        break;
      }
      case 5: {  // the canvas as a texture
        Vertex3D v[4];
        const RasterState state = quad(w, h, v);
        static const uint16_t kHalves[6] = {0, 1, 2, 1, 3, 2};
        p.Draw(v, 4, kHalves, 6, &canvas.ours, state, &canvas.theirs);
        break;
      }
      case 6: {
        // The target its own texture: an upright quad over the lower half reading only rows of
        // the upper half (their linear neighbours included), so no pixel reads one drawn before.
        Vertex3D v[4];
        RasterState state = quad(w, h, v);
        state.zTest = false;
        const float top = float(h / 2) - 0.5f, l = rng.Real(-4, float(w)),
                    r = rng.Real(l, float(w + 4));
        // Rows 1 to h / 2 - 2 of texels: linear sampling reads the next row too, and row 0's
        // upper neighbour would be the last row.
        const float first = 1.0f / float(h), last = float(h / 2 - 2) / float(h);
        const float v0 = rng.Real(first, last), v1 = rng.Real(first, last);
        const float u0 = rng.Real(-2, 2), u1 = rng.Real(-2, 2);
        const float xs[4] = {l, l, r, r}, ys[4] = {float(h) + 0.5f, top, float(h) + 0.5f, top};
        const float us[4] = {u0, u0, u1, u1}, vs[4] = {v1, v0, v1, v0};
        for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].u = us[i], v[i].v = vs[i];
        static const uint16_t kHalves[6] = {0, 1, 2, 1, 3, 2};
        p.Draw(v, 4, kHalves, 6, &p.ours, state, &p.theirs);
        break;
      }
      default: {
        Vertex3D v[4];
        const RasterState state = quad(w, h, v);
        p.Quad(v, &texture, state);
        break;
      }
    }
  }
  ASSERT_TRUE(p.Same());
}

// Triangles at the edges of the arithmetic: degenerate (a line, a point, slivers thinner than a
// snapping step), far out (across the guard band, near and beyond the far limit), covering the
// target from corners at the guard band's edge, texture coordinates far out or changing by a
// hair, per-corner rhw from tiny to large, zero and negative, depths beyond the limits or not
// numbers.
void ExtremeScene(Random& rng, int bits) {
  const int w = rng.Int(1, 40), h = rng.Int(1, 30);
  Pair p(w, h, TargetFormat(rng, bits));
  p.RandomPixels(rng);
  const Surface texture = RandomTexture(rng);
  for (int draw = rng.Int(1, 4); draw > 0; --draw) {
    RasterState state = RandomState(rng, w, h);
    state.perspective = rng.Chance(80);
    state.dither = rng.Chance(30);
    std::vector<Vertex3D> v(size_t(rng.Int(3, 6)));
    for (Vertex3D& c : v) {
      c = {rng.Real(-4, float(w + 4)),
           rng.Real(-4, float(h + 4)),
           rng.Real(0, 1),
           rng.Chance(50) ? 0.99f : rng.Real(0.1f, 3),
           RandomColour(rng),
           rng.Chance(50) ? 0xFF000000 : rng.Bits(),
           rng.Real(-2, 2),
           rng.Real(-2, 2)};
    }
    const float base[] = {0, 1, 2, 0};
    const int shape = rng.Int(0, 7);
    // Lines reaching far out are walked a step a pixel out to the guard band: kept near.
    if (shape == 2 || shape == 3) state.fill = FillMode::Solid;
    switch (shape) {
      case 0: {  // a sliver: two corners within a snapping step or two
        const float d = float(rng.Int(-2, 2)) / 32;
        v[1].x = v[0].x + d, v[1].y = v[0].y + rng.Real(-0.05f, 0.05f);
        break;
      }
      case 1:  // corners on one line
        v[2].x = 2 * v[1].x - v[0].x, v[2].y = 2 * v[1].y - v[0].y;
        break;
      case 2: {  // far out
        const float reach[] = {1e3f, 1e5f, 1048575.0f, 1048577.0f, 1e7f, 9e11f, 1e12f, 2e12f};
        for (size_t i = 1; i < v.size(); ++i)
          if (rng.Chance(60))
            v[i].x *= rng.Pick(reach) * (rng.Chance(50) ? 1 : -1),
                v[i].y *= rng.Pick(reach) * (rng.Chance(50) ? 1 : -1);
        break;
      }
      case 3: {  // the target covered from the guard band's edges
        const float g = float(1 << 20) + rng.Real(-2, 2);
        v[0].x = -g, v[0].y = -g, v[1].x = g, v[1].y = -g, v[2].x = base[rng.Int(0, 3)] * g,
        v[2].y = g;
        break;
      }
      case 4: {  // rhw from tiny to large, zero and negative
        const float rhws[] = {1e-6f, 1e-3f, 0.0f, -0.5f, -2.0f, 100.0f, 1e6f, 0.99f};
        for (Vertex3D& c : v) c.rhw = rng.Pick(rhws);
        break;
      }
      case 5: {  // texture coordinates far out, or moving by a hair
        const float far[] = {1e7f, -1e7f, 3e5f, 1e20f, 70000.0f};
        for (Vertex3D& c : v)
          c.u = rng.Chance(50) ? rng.Pick(far) : std::nextafter(v[0].u, 9.0f),
          c.v = rng.Chance(50) ? rng.Pick(far) : v[0].v;
        break;
      }
      case 6: {  // depths beyond the limits, or tiny steps of them
        const float zs[] = {-0.0f,    1e6f,          -1e6f,
                            40000.0f, -40000.0f,     1e-9f,
                            1.0f,     std::nanf(""), std::numeric_limits<float>::infinity()};
        for (Vertex3D& c : v) c.z = rng.Chance(70) ? rng.Pick(zs) : c.z;
        break;
      }
      default: {  // zoomed far in: a texel over many pixels, or far out: many texels a pixel
        const float zoom = rng.Chance(50) ? 1e-3f : 300.0f;
        for (Vertex3D& c : v) c.u *= zoom, c.v *= zoom;
        break;
      }
    }
    std::vector<uint16_t> indices;
    for (int n = rng.Int(1, 4) * 3; n > 0; --n)
      indices.push_back(uint16_t(rng.Int(0, int(v.size()) - 1)));
    p.Draw(v, indices, rng.Chance(15) ? nullptr : &texture, state);
  }
  ASSERT_TRUE(p.Same());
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

// Textures whose texels hold their own place, drawn so that texel places fall on whole numbers
// at pixel centres, or within a rounding of them: a quad spanning exactly the texture's size
// (whole rows, longer than one chunk), at reciprocals of w that make the texture coordinates
// exact or not, or that differ from side to side (perspective), with both filters.
TEST(Raster3DCompare, TapsOnWholeNumbersMatchTheReference) {
  // Negative: the far side's reciprocal of w is 1.5 times the near side's (perspective).
  const float rhws[] = {1, 0.5f, 2, 0.99f, 0.7f, 1.3f, 3, -1, -0.99f};
  const int sizes[] = {640, 600, 1000, 257, 64};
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
          Pair p(w, h, PixelFormat::Xrgb8888);
          RasterState state;
          state.zTest = false;
          state.minFilter = state.magFilter = linear ? TextureFilter::Linear : TextureFilter::Point;
          for (float shift : {0.0f, 0.5f, -0.5f}) {
            const float r = float(across ? size : 4) + shift, b = float(across ? 4 : size) + shift;
            const float near = std::fabs(rhw), far = rhw < 0 ? near * 1.5f : near;
            // The far side: the right for a row of texels, the bottom for a column.
            const float bottomLeft = across ? near : far, right = across ? far : near;
            const Vertex3D v[4] = {{shift, b, 0, bottomLeft, 0xFFFFFFFF, 0xFF000000, 0, 1},
                                   {shift, shift, 0, near, 0xFFFFFFFF, 0xFF000000, 0, 0},
                                   {r, b, 0, far, 0xFFFFFFFF, 0xFF000000, 1, 1},
                                   {r, shift, 0, right, 0xFFFFFFFF, 0xFF000000, 1, 0}};
            p.Quad(v, &texture, state);
            ASSERT_TRUE(p.Same()) << "size " << size << ", rhw " << rhw << ", shift " << shift
                                  << (linear ? ", linear" : ", point")
                                  << (across ? ", across" : ", down");
          }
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
    Pair p(32, 32, PixelFormat::Xrgb8888);
    for (int pass = 0; pass < 2; ++pass) {
      p.ours.Fill({0, 0, 32, 32}, 0xFF808080);
      p.theirs.Fill({0, 0, 32, 32}, 0xFF808080);
      p.Clear({0, 0, 32, 32}, 0xFF808080, 1.0f);
      p.Quad(v, &texture, state);
      ASSERT_TRUE(p.Same()) << "change " << i << ", pass " << pass;
      changes[i](texture, kept, keptPitch);
    }
  }
}

// The minification filter is taken where a pixel covers more than one texel: a texture drawn
// at exactly one texel a pixel is magnified, one a 256th of a texel more in either direction
// minified. The sample positions lie a quarter texel off the texel centres, so point and
// linear sampling differ everywhere.
TEST(Raster3DCompare, FilterChoiceAtOneTexelAPixelMatchesTheReference) {
  struct Case {
    const char* what;
    float du, dv;  // texture coordinates spanned over 16 pixels, in texels
    bool minified;
  };
  const Case cases[] = {
      {"one texel a pixel", 16, 16, false},
      {"a 256th more across", 16 + 1 / 16.0f, 16, true},
      {"a 256th more down", 16, 16 + 1 / 16.0f, true},
      {"a 256th less down", 16, 16 - 1 / 16.0f, false},
      {"twice as many across, half down", 32, 8, false},
      {"a little more than that", 32, 8 + 1 / 16.0f, true},
  };
  Random rng(5);
  const Surface texture = NoiseTexture(rng, 16, 16, PixelFormat::Xrgb8888);
  for (const Case& c : cases) {
    auto draw = [&](TextureFilter min, TextureFilter mag, Pair& p) {
      RasterState state;
      state.zTest = false;
      state.minFilter = min, state.magFilter = mag;
      const float u0 = 0.25f / 16, v0 = 0.25f / 16, u1 = u0 + c.du / 16, v1 = v0 + c.dv / 16;
      const Vertex3D v[4] = {{-0.5f, 15.5f, 0, 1, 0xFFFFFFFF, 0xFF000000, u0, v1},
                             {-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0xFF000000, u0, v0},
                             {15.5f, 15.5f, 0, 1, 0xFFFFFFFF, 0xFF000000, u1, v1},
                             {15.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0xFF000000, u1, v0}};
      p.Quad(v, &texture, state);
    };
    Pair mixed(16, 16, PixelFormat::Xrgb8888), expected(16, 16, PixelFormat::Xrgb8888);
    draw(TextureFilter::Point, TextureFilter::Linear, mixed);
    const TextureFilter taken = c.minified ? TextureFilter::Point : TextureFilter::Linear;
    draw(taken, taken, expected);
    ASSERT_TRUE(mixed.Same()) << c.what;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(mixed.ours.RawPixel(x, y), expected.ours.RawPixel(x, y))
            << c.what << " at " << x << "," << y;
  }
}

// Flats that are upright rectangles are set up from their four corners directly; the same quads
// drawn with that shortcut and with the general set-up of their two triangles (the rectangle
// shortcuts off) must both give the reference's bits: mirrored, turned and sheared texture
// positions, corners off pixel centres, clipped, culled, wound or cut the other way, texture
// positions too large for 64-bit set-up, and quads the shortcut must leave to the general way
// (corners off one plane, one rhw or one depth, a corner given twice with two positions, a
// texture coordinate not a number).
TEST(Raster3DCompare, UprightRectanglesSetUpDirectlyMatchTheGeneralSetUpAndTheReference) {
  struct Case {
    const char* what;
    float l, t, r, b;
    float us[4], vs[4];  // bottom-left, top-left, bottom-right, top-right
    void (*change)(Vertex3D* v, RasterState& s, std::vector<uint16_t>& indices);
  };
  const float lo = 0.5f / 32.5f, hi = 1.0f;
  auto none = [](Vertex3D*, RasterState&, std::vector<uint16_t>&) {};
  const Case cases[] = {
      {"a game sprite", 10, 7, 42, 39, {lo, lo, hi, hi}, {hi, lo, hi, lo}, none},
      {"one pixel", 10, 7, 11, 8, {lo, lo, hi, hi}, {hi, lo, hi, lo}, none},
      {"half pixels, zoomed", 3.5f, 2.5f, 70.5f, 41.5f, {0, 0, 1, 1}, {1, 0, 1, 0}, none},
      {"sixteenths", 3.0625f, 2.9375f, 50.8125f, 33.1875f, {0, 0, 1, 1}, {1, 0, 1, 0}, none},
      {"ties between sixteenths",
       -3.03125f,
       2.96875f,
       40.03125f,
       30.09375f,
       {0, 0, 1, 1},
       {1, 0, 1, 0},
       none},
      {"mirrored across", 5, 5, 37, 37, {hi, hi, lo, lo}, {hi, lo, hi, lo}, none},
      {"mirrored down", 5, 5, 37, 37, {lo, lo, hi, hi}, {lo, hi, lo, hi}, none},
      {"turned a quarter", 5, 5, 37, 37, {lo, hi, lo, hi}, {lo, lo, hi, hi}, none},
      {"sheared", 5, 5, 69, 45, {0.25f, 0, 1.25f, 1}, {1, 0, 1.5f, 0.5f}, none},
      {"sheared, sixteenths",
       3.0625f,
       2.9375f,
       50.8125f,
       33.1875f,
       {0.3f, 0, 1.3f, 1},
       {1, 0.1f, 1.7f, 0.8f},
       none},
      {"minified", 0, 0, 20, 13, {0, 0, 3, 3}, {2, 0, 2, 0}, none},
      {"minified, point when minified",
       0,
       0,
       20,
       13,
       {0, 0, 3, 3},
       {2, 0, 2, 0},
       [](Vertex3D*, RasterState& s, std::vector<uint16_t>&) {
         s.minFilter = platform::TextureFilter::Point;
         s.magFilter = platform::TextureFilter::Linear;
       }},
      {"partly off the target", -13, 30, 60, 90, {0, 0, 1, 1}, {1, 0, 1, 0}, none},
      {"clipped by the viewport",
       2,
       2,
       70,
       50,
       {0, 0, 1, 1},
       {1, 0, 1, 0},
       [](Vertex3D*, RasterState& s, std::vector<uint16_t>&) {
         s.viewport = {9, 4, 33, 40};
       }},
      {"wholly off the target", 90, 70, 120, 99, {0, 0, 1, 1}, {1, 0, 1, 0}, none},
      {"wound the other way, culled",
       5,
       5,
       37,
       37,
       {lo, lo, hi, hi},
       {hi, lo, hi, lo},
       [](Vertex3D*, RasterState&, std::vector<uint16_t>& i) { i = {0, 2, 1, 1, 2, 3}; }},
      {"wound the other way, not culled",
       5,
       5,
       37,
       37,
       {lo, lo, hi, hi},
       {hi, lo, hi, lo},
       [](Vertex3D*, RasterState& s, std::vector<uint16_t>& i) {
         i = {0, 2, 1, 1, 2, 3};
         s.cullCounterClockwise = false;
       }},
      {"cut along the other diagonal",
       5,
       5,
       37,
       37,
       {lo, lo, hi, hi},
       {hi, lo, hi, lo},
       [](Vertex3D*, RasterState&, std::vector<uint16_t>& i) { i = {0, 1, 3, 0, 3, 2}; }},
      {"huge texture positions",
       1,
       1,
       63,
       47,
       {-60000, 60000, 50000, -50000},
       {40000, -60000, 55000, -45000},
       none},
      {"corners off one plane", 5, 5, 37, 37, {0, 0, 1, 1.25f}, {1, 0, 1, 0}, none},
      {"a corner of its own rhw",
       5,
       5,
       37,
       37,
       {0, 0, 1, 1},
       {1, 0, 1, 0},
       [](Vertex3D* v, RasterState&, std::vector<uint16_t>&) { v[3].rhw = 0.5f; }},
      {"one rhw each, perspective off",
       5,
       5,
       37,
       37,
       {0, 0, 1, 1},
       {1, 0, 1, 0},
       [](Vertex3D* v, RasterState& s, std::vector<uint16_t>&) {
         v[3].rhw = 0.5f;
         s.perspective = false;
       }},
      {"a corner of its own depth",
       5,
       5,
       37,
       37,
       {0, 0, 1, 1},
       {1, 0, 1, 0},
       [](Vertex3D* v, RasterState&, std::vector<uint16_t>&) { v[2].z = 0.75f; }},
      {"a corner of its own colour",
       5,
       5,
       37,
       37,
       {0, 0, 1, 1},
       {1, 0, 1, 0},
       [](Vertex3D* v, RasterState&, std::vector<uint16_t>&) { v[2].diffuse = 0x80FF2040; }},
      {"one colour, flat shading, a specular colour",
       5,
       5,
       37,
       37,
       {0, 0, 1, 1},
       {1, 0, 1, 0},
       [](Vertex3D* v, RasterState& s, std::vector<uint16_t>&) {
         for (int k = 0; k < 6; ++k) v[k].diffuse = 0xA0C08040, v[k].specular = 0xFF102030;
         s.gouraud = false;
       }},
      {"a corner given twice with two texture positions",
       5,
       5,
       37,
       37,
       {0, 0, 1, 1},
       {1, 0, 1, 0},
       [](Vertex3D* v, RasterState&, std::vector<uint16_t>& i) {
         v[4] = v[1], v[4].u = 0.5f;
         i = {0, 1, 2, 4, 3, 2};
       }},
      {"a texture coordinate not a number",
       5,
       5,
       37,
       37,
       {0, 0, 1, 1},
       {1, 0, 1, 0},
       [](Vertex3D* v, RasterState&, std::vector<uint16_t>&) { v[3].v = std::nanf(""); }},
  };
  const bool allowed = platform::raster::FlatRectanglesAllowed();
  for (const Case& c : cases)
    for (int bits : {16, 32})
      for (int kind = 0; kind < 3; ++kind) {
        const std::string what = std::string(c.what) + " at " + std::to_string(bits) + " bits, " +
                                 (kind == 0   ? "textured, point"
                                  : kind == 1 ? "textured, linear"
                                              : "untextured");
        Random rng(uint32_t(bits * 31 + kind));
        const Surface texture =
            KeyedPicture(rng, 32, 32, bits == 16 ? PixelFormat::Argb1555 : PixelFormat::Argb8888);
        RasterState state;
        state.dither = true;
        state.alphaBlend = true;
        state.srcBlend = BlendFactor::SrcAlpha, state.dstBlend = BlendFactor::InvSrcAlpha;
        state.minFilter = state.magFilter =
            kind == 1 ? platform::TextureFilter::Linear : platform::TextureFilter::Point;
        const float xs[4] = {c.l, c.l, c.r, c.r}, ys[4] = {c.b, c.t, c.b, c.t};
        Vertex3D v[6];
        for (int k = 0; k < 4; ++k)
          v[k] = {xs[k], ys[k], 0.5f, 0.99f, 0x80FFFFFF, 0xFF000000, c.us[k], c.vs[k]};
        v[4] = v[5] = v[0];
        std::vector<uint16_t> indices = {0, 1, 2, 1, 3, 2};
        c.change(v, state, indices);
        for (bool shortcut : {true, false}) {
          platform::raster::AllowFlatRectangles(shortcut);
          Pair p(64, 48, TargetFormat(rng, bits));
          p.RandomPixels(rng);
          // Drawn over itself at its depth, then behind and in front of that.
          for (float z : {0.5f, 0.5f, 0.75f, 0.25f}) {
            for (Vertex3D& k : v) k.z = k.z == v[0].z ? z : k.z;
            p.Draw(v, 6, indices.data(), indices.size(), kind < 2 ? &texture : nullptr, state);
          }
          platform::raster::AllowFlatRectangles(allowed);
          EXPECT_TRUE(p.Same()) << what << (shortcut ? "" : ", general set-up");
        }
      }
}

// Every combination the loops are chosen by, one a scene: texture format (or none) x filter x
// blend pair (or none) x colour (white, a draw type's alpha, one colour, gouraud) x specular,
// dither and texture alpha alone, on rows of any length over keyed textures. `scene` picks the
// combination; the scene's seed the rest.
constexpr int kCombinations = 6 * 2 * 37 * 4 * 2;
int sceneNumber = 0;  // of the scene being drawn
void CombinationScene(Random& rng, int bits) {
  int c = sceneNumber % kCombinations;
  const int format = c % 6, filter = (c /= 6) % 2, blend = (c /= 2) % 37, colour = (c /= 37) % 4;
  const bool extras = (c / 4) % 2 != 0;
  const int w = rng.Int(1, 70), h = rng.Int(1, 4);
  Pair p(w, h, TargetFormat(rng, bits));
  p.RandomPixels(rng);
  const Surface texture =
      format < 5
          ? KeyedPicture(rng, rng.Chance(50) ? 1 << rng.Int(0, 5) : rng.Int(1, 40),
                         rng.Chance(50) ? 1 << rng.Int(0, 5) : rng.Int(1, 40), kFormats[format])
          : Surface(1, 1, PixelFormat::Argb8888);
  RasterState state;
  state.minFilter = state.magFilter = filter ? TextureFilter::Linear : TextureFilter::Point;
  state.alphaBlend = blend > 0;
  if (blend > 0)
    state.srcBlend = kFactors[(blend - 1) / 6], state.dstBlend = kFactors[(blend - 1) % 6];
  state.gouraud = colour == 3;
  state.specular = extras && rng.Chance(50);
  state.dither = extras && rng.Chance(70);
  state.textureAlphaOnly = extras && rng.Chance(50);
  state.zTest = rng.Chance(50);
  state.cullCounterClockwise = false;
  const uint32_t alpha = uint32_t(rng.Int(0, 255)) << 24 | 0xFFFFFF, constant = rng.Bits();
  const uint32_t colours[3] = {0xFFFFFFFF, alpha, constant};
  auto diffuse = [&] { return colour < 3 ? colours[colour] : rng.Bits(); };
  Vertex3D v[4];
  if (rng.Chance(50)) {
    // Upright on whole pixels, one texel a pixel or zoomed, over the whole row or part.
    const float l = float(rng.Int(-4, w / 2)), t = float(rng.Int(-2, 0));
    const float r = rng.Chance(50) ? float(w) : l + float(rng.Int(1, w + 4)),
                b = float(h + rng.Int(0, 2));
    const float tw = float(texture.Width()), th = float(texture.Height());
    const float su = rng.Chance(50) ? 1 : rng.Real(0.3f, 3),
                sv = rng.Chance(50) ? 1 : rng.Real(0.3f, 3);
    const float u0 = float(rng.Int(0, 8)) / tw, v0 = float(rng.Int(0, 8)) / th;
    const float u1 = u0 + (r - l) * su / tw, v1 = v0 + (b - t) * sv / th;
    const float xs[4] = {l, l, r, r}, ys[4] = {b, t, b, t}, us[4] = {u0, u0, u1, u1},
                vs[4] = {v1, v0, v1, v0};
    const float z = rng.Real(0, 1);
    const uint32_t specular = state.specular ? rng.Bits() & 0xFF3F3F3F : 0xFF000000;
    for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], z, 0.99f, diffuse(), specular, us[i], vs[i]};
  } else {
    RandomQuad(rng, w, h, v);
    for (Vertex3D& k : v) k.diffuse = diffuse();
  }
  p.Quad(v, format < 5 ? &texture : nullptr, state);
  ASSERT_TRUE(p.Same());
}

// Textured quads seen in perspective (each corner its own rhw), as a 3D background or floor
// draws them: rows longer than a chunk, textures of power-of-two sizes and others, both filters
// magnified and minified, the layer's states (its blends, white or one colour, dithered 16-bit
// targets, the depth test); and the edges of the per-pixel division: rhw that takes q through
// zero inside the quad, negative everywhere, near zero (quotients past any limit, or not
// numbers), huge; texture coordinates so far out that the positions are limited.
void PerspectiveQuadScene(Random& rng, int bits) {
  const int w = rng.Chance(30) ? rng.Int(200, 420) : rng.Int(1, 80), h = rng.Int(1, 16);
  Pair p(w, h, TargetFormat(rng, bits));
  p.RandomPixels(rng);
  if (rng.Chance(40)) p.Clear({0, 0, w, h}, 0xFF000000, 1.0f);
  const int sizes[] = {1, 2, 8, 32, 64, 3, 5, 24, 31, 100};
  const int tw = rng.Pick(sizes), th = rng.Pick(sizes);
  const PixelFormat format = rng.Chance(70)
                                 ? (bits == 16 ? PixelFormat::Argb1555 : PixelFormat::Argb8888)
                                 : rng.Pick(kFormats);
  const Surface texture =
      rng.Chance(50) ? KeyedPicture(rng, tw, th, format) : NoiseTexture(rng, tw, th, format);
  const BlendFactor pairs[][2] = {{BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},
                                  {BlendFactor::SrcAlpha, BlendFactor::One},
                                  {BlendFactor::Zero, BlendFactor::InvSrcAlpha}};
  for (int draw = rng.Int(1, 3); draw > 0; --draw) {
    RasterState state;
    state.alphaBlend = rng.Chance(80);
    const int pair = rng.Int(0, 3);
    state.srcBlend = pair < 3 ? pairs[pair][0] : rng.Pick(kFactors);
    state.dstBlend = pair < 3 ? pairs[pair][1] : rng.Pick(kFactors);
    state.magFilter = rng.Chance(60) ? TextureFilter::Linear : TextureFilter::Point;
    state.minFilter = rng.Chance(70)   ? state.magFilter
                      : rng.Chance(50) ? TextureFilter::Point
                                       : TextureFilter::Linear;
    state.dither = bits == 16 && rng.Chance(70);
    state.zTest = rng.Chance(60);
    state.cullCounterClockwise = false;
    state.gouraud = rng.Chance(20);
    state.specular = rng.Chance(20);
    state.textureAlphaOnly = rng.Chance(20);
    const auto [l, t, r, b] = RandomSides(rng, w, h, rng.Chance(30));
    float rhw[4];  // bottom-left, top-left, bottom-right, top-right
    switch (rng.Int(0, 5)) {
      case 0:
      case 1:  // a plane seen at an angle
        for (float& q : rhw) q = rng.Real(0.2f, 2);
        break;
      case 2: {  // through zero inside the quad: one side in front, the other behind
        const float near = rng.Real(0.05f, 1), far = -rng.Real(0.05f, 1);
        const bool leftNear = rng.Chance(50);
        rhw[0] = rhw[1] = leftNear ? near : far;
        rhw[2] = rhw[3] = leftNear ? far : near;
        if (rng.Chance(50)) std::swap(rhw[1], rhw[2]);
        break;
      }
      case 3: {  // near zero, some on either side of it
        const float tiny[] = {1e-30f, 1e-20f, -1e-30f, 1e-6f, 1e-38f, 1};
        for (float& q : rhw) q = rng.Pick(tiny);
        break;
      }
      case 4:  // behind the eye everywhere
        for (float& q : rhw) q = -rng.Real(0.1f, 2);
        break;
      default: {  // huge and tiny together
        const float span[] = {1e20f, 1e-20f, 3e38f, 0.5f};
        for (float& q : rhw) q = rng.Pick(span);
        break;
      }
    }
    float u0, u1, v0, v1;
    switch (rng.Int(0, 3)) {
      case 0:  // the texture repeated a few times
        u0 = rng.Real(-2, 2), u1 = u0 + rng.Real(0.5f, 10);
        v0 = rng.Real(-2, 2), v1 = v0 + rng.Real(0.5f, 8);
        break;
      case 1: {  // far out: positions past the limits
        const float far[] = {1e6f, -1e6f, 1e12f, -3e30f, 3e38f};
        u0 = rng.Pick(far), u1 = rng.Chance(50) ? rng.Pick(far) : u0 + 1;
        v0 = rng.Pick(far), v1 = rng.Chance(50) ? rng.Pick(far) : v0 + 1;
        break;
      }
      case 2:  // whole texels
        u0 = float(rng.Int(-3, 3)), u1 = u0 + float(rng.Int(1, 6));
        v0 = float(rng.Int(-3, 3)), v1 = v0 + float(rng.Int(1, 6));
        break;
      default:  // anything, mirrored too
        u0 = rng.Real(-3, 3), u1 = rng.Real(-3, 3), v0 = rng.Real(-3, 3), v1 = rng.Real(-3, 3);
        break;
    }
    const uint32_t colours[] = {0xFFFFFFFF, 0xC0FFFFFF, 0x80FFFFFF, RandomColour(rng)};
    const uint32_t colour = rng.Pick(colours);
    auto diffuse = [&] { return state.gouraud && rng.Chance(50) ? RandomColour(rng) : colour; };
    const uint32_t specular = state.specular ? rng.Bits() & 0xFF3F3F3F : 0xFF000000;
    const float z = rng.Real(0, 1);
    const Vertex3D v[4] = {{l, b, z, rhw[0], diffuse(), specular, u0, v1},
                           {l, t, z, rhw[1], diffuse(), specular, u0, v0},
                           {r, b, z, rhw[2], diffuse(), specular, u1, v1},
                           {r, t, z, rhw[3], diffuse(), specular, u1, v0}};
    p.Quad(v, &texture, state);
  }
  ASSERT_TRUE(p.Same());
}

// Upright keyed sprites drawn straight, a texel a pixel or nearly (the flats' (c + 0.5) /
// (S + 0.5)), in the first alpha blend mode: many rows of one sprite at once, over rows at
// their depth, in front and behind (some rows passing whole, some in part, some not at all,
// after part clears), clipped by the target and the viewport, rows of any length (whole
// groups and a few pixels after), source rectangles across the texture's wrap, textures whose
// alpha is not only 0 and 255, targets with and without alpha, point and linear filters,
// diffuse white or a draw type's alpha.
void KeyedSpriteRowsScene(Random& rng, int bits) {
  const int w = rng.Int(8, 200), h = rng.Int(4, 80);
  Pair p(w, h, TargetFormat(rng, bits));
  p.RandomPixels(rng);
  const float depths[] = {0.0f, 0.25f, 0.5f, 0.75f};
  p.Clear({0, 0, w, h}, rng.Bits(), 1.0f);
  const int tw = rng.Chance(60) ? 1 << rng.Int(3, 6) : rng.Int(4, 70);
  const int th = rng.Chance(60) ? 1 << rng.Int(3, 6) : rng.Int(4, 70);
  const PixelFormat format = bits == 16       ? PixelFormat::Argb1555
                             : rng.Chance(90) ? PixelFormat::Argb8888
                                              : kFormats[1];
  Surface texture = KeyedPicture(rng, tw, th, format);
  if (rng.Chance(40)) {
    // Some texels of partial alpha.
    for (int n = rng.Int(1, 12); n > 0; --n) {
      const int x = rng.Int(0, tw - 1), y = rng.Int(0, th - 1);
      texture.SetRawPixel(x, y, texture.RawPixel(x, y) & 0x80FFFFFFu);
    }
  }
  RasterState s;
  s.dither = true;
  s.alphaBlend = true;
  s.srcBlend = BlendFactor::SrcAlpha, s.dstBlend = BlendFactor::InvSrcAlpha;
  // (Linear too: opaque groups under a diffuse alpha take a path of their own.)
  s.minFilter = s.magFilter = rng.Chance(70) ? TextureFilter::Point : TextureFilter::Linear;
  s.cullCounterClockwise = rng.Chance(50);
  for (int n = rng.Int(2, 12); n > 0; --n) {
    if (rng.Chance(10)) {
      const int l = rng.Int(0, w - 1), t = rng.Int(0, h - 1);
      p.Clear({l, t, l + rng.Int(1, w), t + rng.Int(1, 4)}, rng.Bits(), rng.Pick(depths));
      continue;
    }
    s.zTest = rng.Chance(85);
    s.viewport = {0, 0, 1 << 30, 1 << 30};
    if (rng.Chance(15)) {
      const int vl = rng.Int(-2, w), vt = rng.Int(-2, h);
      s.viewport = {vl, vt, vl + rng.Int(0, w + 2), vt + rng.Int(0, h + 2)};
    }
    const int sx = rng.Int(-tw, 2 * tw), sy = rng.Int(-th, 2 * th);
    const int sw = rng.Chance(70) ? rng.Int(1, tw) : rng.Int(1, 2 * tw), sh = rng.Int(1, th);
    const bool flats = rng.Chance(50);
    auto coordinate = [&](int c, int size) {
      return flats ? float((c + 0.5) / (size + 0.5)) : float(c) / float(size);
    };
    const float u0 = coordinate(sx, tw), u1 = coordinate(sx + sw, tw);
    const float v0 = coordinate(sy, th), v1 = coordinate(sy + sh, th);
    const float l = float(rng.Int(-sw, w)), t = float(rng.Int(-sh, h));
    const float r = l + float(sw), b = t + float(sh);
    const float z = rng.Pick(depths);
    const uint32_t alphas[] = {0x80FFFFFF, 0xC0FFFFFF, 0x01FFFFFF};
    const uint32_t diffuse = rng.Chance(80) ? 0xFFFFFFFF : rng.Pick(alphas);
    const Vertex3D v[4] = {{l, b, z, 0.99f, diffuse, 0xFF000000, u0, v1},
                           {l, t, z, 0.99f, diffuse, 0xFF000000, u0, v0},
                           {r, b, z, 0.99f, diffuse, 0xFF000000, u1, v1},
                           {r, t, z, 0.99f, diffuse, 0xFF000000, u1, v0}};
    p.Quad(v, &texture, s);
  }
  ASSERT_TRUE(p.Same());
}

// The kinds of scene, each drawn at 16 and 32 bits, every scene from its own seed.
struct SceneKind {
  const char* name;
  int scenes;
  void (*scene)(Random& rng, int bits);
};
const SceneKind kKinds[] = {
    {"Random", 1500, RandomScene},
    {"FlatQuadsAtOneDepth", 1000, FlatQuadScene},
    {"FlatRectangles", 1000, FlatRectangleScene},
    {"GameFlats", 300, GameFlatScene},
    {"UprightRectangles", 200, UprightRectangleScene},
    {"WideAffine", 300, WideAffineScene},
    {"JoinedQuadHalves", 400, JoinedQuadScene},
    {"SmallQuadsSharingRows", 300, SmallQuadsScene},
    {"RewrittenTextures", 600, RewrittenTextureScene},
    {"Extremes", 1500, ExtremeScene},
    {"KeyedSpriteRows", 400, KeyedSpriteRowsScene},
    {"EveryCombination", kCombinations, CombinationScene},
    {"PerspectiveQuads", 400, PerspectiveQuadScene},
};

// Each kind also runs a quarter of its scenes with the wide unit switched off, so the baseline
// loops are held to the reference too on machines that have the wide unit.
class Raster3DScenes : public ::testing::TestWithParam<std::tuple<size_t, int, bool>> {};

TEST_P(Raster3DScenes, MatchTheReferenceBitForBit) {
  const auto [kind, bits, baseline] = GetParam();
  const SceneKind& k = kKinds[kind];
  struct Unit {
    explicit Unit(bool baseline) { platform::raster::AllowWideUnit(!baseline); }
    ~Unit() { platform::raster::AllowWideUnit(true); }
  } unit(baseline);
  const int scenes = baseline ? (k.scenes + 3) / 4 : k.scenes;
  for (int scene = 0; scene < scenes; ++scene) {
    SCOPED_TRACE(std::string(k.name) + " scene " + std::to_string(scene) + " at " +
                 std::to_string(bits) + " bits" + (baseline ? " on the baseline unit" : ""));
    Random rng(uint32_t(kind * 7919 + size_t(bits) * 104729 + size_t(scene) * 2654435761u));
    sceneNumber = scene;
    k.scene(rng, bits);
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Raster3DScenes,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kKinds)),
                                            ::testing::Values(16, 32), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(kKinds[std::get<0>(info.param)].name) +
                                  std::to_string(std::get<1>(info.param)) + "Bits" +
                                  (std::get<2>(info.param) ? "Baseline" : "");
                         });

}  // namespace
