// The present of a 640 x 480 back buffer through the SDL display, on SDL's dummy video driver
// unless SDL_VIDEODRIVER names another: a 16-bit buffer against a 32-bit one, presented turn
// about in the same run. The argument is the window's scale: 1 presents the
// buffer as it is, 2 into a window twice its size, as a stretched window or full screen does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/platform.h"

namespace {

// Before anything starts SDL: the figures are the dummy driver's, the same on every machine,
// with or without a screen, unless the caller chose a driver.
const bool kDummyVideo = [] { return setenv("SDL_VIDEODRIVER", "dummy", 0) == 0; }();

// A window with its display open, or null.
std::unique_ptr<platform::Platform> OpenScreen(int scale) {
  auto p = platform::MakeSdlPlatform(std::filesystem::temp_directory_path());
  platform::WindowSpec spec;
  spec.clientWidth = 640 * scale;
  spec.clientHeight = 480 * scale;
  spec.captionUtf8 = "present";
  if (!p->window->Create(spec) || !p->display->Open(false)) return nullptr;
  return p;
}

void Close(std::unique_ptr<platform::Platform>& p) {
  if (!p) return;
  p->display->Close();
  p->display.reset();
  p->window->Destroy();
}

void BM_Present16Against32(benchmark::State& state) {
  // One window a depth, so that each keeps its texture between its presents, as a game does.
  const int scale = int(state.range(0));
  auto a = OpenScreen(scale), b = OpenScreen(scale);
  if (!a || !b) {
    Close(a);
    Close(b);
    state.SkipWithError("no SDL video driver");
    return;
  }
  platform::Surface back16(640, 480, platform::PixelFormat::Rgb565);
  platform::Surface back32(640, 480, platform::PixelFormat::Xrgb8888);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      back16.SetRawPixel(x, y, uint32_t(x * 7 + y * 13));
      back32.SetRawPixel(x, y, uint32_t(x * 0x10307 + y * 0x3011));
    }
  const platform::Rect whole{0, 0, 640, 480}, window{0, 0, 640 * scale, 480 * scale};
  using Clock = std::chrono::steady_clock;
  double t16 = 0, t32 = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    a->display->Present(back16, whole, window);
    const auto t1 = Clock::now();
    b->display->Present(back32, whole, window);
    const auto t2 = Clock::now();
    const double s16 = std::chrono::duration<double>(t1 - t0).count();
    t16 += s16;
    t32 += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(s16);
  }
  const double n = double(state.iterations());
  if (n > 0) {
    state.counters["present16_ms"] = t16 / n * 1e3;
    state.counters["present32_ms"] = t32 / n * 1e3;
    state.counters["ratio"] = t32 > 0 ? t16 / t32 : 0;
  }
  Close(a);
  Close(b);
}
BENCHMARK(BM_Present16Against32)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
