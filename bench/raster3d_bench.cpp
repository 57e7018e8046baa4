// Throughput of the software 3D rasterizer: 2,000 textured 32 x 32 quads a frame onto a
// 640 x 480 back buffer, alpha-blended with linear filtering, at 16 and 32 bits, against pixman
// compositing the same quads (bilinear-filtered, transformed, OVER with the vertex alpha as a
// solid mask).
#include <benchmark/benchmark.h>

#include <vector>

#include "pixman_reference.h"
#include "platform/display/surface.h"
#include "platform/raster3d/raster3d.h"

namespace {

using platform::PixelFormat;

constexpr int kQuads = 2000;

float QuadX(int i) { return float((i * 37) % 608); }
float QuadY(int i) { return float((i * 53) % 448); }

// A 32 x 32 texture of gradients, opaque.
platform::Surface Texture(bool sixteen) {
  platform::Surface texture(32, 32, sixteen ? PixelFormat::Argb1555 : PixelFormat::Argb8888);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      texture.SetRawPixel(x, y,
                          uint32_t(x * 0x10203 + y * 0x30201) | (sixteen ? 0x8000u : 0xFF000000u));
  return texture;
}

// The 3D layer's states with its first alpha blend mode.
platform::RasterState AlphaBlended() {
  platform::RasterState s;
  s.alphaBlend = true;
  s.srcBlend = platform::BlendFactor::SrcAlpha;
  s.dstBlend = platform::BlendFactor::InvSrcAlpha;
  return s;
}

void Quads(benchmark::State& state) {
  const bool sixteen = state.range(0) == 16;
  platform::Surface target(640, 480, sixteen ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888);
  platform::Surface texture = Texture(sixteen);
  platform::Raster3D raster(640, 480);
  const platform::RasterState s = AlphaBlended();
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  std::vector<platform::Vertex3D> quads(kQuads * 4);
  for (int i = 0; i < kQuads; ++i) {
    const float x = QuadX(i), y = QuadY(i);
    platform::Vertex3D* v = &quads[size_t(i) * 4];
    v[0] = {x, y + 32, 0, 1, 0xC0FFFFFF, 0xFF000000, 0.01f, 0.99f};
    v[1] = {x, y, 0, 1, 0xC0FFFFFF, 0xFF000000, 0.01f, 0.01f};
    v[2] = {x + 32, y + 32, 0, 1, 0xC0FFFFFF, 0xFF000000, 0.99f, 0.99f};
    v[3] = {x + 32, y, 0, 1, 0xC0FFFFFF, 0xFF000000, 0.99f, 0.01f};
  }

  bench::PixmanImage dst(target);
  bench::PixmanImage src(texture);
  pixman_color_t alpha = {0, 0, 0, 0xC0C0};
  bench::PixmanImage mask(pixman_image_create_solid_fill(&alpha));
  // Texels 0.32 .. 31.68 spread over 32 pixels, as the quads' coordinates ask.
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(31.36 / 32),
                              pixman_double_to_fixed(31.36 / 32));
  transform.matrix[0][2] = transform.matrix[1][2] = pixman_double_to_fixed(0.32);
  bench::Bilinear(src, transform, PIXMAN_REPEAT_PAD);

  bench::RunAgainstReference(
      state,
      [&] {
        raster.Clear(target, {0, 0, 640, 480}, 0xFF000000, 1.0f);
        for (int i = 0; i < kQuads; ++i)
          raster.DrawIndexed(target, &quads[size_t(i) * 4], 4, indices, 6, &texture, s);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      },
      [&] {
        target.Fill({0, 0, 640, 480}, 0);
        for (int i = 0; i < kQuads; ++i)
          pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, int(QuadX(i)),
                                   int(QuadY(i)), 32, 32);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      });
  state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}
BENCHMARK(Quads)->Arg(16)->Arg(32)->UseManualTime()->Unit(benchmark::kMillisecond);

// One textured quad over the whole 640 x 480 screen (a 3D background), the 32 x 32 texture
// magnified twice and repeated 10 x 7.5 times, bilinear and alpha-blended, against pixman
// doing the same; flat on the screen, or seen in perspective (each corner its own
// reciprocal of w) against pixman's projective transform.
void ScreenQuad(benchmark::State& state) {
  const bool sixteen = state.range(0) == 16, perspective = state.range(1) != 0;
  platform::Surface target(640, 480, sixteen ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888);
  platform::Surface texture = Texture(sixteen);
  platform::Raster3D raster(640, 480);
  const platform::RasterState s = AlphaBlended();
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  const float rhw[4] = {1, perspective ? 0.5f : 1, perspective ? 0.7f : 1, perspective ? 0.8f : 1};
  const platform::Vertex3D v[4] = {{0, 480, 0, rhw[0], 0xC0FFFFFF, 0xFF000000, 0, 7.5f},
                                   {0, 0, 0, rhw[1], 0xC0FFFFFF, 0xFF000000, 0, 0},
                                   {640, 480, 0, rhw[2], 0xC0FFFFFF, 0xFF000000, 10, 7.5f},
                                   {640, 0, 0, rhw[3], 0xC0FFFFFF, 0xFF000000, 10, 0}};
  bench::PixmanImage dst(target);
  bench::PixmanImage src(texture);
  pixman_color_t alpha = {0, 0, 0, 0xC0C0};
  bench::PixmanImage mask(pixman_image_create_solid_fill(&alpha));
  // Half a texel a pixel, the texture repeating; in perspective, w grows across the screen.
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  if (perspective) {
    transform.matrix[2][0] = pixman_double_to_fixed(0.0005);
    transform.matrix[2][1] = pixman_double_to_fixed(0.001);
  }
  bench::Bilinear(src, transform, PIXMAN_REPEAT_NORMAL);
  bench::RunAgainstReference(
      state,
      [&] {
        raster.Clear(target, {0, 0, 640, 480}, 0xFF000000, 1.0f);
        raster.DrawIndexed(target, v, 4, indices, 6, &texture, s);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      },
      [&] {
        target.Fill({0, 0, 640, 480}, 0);
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, 640, 480);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      });
}
BENCHMARK(ScreenQuad)->Apply([](benchmark::internal::Benchmark* b) {
  bench::BothDepthsAndASwitch(b, "perspective");
});

// One quad over the whole 640 x 480 screen with a colour of its own at each corner, shaded
// across, alpha-blended, untextured or the texture of ScreenQuad times the colours, against
// pixman compositing a linear gradient of the same colours OVER the screen (as the source, or
// as the mask of the bilinear texture).
void GouraudQuad(benchmark::State& state) {
  const bool sixteen = state.range(0) == 16, textured = state.range(1) != 0;
  platform::Surface target(640, 480, sixteen ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888);
  platform::Surface texture = Texture(sixteen);
  platform::Raster3D raster(640, 480);
  const platform::RasterState s = AlphaBlended();
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  const uint32_t left = 0xC0FF2040, right = 0x8040A0FF;
  const platform::Vertex3D v[4] = {{0, 480, 0, 1, 0xE0F0F020, 0xFF000000, 0, 7.5f},
                                   {0, 0, 0, 1, left, 0xFF000000, 0, 0},
                                   {640, 480, 0, 1, 0x90206040, 0xFF000000, 10, 7.5f},
                                   {640, 0, 0, 1, right, 0xFF000000, 10, 0}};
  bench::PixmanImage dst(target);
  bench::PixmanImage src(texture);
  auto colour = [](uint32_t argb) {
    auto wide = [](uint32_t c) { return uint16_t(c * 0x101); };
    return pixman_color_t{wide(argb >> 16 & 255), wide(argb >> 8 & 255), wide(argb & 255),
                          wide(argb >> 24)};
  };
  const pixman_gradient_stop_t stops[2] = {{pixman_int_to_fixed(0), colour(left)},
                                           {pixman_int_to_fixed(1), colour(right)}};
  const pixman_point_fixed_t from = {0, 0}, to = {pixman_int_to_fixed(640), 0};
  bench::PixmanImage gradient(pixman_image_create_linear_gradient(&from, &to, stops, 2));
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  bench::Bilinear(src, transform, PIXMAN_REPEAT_NORMAL);
  bench::RunAgainstReference(
      state,
      [&] {
        raster.Clear(target, {0, 0, 640, 480}, 0xFF000000, 1.0f);
        raster.DrawIndexed(target, v, 4, indices, 6, textured ? &texture : nullptr, s);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      },
      [&] {
        target.Fill({0, 0, 640, 480}, 0);
        if (textured)
          pixman_image_composite32(PIXMAN_OP_OVER, src, gradient, dst, 0, 0, 0, 0, 0, 0, 640, 480);
        else
          pixman_image_composite32(PIXMAN_OP_OVER, gradient, nullptr, dst, 0, 0, 0, 0, 0, 0, 640,
                                   480);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      });
  state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(GouraudQuad)->Apply([](benchmark::internal::Benchmark* b) {
  bench::BothDepthsAndASwitch(b, "textured");
});

}  // namespace
