// The 3D layer drawing what games draw: 2,000 sprites of 32 x 32 a frame onto a 640 x 480
// back buffer, each one of the flats as the layer builds them (rhw 0.99, diffuse white,
// specular 0xFF000000, texture coordinates from the source rectangle as (c + 0.5) / (S + 0.5),
// rotated about the rectangle's centre), textured with a colour-keyed picture turned into a
// texture as the layer does it (the key colour's texels alpha 0, every other texel opaque),
// under the layer's states (depth test, dithering, the first alpha blend mode), at 16 and
// 32 bits. pixman composites the same keyed texture, premultiplied, OVER the same places in
// the same run, sampling the texel positions ours do (game_sprites.h), and each row first
// checks that both draw the same pixels.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game_sprites.h"
#include "pixman_reference.h"
#include "platform/display/surface.h"
#include "platform/raster3d/raster3d.h"

namespace {

using platform::PixelFormat;

using bench::KeyedTexture;
using bench::kSide;
using bench::kSprites;
using bench::SpriteX;
using bench::SpriteY;
using bench::Work;

// The layer's render states after its start-up, with the first alpha blend mode and the
// sprites' filter.
platform::RasterState LayerStates(platform::TextureFilter filter) {
  platform::RasterState s;
  s.dither = true;
  s.perspective = true;
  s.alphaBlend = true;
  s.srcBlend = platform::BlendFactor::SrcAlpha;
  s.dstBlend = platform::BlendFactor::InvSrcAlpha;
  s.minFilter = s.magFilter = filter;
  return s;
}

const uint16_t kIndices[6] = {0, 1, 2, 1, 3, 2};

// Draws every sprite's flat onto `target` after clearing it to `clear`.
void OurSprites(platform::Raster3D& raster, platform::Surface& target, uint32_t clear,
                const std::vector<platform::Vertex3D>& flats, const platform::Surface& texture,
                const platform::RasterState& s) {
  raster.Clear(target, {0, 0, 640, 480}, clear, 1.0f);
  for (int i = 0; i < kSprites; ++i)
    raster.DrawIndexed(target, &flats[size_t(i) * 4], 4, kIndices, 6, &texture, s);
}

// Draws one frame each way and holds them to the same lit pixels; false, with the benchmark
// skipped, when they differ, for then pixman would be timed on other work. Point-filtered
// pictures must light exactly the same pixels. Linear ones may differ in a few pixels of a
// sprite's outer fringe, where the layer filters the key texels' colour under their alpha 0
// (as the device did) and pixman premultiplied colour: up to 1 in 400 of the lit pixels.
template <typename Ours, typename Theirs>
bool SamePicture(benchmark::State& state, platform::Surface& target, bool linear, Ours&& ours,
                 Theirs&& theirs) {
  ours();
  const platform::Surface mine = target;
  theirs();
  const bench::PictureDifference d = bench::Difference(mine, target);
  state.counters["lit"] = double(d.litA);
  if (d.litOnlyOnce <= (linear ? d.litA / 400 : 0)) return true;
  state.SkipWithError(("pixman draws another picture: " + std::to_string(d.litOnlyOnce) +
                       " pixels lit in one picture only (lit: ours " + std::to_string(d.litA) +
                       ", pixman " + std::to_string(d.litB) + ")")
                          .c_str());
  return false;
}

// Our sprites timed turn about with pixman's `draw` of them (onto the cleared target), once
// both draw the same picture.
template <typename Draw>
void AgainstPixman(benchmark::State& state, platform::Raster3D& raster, platform::Surface& target,
                   const std::vector<platform::Vertex3D>& flats, const platform::Surface& texture,
                   const platform::RasterState& s, Draw&& draw) {
  auto ours = [&] {
    OurSprites(raster, target, 0xFF000000, flats, texture, s);
    benchmark::DoNotOptimize(target.RawPixel(1, 1));
  };
  auto theirs = [&] {
    target.Fill({0, 0, 640, 480}, 0);
    draw();
    benchmark::DoNotOptimize(target.RawPixel(1, 1));
  };
  if (!SamePicture(state, target, s.magFilter == platform::TextureFilter::Linear, ours, theirs))
    return;
  bench::RunAgainstReference(state, ours, theirs);
  state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

void Sprites(benchmark::State& state, Work work) {
  const bool sixteen = state.range(0) == 16;
  platform::Surface target(640, 480, sixteen ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888);
  platform::Surface texture =
      KeyedTexture(sixteen, bench::FromSheet(work) ? bench::kSheetCells : 1);
  platform::Surface premultiplied = bench::Premultiplied(texture);
  platform::Raster3D raster(640, 480);
  const platform::RasterState s = LayerStates(bench::SpriteFilter(work));
  const std::vector<platform::Vertex3D> flats = bench::SpriteFlats(work);
  const bench::PixmanSprites sprites(work, flats);

  bench::PixmanImage dst(target);
  bench::PixmanImage src(premultiplied);
  AgainstPixman(state, raster, target, flats, texture, s, [&] { sprites.Draw(src, dst); });
}

void UprightPoint(benchmark::State& state) { Sprites(state, Work::UprightPoint); }
void UprightLinear(benchmark::State& state) { Sprites(state, Work::UprightLinear); }
void Rotated30Linear(benchmark::State& state) { Sprites(state, Work::Rotated); }
void MirroredPoint(benchmark::State& state) { Sprites(state, Work::MirroredPoint); }
void MirroredLinear(benchmark::State& state) { Sprites(state, Work::MirroredLinear); }
void SheetCellPoint(benchmark::State& state) { Sprites(state, Work::CellPoint); }
void SheetCellLinear(benchmark::State& state) { Sprites(state, Work::CellLinear); }

void BothDepths(benchmark::internal::Benchmark* b) {
  b->ArgName("bits")->Arg(16)->Arg(32)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(UprightPoint)->Apply(BothDepths);
BENCHMARK(UprightLinear)->Apply(BothDepths);
BENCHMARK(Rotated30Linear)->Apply(BothDepths);
BENCHMARK(MirroredPoint)->Apply(BothDepths);
BENCHMARK(MirroredLinear)->Apply(BothDepths);
BENCHMARK(SheetCellPoint)->Apply(BothDepths);
BENCHMARK(SheetCellLinear)->Apply(BothDepths);

// The multiplying and inverting sprites (blend modes 6 and 5: destination colour / source
// alpha, inverse destination colour / zero) against the same sprites in the first alpha blend
// mode (2), over a scene that is not black, each filter.
void BlendModes(benchmark::State& state) {
  const bool sixteen = state.range(0) == 16;
  const int mode = int(state.range(1));
  const Work work = state.range(2) ? Work::UprightLinear : Work::UprightPoint;
  platform::Surface target(640, 480, sixteen ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888);
  platform::Surface texture = KeyedTexture(sixteen);
  platform::Raster3D raster(640, 480);
  const platform::RasterState alpha = LayerStates(bench::SpriteFilter(work));
  platform::RasterState blended = alpha;
  blended.srcBlend =
      mode == 5 ? platform::BlendFactor::InvDestColor : platform::BlendFactor::DestColor;
  blended.dstBlend = mode == 5 ? platform::BlendFactor::Zero : platform::BlendFactor::SrcAlpha;
  const std::vector<platform::Vertex3D> flats = bench::SpriteFlats(work);
  constexpr uint32_t kScene = 0xFF5A7C96;
  bench::RunAgainstReference(
      state,
      [&] {
        OurSprites(raster, target, kScene, flats, texture, blended);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      },
      [&] {
        OurSprites(raster, target, kScene, flats, texture, alpha);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      },
      "mode2");
  state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

BENCHMARK(BlendModes)
    ->ArgNames({"bits", "mode", "linear"})
    ->ArgsProduct({{16, 32}, {5, 6}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What every sprite costs whatever its size (corners, snapping, planes, binding, the
// rectangle test, the depth rows): the same 2,000 flats and states drawn one pixel big,
// against pixman compositing the one texel they sample at each place.
void OnePixelSprites(benchmark::State& state) {
  const bool sixteen = state.range(0) == 16;
  platform::Surface target(640, 480, sixteen ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888);
  platform::Surface texture = KeyedTexture(sixteen);
  platform::Raster3D raster(640, 480);
  const platform::RasterState s = LayerStates(platform::TextureFilter::Point);
  std::vector<platform::Vertex3D> flats = bench::SpriteFlats(Work::UprightPoint);
  for (int i = 0; i < kSprites; ++i) {
    platform::Vertex3D* v = &flats[size_t(i) * 4];
    // The corners pulled in to one pixel, the texture coordinates as they were.
    for (int k = 0; k < 4; ++k) {
      v[k].x = SpriteX(i) + (v[k].x > SpriteX(i) + kSide / 2 ? 1.0f : 0.0f);
      v[k].y = SpriteY(i) + (v[k].y > SpriteY(i) + kSide / 2 ? 1.0f : 0.0f);
    }
  }
  platform::Surface premultiplied = bench::Premultiplied(texture);
  bench::PixmanImage dst(target);
  bench::PixmanImage src(premultiplied);
  // Each one-pixel flat samples its picture's top-left texel, as pixman does here.
  AgainstPixman(state, raster, target, flats, texture, s, [&] {
    for (int i = 0; i < kSprites; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, int(SpriteX(i)),
                               int(SpriteY(i)), 1, 1);
  });
}

BENCHMARK(OnePixelSprites)
    ->ArgName("bits")
    ->Arg(16)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
