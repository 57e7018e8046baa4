#include "shell/main_loop.h"

#include "engine.h"
#include "media/input/mo_system.h"
#include "media/music/mo_music.h"
#include "platform/process/stop_signals.h"
#include "shell/frames.h"
#include "shell/window_proc.h"

namespace {

// The DirectMusic tune has no end notification: once a second ask whether it still plays.
void PollMidiEnd(Engine& e) {
  moMusic::State& m = e.music;
  if (!m.DirectMusicReady || !m.MidiPlaying || m.MidiLoop) return;
  uint32_t now = e.platform.clock->Now();
  if (static_cast<int32_t>(now - e.shell.MidiPollTime) < 0) return;
  if (!moMusic::SegmentPlaying(e)) {
    moMusic::Stop(e);
    m.MusicEnded = 1;
  }
  e.shell.MidiPollTime = e.platform.clock->Now() + 1000;
}

// Shows the system cursor outside the client area and hides it over the game.
void UpdateCursorVisibility(Engine& e) {
  ShellState& sh = e.shell;
  if (sh.FullScreenFlag) return;
  platform::Point p = e.platform.window->GetCursorPos();
  bool inside = p.x >= sh.ClientOriginX && p.y >= sh.ClientOriginY &&
                p.x < sh.ClientOriginX + sh.WindowClientWidth &&
                p.y < sh.ClientOriginY + sh.WindowClientHeight;
  if (inside && sh.CursorVisible) {
    e.platform.window->ShowCursor(false);
    sh.CursorVisible = 0;
  } else if (!inside && !sh.CursorVisible) {
    e.platform.window->ShowCursor(true);
    sh.CursorVisible = 1;
  }
}

}  // namespace

LoopTurn RunLoopTurn(Engine& e) {
  ShellState& sh = e.shell;
  platform::Window& window = *e.platform.window;
  // A stop signal asks for the shutdown the close box starts.
  if (platform::TakeStopRequest()) window.PostMessage({platform::WM_CLOSE, 0, 0});
  platform::Msg msg;
  while (window.PeekMessage(msg)) {
    if (msg.message == platform::WM_QUIT) {
      sh.ExitCode = static_cast<int>(msg.wParam);
      return LoopTurn::Quit;
    }
    WindowProc(e, msg);
  }

  if ((!sh.AppActive && !(sh.WindowFlags & 2)) || !sh.NotMinimised) {
    window.WaitMessage();
    return LoopTurn::Waited;
  }

  platform::Clock& clock = *e.platform.clock;
  sh.FrameDelta = static_cast<float>(platform::Elapsed(clock.Now(), sh.LastFrameTime) * 0.001);
  sh.LastFrameTime = clock.Now();

  moSystem::PollInput(e);
  sh.FrameNow = clock.Now();
  if (sh.AppState == 1)
    RunStartupFrame(e);
  else if (sh.AppState == 2)
    RunGameFrame(e);

  PollMidiEnd(e);
  // MCI plays that ended on the mixer's side come back as window messages.
  moMusic::PostMciNotifications(e);

  sh.MouseLeftClicked = 0;
  sh.MouseRightClicked = 0;
  sh.MouseLeftDouble = 0;
  sh.MouseRightDouble = 0;

  UpdateCursorVisibility(e);
  return LoopTurn::Frame;
}

int RunMainLoop(Engine& e) {
  while (RunLoopTurn(e) != LoopTurn::Quit) {
  }
  return 0;
}
