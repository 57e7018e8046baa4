// How long 600 running frames take on the real clock, and how much of a core they use: at 60
// a second they take 10 s. Without vertical sync the frames keep the 17, 16, 17 ms cycle; the
// yardstick, in the same run, is the wait as it once was: one Sleep of the rest of the frame
// time, the next frame counted from the clock after it. With vertical sync on a screen whose
// blanks are not in step with 60 a second (a reported 75, 144 or 165 Hz) the frames keep to
// the display's 60 Hz clock while each present costs 2.5 or 4 ms of the processor; the
// yardstick there is the rule as it once was: the 14 ms wait counted from the end of the
// last present, then the next tick. Each case is one run of 600 frames; ask for
// --benchmark_repetitions for more.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <memory>

#include "engine.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_table.h"
#include "objects/object_tables.h"
#include "platform/null/null_platform.h"
#include "shell/frames.h"

namespace {

constexpr int kFrames = 600;
constexpr double kIdealSeconds = kFrames * 50.0 / 3.0 / 1000.0;

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Spin(int micros) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
  while (std::chrono::steady_clock::now() < end) {
  }
}

// The running state of an empty scene on the real clock, presenting to the null display.
struct PacedGame {
  platform::NullPlatform p{"."};
  // The manual clock stays alive: the null devices were made with it.
  std::unique_ptr<platform::Clock> manual = std::move(p.clock);
  std::unique_ptr<Engine> e;

  // `hz`: the screen's rate as the display reports it; `presentMicros`: what each present
  // costs, spent on the processor as our software present spends it.
  explicit PacedGame(int hz = 60, int presentMicros = 0) {
    p.clock = platform::MakeSteadyClock();
    p.nullDisplay().blankRate = hz;
    if (presentMicros > 0)
      p.nullDisplay().whilePresenting = [presentMicros] { Spin(presentMicros); };
    e = std::make_unique<Engine>(p);
    e->shell.FullScreenFlag = 0;
    moDraw::Screen(*e, 64, 48, 1);
    e->shell.AppState = 2;
    e->script.sRfMode = 0;
    InitObjectKindTable(*e);
    InitMotionTypeTable(*e);
    InitDrawTable(*e);
    e->objects.ObjectTable.assign(1, ObjectRecord{});
  }
};

void Report(benchmark::State& state, double wall, double cpu) {
  state.counters["seconds"] = wall;
  state.counters["to_10s"] = wall / kIdealSeconds;
  state.counters["core_share"] = cpu / wall;
}

// Runs the game's frames, 600 a round, and reports them with the frames shown later than
// one step of the cycle after the frame before: the machine was too busy to wake the wait
// in time, or the frame itself was late. The first frame starts the present clock.
void RunFrames(benchmark::State& state, PacedGame& g) {
  RunGameFrame(*g.e);
  for (auto _ : state) {
    const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
    int late = 0;
    for (int i = 0; i < kFrames; ++i) {
      const uint32_t before = g.e->draw.LastPresentTime;
      RunGameFrame(*g.e);
      if (g.e->draw.LastPresentTime - before > 17) ++late;
    }
    Report(state, Seconds(CLOCK_MONOTONIC) - wall, Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu);
    state.counters["late_frames"] = late;
  }
}

void BM_UnsynchronisedFrames(benchmark::State& state) {
  PacedGame g;
  RunFrames(state, g);
}
BENCHMARK(BM_UnsynchronisedFrames)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The yardstick: the same cycle, each frame one Sleep of its rest.
void BM_OneSleepOfTheRest(benchmark::State& state) {
  auto clock = platform::MakeSteadyClock();
  for (auto _ : state) {
    const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
    uint32_t last = clock->Now();
    int pace = 0;
    for (int i = 0; i < kFrames; ++i) {
      pace = (pace + 1) % 3;
      const int64_t rest = int64_t(pace == 2 ? 16 : 17) - int64_t(clock->Now() - last);
      clock->Sleep(rest > 0 ? uint32_t(rest) : 0);
      last = clock->Now();
    }
    Report(state, Seconds(CLOCK_MONOTONIC) - wall, Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu);
  }
}
BENCHMARK(BM_OneSleepOfTheRest)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// With vertical sync on a 75, 144 or 165 Hz screen, presents of 2.5 or 4 ms.
void BM_SyncedFramesOnTheBlankClock(benchmark::State& state) {
  PacedGame g(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  g.e->script.sRfMode = 1;
  RunFrames(state, g);
}
BENCHMARK(BM_SyncedFramesOnTheBlankClock)
    ->ArgNames({"hz", "present_us"})
    ->ArgsProduct({{75, 144, 165}, {2500, 4000}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The yardstick: the 14 ms wait counted from the end of the last present, then a sleep to the
// next tick of the same 60 Hz clock, then the present's cost.
void BM_TickAfterTheWait(benchmark::State& state) {
  auto clock = platform::MakeSteadyClock();
  const int presentMicros = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const uint32_t origin = clock->Now();
    uint32_t last = origin;
    for (int i = 0; i < kFrames; ++i) {
      platform::SleepUntil(*clock, last + 14);
      const uint64_t k = (uint64_t(clock->Now() - origin) * 3 + 49) / 50;
      platform::SleepUntil(*clock, origin + static_cast<uint32_t>(k * 50 / 3));
      Spin(presentMicros);
      last = clock->Now();
    }
    Report(state, Seconds(CLOCK_MONOTONIC) - wall, Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu);
  }
}
BENCHMARK(BM_TickAfterTheWait)
    ->ArgName("present_us")
    ->Arg(2500)
    ->Arg(4000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
