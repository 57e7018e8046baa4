#pragma once
// The yardstick of the drawing benchmarks: the same pixel work done through pixman in the same
// program, timed turn about with ours, so that a figure is a ratio that does not depend on how
// busy the machine is.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/display/surface.h"

namespace bench {

// The pixman format that reads a surface's pixels as they are.
inline pixman_format_code_t PixmanFormatOf(platform::PixelFormat format) {
  switch (format) {
    case platform::PixelFormat::Rgb565:
      return PIXMAN_r5g6b5;
    case platform::PixelFormat::Xrgb8888:
      return PIXMAN_x8r8g8b8;
    case platform::PixelFormat::Argb8888:
      return PIXMAN_a8r8g8b8;
    case platform::PixelFormat::Argb4444:
      return PIXMAN_a4r4g4b4;
    case platform::PixelFormat::Argb1555:
      return PIXMAN_a1r5g5b5;
  }
  return PIXMAN_x8r8g8b8;
}

// A pixman image over a surface's own memory (no copy); unref it with pixman_image_unref.
inline pixman_image_t* PixmanImageOf(platform::Surface& surface) {
  int pitch = 0;
  uint8_t* bits = surface.Lock(pitch);
  return pixman_image_create_bits(PixmanFormatOf(surface.Format()), surface.Width(),
                                  surface.Height(), reinterpret_cast<uint32_t*>(bits), pitch);
}

// Owns a pixman image.
struct PixmanImage {
  explicit PixmanImage(pixman_image_t* image) : image(image) {}
  explicit PixmanImage(platform::Surface& surface) : image(PixmanImageOf(surface)) {}
  ~PixmanImage() {
    if (image) pixman_image_unref(image);
  }
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
  operator pixman_image_t*() const { return image; }
  pixman_image_t* image;
};

// Runs `ours` and `reference` once each per iteration, alternately, and reports our time as
// the benchmark's time with the counters ours_ms, <name>_ms (per iteration; pixman_ms unless
// the reference is named otherwise, memcpy_ms for a copy) and ratio (ours / reference).
// `setup` runs before each iteration, untimed: it puts back a scene that `ours` wears away, so
// the figure does not depend on how many iterations ran. Register the benchmark with
// ->UseManualTime().
template <typename Setup, typename Ours, typename Reference>
void RunAgainstReferenceFrom(benchmark::State& state, Setup&& setup, Ours&& ours,
                             Reference&& reference, const char* referenceName = "pixman") {
  using Clock = std::chrono::steady_clock;
  double oursTotal = 0, referenceTotal = 0;
  for (auto _ : state) {
    setup();
    const auto t0 = Clock::now();
    ours();
    const auto t1 = Clock::now();
    reference();
    const auto t2 = Clock::now();
    const double oursSeconds = std::chrono::duration<double>(t1 - t0).count();
    oursTotal += oursSeconds;
    referenceTotal += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(oursSeconds);
  }
  const double n = double(state.iterations());
  if (n <= 0) return;
  state.counters["ours_ms"] = oursTotal / n * 1e3;
  state.counters[std::string(referenceName) + "_ms"] = referenceTotal / n * 1e3;
  state.counters["ratio"] = referenceTotal > 0 ? oursTotal / referenceTotal : 0;
}

// The same for work that leaves its scene as it found it.
template <typename Ours, typename Reference>
void RunAgainstReference(benchmark::State& state, Ours&& ours, Reference&& reference,
                         const char* referenceName = "pixman") {
  RunAgainstReferenceFrom(
      state, [] {}, ours, reference, referenceName);
}

// A bilinear-filtered source under a transform, with the repeat the work asks for.
inline void Bilinear(pixman_image_t* source, const pixman_transform_t& transform,
                     pixman_repeat_t repeat) {
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(source, repeat);
}

// Registers a benchmark at both depths, each with a switch (named `what`) off and on, timed
// by hand in milliseconds.
inline void BothDepthsAndASwitch(benchmark::internal::Benchmark* b, const char* what) {
  b->ArgNames({"bits", what})
      ->Args({16, 0})
      ->Args({32, 0})
      ->Args({16, 1})
      ->Args({32, 1})
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
