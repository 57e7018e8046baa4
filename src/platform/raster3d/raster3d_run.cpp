// The choice of loops for a state (the loops themselves compiled in slices,
// raster3d_run_slice.h), and the columns of upright rectangles.
#include "platform/raster3d/raster3d_run.h"

#include <emmintrin.h>

#include <array>
#include <utility>

#include "platform/raster3d/raster3d_run_loop.h"
#include "raster3d_run_slices.h"  // made by the build, beside the slices

namespace platform::raster {

namespace {
bool allowWide = true;

template <bool Wide, size_t... S>
constexpr auto Slices(std::index_sequence<S...>) {
  return std::array<const RunSlice& (*)(), sizeof...(S)>{RunSliceOf<Wide, S>...};
}
constexpr std::array kSlices = {Slices<false>(std::make_index_sequence<kRunSlices>{}),
                                Slices<true>(std::make_index_sequence<kRunSlices>{})};

// The plan for a state on a unit: the table's fused loop where it holds the state, else the
// general path's stages.
RunPlan PlanFor(const RunState& s, bool wide, bool table) {
  auto pick = [&](auto list, size_t i) {
    return (kSlices[wide][i % kRunSlices]().*list)[i / kRunSlices];
  };
  const RunKey key = KeyOf(s);
  RunPlan p;
  if (table) {
    for (size_t i = 0; i < std::size(kRunTable); ++i)
      if (kRunTable[i] == key) {
        p.run = pick(&RunSlice::fused, i);
        p.fused = true;
        return p;
      }
  }
  p.run = General;
  p.fetch = pick(
      &RunSlice::fetches,
      key.format < 0 ? kFetches - 1 : size_t(key.format) * 6 + key.linear * 3 + size_t(key.coords));
  p.modulate = pick(&RunSlice::modulates,
                    size_t(key.diffuse) * 6 + key.alphaOnly * 3 + size_t(key.specular));
  p.store = pick(&RunSlice::stores, size_t(key.target) * (kNoBlend + 1) + key.blend);
  return p;
}
}  // namespace

bool RunWideUnit() {
  static const bool present = __builtin_cpu_supports("avx2");
  return present && allowWide;
}

void AllowWideUnit(bool allow) { allowWide = allow; }

RunPlan ChooseRun(const RunState& s, bool wide, bool table) {
  // Triangles come in runs of one state (a frame's sprites): the last choice is kept.
  struct Last {
    RunKey key;
    bool wide, table;
    RunPlan plan;
  };
  static thread_local Last last{KeyOf(RunState{}), false, false, {}};
  const RunKey key = KeyOf(s);
  wide = wide && RunWideUnit();
  if (last.plan.run && last.key == key && last.wide == wide && last.table == table)
    return last.plan;
  const RunPlan plan = PlanFor(s, wide, table);
  last = {key, wide, table, plan};
  return plan;
}

void BuildColumns(ColumnTable& table, const RunTexture& texture, TextureFilter filter, int64_t u0,
                  int64_t ux, int64_t from, int count) {
  const bool linear = filter == TextureFilter::Linear;
  const int bpp = BytesOf(texture.format);
  const size_t n = size_t(count < 0 ? 0 : count);
  if (table.left.size() != n) {
    table.left.resize(n), table.right.resize(n), table.weight.resize(n);
    table.run.resize(n), table.paired.resize(n);
  }
  int32_t *const left = table.left.data(), *const right = table.right.data();
  Axis u;
  u.Start(u0 + from * ux, ux, 0, texture.width, linear);
  // Positions stay on their texel (point) or their weight (linear) while their fraction of
  // one does.
  const int64_t unit = linear ? 256 : 65536;
  int64_t lowest = unit - 1, highest = 0;
  size_t i = 0;
  // Eight columns a step, in 32-bit lanes, where two positions' sum stays below 2^31 (the
  // fractions as 16-bit lanes less 2^15; the counts below as 16-bit lanes).
  const bool lanes = u.modulus <= int64_t(1) << 30 && n <= 0x7FFF;
  auto put = [](void* at, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(at), v); };
  auto load = [](const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); };
  if (lanes && n >= 8) {
    const __m128i modulus = _mm_set1_epi32(int32_t(u.modulus)),
                  top = _mm_set1_epi32(int32_t(u.modulus - 1));
    auto ahead = [&](__m128i p, __m128i by) {  // p + by, reduced (both below the modulus)
      p = _mm_add_epi32(p, by);
      return _mm_sub_epi32(p, _mm_and_si128(_mm_cmpgt_epi32(p, top), modulus));
    };
    int32_t start[4];
    for (int32_t& at : start) at = int32_t(u.Next());
    const __m128i two = ahead(_mm_set1_epi32(int32_t(u.step)), _mm_set1_epi32(int32_t(u.step)));
    const __m128i four = ahead(two, two), step = ahead(four, four);
    __m128i p0 = load(start), p1 = ahead(p0, four), lo = _mm_set1_epi16(int16_t(unit - 32769));
    __m128i hi = _mm_set1_epi16(-32768);
    const __m128i width = _mm_set1_epi32(texture.width), one = _mm_set1_epi32(1);
    const __m128i fraction = _mm_set1_epi32(int32_t(unit - 1)), half = _mm_set1_epi32(1 << 15);
    const __m128i bytes = _mm_cvtsi32_si128(bpp / 2), weights = _mm_set1_epi32(linear ? 255 : 0);
    for (; i + 8 <= n; i += 8) {
      for (size_t k : {i, i + 4}) {
        const __m128i x0 = _mm_srli_epi32(k == i ? p0 : p1, 16), x1 = _mm_add_epi32(x0, one);
        put(left + k, _mm_sll_epi32(x0, bytes));
        put(right + k, _mm_sll_epi32(_mm_andnot_si128(_mm_cmpeq_epi32(x1, width), x1), bytes));
      }
      const __m128i f = _mm_packs_epi32(_mm_sub_epi32(_mm_and_si128(p0, fraction), half),
                                        _mm_sub_epi32(_mm_and_si128(p1, fraction), half));
      lo = _mm_min_epi16(lo, f), hi = _mm_max_epi16(hi, f);
      put(&table.weight[i], _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, 8), weights),
                                            _mm_and_si128(_mm_srli_epi32(p1, 8), weights)));
      p0 = ahead(p0, step), p1 = ahead(p1, step);
    }
    u.at = _mm_cvtsi128_si32(p0);
    lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 8)), hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 8));
    lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 4)), hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 4));
    lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 2)), hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 2));
    lowest = int16_t(_mm_cvtsi128_si32(lo)) + 32768;
    highest = int16_t(_mm_cvtsi128_si32(hi)) + 32768;
  }
  for (; i < n; ++i) {
    const int64_t at = u.Next();
    lowest = std::min(lowest, at & (unit - 1)), highest = std::max(highest, at & (unit - 1));
    const int x0 = int(at >> 16);
    left[i] = x0 * bpp;
    right[i] = (x0 + 1 == texture.width ? 0 : x0 + 1) * bpp;
    table.weight[i] = linear ? uint16_t(at >> 8 & 255) : 0;
  }
  // From the right end: how far the texels lie side by side (the counts of the column to
  // the right kept at hand, not read back).
  int run = 0, paired = 0;
  const size_t whole = lanes && n > 8 ? (n - 1) / 8 * 8 : 0;
  for (i = n; i-- > whole;) {
    run = i + 1 < n && left[i + 1] == left[i] + bpp ? std::min(run + 1, 0xFFFF) : 1;
    paired = right[i] == left[i] + bpp ? std::min(paired + 1, 0xFFFF) : 0;
    table.run[i] = uint16_t(run), table.paired[i] = uint16_t(paired);
  }
  // Eight columns a step: each count is the distance to the first column at or after it
  // that ends its stretch, found as the largest of 0x7FFF less the ends' places (0 where
  // none), spread down the lanes by shifts, and the stretch to the right's (`further`, as
  // 0x7FFF - 8 less its distance in every lane).
  const __m128i next = _mm_set1_epi32(bpp), last = _mm_set1_epi16(0x7FFF - 8);
  const __m128i places =
      _mm_setr_epi16(0x7FFF, 0x7FFE, 0x7FFD, 0x7FFC, 0x7FFB, 0x7FFA, 0x7FF9, 0x7FF8);
  auto spread = [&](const int32_t* a, const int32_t* b, __m128i& further) {
    __m128i c = _mm_andnot_si128(
        _mm_packs_epi32(_mm_cmpeq_epi32(load(a), _mm_add_epi32(load(b), next)),
                        _mm_cmpeq_epi32(load(a + 4), _mm_add_epi32(load(b + 4), next))),
        places);
    if (_mm_movemask_epi8(c) != 0) {
      c = _mm_max_epi16(c, _mm_srli_si128(c, 2));
      c = _mm_max_epi16(c, _mm_srli_si128(c, 4));
      further = _mm_max_epi16(further, _mm_max_epi16(c, _mm_srli_si128(c, 8)));
    }
    const __m128i d = _mm_sub_epi16(places, further);
    further = _mm_shuffle_epi32(_mm_shufflelo_epi16(_mm_sub_epi16(last, d), 0), 0);
    return d;
  };
  __m128i runs = _mm_set1_epi16(int16_t(0x7FFF - 7 - run)),
          pairs = _mm_set1_epi16(int16_t(0x7FFF - 8 - paired));
  for (i = whole; i >= 8;) {
    i -= 8;
    put(&table.run[i], _mm_add_epi16(spread(left + i + 1, left + i, runs), _mm_set1_epi16(1)));
    put(&table.paired[i], spread(right + i, left + i, pairs));
  }
  table.below = lowest;
  table.above = unit - 1 - highest;
}

}  // namespace platform::raster
