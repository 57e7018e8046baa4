// The 3D screen fade: one untextured alpha quad over a 640 x 480 back buffer, darkening
// (blend mode 4) and brightening (blend mode 3) as the running frame draws it, at 16 and 32
// bits, against pixman compositing a solid colour OVER the same area.
#include <benchmark/benchmark.h>

#include "pixman_reference.h"
#include "platform/raster3d/raster3d.h"
#include "platform/display/surface.h"

namespace {

using platform::BlendFactor;
using platform::PixelFormat;

void Fade(benchmark::State& state) {
  const bool sixteen = state.range(0) == 16;
  const bool brighten = state.range(1) != 0;
  const PixelFormat format = sixteen ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888;
  platform::Surface target(640, 480, format), reference(640, 480, format);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint32_t argb = uint32_t(x * 0x010203 + y * 0x030102);
      target.SetRawPixel(x, y, target.PixelFromArgb(argb));
      reference.SetRawPixel(x, y, reference.PixelFromArgb(argb));
    }
  platform::Raster3D raster(640, 480);
  platform::RasterState s;  // the layer's states: depth test, specular, dithering on
  s.dither = true;
  s.alphaBlend = true;
  s.srcBlend = brighten ? BlendFactor::SrcAlpha : BlendFactor::Zero;
  s.dstBlend = brighten ? BlendFactor::One : BlendFactor::InvSrcAlpha;
  // The fade flat's corners as the fade places them: bottom-left, top-left, bottom-right,
  // top-right, alpha 30 percent, white or black.
  const uint32_t diffuse = brighten ? 0x4CFFFFFF : 0x4C000000;
  const platform::Vertex3D v[4] = {{0, 480, 0, 0.99f, diffuse, 0xFF000000, 0, 1},
                                   {0, 0, 0, 0.99f, diffuse, 0xFF000000, 0, 0},
                                   {640, 480, 0, 0.99f, diffuse, 0xFF000000, 1, 1},
                                   {640, 0, 0, 0.99f, diffuse, 0xFF000000, 1, 0}};
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  bench::PixmanImage dst(reference);
  const pixman_color_t colour =
      brighten ? pixman_color_t{0x4C4C, 0x4C4C, 0x4C4C, 0x4C4C} : pixman_color_t{0, 0, 0, 0x4C4C};
  bench::PixmanImage solid(pixman_image_create_solid_fill(&colour));
  // Brightening adds, darkening is OVER with black: pixman's ADD and OVER of a solid.
  const pixman_op_t op = brighten ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
  bench::RunAgainstReference(
      state,
      [&] {
        raster.DrawIndexed(target, v, 4, indices, 6, nullptr, s);
        benchmark::DoNotOptimize(target.RawPixel(1, 1));
      },
      [&] {
        pixman_image_composite32(op, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, 640, 480);
        benchmark::DoNotOptimize(reference.RawPixel(1, 1));
      });
}
BENCHMARK(Fade)->Apply([](benchmark::internal::Benchmark* b) {
  bench::BothDepthsAndASwitch(b, "brighten");
});

}  // namespace
