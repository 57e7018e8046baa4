// 500 alpha-blended and 500 rotated 32 x 32 sprites drawn through their draw types onto a
// 640 x 480 back buffer, at 16 and 32 bits.
#include <benchmark/benchmark.h>

#include "bench_screen.h"
#include "engine.h"
#include "media/draw/image_objects.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_table.h"
#include "platform/null/null_platform.h"

namespace {

constexpr int kSprites = 500;

void DrawSprites(benchmark::State& state, int type) {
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
      for (int x = 0; x < 32; ++x)
        s->SetRawPixel(x, y, (x < 4 || y < 4 || x > 27 || y > 27) ? 0 : 0x1234 + x + y);
  }
  e.scene.SceneImageTable = {images[0], images[1]};
  e.scene.ImageCount = 1;
  e.draw.BackBuffer->Fill({0, 0, 640, 480}, 0x0842);

  InitDrawTable(e);
  e.objects.ObjectTable.assign(kSprites, ObjectRecord{});
  for (int i = 0; i < kSprites; ++i) {
    ObjectRecord& o = e.objects.ObjectTable[size_t(i)];
    o.Set(field::dDrawFn, type);
    o.Set(field::dBMPID, 0);
    o.Set(field::dXdwpos, float((i * 37) % 620) - 10.0f);
    o.Set(field::dYdwpos, float((i * 53) % 460) - 10.0f);
    o.Set(field::dDrawX2, 32);
    o.Set(field::dDrawY2, 32);
    o.Set(field::CellWidth, 32);
    o.Set(field::CellHeight, 32);
    o.Set(field::dBlend, 60);
    o.Set(field::dAngle, i * 7);
  }
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) CallDrawRoutine(e, i);
    benchmark::ClobberMemory();
  }
  // Sprite 0 stands at (-10, -10): its inner pixel (10, 10) must have changed.
  if (e.draw.BackBuffer->RawPixel(10, 10) == 0x0842) state.SkipWithError("nothing was drawn");
  state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_AlphaSprites(benchmark::State& state) { DrawSprites(state, 4); }
void BM_RotatedSprites(benchmark::State& state) { DrawSprites(state, 6); }

BENCHMARK(BM_AlphaSprites)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotatedSprites)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
