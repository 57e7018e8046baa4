// Full screens of text drawn by the font layer, 16-bit and 32-bit targets.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/text/font.h"
#include "platform/text/text_encoding.h"

namespace {

void FullScreenText(benchmark::State& state) {
  const int bits = int(state.range(0));
  const int w = 640, h = 480;
  // Rows are packed with no padding, so a row is 1,280 bytes at 16 bits and 2,560 at 32; the
  // canvas below is given the same figure as its pitch.
  std::vector<uint8_t> pixels(size_t(w) * h * (bits / 8));
  platform::FontSystem fonts;
  platform::FontRequest request;
  request.height = 16;
  auto font = fonts.CreateFont(request);
  if (!font) {
    state.SkipWithError("no font installed");
    return;
  }
  platform::TextCanvas canvas({pixels.data(), w * (bits / 8), w, h, bits});
  canvas.SelectFont(font);
  canvas.SetTextColor(0xFFFFFF);
  canvas.SetBkColor(0x000000);
  std::string text;
  // Whole sentences are appended, so no two-byte character is cut: each is 59 bytes in CP932, and
  // 68 of them end the loop at 4,012.
  while (text.size() < 4000)
    text += platform::Utf8ToCp932("吾輩は猫である。名前はまだ無い。The quick brown fox jumps. ");
  int64_t chars = 0;
  for (auto _ : state) {
    platform::Rect r{0, 0, w, h};
    benchmark::DoNotOptimize(canvas.DrawText(text, r, platform::kDtWordBreak));
    // Counts bytes, two for a Japanese character, hence the report as bytes processed.
    chars += int64_t(text.size());
  }
  state.SetBytesProcessed(chars);
  state.counters["frames/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(FullScreenText)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
