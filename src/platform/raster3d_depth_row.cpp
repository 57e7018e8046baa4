#include "platform/raster3d_depth_row.h"

#include <algorithm>
#include <cstring>

#include "platform/raster3d_span.h"

namespace platform::raster {

namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void DepthRow::Materialize(float* memory, int width) {
  if (uniform) FillDepth(memory, width, base);
  if (HasRun()) FillDepth(memory + runFrom, runTo - runFrom + 1, runZ);
  uniform = false;
  runFrom = 0;
  runTo = -1;
}

bool DepthRow::Take(float* memory, int width, int from, int to, float z) {
  const bool inRun = from >= runFrom && to <= runTo;
  const bool offRun = to < runFrom || from > runTo;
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
  if (HasRun() && SameBits(z, runZ) && from <= runTo + 1 && to >= runFrom - 1) {
    // The run grows by the span; reaching both ends it is the whole row.
    runFrom = std::min(runFrom, from);
    runTo = std::max(runTo, to);
    if (runFrom == 0 && runTo == width - 1) SetAll(z);
    return true;
  }
  if (HasRun()) Materialize(memory, width);
  runZ = z;
  runFrom = from;
  runTo = to;
  return true;
}

}  // namespace platform::raster
