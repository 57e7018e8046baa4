#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/desktop_window.h"
#include "media/draw/mo_draw.h"
#include "media/draw/pixel_format.h"
#include "media/error_box.h"
#include "media/input/mo_system.h"
#include "media/music/mo_music.h"
#include "media/net/network.h"
#include "media/sound/mo_sound.h"
#include "platform/text/text_encoding.h"

namespace moDraw {

namespace {

constexpr const char* kWhere = "moDraw::Screen";

int Fail(Engine& e, const char* text) {
  ShowError(e, kWhere, text);
  return 0;
}

// Full screen: the first display mode of the fallback steps that the device accepts.
bool SetDisplayMode(Engine& e, int w, int h) {
  State& d = e.draw;
  ShellState& sh = e.shell;
  platform::Display& display = *e.platform.display;
  const int depth = d.ColorDepth;
  auto tryMode = [&](int mw, int mh, int bits, int refresh) {
    if (!display.SetMode({mw, mh, bits, refresh})) return false;
    d.ColorDepth = bits;
    return true;
  };
  if (tryMode(w, h, depth, 60) || tryMode(w, h, depth, 0)) return true;
  if (d.FallbackDepth1 != 0) {
    if (tryMode(w, h, d.FallbackDepth1, 0)) return true;
    if (d.FallbackDepth2 != 0 && tryMode(w, h, d.FallbackDepth2, 0)) return true;
  }
  if (w == 320 && h == 240 && tryMode(640, 480, depth, 60)) {
    sh.DisplayWidth = 640;
    sh.DisplayHeight = 480;
    return true;
  }
  if (((w == 512 && h == 384) || (w == 256 && h == 192)) && tryMode(1024, 768, depth, 60)) {
    sh.DisplayWidth = 1024;
    sh.DisplayHeight = 768;
    return true;
  }
  if (w <= 800 && h <= 600 && tryMode(800, 600, depth, 60)) {
    if (w <= 400 && h <= 300) {
      sh.DisplayWidth = 2 * w;
      sh.DisplayHeight = 2 * h;
    }
    return true;
  }
  return false;
}

// The four internal objects: the back buffer's size, system memory, keyed with colour 0.
bool MakeInternalObjects(Engine& e, int w, int h) {
  static constexpr struct {
    const char* name;
    const char* failure;
  } kInternal[kInternalSlots] = {
      {"内部用１", "Bufferスプライトが生成できません"},
      {"内部用２", "Screenスプライトが生成できません"},
      {"内部用３", "Fontスプライトが生成できません"},
      {"内部用４", "Fontバッファスプライトが生成できません"},
  };
  State& d = e.draw;
  for (int i = 0; i < kInternalSlots; ++i) {
    auto surface = std::make_unique<platform::Surface>(w, h, d.BackBuffer->Format());
    if (surface->Width() != w || surface->Height() != h) return Fail(e, kInternal[i].failure);
    SetSurfaceColorKey(*surface, 0);
    ImageObject& o = d.ImageObjectTable[size_t(i)];
    o.surface = std::move(surface);
    o.name = platform::Utf8ToCp932(kInternal[i].name);
    o.source = 0;
    o.kind = kDriverPlaced;
    o.key = 0;
    o.width = uint16_t(w);
    o.height = uint16_t(h);
  }
  return true;
}

}  // namespace

int Screen(Engine& e, int width, int height, int /*placement*/) {
  State& d = e.draw;
  ShellState& sh = e.shell;
  platform::Display& display = *e.platform.display;
  if (width == -1) {
    width = sh.WindowClientWidth;
    height = sh.WindowClientHeight;
  }
  d.BackSurfaceWidth = width;
  d.BackSurfaceHeight = height;
  if (sh.DisplayWidth == 0) sh.DisplayWidth = width;
  if (sh.DisplayHeight == 0) sh.DisplayHeight = height;
  d.ClipRect = {0, 0, width, height};

  // The device test only says whether the device can draw in 3D.
  d.Hardware3DFound = display.Has3D() ? 1 : 0;

  const bool fullScreen = sh.FullScreenFlag != 0;
  if (!display.Open(fullScreen)) return Fail(e, "DirectDrawが使用できません");
  d.DirectDraw = true;

  if (fullScreen) {
    if (!SetDisplayMode(e, width, height)) return Fail(e, "解像度が変更できません");
    d.ModeSet = true;
  } else {
    d.ColorDepth = GetDisplayBitDepth(e);
  }

  if (display.FreeVideoMemory() == 0)
    ShowError(e, kWhere,
              "VRAMが確保できませんでした\nDirectXが正常に動作していない可能性があります");

  d.PrimaryExists = true;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    return Fail(e, "裏画面が生成できません");
  platform::PixelFormat format =
      d.ColorDepth == 16 ? platform::PixelFormat::Rgb565 : platform::PixelFormat::Xrgb8888;
  d.BackBuffer = std::make_unique<platform::Surface>(width, height, format);
  d.BackSurface = d.BackBuffer.get();

  if (!fullScreen) d.WindowClipper = true;

  if (!MakeInternalObjects(e, width, height)) return 0;

  d.StretchSupported = display.CanStretch() ? 1 : 0;

  DerivePixelFormat(d, d.BackBuffer->Masks());
  FillRotationSineTable(d);

  for (int i = kInternalSlots; i < kImageSlots; ++i) {
    ImageObject& o = d.ImageObjectTable[size_t(i)];
    o = ImageObject{};
  }

  d.PresentSrcRect = {0, 0, width, height};
  sh.PresentDestRect = {sh.ClientOriginX, sh.ClientOriginY, sh.ClientOriginX + sh.DisplayWidth,
                        sh.ClientOriginY + sh.DisplayHeight};
  d.Started = true;

  // The other device layers start in this order once the display stands; their failures
  // leave them without a device and never stop the display.
  mo4D::Init(e);
  moSound::Init(e);
  moMusic::Init(e);
  moMusic::ResetCdTracks(e);
  moSystem::Init(e);
  InitFonts(e);
  moSystem::ResetJoysticks(e);
  ResetNetwork(e);
  return 1;
}

namespace {

void ShowBackBuffer(Engine& e) {
  State& d = e.draw;
  if (!d.PrimaryExists || !d.BackBuffer) return;
  const ShellState& sh = e.shell;
  // The destination is kept in desktop coordinates; the display takes the client area's.
  platform::Rect dest = sh.PresentDestRect;
  dest.left -= sh.ClientOriginX;
  dest.right -= sh.ClientOriginX;
  dest.top -= sh.ClientOriginY;
  dest.bottom -= sh.ClientOriginY;
  platform::BlitResult r = e.platform.display->Present(*d.BackBuffer, d.PresentSrcRect, dest);
  if (r == platform::BlitResult::Lost) RestoreSurfaces(e);
  if (r == platform::BlitResult::Ok) ++d.Presents;
}

// A screen whose blanks fall in step with 60 a second: within 1 Hz of a multiple of 60. An
// unknown rate counts as one.
bool InStepWithSixty(int rate) {
  if (rate <= 0) return true;
  const int off = rate % 60;
  return rate >= 59 && (off <= 1 || off >= 59);
}

// The blank clock's origin moved to the start of the 50 ms cycle that holds `time`: the ticks
// stay where they were, and the rest, 0 to 49 ms, is returned.
uint32_t BlankClockCycle(State& d, uint32_t time) {
  if (!d.BlankClockStarted) {
    d.BlankClockStarted = true;
    d.BlankClockOrigin = time;
  }
  const int64_t since = static_cast<int32_t>(time - d.BlankClockOrigin);
  const int64_t cycles = since >= 0 ? since / 50 : -((-since + 49) / 50);
  d.BlankClockOrigin += static_cast<uint32_t>(cycles * 50);
  return static_cast<uint32_t>(since - cycles * 50);
}

// Tick k of the blank clock falls at the whole millisecond k x 50 / 3 from its origin.
uint32_t BlankTickAt(const State& d, uint32_t k) { return d.BlankClockOrigin + k * 50 / 3; }

// Every game of this engine counts frames, and the frame time with vertical sync leaves the
// last alignment to the blank: on a 75 or 144 Hz screen the first blank after it comes too
// late for 60 frames a second. There the wait is for the next tick of a 60 Hz clock of our
// own, and the present then goes out without the screen's sync.
bool WaitForBlank(Engine& e) {
  if (!WaitsForBlankClock(e)) return e.platform.display->WaitForVerticalBlank();
  platform::Clock& clock = *e.platform.clock;
  platform::SleepUntil(clock, NextBlankTick(e, clock.Now()));
  return true;
}

}  // namespace

void Present(Engine& e) {
  if (!e.draw.PrimaryExists) return;
  if (e.script.sRfMode && !WaitForBlank(e)) return;
  ShowBackBuffer(e);
}

bool WaitsForBlankClock(Engine& e) { return !InStepWithSixty(e.platform.display->RefreshRate()); }

uint32_t NextBlankTick(Engine& e, uint32_t time) {
  // The first k with k x 50 / 3 at or after the rest of the cycle.
  const uint32_t rest = BlankClockCycle(e.draw, time);
  return BlankTickAt(e.draw, (rest * 3 + 49) / 50);
}

uint32_t LastBlankTick(Engine& e, uint32_t time) {
  // The last k with k x 50 / 3 below the rest of the cycle plus one millisecond.
  const uint32_t rest = BlankClockCycle(e.draw, time);
  return BlankTickAt(e.draw, (rest * 3 + 52) / 50 - 1);
}

void PresentOnBlankTick(Engine& e) {
  if (e.draw.PrimaryExists) ShowBackBuffer(e);
}

void Repaint(Engine& e) { ShowBackBuffer(e); }

// Message boxes are windows of their own here: nothing has to be switched.
void FlipToGDISurface(Engine&) {}

void Release(Engine& e) {
  State& d = e.draw;
  if (!d.DirectDraw) return;
  for (ImageObject& o : d.ImageObjectTable) {
    if (!o.surface) continue;
    o = ImageObject{};
  }
  d.WindowClipper = false;
  d.PrimaryExists = false;
  d.BackSurface = nullptr;
  d.BackBuffer.reset();
  if (d.ModeSet) {
    e.platform.display->RestoreMode();
    d.ModeSet = false;
  }
  e.platform.display->Close();
  d.DirectDraw = false;
  d.Started = false;
}

}  // namespace moDraw
