#pragma once
// The loops compiled whole, every stage in one pass, for the states the game draws: its
// flats and sprites at 16 and 32 bits, upright or in perspective, and the screen fade
// darkening and brightening. Each family of them is one line, every combination of its
// choices. Any other state takes the general path, the same stages one after the other over a
// chunk.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "platform/raster3d/raster3d_run.h"

namespace platform::raster {
namespace {

enum class RunTarget : uint8_t { P565, P565Dither, X8888, A8888 };

// A factor pair as one number: src x 6 + dst, or kNoBlend.
inline constexpr uint8_t kNoBlend = 36;
constexpr uint8_t Pair(BlendFactor s, BlendFactor d) { return uint8_t(int(s) * 6 + int(d)); }

// What a loop is compiled for.
struct RunKey {
  RunTarget target;
  int8_t format;  // a PixelFormat, or kWhite untextured
  bool linear;
  RunCoords coords;
  uint8_t blend;  // Pair(src, dst) or kNoBlend
  RunColour diffuse;
  bool alphaOnly = false;
  RunColour specular = RunColour::None;
  constexpr bool operator==(const RunKey&) const = default;
};

inline constexpr int8_t kWhite = -1;

inline RunKey KeyOf(const RunState& s) {
  const RunTarget target = s.bytes == 2 ? (s.dither ? RunTarget::P565Dither : RunTarget::P565)
                           : s.hasAlpha ? RunTarget::A8888
                                        : RunTarget::X8888;
  return {target,
          s.textured ? int8_t(s.texture.format) : kWhite,
          s.textured && s.filter == TextureFilter::Linear,
          s.textured ? s.coords : RunCoords::Stepped,
          s.blend ? Pair(s.src, s.dst) : kNoBlend,
          s.diffuse,
          s.alphaOnly && s.diffuse != RunColour::None,
          s.specular};
}

inline constexpr uint8_t kAlpha = Pair(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);

// The table's families, each every combination of its choices (a target with the texture
// format drawn on it, kWhite untextured; the last varying fastest; alpha only, specular:
// none), in the first of N keys, and their count.
template <size_t N>
constexpr std::pair<std::array<RunKey, N>, size_t> Families() {
  std::array<RunKey, N> keys{};
  using T = RunTarget;
  using C = RunCoords;
  using D = RunColour;
  constexpr int8_t k1555 = int8_t(PixelFormat::Argb1555), k8888 = int8_t(PixelFormat::Argb8888);
  constexpr uint8_t kAdd = Pair(BlendFactor::SrcAlpha, BlendFactor::One);
  constexpr uint8_t kDarken = Pair(BlendFactor::Zero, BlendFactor::InvSrcAlpha);
  constexpr uint8_t kInvert = Pair(BlendFactor::InvDestColor, BlendFactor::Zero);
  constexpr uint8_t kMultiply = Pair(BlendFactor::DestColor, BlendFactor::SrcAlpha);
  size_t k = 0;
  auto every = [&](std::initializer_list<std::pair<RunTarget, int8_t>> on,
                   std::initializer_list<bool> linear, std::initializer_list<RunCoords> coords,
                   std::initializer_list<uint8_t> blends,
                   std::initializer_list<RunColour> diffuse) {
    for (const auto& [target, format] : on)
      for (const bool l : linear)
        for (const RunCoords c : coords)
          for (const uint8_t b : blends)
            for (const RunColour d : diffuse) keys[k++] = {target, format, l, c, b, d};
  };
  // Sprites, tiles and flats: each target with the textures the game gives it, upright
  // (stepped or by columns) or in perspective (per pixel).
  every({{T::P565Dither, k1555}, {T::X8888, k8888}}, {false, true},
        {C::Stepped, C::Columns, C::PerPixel}, {kAlpha, kAdd, kNoBlend}, {D::None, D::Constant});
  // Sprites inverting or multiplying what lies under them, which are never in perspective.
  every({{T::P565Dither, k1555}, {T::X8888, k8888}}, {false, true}, {C::Stepped, C::Columns},
        {kInvert, kMultiply}, {D::None, D::Constant});
  // One colour: untextured flats and the screen fade, darkening and brightening.
  every({{T::P565Dither, kWhite}, {T::X8888, kWhite}}, {false}, {C::Stepped},
        {kAlpha, kAdd, kDarken, kNoBlend}, {D::Constant});
  return {keys, k};
}
// (Counted in more keys than any table needs, then made in as many as it has.)
inline constexpr auto kRunTable = Families<Families<256>().second>().first;

// (Each state once: a second line would compile a loop no state reaches.)
static_assert([] {
  for (size_t i = 0; i < kRunTable.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (kRunTable[i] == kRunTable[j]) return false;
  return true;
}());

// Every loop, fused or a stage of the general path, is compiled in one of kRunSlices slices
// on each unit, each in a file of its own that the build makes (raster3d_run_slice.h), so
// that they compile side by side: of each list, entry i is loop i / kRunSlices of slice
// i % kRunSlices. The general path's lists go by each stage's own parameters: fetches by
// format x 6 + linear x 3 + coordinates (white, untextured, last), modulations by diffuse x 6
// + alpha only x 3 + specular, stores by target x 37 + blend.
inline constexpr size_t kRunSlices = 8;
inline constexpr size_t kFetches = (size_t(PixelFormat::Argb1555) + 1) * 6 + 1;
inline constexpr size_t kModulates = 18, kStores = 4 * (kNoBlend + 1);
constexpr size_t SliceSize(size_t count, size_t slice) {
  return (count + kRunSlices - 1 - slice) / kRunSlices;
}

}  // namespace

// A slice's share of each list on one unit.
struct RunSlice {
  const RunFn* fused;
  const ChunkFetchFn* fetches;
  const ChunkModulateFn* modulates;
  const ChunkStoreFn* stores;
};
template <bool Wide, size_t Slice>
const RunSlice& RunSliceOf();

}  // namespace platform::raster
