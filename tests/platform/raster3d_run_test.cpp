// The pixel loops against a plain per-pixel rendering of their arithmetic: seeded random runs
// of every texture format, filter, coordinate kind (stepped, per pixel, an upright
// rectangle's columns), blend pair, modulation, key, mask and target (5-6-5 with and without
// dither, 32-bit with and without alpha), texture sizes of every kind and coordinates far
// out on both sides, on the baseline unit and the wide one, through the table's fused loops
// and the general path: bit for bit, and nothing written outside the run.
#include "platform/raster3d/raster3d_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/raster3d/raster3d_run_table.h"

namespace {

using platform::BlendFactor;
using platform::PixelFormat;
using platform::TextureFilter;
using namespace platform::raster;

// ---- The plain rendering, one pixel at a time ----

struct Colour {
  int a, r, g, b;
};

// C++'s % takes the sign of its left operand, so a negative remainder gets one size added: -1 in a
// texture 5 wide gives 4, the last texel. The size must be positive.
int Wrap(int64_t i, int size) {
  const int64_t m = i % size;
  return int(m < 0 ? m + size : m);
}

// The top bits are repeated below the value so that full stays full: 31 gives 248 | 7 = 255, and
// 16 gives 128 | 4 = 132. The value must already be cut to its field's bits.
int Bits5(uint32_t v) { return int(v << 3 | v >> 2); }
int Bits6(uint32_t v) { return int(v << 2 | v >> 4); }

// Takes x and y already wrapped into the texture. Rows are found by the pitch, which may be larger
// than the width's bytes, and formats without alpha read as opaque.
Colour TexelAt(const RunTexture& t, int x, int y) {
  const uint8_t* p = t.pixels + y * t.pitch;
  uint32_t v = 0;
  if (t.format == PixelFormat::Argb8888 || t.format == PixelFormat::Xrgb8888) {
    std::memcpy(&v, p + x * 4, 4);
    const Colour c{int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
    return t.format == PixelFormat::Xrgb8888 ? Colour{255, c.r, c.g, c.b} : c;
  }
  uint16_t h;
  std::memcpy(&h, p + x * 2, 2);
  v = h;
  switch (t.format) {
    case PixelFormat::Rgb565:
      // The red shift needs no mask, as v holds only 16 bits here.
      return {255, Bits5(v >> 11), Bits6(v >> 5 & 63), Bits5(v & 31)};
    case PixelFormat::Argb1555:
      return {v & 0x8000 ? 255 : 0, Bits5(v >> 10 & 31), Bits5(v >> 5 & 31), Bits5(v & 31)};
    default:
      // Times 17 spreads four bits over eight: 15 gives 255, 8 gives 136.
      return {int(v >> 12) * 17, int(v >> 8 & 15) * 17, int(v >> 4 & 15) * 17, int(v & 15) * 17};
  }
}

// Positions are in 65536ths of a texel. Linear filtering first moves back half a texel, so that
// the weights count from texel centres: u = 0 becomes -32768, which is texel -1, wrapped to the
// last column, with weight 128, an even mix of the last and first columns.
Colour Sample(const RunTexture& t, TextureFilter f, int64_t u, int64_t v) {
  if (f == TextureFilter::Point) return TexelAt(t, Wrap(u >> 16, t.width), Wrap(v >> 16, t.height));
  u -= 1 << 15;
  v -= 1 << 15;
  // The right and lower neighbours wrap round to texel 0 at the edge; in a texture one texel wide
  // both columns are the same one.
  const int x0 = Wrap(u >> 16, t.width), x1 = x0 + 1 == t.width ? 0 : x0 + 1;
  const int y0 = Wrap(v >> 16, t.height), y1 = y0 + 1 == t.height ? 0 : y0 + 1;
  const int wx = int(u >> 8 & 255), wy = int(v >> 8 & 255);
  const Colour c00 = TexelAt(t, x0, y0), c10 = TexelAt(t, x1, y0), c01 = TexelAt(t, x0, y1),
               c11 = TexelAt(t, x1, y1);
  // The two weights of each axis add up to 256, so the full product is scaled by 65536. Rounding
  // happens once, by the added half at the end; rounding after each axis would give other bits.
  auto mix = [&](int Colour::*ch) {
    const int top = c00.*ch * (256 - wx) + c10.*ch * wx;
    const int bottom = c01.*ch * (256 - wx) + c11.*ch * wx;
    return (top * (256 - wy) + bottom * wy + 32768) >> 16;
  };
  return {mix(&Colour::a), mix(&Colour::r), mix(&Colour::g), mix(&Colour::b)};
}

Colour Unpack(uint32_t c) {
  return {int(c >> 24), int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
}

// Factors run from 0 to 255, with 255 standing for one. dst is the target's value in the channel
// being blended, so the two DestColor factors differ from channel to channel, while the alpha ones
// are shared.
int FactorOf(BlendFactor f, int srcAlpha, int dst) {
  switch (f) {
    case BlendFactor::Zero:
      return 0;
    case BlendFactor::One:
      return 255;
    case BlendFactor::SrcAlpha:
      return srcAlpha;
    case BlendFactor::InvSrcAlpha:
      return 255 - srcAlpha;
    case BlendFactor::DestColor:
      return dst;
    case BlendFactor::InvDestColor:
      return 255 - dst;
  }
  return 0;
}

// Holds each threshold from 0 to 15 once; indexed by the low two bits of the row, then of the
// column.
constexpr int kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Taking c >> bits away first leaves room for the threshold, so 255 can't overflow the field: at 5
// bits 255 - 7 + 7 = 255, which gives 31. A value between two levels goes either way by its place:
// 100 becomes 97, which gives 12 at threshold 0 and 104 >> 3 = 13 at threshold 15.
int Dither(int c, int bits, int threshold) {
  return (c - (c >> bits) + (threshold >> (bits - 4))) >> (8 - bits);
}

// The pixel k of run r; u, v its texture coordinates.
void Reference(const RunState& s, const Run& r, int k, int64_t u, int64_t v) {
  // A zero in the mask leaves the target pixel as it was; any other value lets it through, and a
  // null mask lets every pixel through.
  if (r.mask && !r.mask[k]) return;
  // An untextured pixel starts as opaque white, so the multiplication below yields the diffuse
  // colour unchanged.
  Colour c = s.textured ? Sample(s.texture, s.filter, u, v) : Colour{255, 255, 255, 255};
  if (s.diffuse != RunColour::None) {
    const Colour d = Unpack(s.diffuse == RunColour::Constant ? r.diffuse : r.diffuses[k]);
    // With alphaOnly set, the sampled alpha stays as it is and the diffuse alpha has no effect;
    // the colour channels are multiplied either way. The divisions cut off the fraction: 200 x 100
    // / 255 gives 78.
    if (!s.alphaOnly) c.a = c.a * d.a / 255;
    c.r = c.r * d.r / 255;
    c.g = c.g * d.g / 255;
    c.b = c.b * d.b / 255;
  }
  if (s.specular != RunColour::None) {
    const Colour sp = Unpack(s.specular == RunColour::Constant ? r.specular : r.speculars[k]);
    // The specular colour is added after the diffuse multiplication, limited to 255, and its alpha
    // is not used.
    c.r = std::min(255, c.r + sp.r);
    c.g = std::min(255, c.g + sp.g);
    c.b = std::min(255, c.b + sp.b);
  }
  uint8_t* p = r.target + k * s.bytes;
  Colour t;
  if (s.bytes == 2) {
    uint16_t h;
    std::memcpy(&h, p, 2);
    // A 16-bit target has no alpha, so it reads as opaque; its channels are widened to 0..255
    // before they meet the blend.
    t = {255, Bits5(h >> 11), Bits6(h >> 5 & 63), Bits5(h & 31)};
  } else {
    uint32_t w;
    std::memcpy(&w, p, 4);
    t = Unpack(w);
  }
  if (s.blend) {
    auto mix = [&](int sc, int tc) {
      // Adding 127 before the division rounds the result. With SrcAlpha and InvSrcAlpha at alpha
      // 128, 200 over 100 is (25600 + 12700 + 127) / 255 = 150. Pairs such as One with One can
      // pass 255, hence the limit.
      const int sum = sc * FactorOf(s.src, c.a, tc) + tc * FactorOf(s.dst, c.a, tc) + 127;
      return std::min(255, sum / 255);
    };
    // The target's own alpha is kept: the source's only feeds the factors. The whole colour is
    // computed before c is assigned, so all three channels see the source alpha.
    c = {t.a, mix(c.r, t.r), mix(c.g, t.g), mix(c.b, t.b)};
  } else {
    // Without blending the pixel is written opaque, whatever alpha was sampled.
    c.a = 255;
  }
  if (s.bytes == 2) {
    // The dither goes by the pixel's column on the target, not its index in the run, so a run
    // starting at another x keeps the same pattern.
    const int th = kDither[r.y & 3][(r.x + k) & 3];
    const uint16_t h =
        s.dither ? uint16_t(Dither(c.r, 5, th) << 11 | Dither(c.g, 6, th) << 5 | Dither(c.b, 5, th))
                 : uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
    std::memcpy(p, &h, 2);
  } else {
    // A target without alpha gets zero in its top byte, not the value it held before.
    const uint32_t w = uint32_t(s.hasAlpha ? c.a : 0) << 24 | uint32_t(c.r) << 16 |
                       uint32_t(c.g) << 8 | uint32_t(c.b);
    std::memcpy(p, &w, 4);
  }
}

// ---- Random runs ----

struct Random {
  // All of a test's choices come from this one engine in order, so adding or removing a draw
  // anywhere changes every later run of the same seed.
  std::mt19937_64 engine;
  explicit Random(uint64_t seed) : engine(seed) {}
  int64_t Int(int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(engine);
  }
  // Draws 0 to 99, so 0 percent never happens and 100 always does.
  bool Chance(int percent) { return Int(0, 99) < percent; }
  uint32_t Bits() { return uint32_t(engine()); }
  template <class T, size_t N>
  T Pick(const T (&items)[N]) {
    return items[size_t(Int(0, int64_t(N) - 1))];
  }
};

constexpr PixelFormat kFormats[] = {PixelFormat::Rgb565, PixelFormat::Xrgb8888,
                                    PixelFormat::Argb8888, PixelFormat::Argb4444,
                                    PixelFormat::Argb1555};
constexpr BlendFactor kFactors[] = {BlendFactor::Zero,      BlendFactor::One,
                                    BlendFactor::SrcAlpha,  BlendFactor::InvSrcAlpha,
                                    BlendFactor::DestColor, BlendFactor::InvDestColor};
constexpr RunColour kColours[] = {RunColour::None, RunColour::Constant, RunColour::PerPixel};

// A texture of random texels; keyed ones hold alpha 0 or full only, in blocks as a picture's
// key colour is.
std::vector<uint8_t> MakeTexture(Random& rnd, RunTexture& t, bool keyed, bool anyFormat) {
  // One-texel sizes, powers of two and their neighbours, as wrapping can take different routes for
  // them.
  const int sizes[] = {1, 2, 3, 5, 7, 8, 16, 31, 32, 33, 64, 100};
  t.width = rnd.Pick(sizes);
  t.height = rnd.Pick(sizes);
  // Now and then wider or taller than the loops' 32-bit lanes walk.
  if (rnd.Chance(3)) {
    // Only one side becomes 16385 or more; the other shrinks to 1 to 3 texels, which keeps the
    // allocation small.
    const bool wide = rnd.Chance(50);
    (wide ? t.width : t.height) = 16385 + int(rnd.Int(0, 3));
    (wide ? t.height : t.width) = int(rnd.Int(1, 3));
  }
  // A state from the table keeps its format, since the format is part of what its table entry is
  // found by.
  if (anyFormat) t.format = rnd.Pick(kFormats);
  const int bpp = t.format == PixelFormat::Argb8888 || t.format == PixelFormat::Xrgb8888 ? 4 : 2;
  // Up to three spare texels follow each row, so a loop that steps rows by the width instead of
  // the pitch reads the wrong texels.
  t.pitch = t.width * bpp + bpp * int(rnd.Int(0, 3));
  std::vector<uint8_t> pixels(size_t(t.pitch) * size_t(t.height));
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      uint32_t v = rnd.Bits();
      if (keyed) {
        // Blocks of 8 x 8 alternate between alpha 0 and full in a checkerboard. Formats without
        // alpha have nothing to set and stay random.
        const bool key = (x / 8 + y / 8) % 2 == 0;
        if (t.format == PixelFormat::Argb8888) v = key ? v & 0x00FFFFFFu : v | 0xFF000000u;
        if (t.format == PixelFormat::Argb1555) v = key ? v & 0x7FFFu : v | 0x8000u;
        if (t.format == PixelFormat::Argb4444) v = key ? v & 0x0FFFu : v | 0xF000u;
      }
      std::memcpy(&pixels[size_t(y) * size_t(t.pitch) + size_t(x * bpp)], &v, size_t(bpp));
    }
  // The texture only points into the returned vector, whose buffer survives the return; the caller
  // must keep that vector alive as long as it draws with t.
  t.pixels = pixels.data();
  return pixels;
}

// A quarter of the positions lie up to 2^30 texels out on either side, a quarter within 256
// texels, and the rest within the first 40 texels.
int64_t Coordinate(Random& rnd) {
  switch (rnd.Int(0, 3)) {
    case 0:
      return rnd.Int(-(int64_t(1) << 46), int64_t(1) << 46);
    case 1:
      return rnd.Int(-(int64_t(1) << 24), int64_t(1) << 24);
    default:
      return rnd.Int(0, int64_t(40) << 16);
  }
}

int64_t Step(Random& rnd) {
  switch (rnd.Int(0, 5)) {
    case 0:
      // Up to 2^24 texels a pixel: over the longest run, 150 pixels, the position still stays far
      // inside 64 bits.
      return rnd.Int(-(int64_t(1) << 40), int64_t(1) << 40);
    case 1:
      return 1 << 16;  // one texel a pixel: texels side by side
    case 2:
      return 0;
    case 3:
      return -rnd.Int(0, 3 << 16);
    default:
      return rnd.Int(0, 3 << 16);
  }
}

struct Unit {
  const char* name;
  // Whether ChooseRun gets the wide unit, and whether it may use the table; the second is off for
  // the general path.
  bool wide, table;
};

// One random run of state s, drawn by the plan and by the plain rendering over two copies
// of a random target: both must come out the same.
void Check(Random& rnd, RunState s, const RunPlan& plan, const std::string& what) {
  const int n = int(rnd.Chance(20) ? rnd.Int(1, 20) : rnd.Int(1, 150));
  Run r;
  r.x = int(rnd.Int(0, 7));
  r.y = int(rnd.Int(0, 7));
  r.n = n;
  const int guard = 24;
  // The r.x pixels before the run and the guard after it hold the same random bytes in both
  // copies, so comparing the whole buffers also catches writes outside the run.
  std::vector<uint8_t> target(size_t((r.x + n + guard) * s.bytes));
  for (auto& b : target) b = uint8_t(rnd.Bits());
  std::vector<uint8_t> expected = target;
  std::vector<int64_t> us(static_cast<size_t>(n)), vs(static_cast<size_t>(n));
  r.u0 = Coordinate(rnd);
  r.v0 = Coordinate(rnd);
  r.du = Step(rnd);
  // Across a row of an upright rectangle V doesn't change.
  r.dv = s.coords == RunCoords::Columns ? 0 : Step(rnd);
  ColumnTable columns;
  const int64_t ux = r.du;
  if (s.coords == RunCoords::PerPixel) {
    // Now and then reduced mod the texture's size, as perspective triangles give them.
    const bool reduced = rnd.Chance(50);
    const int64_t mu = int64_t(s.texture.width) << 16, mv = int64_t(s.texture.height) << 16;
    for (int k = 0; k < n; ++k) {
      // Most pixels follow a straight line and a fifth jump elsewhere, U and V independently, so
      // loops can't rely on even steps between per-pixel positions.
      us[size_t(k)] = rnd.Chance(80) ? r.u0 + k * r.du : Coordinate(rnd);
      vs[size_t(k)] = rnd.Chance(80) ? r.v0 + k * r.dv : Coordinate(rnd);
      // A few positions stay unreduced, so that one stray pixel among reduced ones is tried too.
      if (reduced && rnd.Chance(98)) {
        us[size_t(k)] = (us[size_t(k)] % mu + mu) % mu;
        vs[size_t(k)] = (vs[size_t(k)] % mv + mv) % mv;
      }
    }
    r.u = us.data();
    r.v = vs.data();
  } else {
    for (int k = 0; k < n; ++k) {
      // For columns u0 belongs to column 0 of the target, so U counts from r.x + k; for stepped
      // runs it belongs to the run's first pixel.
      us[size_t(k)] = s.coords == RunCoords::Columns ? r.u0 + (r.x + k) * ux : r.u0 + k * r.du;
      vs[size_t(k)] = r.v0 + k * r.dv;
    }
  }
  if (s.coords == RunCoords::Columns) {
    // The rectangle may start left of the run.
    r.column = int(rnd.Int(0, 5));
    // The table starts r.column columns before the run and is longer by as many, so entry r.column
    // is the run's first pixel: with r.x = 3 and r.column = 5 it starts at column -2, and entry 5
    // is column 3.
    BuildColumns(columns, s.texture, s.filter, r.u0, ux, r.x - r.column, n + r.column);
    r.columns = &columns;
  }
  std::vector<uint32_t> diffuses(static_cast<size_t>(n)), speculars(static_cast<size_t>(n));
  for (auto& c : diffuses) c = rnd.Chance(50) ? 0xFF000000u | rnd.Bits() : rnd.Bits();
  for (auto& c : speculars) c = rnd.Chance(50) ? 0 : rnd.Bits();
  r.diffuse = rnd.Chance(50) ? 0xFF000000u | rnd.Bits() : rnd.Bits();
  r.specular = rnd.Bits();
  r.diffuses = diffuses.data();
  r.speculars = speculars.data();
  std::vector<uint8_t> mask(static_cast<size_t>(n));
  // Gives 0, 50 or 100 percent: masks that pass everything, half, or nothing.
  const int fails = int(rnd.Int(0, 2)) * 50;
  for (auto& m : mask) m = rnd.Chance(fails) ? 0 : uint8_t(rnd.Int(1, 255));
  if (rnd.Chance(50)) r.mask = mask.data();

  r.target = target.data() + r.x * s.bytes;
  DrawRun(plan, s, r);
  // The copy shares the colours, mask and positions with r; only the target differs, so both
  // renderings start from equal pixels.
  Run e = r;
  e.target = expected.data() + r.x * s.bytes;
  for (int k = 0; k < n; ++k) Reference(s, e, k, us[size_t(k)], vs[size_t(k)]);
  if (target != expected) {
    for (size_t i = 0; i < target.size(); ++i)
      if (target[i] != expected[i]) {
        // Only the first differing byte is reported. The pixel number counts from the run's start,
        // so a negative one, or one of n or more, is a write outside the run.
        ADD_FAILURE() << what << ": byte " << i << " (pixel " << int(i) / s.bytes - r.x << " of "
                      << n << ") is " << int(target[i]) << ", not " << int(expected[i]) << "; u0 "
                      << r.u0 << " du " << r.du << " v0 " << r.v0 << " dv " << r.dv << " texture "
                      << s.texture.width << "x" << s.texture.height << " format "
                      << int(s.texture.format) << " mask " << (r.mask != nullptr);
        return;
      }
  }
}

RunState RandomState(Random& rnd) {
  RunState s;
  s.bytes = rnd.Chance(50) ? 2 : 4;
  s.hasAlpha = s.bytes == 4 && rnd.Chance(50);
  s.dither = s.bytes == 2 && rnd.Chance(50);
  s.textured = rnd.Chance(85);
  s.filter = rnd.Chance(50) ? TextureFilter::Linear : TextureFilter::Point;
  // Relies on the coordinate kinds being numbered 0 to 2. The texture's format and size are left
  // for MakeTexture to fill in.
  s.coords = RunCoords(rnd.Int(0, 2));
  s.blend = rnd.Chance(80);
  s.src = rnd.Pick(kFactors);
  s.dst = rnd.Pick(kFactors);
  s.diffuse = rnd.Pick(kColours);
  s.alphaOnly = rnd.Chance(30);
  s.specular = rnd.Pick(kColours);
  return s;
}

// A state the table holds, as a triangle of it would be set up.
RunState TableState(Random& rnd) {
  const RunKey& k = kRunTable[size_t(rnd.Int(0, int64_t(std::size(kRunTable)) - 1))];
  RunState s;
  s.bytes = k.target == RunTarget::P565 || k.target == RunTarget::P565Dither ? 2 : 4;
  s.dither = k.target == RunTarget::P565Dither;
  s.hasAlpha = k.target == RunTarget::A8888;
  s.textured = k.format >= 0;
  // A negative format marks an untextured entry; it gets format 0 only so that the field holds a
  // value.
  s.texture.format = PixelFormat(k.format < 0 ? 0 : k.format);
  s.filter = k.linear ? TextureFilter::Linear : TextureFilter::Point;
  s.coords = k.coords;
  s.blend = k.blend != kNoBlend;
  // The pair is packed as source x 6 + target, so 16 unpacks to source 2 and target 4. The
  // no-blend value is ruled out first, as it isn't such a pair.
  if (s.blend) s.src = BlendFactor(k.blend / 6), s.dst = BlendFactor(k.blend % 6);
  s.diffuse = k.diffuse;
  s.alphaOnly = k.alphaOnly;
  s.specular = k.specular;
  return s;
}

// GoogleTest finds this by the parameter's type and prints the name in place of raw bytes.
void PrintTo(const Unit& u, std::ostream* os) { *os << u.name; }

class RunLoops : public testing::TestWithParam<Unit> {};

TEST_P(RunLoops, MatchThePlainRenderingBitForBit) {
  const Unit unit = GetParam();
  if (unit.wide && !RunWideUnit()) GTEST_SKIP() << "no wide unit";
  // Each of the four units gets its own seed, so they draw different runs, and each can be
  // repeated alone.
  Random rnd(0x5eed0000u + uint64_t(unit.wide) * 2 + uint64_t(unit.table));
  for (int i = 0; i < 6000; ++i) {
    const bool fromTable = rnd.Chance(50);
    RunState s = fromTable ? TableState(rnd) : RandomState(rnd);
    const bool keyed = rnd.Chance(50);
    // Must come before ChooseRun, which picks a loop for the finished state, and the vector must
    // live until Check has drawn from it.
    const std::vector<uint8_t> pixels = MakeTexture(rnd, s.texture, keyed, !fromTable);
    const RunPlan plan = ChooseRun(s, unit.wide, unit.table);
    if (fromTable && unit.table) {
      ASSERT_TRUE(plan.fused) << "state " << i << " not in the table";
    }
    Check(rnd, s, plan, std::string(unit.name) + " run " + std::to_string(i));
    // Check records a mismatch without ending the test, so the loop stops here instead of
    // reporting thousands more.
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Units, RunLoops,
                         testing::Values(Unit{"Baseline", false, true},
                                         Unit{"BaselineGeneral", false, false},
                                         Unit{"Wide", true, true},
                                         Unit{"WideGeneral", true, false}),
                         [](const testing::TestParamInfo<Unit>& info) { return info.param.name; });

// The states the game draws each have a loop of their own; a table that lost one would still
// draw it right, through the general path, only slower.
TEST(RunTable, HoldsTheStatesTheGameDraws) {
  struct Drawn {
    const char* what;
    int bytes;
    PixelFormat format;  // Rgb565: untextured
    TextureFilter filter;
    RunCoords coords;
    BlendFactor src, dst;
    RunColour diffuse;
  };
  constexpr auto kAlpha = BlendFactor::SrcAlpha, kInv = BlendFactor::InvSrcAlpha;
  const Drawn kStates[] = {
      {"16-bit keyed sprite", 2, PixelFormat::Argb1555, TextureFilter::Point, RunCoords::Columns,
       kAlpha, kInv, RunColour::None},
      {"32-bit tinted linear flat", 4, PixelFormat::Argb8888, TextureFilter::Linear,
       RunCoords::Stepped, kAlpha, kInv, RunColour::Constant},
      {"32-bit added quad in perspective", 4, PixelFormat::Argb8888, TextureFilter::Linear,
       RunCoords::PerPixel, kAlpha, BlendFactor::One, RunColour::None},
      {"16-bit fade, darkening", 2, PixelFormat::Rgb565, TextureFilter::Point, RunCoords::Stepped,
       BlendFactor::Zero, kInv, RunColour::Constant},
      {"32-bit fade, brightening", 4, PixelFormat::Rgb565, TextureFilter::Point, RunCoords::Stepped,
       kAlpha, BlendFactor::One, RunColour::Constant},
  };
  for (const Drawn& d : kStates) {
    RunState s;
    s.bytes = d.bytes;
    s.dither = d.bytes == 2;
    s.textured = d.format != PixelFormat::Rgb565;
    s.texture.format = d.format;
    s.filter = d.filter;
    s.coords = d.coords;
    s.blend = true;
    s.src = d.src, s.dst = d.dst;
    s.diffuse = d.diffuse;
    // Asks for the baseline unit, so the check also runs on processors without the wide one.
    EXPECT_TRUE(ChooseRun(s, false).fused) << d.what;
  }
}

// Upright rectangles: their columns, built once, read the texels each pixel's own U reads.
TEST(RunColumns, SideBySideRunsCountTexelsThatFollowEachOther) {
  // No pixels are set: the columns are positions only.
  RunTexture t;
  t.width = 5;
  t.format = PixelFormat::Argb8888;
  ColumnTable c;
  // U from texel 2 on, one a pixel: 2 3 4 0 1 2 — the wrap breaks the run.
  BuildColumns(c, t, TextureFilter::Point, 2 << 16, 1 << 16, 0, 6);
  // Byte offsets, not texel numbers: texel 2 at four bytes each is 8.
  EXPECT_EQ(c.left, (std::vector<int32_t>{8, 12, 16, 0, 4, 8}));
  // Each entry counts the texels that follow one another in memory from that column on, itself
  // included: 2 3 4 gives 3 2 1, then the wrap starts a new count.
  EXPECT_EQ(c.run, (std::vector<uint16_t>{3, 2, 1, 3, 2, 1}));
}

}  // namespace

// A table is kept for a start within its slack: every start there gives the same table, and the
// first start past it on either side gives another.
TEST(RunColumns, SlackHoldsTheTableExactlyAsFarAsItReaches) {
  struct Case {
    const char* what;
    TextureFilter filter;
    int width;
    int64_t u0, ux;
    int count;
  };
  const Case cases[] = {
      {"point, a little under a texel a pixel", TextureFilter::Point, 32, 32264, 64520, 32},
      {"point, mirrored", TextureFilter::Point, 32, 31 << 16, -64520, 32},
      {"point, two texels a pixel, wrapping", TextureFilter::Point, 7, 5 << 16 | 300, 2 << 16, 20},
      {"point, half a texel a pixel", TextureFilter::Point, 16, -(3 << 16) + 77, 1 << 15, 9},
      {"point, one column", TextureFilter::Point, 4, 123456, 65536, 1},
      {"linear, a little under a texel a pixel", TextureFilter::Linear, 32, 32264, 64520, 32},
      {"linear, whole steps", TextureFilter::Linear, 9, 40 << 8 | 17, 3 << 8, 25},
      {"linear, mirrored", TextureFilter::Linear, 12, 100 << 16, -(5 << 12), 30},
  };
  // Leaves below and above out, since they change with the start even when every column stays the
  // same.
  auto same = [](const ColumnTable& a, const ColumnTable& b) {
    return a.left == b.left && a.right == b.right && a.weight == b.weight && a.run == b.run &&
           a.paired == b.paired;
  };
  for (const Case& c : cases) {
    RunTexture t;
    t.width = c.width;
    t.format = PixelFormat::Argb8888;
    ColumnTable table, other;
    BuildColumns(table, t, c.filter, c.u0, c.ux, 0, c.count);
    EXPECT_GE(table.below, 0) << c.what;
    EXPECT_GE(table.above, 0) << c.what;
    // Both ends of the slack are included in it, and so are the starts between them.
    for (int64_t d : {-table.below, -table.below / 2, int64_t(0), table.above / 2, table.above}) {
      BuildColumns(other, t, c.filter, c.u0 + d, c.ux, 0, c.count);
      EXPECT_TRUE(same(table, other)) << c.what << ", moved by " << d;
    }
    // For the single column at 123456, which lies 57920 into texel 1, below is 57920 and above is
    // 7615. Moving by 7616 reaches 131072, texel 2, and moving by -57921 reaches 65535, texel 0,
    // so the table must change.
    for (int64_t d : {-table.below - 1, table.above + 1}) {
      BuildColumns(other, t, c.filter, c.u0 + d, c.ux, 0, c.count);
      EXPECT_FALSE(same(table, other)) << c.what << ", moved by " << d;
    }
  }
}

// Every column of a table as a plain walk of U gives it, for counts on both sides of the lanes'
// steps, widths that are and are not powers of two (up to and past the widest the lanes take),
// steps forward, backward, below and above a texel, both filters and both texel sizes.
TEST(RunColumns, EveryColumnIsWhereAPlainWalkPutsIt) {
  struct Case {
    int width;
    int64_t ux;
  };
  const Case cases[] = {{1, 65536},   {2, -65536},     {3, 64520},       {5, 1 << 15},
                        {7, 3 << 16}, {32, 64520},     {32, -64520},     {33, 66000},
                        {100, 12345}, {16384, 65536},  {16385, 65536},   {16384, -(70 << 16)},
                        {9, 9 << 16}, {12, 100 << 16}, {40000, 1 << 20}, {6, 65535}};
  // The generator's raw output is fixed by the C++ standard and no distribution is used, so every
  // library tests the same starts.
  std::mt19937 random(29);
  for (const Case& c : cases)
    for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear})
      for (PixelFormat format : {PixelFormat::Argb8888, PixelFormat::Rgb565})
        for (int count : {0, 1, 7, 8, 9, 15, 16, 17, 25, 33, 64, 100, 301}) {
          RunTexture t;
          t.width = c.width;
          t.format = format;
          const int64_t u0 = int64_t(random() % (1u << 26)) - (int64_t(1) << 25);
          const int64_t from = int64_t(random() % 64) - 32;
          ColumnTable table;
          BuildColumns(table, t, filter, u0, c.ux, from, count);
          const bool linear = filter == TextureFilter::Linear;
          const int bpp = format == PixelFormat::Rgb565 ? 2 : 4;
          // The grain at which a column can change: point filtering sees only whole texels, while
          // linear filtering also sees each 256th of a texel, its weight's step.
          const int64_t modulus = int64_t(c.width) << 16, unit = linear ? 256 : 65536;
          // Set to the opposite ends so that the first column replaces both. With no columns they
          // remain, and below and above are both unit - 1.
          int64_t lowest = unit - 1, highest = 0;
          std::vector<int32_t> left, right;
          std::vector<uint16_t> weight, run(static_cast<size_t>(count)), paired(run);
          for (int i = 0; i < count; ++i) {
            // The same half-texel shift and wrap as in Sample, here on the whole position, so that
            // its fraction is kept for the weight and the slack.
            int64_t at = (u0 + (from + i) * c.ux - (linear ? 1 << 15 : 0)) % modulus;
            at += at < 0 ? modulus : 0;
            // The column that lies lowest within its grain limits how far the start can move down,
            // and the one that lies highest how far it can move up.
            lowest = std::min(lowest, at & (unit - 1)),
            highest = std::max(highest, at & (unit - 1));
            const int x0 = int(at >> 16);
            left.push_back(x0 * bpp);
            // The last texel's right neighbour is the first one; at width 1 both offsets are 0.
            right.push_back((x0 + 1 == c.width ? 0 : x0 + 1) * bpp);
            weight.push_back(linear ? uint16_t(at >> 8 & 255) : 0);
          }
          // Goes from the last column back, because each count builds on the one after it.
          for (int i = count - 1; i >= 0; --i) {
            const bool next = i + 1 < count && left[size_t(i) + 1] == left[size_t(i)] + bpp;
            run[size_t(i)] = uint16_t(next ? run[size_t(i) + 1] + 1 : 1);
            // Counts the columns from here on whose two texels lie side by side in memory, and is
            // 0 where the right one wraps. At width 3, columns on texels 0 1 2 0 give 2 1 0 1.
            paired[size_t(i)] = uint16_t(right[size_t(i)] == left[size_t(i)] + bpp
                                             ? (i + 1 < count ? paired[size_t(i) + 1] : 0) + 1
                                             : 0);
          }
          const std::string what = "width " + std::to_string(c.width) + ", step " +
                                   std::to_string(c.ux) + (linear ? ", linear" : ", point") + ", " +
                                   std::to_string(bpp) + " bytes, " + std::to_string(count) +
                                   " columns";
          EXPECT_EQ(table.left, left) << what;
          EXPECT_EQ(table.right, right) << what;
          EXPECT_EQ(table.weight, weight) << what;
          EXPECT_EQ(table.run, run) << what;
          EXPECT_EQ(table.paired, paired) << what;
          EXPECT_EQ(table.below, lowest) << what;
          // The distance left to the top of the grain, one less than its size, since reaching the
          // size itself already moves that column on.
          EXPECT_EQ(table.above, unit - 1 - highest) << what;
        }
}
