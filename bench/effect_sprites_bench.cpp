// 500 alpha-blended, 500 additive, 500 rotated and 500 rotated and zoomed (plain, alpha and
// additive) 32 x 32 sprites drawn through their draw types onto a 640 x 480 back buffer, at 16
// and 32 bits, against pixman compositing the same sprites onto a buffer of the same format:
// OVER with the blend strength as a solid mask, ADD, and OVER (or ADD) through a rotation (and
// a scale) with nearest filtering. pixman's source is the sprite with its transparent pixels
// as alpha 0.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_screen.h"
#include "engine.h"
#include "media/draw/image_objects.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_table.h"
#include "pixman_reference.h"

namespace {

constexpr int kSprites = 500;
constexpr double kPi = 3.14159265358979323846;

enum class Work { Alpha, Add, Rotated, Zoom, ZoomAlpha, ZoomAdd };

// The zooming types' scale, dZoom 75.
constexpr double kZoom = 0.75;

int SpriteX(int i) { return (i * 37) % 620 - 10; }
int SpriteY(int i) { return (i * 53) % 460 - 10; }
bool Transparent(int x, int y) { return x < 4 || y < 4 || x > 27 || y > 27; }

void DrawSprites(benchmark::State& state, Work work) {
  const int bits = int(state.range(0));
  BenchScreen screen(bits);
  if (!screen.started) {
    state.SkipWithError("the display did not start");
    return;
  }
  Engine& e = screen.e;
  e.shell.ScreenWidth = 640;
  e.shell.ScreenHeight = 480;
  e.draw.WorkImage = moDraw::CreateObject(e, 640, 640, moDraw::kSystemMemory);
  e.draw.WorkImageSide = 640;
  // A 32 x 32 image with a transparent (0) border ring, as sprites usually have, and its copy.
  int images[2];
  for (int& image : images) {
    image = moDraw::CreateObject(e, 32, 32, moDraw::kSystemMemory);
    platform::Surface* s = moDraw::ObjectSurface(e, image);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) s->SetRawPixel(x, y, Transparent(x, y) ? 0 : 0x1234 + x + y);
  }
  e.scene.SceneImageTable = {images[0], images[1]};
  e.scene.ImageCount = 1;
  e.draw.BackBuffer->Fill({0, 0, 640, 480}, 0x0842);

  const bool zoomed = work == Work::Zoom || work == Work::ZoomAlpha || work == Work::ZoomAdd;
  const int type = work == Work::Alpha       ? 4
                   : work == Work::Add       ? 21
                   : work == Work::Rotated   ? 6
                   : work == Work::Zoom      ? 7
                   : work == Work::ZoomAlpha ? 29
                                             : 30;
  InitDrawTable(e);
  e.objects.ObjectTable.assign(kSprites, ObjectRecord{});
  for (int i = 0; i < kSprites; ++i) {
    ObjectRecord& o = e.objects.ObjectTable[size_t(i)];
    o.Set(field::dDrawFn, type);
    o.Set(field::dBMPID, 0);
    o.Set(field::dXdwpos, float(SpriteX(i)));
    o.Set(field::dYdwpos, float(SpriteY(i)));
    o.Set(field::dDrawX2, 32);
    o.Set(field::dDrawY2, 32);
    o.Set(field::CellWidth, 32);
    o.Set(field::CellHeight, 32);
    o.Set(field::dBlend, 60);
    o.Set(field::dAngle, i * 7);
    o.Set(field::dZoom, zoomed ? float(100 * kZoom) : 100.0f);
  }

  // pixman's side: the same sprite with alpha, a buffer like the back buffer.
  platform::Surface sprite(32, 32, platform::PixelFormat::Argb8888);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      sprite.SetRawPixel(x, y, Transparent(x, y) ? 0 : 0xFF000000u | uint32_t(0x1234 + x + y));
  platform::Surface back(640, 480, e.draw.BackBuffer->Format());
  back.Fill({0, 0, 640, 480}, 0x0842);
  bench::PixmanImage dst(back), src(sprite);
  pixman_color_t strength = {0, 0, 0, uint16_t(0.6 * 0xFFFF)};
  bench::PixmanImage mask(pixman_image_create_solid_fill(&strength));
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  const int steps = e.angles.AngleSteps;
  auto turn = [&](int i) {
    // Destination to source: about the sprite's centre, by the sprite's angle.
    double a = 2.0 * kPi * double((i * 7) & (steps - 1)) / double(steps);
    pixman_f_transform_t f;
    pixman_f_transform_init_translate(&f, -16, -16);
    pixman_f_transform_rotate(&f, nullptr, std::cos(a), std::sin(a));
    if (zoomed) pixman_f_transform_scale(&f, nullptr, 1 / kZoom, 1 / kZoom);
    pixman_f_transform_translate(&f, nullptr, 16, 16);
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(src, &t);
  };

  bench::RunAgainstReference(
      state,
      [&] {
        for (int i = 0; i < kSprites; ++i) CallDrawRoutine(e, i);
        benchmark::ClobberMemory();
      },
      [&] {
        for (int i = 0; i < kSprites; ++i) {
          switch (work) {
            case Work::Alpha:
              pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, SpriteX(i),
                                       SpriteY(i), 32, 32);
              break;
            case Work::Add:
              pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, SpriteX(i),
                                       SpriteY(i), 32, 32);
              break;
            case Work::Rotated:
            case Work::Zoom:
              turn(i);
              pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, SpriteX(i),
                                       SpriteY(i), 32, 32);
              break;
            case Work::ZoomAlpha:
              turn(i);
              pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, SpriteX(i),
                                       SpriteY(i), 32, 32);
              break;
            case Work::ZoomAdd:
              turn(i);
              pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, SpriteX(i),
                                       SpriteY(i), 32, 32);
              break;
          }
        }
        benchmark::ClobberMemory();
      });
  // Sprite 0 stands at (-10, -10): its inner pixel (10, 10) must have changed.
  if (e.draw.BackBuffer->RawPixel(10, 10) == 0x0842) state.SkipWithError("nothing was drawn");
  state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

void BM_AlphaSprites(benchmark::State& state) { DrawSprites(state, Work::Alpha); }
void BM_AddSprites(benchmark::State& state) { DrawSprites(state, Work::Add); }
void BM_RotatedSprites(benchmark::State& state) { DrawSprites(state, Work::Rotated); }
void BM_RotZoomSprites(benchmark::State& state) { DrawSprites(state, Work::Zoom); }
void BM_RotZoomAlphaSprites(benchmark::State& state) { DrawSprites(state, Work::ZoomAlpha); }
void BM_RotZoomAddSprites(benchmark::State& state) { DrawSprites(state, Work::ZoomAdd); }

BENCHMARK(BM_AlphaSprites)->Arg(16)->Arg(32)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddSprites)->Arg(16)->Arg(32)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotatedSprites)->Arg(16)->Arg(32)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotZoomSprites)->Arg(16)->Arg(32)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotZoomAlphaSprites)->Arg(16)->Arg(32)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotZoomAddSprites)->Arg(16)->Arg(32)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
