#pragma once
// The pixel loops of the 3D rasterizer: a run is the pixels of one row span, and each pixel
// goes through the same stages, each written once (one file each):
//   fetch     raster3d_stage_fetch.h    where the texture is read and its texels decoded
//   filter    raster3d_stage_filter.h   point, or the linear mix of four texels
//   modulate  raster3d_stage_modulate.h times the diffuse colour, plus the specular colour
//   blend     raster3d_stage_blend.h    every factor pair with the target, or none
//   store     raster3d_stage_store.h    5-6-5 (dithered or truncated) or 32-bit, the mask
// Their arithmetic is the rasterizer's (raster3d.h). The loops walk stepped coordinates
// exactly: each pixel keeps U mod (W x 2^16), which gives the same column and weight as U
// itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/surface.h"
#include "platform/raster3d/raster3d.h"

namespace platform::raster {

struct RunTexture {
  const uint8_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  int width = 1, height = 1;
  PixelFormat format = PixelFormat::Argb8888;
};

enum class RunColour : uint8_t { None, Constant, PerPixel };
enum class RunCoords : uint8_t { Stepped, PerPixel, Columns };

// What every run of a triangle shares: the loops are chosen by it once.
struct RunState {
  int bytes = 4;          // of a target pixel: 2 (5-6-5) or 4
  bool hasAlpha = false;  // 32-bit targets: the top byte is alpha
  bool dither = false;    // 5-6-5 targets
  bool textured = false;
  RunTexture texture;
  TextureFilter filter = TextureFilter::Point;
  RunCoords coords = RunCoords::Stepped;
  bool blend = false;
  BlendFactor src = BlendFactor::One, dst = BlendFactor::Zero;
  // The diffuse colour: None is white (nothing to multiply), else constant or per pixel.
  RunColour diffuse = RunColour::None;
  bool alphaOnly = false;  // alpha from the texture alone
  // The specular colour added: None adds nothing.
  RunColour specular = RunColour::None;
};

// The columns of an upright rectangle, where U depends on x alone: made once, every row a
// pass over them. Byte offsets into a texture row of each column's texel (point) or its two
// texels (linear) and the right one's weight; `run[i]`: how many columns from i on read the
// texels side by side (column i + k reads the texel k after column i's); `paired[i]`: how many
// from i on have their two texels side by side (none wraps to the row's start).
struct ColumnTable {
  std::vector<int32_t> left, right;
  std::vector<uint16_t> weight, run, paired;
  // The table holds as it is for the columns of U(x) + d for every d in -below..above: no
  // column's position crosses into another texel (or, linear, another weight) on the way.
  int64_t below = 0, above = 0;
};
// The columns x = from .. from + count - 1 of U(x) = u0 + x * ux.
void BuildColumns(ColumnTable& table, const RunTexture& texture, TextureFilter filter, int64_t u0,
                  int64_t ux, int64_t from, int count);

// One run: n pixels from `target` on, the first at screen place x, y.
struct Run {
  uint8_t* target = nullptr;
  int x = 0, y = 0, n = 0;
  // Texture coordinates: Stepped, pixel k at u0 + k du, v0 + k dv; PerPixel, u[k], v[k];
  // Columns, the table's columns from `column` on, every pixel at v0.
  int64_t u0 = 0, v0 = 0, du = 0, dv = 0;
  const int64_t* u = nullptr;
  const int64_t* v = nullptr;
  // PerPixel, where given (then u, v are not read): the positions as the lanes take them, each
  // less half a texel where linear, mod size x 2^16, up to the end of the run's last group.
  const int32_t* laneU = nullptr;
  const int32_t* laneV = nullptr;
  const ColumnTable* columns = nullptr;
  int column = 0;
  // Colours as 0xAARRGGBB (the specular's alpha is not read): constants, or one a pixel.
  uint32_t diffuse = 0xFFFFFFFF, specular = 0;
  const uint32_t* diffuses = nullptr;
  const uint32_t* speculars = nullptr;
  // Nonzero where the pixel passed the depth test; null: every pixel did.
  const uint8_t* mask = nullptr;
  // The same span on `rows` rows one under the other (a rectangle's rows that all pass the
  // depth test whole), `pitch` bytes apart, each row's coordinates rowU, rowV further on than
  // the row above's (y one more). Only for runs without a mask whose colours are constants
  // and whose coordinates are Stepped or Columns.
  int rows = 1;
  ptrdiff_t pitch = 0;
  int64_t rowU = 0, rowV = 0;
};

struct RunPlan;
using RunFn = void (*)(const RunPlan&, const RunState&, const Run&);
// The general path's working set: a chunk's colours, passed from stage to stage.
struct RunChunk {
  static constexpr int kPixels = 64;  // a multiple of every unit's group
  alignas(32) uint16_t a[kPixels], r[kPixels], g[kPixels], b[kPixels];
};
using ChunkFetchFn = void (*)(const RunState&, const Run&, int from, int n, RunChunk&);
using ChunkModulateFn = void (*)(const RunState&, const Run&, int from, int n, RunChunk&);
using ChunkStoreFn = void (*)(const RunState&, const Run&, int from, int n, const RunChunk&);

struct RunPlan {
  RunFn run = nullptr;
  ChunkFetchFn fetch = nullptr;
  ChunkModulateFn modulate = nullptr;
  ChunkStoreFn store = nullptr;
  bool fused = false;  // a loop of the table, every stage in one pass
};

// The loops for a state, on the widest unit the processor has. (`wide`, `table`: the tests
// hold the choice to the baseline unit, or to the general path.)
RunPlan ChooseRun(const RunState& s, bool wide = true, bool table = true);
inline void DrawRun(const RunPlan& p, const RunState& s, const Run& r) {
  if (r.n > 0) p.run(p, s, r);
}

// Whether the processor has the wide unit (and the tests have not held it back).
bool RunWideUnit();
// Lets the tests hold the loops to the baseline unit on a processor with the wide unit.
void AllowWideUnit(bool allow);

}  // namespace platform::raster
