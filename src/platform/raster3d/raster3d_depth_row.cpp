#include "platform/raster3d/raster3d_depth_row.h"

#include <algorithm>
#include <bit>

#include "platform/raster3d/raster3d_span.h"

namespace platform::raster {

void DepthRow::Unmark() {
  for (int w = runFrom >> 6; w <= runTo >> 6; ++w) Word(w) = 0;
}

void DepthRow::Coverage(int from, int to, bool& all, bool& none) const {
  all = false, none = true;
  if (to < runFrom || from > runTo) return;
  // Pixels outside the run are never marked.
  all = true;
  for (int w = from >> 6; w <= to >> 6; ++w) {
    const uint64_t bits = Bits(w == from >> 6 ? from & 63 : 0, w == to >> 6 ? to & 63 : 63);
    const uint64_t marks = Word(w) & bits;
    all = all && marks == bits;
    none = none && marks == 0;
  }
}

void DepthRow::Materialize(float* memory, int width) {
  if (uniform) FillDepth(memory, width, base);
  if (HasRun()) {
    // Each stretch of marked pixels, one word at a time.
    for (int w = runFrom >> 6; w <= runTo >> 6; ++w) {
      uint64_t bits = Word(w);
      while (bits) {
        const int first = std::countr_zero(bits);
        const uint64_t rest = ~(bits >> first);
        const int length = rest ? std::countr_zero(rest) : 64;
        FillDepth(memory + w * 64 + first, length, runZ);
        bits &= ~Bits(first, first + length - 1);
      }
      Word(w) = 0;
    }
  }
  uniform = false;
  runFrom = 0;
  runTo = -1;
}

void DepthRow::WholeIfMarked(float z) {
  bool all, none;
  Coverage(runFrom, runTo, all, none);
  if (all) SetAll(z);
}

bool DepthRow::Take(float* memory, int width, int from, int to, float z) {
  bool inRun, offRun;
  Coverage(from, to, inRun, offRun);
  // The lowest depth under the span as far as the description tells; NaN fails every test.
  float under = min;
  if (inRun)
    under = runZ;
  else if (uniform)
    under = offRun ? base : std::min(base, runZ);
  if (!(z <= min || z <= under)) return false;
  // Spans that leave every depth as it was.
  if (inRun && SameBits(z, runZ)) return true;
  if (uniform && offRun && SameBits(z, base)) return true;
  if (from == 0 && to == width - 1) {
    SetAll(z);
    return true;
  }
  min = std::min(min, z);
  if (HasRun() && SameBits(z, runZ)) {
    TakeAtRunDepth(width, from, to, z, SpanBits(from, to));
    return true;
  }
  if (HasRun()) Materialize(memory, width);
  runZ = z;
  runFrom = from;
  runTo = to;
  Mark(SpanBits(from, to));
  return true;
}

}  // namespace platform::raster
