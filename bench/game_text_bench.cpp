// Full screens of game text at 16 and 32 bits, the way the text commands draw it: a font
// created, selected into the back buffer, the text word-broken into the screen, the font
// released; and the same screen as 8 x 8 system-font prints. Also the software primitives
// at full-screen size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine.h"
#include "media/draw/fonts.h"
#include "media/draw/mo_draw.h"
#include "media/draw/primitives.h"
#include "media/draw/sheet_fonts.h"
#include "platform/null/null_platform.h"
#include "platform/text/text_encoding.h"

namespace {

constexpr int kW = 640, kH = 480;

// The engine is built on a reference to the platform, so the platform is declared first: members
// are destroyed in reverse order, and the engine goes before what it refers to.
struct Screen {
  std::unique_ptr<platform::NullPlatform> platform;
  std::unique_ptr<Engine> engine;

  explicit Screen(int bits) {
    platform = std::make_unique<platform::NullPlatform>(std::filesystem::temp_directory_path());
    // The desktop depth is set before the engine is constructed and matches the engine's own
    // ColorDepth, so both hold the benchmark's argument when the screen is opened.
    platform->nullWindow().desktop.bitsPerPixel = bits;
    engine = std::make_unique<Engine>(*platform);
    engine->draw.ColorDepth = bits;
    ok = moDraw::Screen(*engine, kW, kH, 1) == 1;
  }
  bool ok = false;
};

void DesktopFontText(benchmark::State& state) {
  Screen s(int(state.range(0)));
  Engine& e = *s.engine;
  if (!s.ok || s.platform->fonts->ResolveFace("").empty()) {
    state.SkipWithError("no display or no font installed");
    return;
  }
  std::string text;
  // Whole sentences are appended until the text holds at least 4,000 CP932 bytes, so it may run
  // past that but never ends inside a two-byte character.
  while (text.size() < 4000)
    text += platform::Utf8ToCp932("吾輩は猫である。名前はまだ無い。The quick brown fox jumps. ");
  for (auto _ : state) {
    moDraw::CreateFontByStyle(e, 1, 16, 0, 0, 0, 0);
    moDraw::SetTextColors(e, 0xFFFFFF, 0, 1);
    moDraw::DrawTextInRect(e, 0, 0, kW, kH, text, 0);
    moDraw::ReleaseFont(e);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(DesktopFontText)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

void SystemFontScreen(benchmark::State& state) {
  Screen s(int(state.range(0)));
  Engine& e = *s.engine;
  if (!s.ok) {
    state.SkipWithError("no display");
    return;
  }
  e.shell.SysFontImage = moDraw::LoadObject(e, "SYSFONT", 2);
  // 480 / 8 gives 60 rows. Each prints its y padded with zeros to 79 digits, 632 pixels at 8 a
  // digit, so a row fits the 640-pixel width.
  for (auto _ : state)
    for (int y = 0; y < kH; y += 8) moDraw::SysFontPrint(e, 0, y, "%079d", y);
  state.SetItemsProcessed(int64_t(state.iterations()) * (kH / 8) * 80);
}
BENCHMARK(SystemFontScreen)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

void LinesAndEllipses(benchmark::State& state) {
  const bool wide = state.range(0) == 32;
  Screen s(int(state.range(0)));
  Engine& e = *s.engine;
  if (!s.ok) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    // The lock and the draw calls must be of the same depth, so both follow `wide`.
    wide ? moDraw::LockBackBuffer32(e) : moDraw::LockBackBuffer16(e);
    for (int i = 0; i < 100; ++i) {
      if (wide) {
        moDraw::DrawLineAdd32(e, i, 0, kW - 1 - i, kH - 1, 0x102030, 1);
        // At i = 0 the bounds are the screen, 0, 0, 640, 480; at i = 99 they are -99000, -99000,
        // 99640, 99480, so nearly all of these ellipses reach far beyond the screen.
        moDraw::DrawEllipse32(e, -i * 1000, -i * 1000, kW + i * 1000, kH + i * 1000, 0xFFFFFF, 1);
      } else {
        moDraw::DrawLineAdd16(e, i, 0, kW - 1 - i, kH - 1, 0x102030, 1);
        moDraw::DrawEllipse16(e, -i * 1000, -i * 1000, kW + i * 1000, kH + i * 1000, 0xFFFFFF, 1);
      }
    }
    moDraw::UnlockBackBuffer(e);
  }
  // 100 lines and 100 ellipses make 200 items an iteration.
  state.SetItemsProcessed(int64_t(state.iterations()) * 200);
}
BENCHMARK(LinesAndEllipses)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
