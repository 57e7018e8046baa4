// The pixel loops compiled for the wide unit (sixteen pixels a step), run only where the
// processor has it: the same templates as the baseline's, between the unit's marks.
#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "common/wide_unit.h"
#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_run.h"

namespace platform::raster {

ORV_WIDE_UNIT_BEGIN
}  // namespace platform::raster

#include "platform/raster3d/raster3d_lanes_wide.h"
#include "platform/raster3d/raster3d_run_loop.h"

namespace platform::raster {

RunPlan PlanWide(const RunState& s, bool table) { return PlanFor<Lanes16>(s, table); }

ORV_WIDE_UNIT_END

}  // namespace platform::raster
