// Picture conversion while a scene loads: a decoded 4096 x 4096 picture (PNG bitmap rows, or
// the BMP reader's colour rows) into a 16-bit 5-6-5 and a 32-bit surface. Each case reports
// `vs_memcpy`: its time divided by the time of a memcpy of as many bytes as it reads or
// writes (the larger), measured beside it in the same iterations (1.0 is memory speed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "media/draw/image_objects.h"
#include "media/draw/picture_rows.h"

namespace {

using platform::PixelFormat;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 4096;

PixelFormat FormatOf(int64_t bits) {
  return bits == 16 ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888;
}

moDraw::Dib PatternDib(int bitsPerPixel) {
  moDraw::Dib dib;
  dib.width = dib.height = kSide;
  dib.bitsPerPixel = bitsPerPixel;
  dib.stride = ((size_t(bitsPerPixel) * kSide + 31) / 32) * 4;
  dib.bits.resize(dib.stride * kSide);
  for (size_t i = 0; i < dib.bits.size(); ++i) dib.bits[i] = uint8_t(i * 2654435761u >> 24);
  if (bitsPerPixel <= 8)
    for (int k = 0; k < 1 << bitsPerPixel; ++k)
      dib.colors.push_back({uint8_t(k), uint8_t(k * 3), uint8_t(k * 7), 0});
  return dib;
}

// Runs the conversion and, beside it in every iteration, a memcpy of `bytes` bytes (the
// larger of the picture's and the surface's), so both see the same machine.
template <class Convert>
void Measure(benchmark::State& state, size_t bytes, Convert convert) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  double copying = 0, converting = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
    auto t1 = Clock::now();
    convert();
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    copying += std::chrono::duration<double>(t1 - t0).count();
    converting += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["vs_memcpy"] = converting / copying;
  state.counters["ns_per_pixel"] = converting / double(state.iterations()) * 1e9 / kSide / kSide;
}

size_t SurfaceBytes(const platform::Surface& s) { return size_t(s.Pitch()) * size_t(s.Height()); }

// PNG rows (32, 24 and 8 bits) into the surface.
void DibToSurface(benchmark::State& state) {
  moDraw::Dib dib = PatternDib(int(state.range(1)));
  platform::Surface surface(kSide, kSide, FormatOf(state.range(0)));
  Measure(state, std::max(dib.bits.size(), SurfaceBytes(surface)),
          [&] { moDraw::CopyDibToSurface(surface, dib); });
}

// The BMP reader's colour rows into the surface.
void PictureToSurface(benchmark::State& state) {
  moDraw::Picture pic;
  pic.width = pic.height = kSide;
  pic.bitsPerPixel = 24;
  pic.argb.resize(size_t(kSide) * kSide);
  for (size_t i = 0; i < pic.argb.size(); ++i) pic.argb[i] = uint32_t(i * 2654435761u);
  platform::Surface surface(kSide, kSide, FormatOf(state.range(0)));
  Measure(state, std::max(pic.argb.size() * 4, SurfaceBytes(surface)),
          [&] { CopyBitmapToSurface(surface, pic); });
}

BENCHMARK(DibToSurface)
    ->ArgsProduct({{16, 32}, {32, 24, 8}})
    ->ArgNames({"surface_bits", "picture_bits"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PictureToSurface)
    ->Arg(16)
    ->Arg(32)
    ->ArgName("surface_bits")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
