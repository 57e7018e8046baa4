/*
 * Takes the program from its command line into the main loop. StartProgram reads the options, the
 * scene file and its settings, then chooses the display mode and creates the window. The order
 * matters: a colour option overrides the file's setting, and the display needs the final size and
 * depth.
 */
#include "shell/win_main.h"

#include <ctime>

#include "engine.h"
#include "media/draw/mo_draw.h"
#include "media/error_box.h"
#include "platform/library/library.h"
#include "shell/display_mode.h"
#include "shell/frame_pacing.h"
#include "shell/main_loop.h"
#include "shell/options.h"
#include "shell/pxtone.h"
#include "shell/settings.h"

std::string GetProgramDirectory(Engine& e, int /*flag*/) {
  // Where the player's own program is, not the game: nothing of the game folder is code.
  (void)e;
  std::string dir = platform::ProgramDirectory().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// A failed start does not stop here: InitFailed is set, AppState still becomes 1, and the first
// start-up turn shuts down.
void InitScreen(Engine& e) {
  if (e.script.sColor == 1) {
    e.draw.ColorDepth = 32;
    e.draw.FallbackDepth1 = 24;
  } else {
    e.draw.ColorDepth = 16;
    e.draw.FallbackDepth1 = 0;
  }
  if (moDraw::Screen(e, e.shell.ScreenWidth, e.shell.ScreenHeight, 1) == 0) {
    ShowMessage(e, "スクリーンの初期化に失敗しました。\nアプリケーションを終了します。");
    e.shell.InitFailed = 1;
  }
  e.shell.AppState = 1;
}

bool StartProgram(Engine& e, const std::string& fullCommandLine, const std::string& arguments) {
  ShellState& sh = e.shell;
  sh.CommandLine = arguments;
  sh.ProgramPath = FindProgramPath(fullCommandLine);

  sh.BusyFlag = 1;
  e.script.sReload = 0;
  BindPxtone(e);
  ReadOptions(e);

  ReadSceneFile(e, "scene.scn");
  // Defaults for settings the scene file does not have; they must precede ApplyGlobalSettings,
  // which would otherwise be overwritten.
  sh.ScreenWidth = 640;
  sh.ScreenHeight = 480;
  sh.AskFullScreen = 1;
  e.script.sColor = 0;
  SetAngleSteps(e.angles, 256);
  if (sh.QuitFlag) return false;

  ApplyGlobalSettings(e);
  if (sh.OptColor == 1) e.script.sColor = 0;
  if (sh.OptColor == 2) e.script.sColor = 1;

  platform::DesktopInfo desktop = e.platform.window->Desktop();
  sh.DesktopBitDepth = desktop.bitsPerPixel;
  ChooseDisplayMode(e, desktop);

  if (!e.platform.window->Create(MakeWindowSpec(e, desktop))) return false;
  sh.WindowCreated = 1;

  // Holds only until InitGameSystem, which seeds the generator with 1.
  e.random.Seed(static_cast<uint32_t>(std::time(nullptr)));
  e.platform.window->DisableTextInput();
  InitScreen(e);
  ResetFrameClock(e);
  return true;
}

int WinMain(Engine& e, const std::string& fullCommandLine, const std::string& arguments) {
  if (!StartProgram(e, fullCommandLine, arguments)) return 0;
  return RunMainLoop(e);
}
