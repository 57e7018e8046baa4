// One full-screen map layer of 16 x 16 tiles on a 640 x 480 back buffer, keyed and opaque,
// at 16 and 32 bits; scrolled by a fraction of a tile so the edge tiles are clipped.
#include <benchmark/benchmark.h>

#include "bench_screen.h"
#include "engine.h"
#include "media/draw/image_objects.h"
#include "media/draw/mo_draw.h"
#include "objects/map_layers.h"
#include "objects/object_tables.h"
#include "objects/tile_draw_types.h"
#include "platform/null/null_platform.h"

namespace {

void BM_TileLayer(benchmark::State& state) {
  const int bits = int(state.range(0));
  const int type = int(state.range(1));  // 0 keyed, 1 opaque
  BenchScreen screen(bits);
  if (!screen.started) {
    state.SkipWithError("the display did not start");
    return;
  }
  Engine& e = screen.e;
  // A sheet of 16 x 16 tiles in 8 columns, each with a keyed (0) corner.
  int sheet = moDraw::CreateObject(e, 128, 64, moDraw::kSystemMemory);
  platform::Surface* s = moDraw::ObjectSurface(e, sheet);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x)
      s->SetRawPixel(x, y, (x % 16 < 3 && y % 16 < 3) ? 0 : 0x2000 + x + y);
  e.scene.SceneImageTable = {sheet, sheet};
  e.scene.ImageCount = 1;
  MapRecord m;
  m.Width = 64;
  m.Height = 64;
  m.CellSize = 16;
  m.SheetColumns = 8;
  m.OutsideTile = 1;
  m.Cells.resize(64 * 64);
  for (size_t i = 0; i < m.Cells.size(); ++i) m.Cells[i] = uint8_t(1 + i % 31);
  e.scene.MapTable = {m};

  InitObjectKindTable(e);
  InitMotionTypeTable(e);
  InitMapDrawFnTable(e);
  e.objects.Screen = ScreenSettings{0, 0, 640, 480};
  e.objects.ObjectTable.assign(2, ObjectRecord{});
  e.objects.Counts.Total = 1;
  e.objects.Counts.Direct = 1;
  ObjectRecord& layer = e.objects.ObjectTable[0];
  layer.SetKind(kKindMapLayer);
  layer.SetState(kStateActive);
  layer.Set(field::MotionType, 11);
  layer.Set(field::dDrawFn, type);
  layer.Set(field::cXnpos, 37.5f);
  layer.Set(field::cYnpos, 21.25f);
  for (auto _ : state) {
    MapLayerRoutine(e, 0);
    benchmark::ClobberMemory();
  }
  if (e.draw.BackBuffer->RawPixel(320, 240) == 0) state.SkipWithError("nothing was drawn");
  // 41 x 31 tiles reach the screen.
  state.SetItemsProcessed(state.iterations() * 41 * 31);
}
BENCHMARK(BM_TileLayer)
    ->ArgsProduct({{16, 32}, {0, 1}})
    ->ArgNames({"bits", "opaque"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
