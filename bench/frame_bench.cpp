// The cost of one frame of the object update passes over a scene of 2,000 objects, and of a
// whole running frame with pacing and presenting switched off.
#include <benchmark/benchmark.h>

#include "engine.h"
#include "objects/draw_table.h"
#include "objects/object_tables.h"
#include "objects/update_objects.h"
#include "platform/null/null_platform.h"
#include "shell/frames.h"

namespace {

constexpr int kObjects = 2000;

// A moving motion routine, so the passes have real work to hand on.
void Drift(Engine& e, int32_t index) {
  ObjectRecord& o = e.objects.ObjectTable[static_cast<size_t>(index)];
  o.Set(field::cXnpos, o.Get(field::cXnpos) + o.Get(field::cXadd));
  o.Set(field::cYnpos, o.Get(field::cYnpos) + o.Get(field::cYadd));
}

// A scene of sprites drawn by the update pass, a stopped one in every ten, and a camera
// range of 100 objects at the end.
void BuildScene(Engine& e) {
  InitObjectKindTable(e);
  InitMotionTypeTable(e);
  InitDrawTable(e);
  e.objects.MotionRoutineTable[1] = &Drift;
  e.objects.ObjectTable.assign(kObjects + 1, ObjectRecord{});
  e.objects.Counts.Total = kObjects;
  e.objects.Counts.Direct = kObjects - 100;
  e.objects.Counts.CameraFirst = kObjects - 100;
  e.objects.Counts.CameraCount = 100;
  for (int i = 0; i < kObjects; ++i) {
    ObjectRecord& o = e.objects.ObjectTable[size_t(i)];
    o.SetState(i % 10 == 9 ? kStateStopped : kStateActive);
    o.SetKind(kKindSprite);
    o.Set(field::dLayer, -1);
    o.Set(field::MotionType, 1);
    o.Set(field::cXnpos, float(i % 640) - 20.0f);
    o.Set(field::cXadd, 0.5f);
    o.Set(field::cYadd, -0.25f);
  }
}

void BM_UpdatePasses(benchmark::State& state) {
  platform::NullPlatform p(".");
  Engine e(p);
  BuildScene(e);
  for (auto _ : state) {
    UpdateObjects(e);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_UpdatePasses);

void BM_RunningFrameUnpaced(benchmark::State& state) {
  platform::NullPlatform p(".");
  Engine e(p);
  BuildScene(e);
  e.shell.AppState = 2;
  e.script.sRefrsh = 0;  // no wait and no present: the frame's own cost
  for (auto _ : state) {
    RunGameFrame(e);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RunningFrameUnpaced);

}  // namespace
