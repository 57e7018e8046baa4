// Throughput of the display's blits and present for a whole 640 x 480 screen, at 16 and
// 32 bits, each beside a memcpy of the same bytes measured in the same run as the yardstick.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/platform.h"
#include "platform/display/surface.h"

namespace {

using platform::PixelFormat;
using platform::Surface;

constexpr int kW = 640, kH = 480;

// Every value other than 16 selects the 32-bit format, so a new depth passed to Arg needs its own
// case here.
PixelFormat FormatOf(int64_t bits) {
  return bits == 16 ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888;
}

Surface Pattern(PixelFormat f) {
  Surface s(kW, kH, f);
  // Raw 0 goes wherever x and y agree in their low three bits, one pixel in eight: x = 9, y = 1
  // gives 8 & 7 = 0. The other values reach at most 639 * 31 + 479 = 20288, so they fit a 16-bit
  // pixel too.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s.SetRawPixel(x, y, (x ^ y) & 7 ? uint32_t(x * 31 + y) : 0u);
  s.SetColorKey(0);
  return s;
}

void Bytes(benchmark::State& state, const Surface& s) {
  // Counts whole rows by pitch, the same size Memcpy copies, so the rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * s.Pitch() * s.Height());
}

void Memcpy(benchmark::State& state) {
  Surface src = Pattern(FormatOf(state.range(0))), dst(kW, kH, FormatOf(state.range(0)));
  int pitch = 0;
  const uint8_t* from = src.Lock(pitch);
  uint8_t* to = dst.Lock(pitch);
  // The second Lock has overwritten pitch; one value serves both surfaces because they share size
  // and format.
  size_t n = size_t(pitch) * kH;
  for (auto _ : state) {
    std::memcpy(to, from, n);
    benchmark::ClobberMemory();
  }
  Bytes(state, src);
}

void Blit(benchmark::State& state, bool keyed) {
  Surface src = Pattern(FormatOf(state.range(0))), dst(kW, kH, FormatOf(state.range(0)));
  for (auto _ : state) {
    dst.BltFast(0, 0, src, {0, 0, kW, kH}, keyed);
    // Makes the compiler treat the written pixels as observed, so it cannot drop the repeated
    // blits.
    benchmark::ClobberMemory();
  }
  Bytes(state, src);
}

void Opaque(benchmark::State& state) { Blit(state, false); }
void Keyed(benchmark::State& state) { Blit(state, true); }

void Stretch(benchmark::State& state) {
  Surface src = Pattern(FormatOf(state.range(0))), dst(kW, kH, FormatOf(state.range(0)));
  for (auto _ : state) {
    // Doubles a 320 x 240 corner each way; the bytes reported are those of the full 640 x 480
    // destination, not of the quarter read.
    dst.BltStretch({0, 0, kW, kH}, src, {0, 0, kW / 2, kH / 2});
    benchmark::ClobberMemory();
  }
  Bytes(state, src);
}

// The real display on whatever SDL video driver is set (the dummy one headless).
void Present(benchmark::State& state) {
  // Static, so the window and display are opened once and reused by later runs at either depth.
  static std::unique_ptr<platform::Platform> p;
  if (!p) {
    // The final 0 keeps a driver already set in the environment; this must come before SDL starts
    // its video.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    p = platform::MakeSdlPlatform(std::filesystem::temp_directory_path());
    platform::WindowSpec spec;
    spec.clientWidth = kW;
    spec.clientHeight = kH;
    if (!p->window->Create(spec) || !p->display->Open(false)) {
      state.SkipWithError("no SDL display");
      return;
    }
  }
  Surface back = Pattern(FormatOf(state.range(0)));
  for (auto _ : state) p->display->Present(back, {0, 0, kW, kH}, {0, 0, kW, kH});
  Bytes(state, back);
}

BENCHMARK(Memcpy)->Arg(16)->Arg(32);
BENCHMARK(Opaque)->Arg(16)->Arg(32);
BENCHMARK(Keyed)->Arg(16)->Arg(32);
BENCHMARK(Stretch)->Arg(16)->Arg(32);
BENCHMARK(Present)->Arg(16)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
