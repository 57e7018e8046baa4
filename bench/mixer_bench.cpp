// The cost of one second of mixer output: 32 looping voices of 44.1 kHz 16-bit stereo, each
// at its own frequency so every voice is resampled.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/null/null_audio.h"

namespace {

void MixOneSecond(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  platform::NullAudio out(44100);
  platform::WaveFormat f;
  f.channels = 2;
  f.samplesPerSec = 44100;
  f.bitsPerSample = 16;
  // Two channels of 16 bits make 4 bytes a frame, and 44,100 frames make 176,400 bytes a second,
  // which is also the size of each buffer: one second of sound.
  f.blockAlign = 4;
  f.avgBytesPerSec = 176400;
  std::vector<std::unique_ptr<platform::SoundBuffer>> buffers;
  for (int i = 0; i < voices; ++i) {
    auto b = out.mixer().CreateBuffer(f, 176400, false);
    platform::LockSpans spans;
    b->Lock(0, 0, spans);
    for (uint32_t k = 0; k < spans.firstBytes; ++k) spans.first[k] = uint8_t(k * 31 + i);
    b->Unlock(spans);
    // Voice 22 gets 43,984 Hz and voice 23 gets 44,981, so the steps pass over the output's
    // 44,100.
    b->SetFrequency(22050 + 997 * i);
    b->SetVolume(-600);
    b->SetPan(i * 300 - 4500);
    b->Play(true);
    buffers.push_back(std::move(b));
  }
  std::vector<int16_t> second(44100 * 2);
  for (auto _ : state) {
    out.mixer().Render(second.data(), 44100);
    benchmark::DoNotOptimize(second.data());
  }
  state.SetLabel("one second of output per iteration");
  // The rate multiplies the voices by the iterations and divides by the time: 32 voices at 10 ms
  // an iteration give 3,200.
  state.counters["voice_seconds_per_s"] =
      benchmark::Counter(double(voices), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(MixOneSecond)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
