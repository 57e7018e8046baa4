// One frame of 2,000 keyed 32 x 32 sprites drawn by the update pass onto a 640 x 480 back
// buffer, at 16 and 32 bits.
#include <benchmark/benchmark.h>

#include "bench_screen.h"
#include "engine.h"
#include "media/draw/image_objects.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_table.h"
#include "objects/object_tables.h"
#include "objects/update_objects.h"
#include "platform/null/null_platform.h"

namespace {

constexpr int kSprites = 2000;

void BM_KeyedSpriteFrame(benchmark::State& state) {
  const int bits = int(state.range(0));
  BenchScreen screen(bits);
  if (!screen.started) {
    state.SkipWithError("the display did not start");
    return;
  }
  Engine& e = screen.e;
  // A 32 x 32 image with a keyed (0) border ring, as sprites usually have.
  int image = moDraw::CreateObject(e, 32, 32, moDraw::kSystemMemory);
  platform::Surface* s = moDraw::ObjectSurface(e, image);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      s->SetRawPixel(x, y, (x < 4 || y < 4 || x > 27 || y > 27) ? 0 : 0x1234 + x + y);
  e.scene.SceneImageTable = {image, image};
  e.scene.ImageCount = 1;

  InitObjectKindTable(e);
  InitMotionTypeTable(e);
  InitDrawTable(e);
  e.objects.ObjectTable.assign(kSprites + 1, ObjectRecord{});
  e.objects.Counts.Total = kSprites;
  e.objects.Counts.Direct = kSprites;
  for (int i = 0; i < kSprites; ++i) {
    ObjectRecord& o = e.objects.ObjectTable[size_t(i)];
    o.SetState(kStateActive);
    o.SetKind(kKindSprite);
    o.Set(field::dLayer, -1);
    o.Set(field::dDrawFn, 0);
    o.Set(field::dBMPID, 0);
    o.Set(field::cXnpos, float((i * 37) % 620) - 10.0f);
    o.Set(field::cYnpos, float((i * 53) % 460) - 10.0f);
    o.Set(field::SrcX2, 32);
    o.Set(field::SrcY2, 32);
    o.Set(field::dDrawX2, 32);
    o.Set(field::dDrawY2, 32);
    o.Set(field::CellWidth, 32);
    o.Set(field::CellHeight, 32);
  }
  for (auto _ : state) {
    UpdateObjects(e);
    benchmark::ClobberMemory();
  }
  // Sprite 0 stands at (-10, -10): its inner pixel (10, 10) must be on screen.
  if (e.draw.BackBuffer->RawPixel(10, 10) == 0) state.SkipWithError("nothing was drawn");
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_KeyedSpriteFrame)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
