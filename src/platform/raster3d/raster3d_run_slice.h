// One slice of the pixel loops on one unit, the whole of each file the build makes for a
// slice (ORV_RUN_SLICE) and a unit (ORV_RUN_WIDE 0 or 1): its share of the table's fused loops
// and of the general path's stages. The wide unit's are compiled between its marks, run only
// where the processor has it.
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
#include "platform/raster3d/raster3d_run_table.h"

#if ORV_RUN_WIDE
namespace platform::raster {
ORV_WIDE_UNIT_BEGIN
}  // namespace platform::raster
#include "platform/raster3d/raster3d_lanes_wide.h"
#else
#include "platform/raster3d/raster3d_lanes.h"
#endif
#include "platform/raster3d/raster3d_run_loop.h"

namespace platform::raster {
namespace {

#if ORV_RUN_WIDE
using W = Lanes16;
#else
using W = Lanes8;
#endif
constexpr size_t kSlice = ORV_RUN_SLICE;
static_assert(kSlice < kRunSlices);

// The slice's entries of a list of `Count`, `at` giving entry i's loop.
template <class Fn, size_t Count, class At>
constexpr auto Sliced(At at) {
  return [&]<size_t... J>(std::index_sequence<J...>) {
    return std::array<Fn, sizeof...(J)>{
        at(std::integral_constant<size_t, kSlice + J * kRunSlices>{})...};
  }
  (std::make_index_sequence<SliceSize(Count, kSlice)>{});
}

// (`i` a std::integral_constant: its value a constant wherever it is read.)
constexpr auto kFused =
    Sliced<RunFn, kRunTable.size()>([](auto i) -> RunFn { return Fused<W, kRunTable[i]>; });
constexpr auto kFetch = Sliced<ChunkFetchFn, kFetches>([](auto i) -> ChunkFetchFn {
  if constexpr (i + 1 == kFetches)
    return ChunkWhite<W>;
  else
    return ChunkFetch<W, PixelFormat(i / 6), i / 3 % 2 == 1, RunCoords(i % 3)>;
});
constexpr auto kModulate = Sliced<ChunkModulateFn, kModulates>([](auto i) -> ChunkModulateFn {
  return ChunkModulate<W, RunColour(i / 6), i / 3 % 2 == 1, RunColour(i % 3)>;
});
constexpr auto kStore = Sliced<ChunkStoreFn, kStores>([](auto i) -> ChunkStoreFn {
  return ChunkStore<W, RunTarget(i / (kNoBlend + 1)), uint8_t(i % (kNoBlend + 1))>;
});

}  // namespace

#if ORV_RUN_WIDE
ORV_WIDE_UNIT_END
#endif

template <>
const RunSlice& RunSliceOf<bool(ORV_RUN_WIDE), kSlice>() {
  static constexpr RunSlice slice{kFused.data(), kFetch.data(), kModulate.data(), kStore.data()};
  return slice;
}

}  // namespace platform::raster
