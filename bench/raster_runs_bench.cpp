// The 3D layer's pixel loops on their own: the runs of 2,000 colour-keyed 32 x 32 sprites a
// frame onto a 640 x 480 back buffer, as the layer's flats give them (the first alpha blend
// mode, dithered at 16 bits, the key's texels alpha 0), upright (each sprite's columns made
// once, every row a pass over them) with point and linear filtering, and turned by 30 degrees
// with linear filtering (coordinates stepped along each row of the turned square). pixman
// composites the same keyed texture, premultiplied, OVER the same places in the same run, as
// the game flats' benchmark has it (game_sprites.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game_sprites.h"
#include "pixman_reference.h"
#include "platform/display/surface.h"
#include "platform/raster3d/raster3d_run.h"

namespace {

using platform::PixelFormat;
using namespace platform::raster;

using bench::KeyedTexture;
using bench::kSide;
using bench::kSprites;
using bench::SpriteX;
using bench::SpriteY;
using bench::Work;

void Runs(benchmark::State& state, Work work) {
  const bool sixteen = state.range(0) == 16;
  platform::Surface target(640, 480, sixteen ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888);
  platform::Surface texture = KeyedTexture(sixteen);
  int targetPitch = 0, texturePitch = 0;
  uint8_t* pixels = target.Lock(targetPitch);
  RunState s;
  s.bytes = sixteen ? 2 : 4;
  s.dither = sixteen;
  s.textured = true;
  s.texture = {texture.Lock(texturePitch), 0, kSide, kSide, texture.Format()};
  s.texture.pitch = texturePitch;
  s.filter =
      work == Work::UprightPoint ? platform::TextureFilter::Point : platform::TextureFilter::Linear;
  s.coords = work == Work::Rotated ? RunCoords::Stepped : RunCoords::Columns;
  s.blend = true;
  s.src = platform::BlendFactor::SrcAlpha;
  s.dst = platform::BlendFactor::InvSrcAlpha;
  const RunPlan plan = ChooseRun(s);
  if (!plan.fused) state.SkipWithError("the sprites' state is not in the table");

  // The flats' texture coordinates: texel lo at the first pixel's centre, 32 at the far edge.
  const double lo = bench::kFirstTexel, hi = bench::kLastTexel;
  const double scale = bench::kTexelsAPixel;
  const double angle = bench::SpriteAngle(work);
  const double c = std::cos(angle), sn = std::sin(angle);
  // Per pixel: U and V steps along x and down y (texels x 2^16).
  const int64_t ux = std::llround(c * scale * 65536), uy = std::llround(sn * scale * 65536);
  const int64_t vx = -uy, vy = ux;
  ColumnTable columns;

  platform::Surface premultiplied = bench::Premultiplied(texture);
  bench::PixmanImage dst(target);
  bench::PixmanImage src(premultiplied);
  const bench::PixmanSprites sprites(work, bench::SpriteFlats(work));
  // A turned sprite's rows: its corners reach 16 * (cos + sin) from the centre.
  const int reach = int(std::ceil(16 * (c + sn)));

  auto sprite = [&](int i) {
    const int left = SpriteX(i), top = SpriteY(i);
    const double cx = left + 16.0, cy = top + 16.0;
    // U, V at the screen origin so that the sprite's centre reads the texture's.
    const double mid = (lo + hi) / 2;
    const int64_t u00 =
        std::llround(mid * 65536) - std::llround(cx * ux + cy * uy - 0.5 * (ux + uy));
    const int64_t v00 =
        std::llround(mid * 65536) - std::llround(cx * vx + cy * vy - 0.5 * (vx + vy));
    if (work != Work::Rotated) {
      BuildColumns(columns, s.texture, s.filter, u00, ux, left, kSide);
      Run r;
      r.columns = &columns;
      r.x = left;
      r.n = kSide;
      for (int y = top; y < top + kSide; ++y) {
        r.y = y;
        r.v0 = v00 + y * vy;
        r.target = pixels + ptrdiff_t(y) * targetPitch + ptrdiff_t(left) * s.bytes;
        DrawRun(plan, s, r);
      }
      return;
    }
    // The turned square's rows: where each pixel centre row crosses its four edges.
    const double corners[4][2] = {{-16, -16}, {16, -16}, {16, 16}, {-16, 16}};
    double px[4], py[4];
    for (int k = 0; k < 4; ++k) {
      px[k] = cx + c * corners[k][0] - sn * corners[k][1];
      py[k] = cy + sn * corners[k][0] + c * corners[k][1];
    }
    for (int y = int(cy) - reach; y <= int(cy) + reach; ++y) {
      double from = 1e9, to = -1e9;
      for (int k = 0; k < 4; ++k) {
        const int j = (k + 1) % 4;
        if ((py[k] <= y) == (py[j] <= y)) continue;
        const double x = px[k] + (y - py[k]) * (px[j] - px[k]) / (py[j] - py[k]);
        from = std::min(from, x), to = std::max(to, x);
      }
      const int x0 = std::max(0, int(std::ceil(from))), x1 = std::min(639, int(std::floor(to)));
      if (y < 0 || y >= 480 || x1 < x0) continue;
      Run r;
      r.x = x0;
      r.y = y;
      r.n = x1 - x0 + 1;
      r.u0 = u00 + x0 * ux + y * uy;
      r.v0 = v00 + x0 * vx + y * vy;
      r.du = ux;
      r.dv = vx;
      r.target = pixels + ptrdiff_t(y) * targetPitch + ptrdiff_t(x0) * s.bytes;
      DrawRun(plan, s, r);
    }
  };

  bench::RunAgainstReference(
      state,
      [&] {
        for (int i = 0; i < kSprites; ++i) sprite(i);
        benchmark::DoNotOptimize(pixels[0]);
      },
      [&] {
        sprites.Draw(src, dst);
        benchmark::DoNotOptimize(pixels[0]);
      });
  state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

void UprightPoint(benchmark::State& state) { Runs(state, Work::UprightPoint); }
void UprightLinear(benchmark::State& state) { Runs(state, Work::UprightLinear); }
void Rotated30Linear(benchmark::State& state) { Runs(state, Work::Rotated); }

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

}  // namespace
