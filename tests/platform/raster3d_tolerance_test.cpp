// The rasterizer against the double-precision rasterizer it was first written as: another
// choice of precision and rounding, which the rasterizer must stay close to. Flats whose
// corners lie on whole or half pixels (unturned sprites, tiles, the screen fade) cover exactly
// the same pixels; elsewhere at most one pixel in a thousand is covered by one and not the
// other, and at most one pixel in a thousand differs by more than two levels of the target's
// channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d_double_reference.h"
#include "platform/raster3d_model_reference.h"

namespace {

using platform::BlendFactor;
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
};

// A texture as the layer makes them from keyed pictures: key texels alpha 0, others opaque.
Surface KeyedTexture(Random& rng) {
  const PixelFormat formats[] = {PixelFormat::Argb8888, PixelFormat::Argb1555,
                                 PixelFormat::Argb4444, PixelFormat::Rgb565};
  const int w = rng.Chance(50) ? 1 << rng.Int(0, 6) : rng.Int(1, 40);
  const int h = rng.Chance(50) ? 1 << rng.Int(0, 6) : rng.Int(1, 40);
  Surface t(w, h, formats[rng.Int(0, 3)]);
  const int keyEvery = rng.Int(2, 7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = t.PixelFromArgb(rng.Bits() | 0xFF000000u);
      if ((x * 7 + y * 3) % keyEvery == 0) p &= ~t.Masks().alpha;
      t.SetRawPixel(x, y, p);
    }
  return t;
}

// The largest difference between two pixels in any channel, in the target's own levels.
int ChannelDistance(uint32_t a, uint32_t b, PixelFormat format) {
  const int shifts565[] = {11, 5, 0}, bits565[] = {5, 6, 5};
  int most = 0;
  for (int c = 0; c < (format == PixelFormat::Rgb565 ? 3 : 4); ++c) {
    const int shift = format == PixelFormat::Rgb565 ? shifts565[c] : c * 8;
    const uint32_t mask = format == PixelFormat::Rgb565 ? (1u << bits565[c]) - 1 : 0xFFu;
    most = std::max(most, std::abs(int(a >> shift & mask) - int(b >> shift & mask)));
  }
  return most;
}

// Why a pixel differs, found from the draw that first put it more than two levels apart.
// For an affine textured draw, from its texture coordinates in exact arithmetic at the pixel
// centre: within a thousandth of a texel's edge under point sampling (the two take neighbouring
// texels: the fixed-point steps, rounded to a 65536th of a texel, move a pixel's position by up
// to (x + y) / 2^17 texels), or a pixel covering one texel within a thousandth where the two
// filters differ (the two may take different filters).
enum Cause { kUntextured, kTexelEdge, kFilterChoice, kPerspective, kOther, kCauses };
const char* const kCauseNames[kCauses] = {"untextured (colour planes)",
                                          "point sampling within 1/1000 of a texel edge",
                                          "one texel a pixel within 1/1000 (min or mag filter)",
                                          "per-corner rhw (the division)", "other"};

double Frac(double t) { return std::fabs(t - std::round(t)); }

Cause PixelCause(const Vertex3D* v, int x, int y, const Surface* texture, const RasterState& s,
                 bool perspective) {
  if (!texture) return kUntextured;
  if (perspective) return kPerspective;
  // The half of the quad holding the pixel centre (either, on the diagonal), at its corners
  // as both rasterizers snap them to sixteenths of a pixel.
  auto snap = [](float c) { return double(std::llround(double(c) * 16)) / 16; };
  const int halves[2][3] = {{0, 1, 2}, {1, 3, 2}};
  double u = 0, w = 0, ux = 0, uy = 0, wx = 0, wy = 0;
  for (const auto& h : halves) {
    const double ax = snap(v[h[0]].x), ay = snap(v[h[0]].y);
    const double bx = snap(v[h[1]].x) - ax, by = snap(v[h[1]].y) - ay;
    const double cx = snap(v[h[2]].x) - ax, cy = snap(v[h[2]].y) - ay;
    const double det = bx * cy - by * cx, px = x - ax, py = y - ay;
    if (det == 0) continue;
    const double l1 = (px * cy - py * cx) / det, l2 = (bx * py - by * px) / det;
    auto at = [&](float p0, float p1, float p2, double& dx, double& dy) {
      const double d1 = double(p1) - p0, d2 = double(p2) - p0;
      dx = (d1 * cy - d2 * by) / det, dy = (d2 * bx - d1 * cx) / det;
      return p0 + l1 * d1 + l2 * d2;
    };
    u = at(v[h[0]].u, v[h[1]].u, v[h[2]].u, ux, uy);
    w = at(v[h[0]].v, v[h[1]].v, v[h[2]].v, wx, wy);
    if (l1 >= -1e-9 && l2 >= -1e-9 && l1 + l2 <= 1 + 1e-9) break;
  }
  const double W = texture->Width(), H = texture->Height();
  const double texels = std::fabs(ux * wy - uy * wx) * W * H;
  if (s.minFilter != s.magFilter && std::fabs(texels - 1) < 1e-3) return kFilterChoice;
  const TextureFilter filter = texels > 1 ? s.minFilter : s.magFilter;
  if (filter == TextureFilter::Point && std::min(Frac(u * W), Frac(w * H)) < 1e-3)
    return kTexelEdge;
  return kOther;
}

struct Tally {
  long covered = 0;               // pixels either rasterizer drew
  long coverage = 0;              // pixels a draw covered in one and not the other
  long colour = 0;                // pixels more than two levels apart at the end
  long apart = 0;                 // pixels apart at all at the end
  long coverageBy[kCauses] = {};  // by the draw that covered them differently
  long colourBy[kCauses] = {};    // by the draw that first put them more than two levels apart
  long worst = 0;                 // the largest difference in levels
};

// One flat: upright on whole or half pixels with rhw 0.99 (`grid`), or turned, zoomed,
// sheared, with per-corner rhw or texture coordinates anywhere.
void RandomFlat(Random& rng, int w, int h, bool grid, float z, Vertex3D* v, bool& perspective) {
  const float half = rng.Chance(50) ? 0.5f : 0;
  float l = float(rng.Int(-6, w)) - half, t = float(rng.Int(-6, h)) - half;
  float r = l + float(rng.Int(1, w)), b = t + float(rng.Int(1, h));
  if (!grid && rng.Chance(60)) r = l + rng.Real(0.5f, float(w)), b = t + rng.Real(0.5f, float(h));
  float xs[4] = {l, l, r, r}, ys[4] = {b, t, b, t};
  float rhw[4] = {0.99f, 0.99f, 0.99f, 0.99f};
  perspective = false;
  if (!grid) {
    const int shape = rng.Int(0, 3);
    if (shape <= 1) {
      const float a = rng.Real(0, 6.3f), c = std::cos(a), s = std::sin(a);
      const float cx = (l + r) / 2, cy = (t + b) / 2;
      for (int i = 0; i < 4; ++i) {
        const float dx = xs[i] - cx, dy = ys[i] - cy;
        xs[i] = cx + c * dx - s * dy, ys[i] = cy + s * dx + c * dy;
      }
    } else if (shape == 2) {
      for (int i = 0; i < 4; ++i) xs[i] += rng.Real(-5, 5), ys[i] += rng.Real(-5, 5);
    }
    if (rng.Chance(30)) {
      perspective = true;
      for (float& q : rhw) q = rng.Real(0.2f, 2.5f);
    }
  }
  // The layer's coordinates from a source rectangle, (c + 0.5) / (S + 0.5), or anywhere.
  const float size = float(rng.Int(8, 64));
  float u0 = 0.5f / (size + 0.5f), u1 = 1, v0 = u0, v1 = 1;
  if (rng.Chance(30))
    u0 = rng.Real(-2, 2), u1 = rng.Real(-2, 3), v0 = rng.Real(-2, 2), v1 = rng.Real(-2, 3);
  const uint32_t diffuse = rng.Chance(60) ? 0xFFFFFFFF : rng.Bits();
  const float us[4] = {u0, u0, u1, u1}, vs[4] = {v1, v0, v1, v0};
  for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], z, rhw[i], diffuse, 0xFF000000, us[i], vs[i]};
}

// The same scenes drawn by `Ours` and the double-precision rasterizer. Each draw lies nearer
// than the one before (the depth test is on), so the depths show what each draw covered.
template <class Ours>
void Scenes(bool grid, Tally& tally) {
  Random rng(grid ? 29001 : 29002);
  const BlendFactor pairs[][2] = {{BlendFactor::One, BlendFactor::Zero},
                                  {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},
                                  {BlendFactor::SrcAlpha, BlendFactor::One},
                                  {BlendFactor::Zero, BlendFactor::InvSrcAlpha},
                                  {BlendFactor::InvDestColor, BlendFactor::Zero},
                                  {BlendFactor::DestColor, BlendFactor::SrcAlpha}};
  const PixelFormat targets[] = {PixelFormat::Rgb565, PixelFormat::Xrgb8888, PixelFormat::Argb8888};
  for (int scene = 0; scene < 2000; ++scene) {
    const int w = rng.Int(1, 64), h = rng.Int(1, 48);
    const PixelFormat format = targets[scene % 3];
    Surface ours(w, h, format), theirs(w, h, format);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = ours.PixelFromArgb(rng.Bits());
        ours.SetRawPixel(x, y, p), theirs.SetRawPixel(x, y, p);
      }
    Ours mine(w, h);
    raster3d_double::Raster3D old(w, h);
    const Surface texture = KeyedTexture(rng);
    std::vector<int> firstApart(size_t(w) * size_t(h), -1);
    std::vector<bool> covered(size_t(w) * size_t(h), false);
    for (int draw = rng.Int(1, 3), n = 0; n < draw; ++n) {
      RasterState s;
      const int pair = rng.Int(0, 5);
      s.alphaBlend = pair != 0;
      s.srcBlend = pairs[pair][0], s.dstBlend = pairs[pair][1];
      s.minFilter = rng.Chance(50) ? TextureFilter::Point : TextureFilter::Linear;
      s.magFilter = rng.Chance(50) ? TextureFilter::Point : TextureFilter::Linear;
      s.textureAlphaOnly = rng.Chance(30);
      s.cullCounterClockwise = false;
      Vertex3D v[4];
      bool perspective = false;
      RandomFlat(rng, w, h, grid, 0.75f - 0.25f * float(n), v, perspective);
      const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
      const Surface* tex = rng.Chance(10) ? nullptr : &texture;
      std::vector<float> before(size_t(w) * size_t(h)), oldBefore(before.size());
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          before[size_t(y * w + x)] = mine.Depth(x, y),
                                oldBefore[size_t(y * w + x)] = old.Depth(x, y);
      mine.DrawIndexed(ours, v, 4, indices, 6, tex, s);
      old.DrawIndexed(theirs, v, 4, indices, 6, tex, s);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const size_t i = size_t(y * w + x);
          const bool a = mine.Depth(x, y) != before[i], b = old.Depth(x, y) != oldBefore[i];
          covered[i] = covered[i] || a || b;
          if (a != b)
            ++tally.coverage, ++tally.coverageBy[PixelCause(v, x, y, tex, s, perspective)];
          if (firstApart[i] < 0 &&
              ChannelDistance(ours.RawPixel(x, y), theirs.RawPixel(x, y), format) > 2)
            firstApart[i] = PixelCause(v, x, y, tex, s, perspective);
        }
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = size_t(y * w + x);
        const int apart = ChannelDistance(ours.RawPixel(x, y), theirs.RawPixel(x, y), format);
        tally.covered += covered[i];
        tally.worst = std::max<long>(tally.worst, apart);
        tally.apart += apart > 0;
        if (apart > 2) ++tally.colour, ++tally.colourBy[firstApart[i] < 0 ? kOther : firstApart[i]];
      }
  }
}

std::string Report(const Tally& t) {
  std::string s = std::to_string(t.covered) + " pixels covered, " + std::to_string(t.coverage) +
                  " covered by one only, " + std::to_string(t.apart) + " apart, " +
                  std::to_string(t.colour) + " more than two levels apart (at most " +
                  std::to_string(t.worst) + ")";
  for (int c = 0; c < kCauses; ++c)
    if (t.coverageBy[c] || t.colourBy[c])
      s += "\n  " + std::string(kCauseNames[c]) + ": " + std::to_string(t.coverageBy[c]) +
           " coverage, " + std::to_string(t.colourBy[c]) + " colour";
  return s;
}

// The figures are printed, so a change of arithmetic shows what it moved.
TEST(Raster3DTolerance, FlatsOnWholeAndHalfPixelsCoverTheSamePixels) {
  Tally tally;
  Scenes<platform::Raster3D>(true, tally);
  std::printf("whole and half pixels: %s\n", Report(tally).c_str());
  ASSERT_GT(tally.covered, 100000);
  EXPECT_EQ(tally.coverage, 0);
  EXPECT_LE(tally.colour * 1000, tally.covered);
}

TEST(Raster3DTolerance, TurnedZoomedAndPerspectiveFlatsStayWithinAPixelInAThousand) {
  Tally tally;
  Scenes<platform::Raster3D>(false, tally);
  std::printf("turned, zoomed, per-corner rhw: %s\n", Report(tally).c_str());
  ASSERT_GT(tally.covered, 100000);
  EXPECT_LE(tally.coverage * 1000, tally.covered);
  EXPECT_LE(tally.colour * 1000, tally.covered);
}

// The plain reference of the fixed-point arithmetic is as close to the double one.
TEST(Raster3DTolerance, TheFixedPointReferenceStaysAsClose) {
  for (bool grid : {true, false}) {
    Tally tally;
    Scenes<raster3d_model::Raster3D>(grid, tally);
    std::printf("reference, %s: %s\n", grid ? "whole and half pixels" : "elsewhere",
                Report(tally).c_str());
    ASSERT_GT(tally.covered, 100000);
    if (grid) {
      EXPECT_EQ(tally.coverage, 0);
    }
    EXPECT_LE(tally.coverage * 1000, tally.covered);
    EXPECT_LE(tally.colour * 1000, tally.covered);
  }
}

}  // namespace
