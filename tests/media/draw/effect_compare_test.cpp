// The effect blits against their former per-pixel loops (effect_reference.h): thousands of
// seeded cases of sizes, positions partly off the target, clips, blends, strengths, angles and
// zooms at both depths must give the same pixels and the same result.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "media/draw/effect_blit_fixture.h"
#include "media/draw/effect_reference.h"
#include "media/draw/effect_rows.h"

namespace {

enum class Kind { Half, Alpha, Add, AddScaled, Rotate, RotateZoom, RotateZoomAlpha, RotateZoomAdd };
constexpr Kind kKinds[] = {
    Kind::Half,       Kind::Alpha,           Kind::Add,          Kind::AddScaled, Kind::Rotate,
    Kind::RotateZoom, Kind::RotateZoomAlpha, Kind::RotateZoomAdd};

struct Case {
  Kind kind;
  int x, y, x2, y2;  // position, or the rotation's destination rectangle
  int left, top, right, bottom;
  float strength;  // alpha or factor
  int angle;
  float zoom;
};

// The new blit of a case through the public functions.
template <int Bits>
int Ours(Engine& e, const Case& c, int object) {
  using namespace moDraw;
  constexpr bool k16 = Bits == 16;
  switch (c.kind) {
    case Kind::Half:
      return (k16 ? BlitHalf16 : BlitHalf32)(e, c.x, c.y, object, c.left, c.top, c.right, c.bottom);
    case Kind::Alpha:
      return (k16 ? BlitAlpha16 : BlitAlpha32)(e, c.x, c.y, c.strength, object, c.left, c.top,
                                               c.right, c.bottom);
    case Kind::Add:
      return (k16 ? BlitAdd16 : BlitAdd32)(e, c.x, c.y, object, c.left, c.top, c.right, c.bottom);
    case Kind::AddScaled:
      return (k16 ? BlitAddScaled16 : BlitAddScaled32)(e, c.x, c.y, c.strength, object, c.left,
                                                       c.top, c.right, c.bottom);
    case Kind::Rotate:
      return (k16 ? BlitRotate16 : BlitRotate32)(e, c.x, c.y, c.x2, c.y2, c.angle, object, c.left,
                                                 c.top, c.right, c.bottom);
    case Kind::RotateZoom:
      return (k16 ? BlitRotateZoom16 : BlitRotateZoom32)(e, c.x, c.y, c.x2, c.y2, c.angle, c.zoom,
                                                         object, c.left, c.top, c.right, c.bottom);
    case Kind::RotateZoomAlpha:
      return (k16 ? BlitRotateZoomAlpha16 : BlitRotateZoomAlpha32)(
          e, c.x, c.y, c.x2, c.y2, c.angle, c.zoom, c.strength, object, c.left, c.top, c.right,
          c.bottom);
    case Kind::RotateZoomAdd:
      return (k16 ? BlitRotateZoomAdd16 : BlitRotateZoomAdd32)(e, c.x, c.y, c.x2, c.y2, c.angle,
                                                               c.zoom, c.strength, object, c.left,
                                                               c.top, c.right, c.bottom);
  }
  return -1;
}

// The same case through the former loops.
template <typename P>
int Former(Engine& e, const Case& c, int object) {
  using namespace reference;
  const Channels ch = ChannelsOf(e.draw);
  const uint32_t half = sizeof(P) == 2 ? e.draw.HalfPixelMask : e.draw.HalfPixelMask2;
  auto turn = [&](bool zoomed, const auto& op) {
    return Rotate<P>(e, {c.x, c.y, c.x2, c.y2, c.angle, zoomed, zoomed ? c.zoom : 1.0f}, object,
                     c.left, c.top, c.right, c.bottom, op);
  };
  switch (c.kind) {
    case Kind::Half:
      return Straight<P>(e, c.x, c.y, object, c.left, c.top, c.right, c.bottom, HalfOp{half});
    case Kind::Alpha:
      return Straight<P>(e, c.x, c.y, object, c.left, c.top, c.right, c.bottom,
                         AlphaOp(ch, c.strength));
    case Kind::Add:
      return Straight<P>(e, c.x, c.y, object, c.left, c.top, c.right, c.bottom,
                         AddOp{ch, 1.0, false});
    case Kind::AddScaled:
      return Straight<P>(e, c.x, c.y, object, c.left, c.top, c.right, c.bottom,
                         AddOp{ch, c.strength, true});
    case Kind::Rotate:
      return turn(false, CopyOp{});
    case Kind::RotateZoom:
      return turn(true, CopyOp{});
    case Kind::RotateZoomAlpha:
      return turn(true, AlphaOp(ch, c.strength));
    case Kind::RotateZoomAdd:
      return turn(true, AddOp{ch, c.strength, true});
  }
  return -1;
}

// Strengths as the draw types make them (hundredths), and the odd ones game data can give.
float Strength(std::mt19937& g) {
  static const float kOdd[] = {0.0f,
                               1.0f,
                               -0.25f,
                               1.5f,
                               1e-6f,
                               3e-5f,
                               2e-4f,
                               0.5f,
                               0.999f,
                               1e7f,
                               -1e7f,
                               255.f,
                               std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity()};
  switch (g() % 4) {
    case 0:
      return kOdd[g() % std::size(kOdd)];
    case 1:
      return std::uniform_real_distribution<float>(-0.5f, 1.5f)(g);
    default:
      return float(int(g() % 101) * 0.01);
  }
}

float Zoom(std::mt19937& g) {
  static const float kOdd[] = {0.0f,
                               -1.0f,
                               1.0f,
                               0.01f,
                               100.0f,
                               1e-3f,
                               1e30f,
                               std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity()};
  switch (g() % 4) {
    case 0:
      return kOdd[g() % std::size(kOdd)];
    case 1:
      return std::uniform_real_distribution<float>(0.05f, 3.0f)(g);
    default:
      return float(double(1 + g() % 100) * 0.01);
  }
}

template <typename P>
void Compare(int bits, uint32_t seed, int cases) {
  EffectTest t(bits, 64, 48);
  ASSERT_TRUE(t.started());
  Engine& e = t.e();
  std::mt19937 g(seed);
  auto range = [&](int lo, int hi) { return lo + int(g() % uint32_t(hi - lo + 1)); };
  const uint32_t mask = sizeof(P) == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  // Random pixels, a quarter of them 0 (never drawn); 32-bit ones with random top bytes too.
  auto fill = [&](platform::Surface& s, int zeros) {
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x)
        s.SetRawPixel(x, y, int(g() % 100) < zeros ? 0u : (g() & mask));
  };
  auto pixels = [](const platform::Surface& s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) out.push_back(s.RawPixel(x, y));
    return out;
  };
  for (int n = 0; n < cases; ++n) {
    // The target: the back buffer or, as the draw types do, another image object.
    platform::Surface* target = &t.back();
    if (g() % 3 == 0) {
      int id = t.MakeObject(range(1, 70), range(1, 50), [](int, int) { return 0u; });
      target = moDraw::ObjectSurface(e, id);
    }
    int object = t.MakeObject(range(1, 40), range(1, 40), [](int, int) { return 0u; });
    platform::Surface& src = *moDraw::ObjectSurface(e, object);
    fill(src, 25);
    fill(*target, 0);
    e.draw.BackSurface = target;
    e.draw.ClipRect = {range(-10, 30), range(-10, 20), range(10, 80), range(10, 60)};
    Case c{};
    c.kind = kKinds[g() % std::size(kKinds)];
    c.x = range(-40, 70);
    c.y = range(-40, 50);
    c.x2 = c.x + range(-4, 60);
    c.y2 = c.y + range(-4, 60);
    c.left = range(-12, 30);
    c.top = range(-12, 30);
    c.right = c.left + range(-4, 45);
    c.bottom = c.top + range(-4, 45);
    c.strength = Strength(g);
    c.angle = g() % 5 == 0 ? int(g()) : range(-400, 800);
    c.zoom = Zoom(g);

    const std::vector<uint32_t> before = pixels(*target);
    int ours = bits == 16 ? Ours<16>(e, c, object) : Ours<32>(e, c, object);
    const std::vector<uint32_t> after = pixels(*target);
    for (int y = 0, i = 0; y < target->Height(); ++y)
      for (int x = 0; x < target->Width(); ++x) target->SetRawPixel(x, y, before[size_t(i++)]);
    int former = Former<P>(e, c, object);
    const std::vector<uint32_t> expected = pixels(*target);
    ASSERT_EQ(ours, former) << "case " << n;
    size_t differ = 0;
    while (differ < after.size() && after[differ] == expected[differ]) ++differ;
    ASSERT_EQ(differ, after.size())
        << "case " << n << " kind " << int(c.kind) << " at " << c.x << "," << c.y << " .. " << c.x2
        << "," << c.y2 << " rect " << c.left << "," << c.top << "," << c.right << "," << c.bottom
        << " strength " << c.strength << " angle " << c.angle << " zoom " << c.zoom << " target "
        << target->Width() << "x" << target->Height() << " pixel " << differ << ": " << std::hex
        << after[differ] << " not " << expected[differ];
    e.draw.BackSurface = &t.back();
    moDraw::ReleaseObject(e, object);
    if (target != &t.back())
      for (int id = 4; id < moDraw::kImageSlots; ++id)
        if (moDraw::ObjectSurface(e, id) == target) moDraw::ReleaseObject(e, id);
  }
}

TEST(EffectBlitsAgainstFormerLoops, SameResultsAt16Bits) { Compare<uint16_t>(16, 1601, 2500); }
TEST(EffectBlitsAgainstFormerLoops, SameResultsAt32Bits) { Compare<uint32_t>(32, 3201, 2500); }

// The same with the SSE2 rows alone, where the processor would take the wider ones.
TEST(EffectBlitsAgainstFormerLoops, SameResultsWithoutTheWideUnit) {
  moDraw::effect::rows::AllowWideUnit(false);
  Compare<uint16_t>(16, 1602, 1500);
  Compare<uint32_t>(32, 3202, 1500);
  moDraw::effect::rows::AllowWideUnit(true);
}

}  // namespace
