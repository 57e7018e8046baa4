// The choice of loops for a state (the loops themselves compiled in slices,
// raster3d_run_slice.h), and the columns of upright rectangles.
#include "platform/raster3d/raster3d_run.h"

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
  table.left.resize(n);
  table.right.resize(n);
  table.weight.resize(n);
  table.run.resize(n);
  table.paired.resize(n);
  Axis u;
  u.Start(u0 + from * ux, ux, 0, texture.width, linear);
  // Positions stay on their texel (point) or their weight (linear) while their fraction of
  // one does.
  const int64_t unit = linear ? 256 : 65536;
  int64_t lowest = unit - 1, highest = 0;
  for (size_t i = 0; i < n; ++i) {
    const int64_t at = u.Next();
    lowest = std::min(lowest, at & (unit - 1)), highest = std::max(highest, at & (unit - 1));
    const int x0 = int(at >> 16);
    table.left[i] = x0 * bpp;
    table.right[i] = (x0 + 1 == texture.width ? 0 : x0 + 1) * bpp;
    table.weight[i] = linear ? uint16_t(at >> 8 & 255) : 0;
  }
  // From the right end: how far the texels lie side by side (the counts of the column to
  // the right kept at hand, not read back).
  int run = 0, paired = 0;
  for (size_t i = n; i-- > 0;) {
    const int32_t left = table.left[i];
    run = i + 1 < n && table.left[i + 1] == left + bpp ? std::min(run + 1, 0xFFFF) : 1;
    paired = table.right[i] == left + bpp ? std::min(paired + 1, 0xFFFF) : 0;
    table.run[i] = uint16_t(run), table.paired[i] = uint16_t(paired);
  }
  table.below = lowest;
  table.above = unit - 1 - highest;
}

}  // namespace platform::raster
