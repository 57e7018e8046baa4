// Script lines per second: a frame of many small objects (particles, bullets) each running
// a script of arithmetic and compare lines, the engine's hottest use of the interpreter.
#include <benchmark/benchmark.h>

#include <string>

#include "engine.h"
#include "gamedata/script_text.h"
#include "platform/null/null_platform.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace {

// 50 lines: moves, accumulates, clamps and tests, with one taken branch per block.
std::string ParticleScript() {
  std::string s;
  for (int block = 0; block < 7; ++block) {
    int next = 7 * block + 7;
    s += "CmdAddVar f0 cXadd\n";
    s += "CmdMulVar f1 0 99\n";
    s += "CmdSubVar f2 f0\n";
    s += "CmdIfLess b0 0 100000 " + std::to_string(next) + "\n";
    s += "CmdAddVar b0 0 100\n";
    s += "CmdIfGreater f0 0 -100000 0\n";
    s += "CmdAddVarMax f3 0 10 100000\n";
  }
  s += "CmdAddVar cXnpos f1\n";
  return s;
}

// A table of `sprites` scripted sprites (objects 1 to n) sharing event object 0.
void BuildTable(Engine& e, int sprites, benchmark::State& state) {
  InitVarGetterTable(e);
  InitVarSetterTable(e);
  InitCommandTable(e);
  e.objects.ObjectTable.assign(size_t(sprites) + 2, {});
  gamedata::EventScript script;
  std::string error;
  if (!gamedata::AssembleScript(ParticleScript(), script, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  gamedata::WriteEventObject(script, e.objects.ObjectTable[0]);
  for (size_t n = 1; n < e.objects.ObjectTable.size(); ++n) {
    ObjectRecord& r = e.objects.ObjectTable[n];
    r.SetKind(kKindSprite);
    r.SetState(kStateActive);
    r.Set(field::EventObject, 0);
    r.Set(field::cScrCnt, 1);
    r.Set(field::cXadd, 0.5f);
  }
}

// The lines the interpreter ran while the benchmark timed it: once an object has run its
// script some 140 times its branches start skipping blocks, so the 50 lines of the script are
// not what runs.
void ReportLines(benchmark::State& state, int64_t lines, int64_t runs) {
  state.SetItemsProcessed(lines);
  state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
  state.counters["lines/run"] = runs > 0 ? double(lines) / double(runs) : 0.0;
}

// Particle scripts run one particle at a time on the scratch record, through the motion
// routine with velocity: 10,000 runs a frame.
void BM_ParticleScripts(benchmark::State& state) {
  const int runs = static_cast<int>(state.range(0));
  platform::NullPlatform platform(".");
  Engine e(platform);
  BuildTable(e, 1, state);
  const int32_t scratch = e.objects.Count();
  int64_t lines = 0, total = 0;
  for (auto _ : state) {
    const int64_t before = e.script.LinesRun;
    for (int n = 0; n < runs; ++n) MotionScript(e, scratch);
    lines += e.script.LinesRun - before;
    total += runs;
  }
  benchmark::DoNotOptimize(e.objects.ObjectTable[size_t(scratch)].Get(field::cXnpos));
  ReportLines(state, lines, total);
}
BENCHMARK(BM_ParticleScripts)->Arg(10000)->Unit(benchmark::kMillisecond);

// Many sprites, each with its own record: the table no longer fits the caches.
void BM_SpriteScripts(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  platform::NullPlatform platform(".");
  Engine e(platform);
  BuildTable(e, objects, state);
  int64_t lines = 0, total = 0;
  for (auto _ : state) {
    const int64_t before = e.script.LinesRun;
    for (int n = 1; n <= objects; ++n) MotionScriptOnly(e, n);
    lines += e.script.LinesRun - before;
    total += objects;
  }
  benchmark::DoNotOptimize(e.objects.ObjectTable[1].Get(field::cXnpos));
  ReportLines(state, lines, total);
}
BENCHMARK(BM_SpriteScripts)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
