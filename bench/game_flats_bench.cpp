// The 3D layer drawing what games draw: 2,000 sprites of 32 x 32 a frame onto a 640 x 480
// back buffer, each one of the flats as the layer builds them (rhw 0.99, diffuse white,
// specular 0xFF000000, texture coordinates from the source rectangle as (c + 0.5) / (S + 0.5),
// rotated about the rectangle's centre), textured with a colour-keyed picture turned into a
// texture as the layer does it (the key colour's texels alpha 0, every other texel opaque),
// under the layer's states (depth test, dithering, the first alpha blend mode), at 16 and
// 32 bits. pixman composites the same keyed texture OVER the same places in the same run:
// untransformed for the upright point-filtered sprites (how directly drawn sprites are drawn),
// bilinear for the linear ones, bilinear and rotated for the turned ones.
#include <benchmark/benchmark.h>

#include <cmath>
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

// A flat's four vertices for the whole 32 x 32 picture placed at x, y and turned by `angle`
// about its centre, in the flat's vertex order (bottom-left, top-left, bottom-right,
// top-right), as the layer's rotated quad computes them.
void PlaceFlat(platform::Vertex3D* v, float x, float y, double angle) {
  const double hw = kSide / 2.0, hh = kSide / 2.0, c = std::cos(angle), s = std::sin(angle);
  const double offsets[4][2] = {{-hw, hh}, {-hw, -hh}, {hw, hh}, {hw, -hh}};
  const float lo = float(0.5 / (kSide + 0.5)), hi = float((kSide + 0.5) / (kSide + 0.5));
  const float us[4] = {lo, lo, hi, hi}, vs[4] = {hi, lo, hi, lo};
  for (int i = 0; i < 4; ++i) {
    const double dx = offsets[i][0], dy = offsets[i][1];
    v[i] = {float(x + hw + c * dx - s * dy),
            float(y + hh + s * dx + c * dy),
            0,
            0.99f,
            0xFFFFFFFF,
            0xFF000000,
            us[i],
            vs[i]};
  }
}

void Sprites(benchmark::State& state, Work work) {
  const bool sixteen = state.range(0) == 16;
  platform::Surface target(640, 480, sixteen ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888);
  platform::Surface texture = KeyedTexture(sixteen);
  platform::Raster3D raster(640, 480);
  const double angle = bench::SpriteAngle(work);
  const platform::RasterState s =
      LayerStates(work == Work::UprightPoint ? platform::TextureFilter::Point
                                             : platform::TextureFilter::Linear);
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  std::vector<platform::Vertex3D> flats(kSprites * 4);
  for (int i = 0; i < kSprites; ++i)
    PlaceFlat(&flats[size_t(i) * 4], SpriteX(i), SpriteY(i), angle);

  bench::PixmanImage dst(target);
  bench::PixmanImage src(texture);
  const int reach = bench::PixmanSpriteSource(src, work);
  bench::RunAgainstReference(
      state,
      [&] {
        raster.Clear(target, {0, 0, 640, 480}, 0xFF000000, 1.0f);
        for (int i = 0; i < kSprites; ++i)
          raster.DrawIndexed(target, &flats[size_t(i) * 4], 4, indices, 6, &texture, s);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      },
      [&] {
        target.Fill({0, 0, 640, 480}, 0);
        bench::PixmanSprites(src, dst, reach);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      });
  state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

void UprightPoint(benchmark::State& state) { Sprites(state, Work::UprightPoint); }
void UprightLinear(benchmark::State& state) { Sprites(state, Work::UprightLinear); }
void Rotated30Linear(benchmark::State& state) { Sprites(state, Work::Rotated); }

BENCHMARK(UprightPoint)
    ->ArgName("bits")
    ->Arg(16)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UprightLinear)
    ->ArgName("bits")
    ->Arg(16)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Rotated30Linear)
    ->ArgName("bits")
    ->Arg(16)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What every sprite costs whatever its size (corners, snapping, planes, binding, the
// rectangle test, the depth rows): the same 2,000 flats and states drawn one pixel big,
// against pixman compositing one pixel of the keyed texture at each place.
void OnePixelSprites(benchmark::State& state) {
  const bool sixteen = state.range(0) == 16;
  platform::Surface target(640, 480, sixteen ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888);
  platform::Surface texture = KeyedTexture(sixteen);
  platform::Raster3D raster(640, 480);
  const platform::RasterState s = LayerStates(platform::TextureFilter::Point);
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  std::vector<platform::Vertex3D> flats(kSprites * 4);
  for (int i = 0; i < kSprites; ++i) {
    platform::Vertex3D* v = &flats[size_t(i) * 4];
    PlaceFlat(v, SpriteX(i), SpriteY(i), 0.0);
    // The corners pulled in to one pixel, the texture coordinates as they were.
    for (int k = 0; k < 4; ++k) {
      v[k].x = SpriteX(i) + (v[k].x > SpriteX(i) + kSide / 2 ? 1.0f : 0.0f);
      v[k].y = SpriteY(i) + (v[k].y > SpriteY(i) + kSide / 2 ? 1.0f : 0.0f);
    }
  }
  bench::PixmanImage dst(target);
  bench::PixmanImage src(texture);
  bench::RunAgainstReference(
      state,
      [&] {
        raster.Clear(target, {0, 0, 640, 480}, 0xFF000000, 1.0f);
        for (int i = 0; i < kSprites; ++i)
          raster.DrawIndexed(target, &flats[size_t(i) * 4], 4, indices, 6, &texture, s);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      },
      [&] {
        target.Fill({0, 0, 640, 480}, 0);
        for (int i = 0; i < kSprites; ++i)
          pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, kSide / 2, kSide / 2, 0, 0,
                                   int(SpriteX(i)), int(SpriteY(i)), 1, 1);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      });
  state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

BENCHMARK(OnePixelSprites)
    ->ArgName("bits")
    ->Arg(16)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
