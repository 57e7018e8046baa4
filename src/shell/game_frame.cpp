#include "engine.h"
#include "media/draw/mo_draw.h"
#include "shell/frames.h"
#include "shell/shutdown.h"

namespace {

// Waits until a frame time has passed since the last present, in the way `sSleepW` asks:
// one Sleep of the rest, repeated Sleep(0), or a busy wait.
void WaitFrameTime(Engine& e, uint32_t frameMs) {
  platform::Clock& clock = *e.platform.clock;
  uint32_t start = e.draw.LastPresentTime;
  for (;;) {
    uint32_t passed = platform::Elapsed(clock.Now(), start);
    if (passed >= frameMs) break;
    if (e.script.sSleepW == 1)
      clock.Sleep(frameMs - passed);
    else if (e.script.sSleepW == 0)
      clock.Sleep(0);
  }
}

}  // namespace

void RunGameFrame(Engine& e) {
  if (e.script.sRefrsh != 0) {
    static constexpr uint32_t kFrameTimes[3] = {17, 16, 17};
    uint32_t frameMs = e.script.sRfMode ? 14 : kFrameTimes[e.draw.PaceIndex];
    e.draw.PaceIndex = (e.draw.PaceIndex + 1) % 3;
    WaitFrameTime(e, frameMs);
    e.draw.LastPresentTime = e.platform.clock->Now();
    moDraw::Present(e);
  }
  if (e.shell.QuitFlag) {
    ReleaseGameSystem(e);
    ShutdownEngine(e);
  }
}
