// The pixel loops on the baseline unit, the choice of loops for a state, and the columns of
// upright rectangles.
#include "platform/raster3d/raster3d_run.h"

#include <array>
#include <utility>

#include "platform/raster3d/raster3d_lanes.h"
#include "platform/raster3d/raster3d_run_loop.h"

namespace platform::raster {

// The same loops compiled for the wide unit (raster3d_run_wide.cpp).
RunPlan PlanWide(const RunState& s, bool table);

namespace {
bool allowWide = true;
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
  const RunPlan plan = wide ? PlanWide(s, table) : PlanFor<Lanes8>(s, table);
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
  // From the right end: how far the texels lie side by side.
  for (size_t i = n; i-- > 0;) {
    const bool next = i + 1 < n && table.left[i + 1] == table.left[i] + bpp;
    table.run[i] = uint16_t(next ? std::min(table.run[i + 1] + 1, 0xFFFF) : 1);
    const bool paired = table.right[i] == table.left[i] + bpp;
    const int after = i + 1 < n ? table.paired[i + 1] : 0;
    table.paired[i] = uint16_t(paired ? std::min(after + 1, 0xFFFF) : 0);
  }
  table.below = lowest;
  table.above = unit - 1 - highest;
}

}  // namespace platform::raster
