#include "engine.h"
#include "platform/text_encoding.h"
#include "shell/frames.h"
#include "shell/shutdown.h"

void InitGameSystem(Engine& e) {
  e.shell.GameSystemReleased = 0;
  e.random.Seed(1);
  if (!e.shell.WindowTitle.empty())
    e.platform.window->SetTitle(platform::Cp932ToUtf8(e.shell.WindowTitle));
}

void RunStartupFrame(Engine& e) {
  ShellState& sh = e.shell;
  if (sh.InitFailed) {
    ReleaseGameSystem(e);
    ShutdownEngine(e);
    return;
  }
  if (sh.StartupTurn == 0) {
    InitGameSystem(e);
    sh.StartupTurn = 1;
    return;
  }
  // A windowed start runs without vertical sync.
  if (!sh.FullScreenFlag || sh.OptNoVsync) e.script.sRfMode = 0;
  sh.BusyFlag = 0;
  sh.AppState = 2;
}
