#include "shell/frame_pacing.h"

#include "engine.h"
#include "media/draw/mo_draw.h"

void ChooseFrameTime(Engine& e) {
  ShellState& sh = e.shell;
  if (e.script.sRfMode != 0) {
    e.script.sSleepT = 14;
    return;
  }
  // The step that ends at 2 lasts 16 ms, those that end at 1 and 0 last 17 ms.
  sh.PaceCounter = (sh.PaceCounter + 1) % 3;
  e.script.sSleepT = sh.PaceCounter == 2 ? 16 : 17;
}

int64_t RemainingFrameTime(Engine& e) {
  uint32_t passed = platform::Elapsed(e.platform.clock->Now(), e.draw.LastPresentTime);
  return static_cast<int64_t>(e.script.sSleepT) - static_cast<int64_t>(passed);
}

namespace {

// Waits by `sSleepW` until `span` ms have passed since `from`: a sleep that ends then,
// repeated Sleep(0), or a busy wait. Compared wide and signed, so a frame that is late, even
// by more than half the clock's range, never waits.
void WaitSince(Engine& e, uint32_t from, int64_t span) {
  platform::Clock& clock = *e.platform.clock;
  auto due = [&] { return span - static_cast<int64_t>(platform::Elapsed(clock.Now(), from)) > 0; };
  switch (e.script.sSleepW) {
    case -1:
      while (due()) {
      }
      break;
    case 0:
      while (due()) clock.Sleep(0);
      break;
    default:
      // One Sleep of the rest overruns by a fraction of a millisecond and, read on a
      // millisecond clock, often by a whole one: the wait ends on time instead. A late frame
      // still gives up its slice, as a Sleep of nothing does.
      if (due())
        platform::SleepUntil(clock, from + static_cast<uint32_t>(span));
      else
        clock.Sleep(0);
      break;
  }
}

// With vertical sync on a screen whose blanks are not in step with 60 a second, the frames
// keep to the display's 60 Hz clock. The frame's tick is the first at or after the last
// frame's tick and the frame time; the frame sleeps to it once and counts as shown at it,
// however late the wake or long the present, so neither pushes a later frame past its
// tick. A frame that comes after its tick is shown at once and counts as shown at the last
// tick before it: the frames after it keep to the ticks that follow.
void PresentOnBlankClock(Engine& e) {
  const uint32_t last = e.draw.LastPresentTime;
  const uint32_t tick = moDraw::NextBlankTick(e, last + static_cast<uint32_t>(e.script.sSleepT));
  const uint32_t span = platform::Elapsed(tick, last);
  const uint32_t now = e.platform.clock->Now();
  const bool late = platform::Elapsed(now, last) > span;
  WaitSince(e, last, span);
  moDraw::PresentOnBlankTick(e);
  e.draw.LastPresentTime = late ? moDraw::LastBlankTick(e, now) : tick;
}

}  // namespace

void WaitFrameTime(Engine& e) { WaitSince(e, e.draw.LastPresentTime, e.script.sSleepT); }

void PaceAndPresent(Engine& e) {
  ShellState& sh = e.shell;
  platform::Clock& clock = *e.platform.clock;
  if (!sh.PresentClockStarted) {
    sh.PresentClockStarted = 1;
    e.draw.LastPresentTime = clock.Now();
  }
  if (e.objects.FrameSkipFlag) {
    e.draw.LastPresentTime = clock.Now();
  } else if (e.script.sRfMode && moDraw::WaitsForBlankClock(e)) {
    PresentOnBlankClock(e);
  } else {
    const uint32_t due = e.draw.LastPresentTime + static_cast<uint32_t>(e.script.sSleepT);
    const bool early = RemainingFrameTime(e) > 0;
    WaitFrameTime(e);
    // The frame is paced from the moment it is shown. Without vertical sync that is when the
    // present is asked for: the time our software present itself takes (instant on the
    // original's display) must not stretch every frame. A frame that waited for its time is
    // shown at that time: how late a busy machine woke the wait moves no later frame. With
    // the screen's own vertical sync the wait for the blank inside the present is part of
    // the pace.
    const uint32_t shown = early ? due : clock.Now();
    moDraw::Present(e);
    e.draw.LastPresentTime = e.script.sRfMode ? clock.Now() : shown;
  }

  uint32_t now = clock.Now();
  if (static_cast<int32_t>(now - sh.FpsTimer) >= 0) {
    e.script.sFpsDat = static_cast<float>(sh.FpsFrameCount * 0.5);
    sh.FpsTimer = clock.Now() + 2000;
    sh.FpsFrameCount = 0;
  }
  if (sh.FpsFrameCount < 999) ++sh.FpsFrameCount;

  if (e.script.sFpsDat > 65 && !sh.OptNoVsync) e.script.sRfMode = 0;
}

void ResetFrameClock(Engine& e) {
  e.shell.FrameDelta = 0;
  e.shell.LastFrameTime = e.platform.clock->Now();
}
