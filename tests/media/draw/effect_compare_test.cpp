// The effect blits against their former per-pixel loops (effect_reference.h): thousands of
// seeded cases of sizes, positions partly off the target, clips, blends, strengths, angles and
// zooms at both depths must give the same pixels and the same result. The turns have cases of
// their own, drawn where their row spans and steps are most likely to slip: angles on and next
// to the quarter turns, pictures of one pixel and of odd sides, rectangles across every edge of
// the clip and the target, pictures with no, some or only transparent pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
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

// A value of lo .. hi, either way round (a clip rectangle may be empty or inside out).
int Range(std::mt19937& g, int lo, int hi) {
  if (hi < lo) std::swap(lo, hi);
  return lo + int(g() % uint32_t(hi - lo + 1));
}

// The cases of one comparison: the source picture's size and share of transparent pixels, and
// the blit, drawn at random for a target and clip rectangle.
struct Draws {
  int (*side)(std::mt19937& g);
  int (*zeros)(std::mt19937& g);  // percent
  Case (*blit)(std::mt19937& g, const platform::Surface& target, const platform::Rect& clip,
               const platform::Surface& source);
  platform::Rect (*clip)(std::mt19937& g, const platform::Surface& target);
};

// Any blit, anywhere.
const Draws kAnyBlit = {
    [](std::mt19937& g) { return Range(g, 1, 40); }, [](std::mt19937&) { return 25; },
    [](std::mt19937& g, const platform::Surface&, const platform::Rect&, const platform::Surface&) {
      Case c{};
      c.kind = kKinds[g() % std::size(kKinds)];
      c.x = Range(g, -40, 70);
      c.y = Range(g, -40, 50);
      c.x2 = c.x + Range(g, -4, 60);
      c.y2 = c.y + Range(g, -4, 60);
      c.left = Range(g, -12, 30);
      c.top = Range(g, -12, 30);
      c.right = c.left + Range(g, -4, 45);
      c.bottom = c.top + Range(g, -4, 45);
      c.strength = Strength(g);
      c.angle = g() % 5 == 0 ? int(g()) : Range(g, -400, 800);
      c.zoom = Zoom(g);
      return c;
    },
    [](std::mt19937& g, const platform::Surface&) {
      return platform::Rect{Range(g, -10, 30), Range(g, -10, 20), Range(g, 10, 80),
                            Range(g, 10, 60)};
    }};

// Turns of every kind: whole-degree angles near the quarter turns as often as anywhere else,
// the picture mostly whole (as the draw types pass their frame) into a rectangle mostly of its
// own size, placed across an edge of the clip or the target.
const Draws kTurns = {
    [](std::mt19937& g) {
      static const int kSides[] = {1, 1, 2, 3, 5, 7, 16, 17, 31, 32, 33};
      return g() % 2 ? kSides[g() % std::size(kSides)] : Range(g, 1, 40);
    },
    [](std::mt19937& g) {
      static const int kShares[] = {0, 0, 25, 50, 90, 100};
      return kShares[g() % std::size(kShares)];
    },
    [](std::mt19937& g, const platform::Surface& target, const platform::Rect& clip,
       const platform::Surface& source) {
      static const Kind kTurnKinds[] = {Kind::Rotate, Kind::RotateZoom, Kind::RotateZoomAlpha,
                                        Kind::RotateZoomAdd};
      Case c{};
      c.kind = kTurnKinds[g() % std::size(kTurnKinds)];
      if (g() % 4) {
        c.right = source.Width();
        c.bottom = source.Height();
      } else {
        c.left = Range(g, -6, source.Width());
        c.top = Range(g, -6, source.Height());
        c.right = c.left + Range(g, -2, source.Width() + 6);
        c.bottom = c.top + Range(g, -2, source.Height() + 6);
      }
      int w = c.right - c.left, h = c.bottom - c.top;
      if (g() % 3 == 0) {
        w = Range(g, -2, 60);
        h = Range(g, -2, 60);
      }
      // Across an edge of the clip or the target, just outside one, or on and around it.
      auto place = [&](int lo, int hi, int side) {
        switch (g() % 8) {
          case 0:
          case 1:
            return lo - side / 2 + Range(g, -3, 3);
          case 2:
          case 3:
            return hi - side / 2 + Range(g, -3, 3);
          case 4:
            return g() % 2 ? lo - side + Range(g, -1, 2) : hi + Range(g, -2, 1);
          default:
            return Range(g, lo - side / 4, hi - side * 3 / 4);
        }
      };
      const bool onClip = g() % 2;
      c.x = onClip ? place(clip.left, clip.right, w) : place(0, target.Width(), w);
      c.y = onClip ? place(clip.top, clip.bottom, h) : place(0, target.Height(), h);
      c.x2 = c.x + w;
      c.y2 = c.y + h;
      switch (g() % 10) {
        case 0:
        case 1:
        case 2:
          c.angle = 90 * Range(g, -5, 8);
          break;
        case 3:
        case 4:
        case 5:
          c.angle = 90 * Range(g, -5, 8) + (g() % 2 ? 1 : -1) * Range(g, 1, 3);
          break;
        case 6:
          c.angle = int(g());
          break;
        default:
          c.angle = Range(g, -400, 800);
      }
      c.zoom = g() % 3 == 0 ? 1.0f : Zoom(g);
      c.strength = Strength(g);
      return c;
    },
    [](std::mt19937& g, const platform::Surface& target) {
      if (g() % 2) return platform::Rect{0, 0, target.Width(), target.Height()};
      return platform::Rect{Range(g, -10, 30), Range(g, -10, 20), Range(g, 10, 80),
                            Range(g, 10, 60)};
    }};

template <typename P>
void Compare(int bits, uint32_t seed, int cases, const Draws& draws = kAnyBlit) {
  EffectTest t(bits, 64, 48);
  ASSERT_TRUE(t.started());
  Engine& e = t.e();
  std::mt19937 g(seed);
  auto range = [&](int lo, int hi) { return Range(g, lo, hi); };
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
    const int w = draws.side(g), h = draws.side(g);
    int object = t.MakeObject(w, h, [](int, int) { return 0u; });
    platform::Surface& src = *moDraw::ObjectSurface(e, object);
    fill(src, draws.zeros(g));
    fill(*target, 0);
    e.draw.BackSurface = target;
    e.draw.ClipRect = draws.clip(g, *target);
    const Case c = draws.blit(g, *target, e.draw.ClipRect, src);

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
        << " strength " << c.strength << " angle " << c.angle << " zoom " << c.zoom << " picture "
        << w << "x" << h << " clip " << e.draw.ClipRect.left << "," << e.draw.ClipRect.top << ","
        << e.draw.ClipRect.right << "," << e.draw.ClipRect.bottom << " target " << target->Width()
        << "x" << target->Height() << " at " << differ % size_t(target->Width()) << ","
        << differ / size_t(target->Width()) << ": " << std::hex << after[differ] << " not "
        << expected[differ];
    e.draw.BackSurface = &t.back();
    moDraw::ReleaseObject(e, object);
    if (target != &t.back())
      for (int id = 4; id < moDraw::kImageSlots; ++id)
        if (moDraw::ObjectSurface(e, id) == target) moDraw::ReleaseObject(e, id);
  }
}

TEST(EffectBlitsAgainstFormerLoops, SameResultsAt16Bits) { Compare<uint16_t>(16, 1601, 2500); }
TEST(EffectBlitsAgainstFormerLoops, SameResultsAt32Bits) { Compare<uint32_t>(32, 3201, 2500); }

TEST(EffectBlitsAgainstFormerLoops, SameTurnsAt16Bits) {
  Compare<uint16_t>(16, 1611, 6000, kTurns);
}
TEST(EffectBlitsAgainstFormerLoops, SameTurnsAt32Bits) {
  Compare<uint32_t>(32, 3211, 6000, kTurns);
}

// The same with the SSE2 rows alone, where the processor would take the wider ones.
TEST(EffectBlitsAgainstFormerLoops, SameResultsWithoutTheWideUnit) {
  moDraw::effect::rows::AllowWideUnit(false);
  Compare<uint16_t>(16, 1602, 1500);
  Compare<uint32_t>(32, 3202, 1500);
  Compare<uint16_t>(16, 1612, 2000, kTurns);
  Compare<uint32_t>(32, 3212, 2000, kTurns);
  moDraw::effect::rows::AllowWideUnit(true);
}

}  // namespace
