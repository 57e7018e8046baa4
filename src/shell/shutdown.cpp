#include "shell/shutdown.h"

#include <cmath>
#include <cstdio>

#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/mo_draw.h"
#include "media/input/mo_system.h"
#include "media/music/mo_music.h"
#include "media/net/network.h"
#include "media/sound/mo_sound.h"
#include "save/save_state.h"
#include "scene/scene_loader.h"
#include "shell/pxtone.h"
#include "shell/requested_save.h"

void ReleaseGameSystem(Engine& e) {
  ShellState& sh = e.shell;
  // Every way out passes here: a save still waiting for its scene is not lost.
  WriteHeldSaveAsAsked(e);
  sh.ShutdownStarted = 1;
  if (sh.GameSystemReleased || sh.InitFailed) return;
  FreeSceneData(e);
  e.scene.SceneTable.clear();
  // The images made at the game system's start; 0 is no image (slots 0 to 3 are internal).
  if (e.draw.WorkImage > 0) moDraw::ReleaseObject(e, e.draw.WorkImage);
  if (sh.SysFontImage > 0) moDraw::ReleaseObject(e, sh.SysFontImage);
  e.draw.WorkImage = 0;
  sh.SysFontImage = 0;
  e.scene.Carried = {};
  if (sh.FadeFlat > 0) mo4D::Flat::Release(e, sh.FadeFlat);
  sh.FadeFlat = -1;
  ReleasePxtone(e);
  sh.GameSystemReleased = 1;
}

int ShutdownEngine(Engine& e) {
  ShellState& sh = e.shell;
  if (sh.ShutdownDone) return 1;
  ReleaseGameSystem(e);
  sh.ShutdownDone = 1;

  moMusic::Release(e);
  LeaveNetSession(e);
  mo4D::Release(e);
  moSystem::Release(e);
  moDraw::ReleaseFonts(e);
  moSound::Release(e);
  moDraw::Release(e);

  if (sh.CloseState == 0) e.platform.window->PostMessage({platform::WM_CLOSE, 0, 0});
  sh.CloseState = 2;
  return 1;
}

bool SaveTempState(Engine& e) {
  ShellState& sh = e.shell;
  // Once written it stays: the game stops where it was saved and a second save would only
  // store the same state again. While a scene loads or waits to, or once the shutdown has
  // begun, there is no whole game to store.
  if (sh.TempSaved) return true;
  if (sh.BusyFlag || sh.SceneChangePending || sh.ShutdownStarted) return false;
  if (SaveState(e, kTempStateFile)) sh.TempSaved = 1;
  return sh.TempSaved != 0;
}

namespace {

const char* ModeWord(const Engine& e, int mode) {
  static const char* const kWords[] = {"full", "window", "w2", "w3", "w4", "wh", "wq"};
  if (mode == 0) {
    if (e.shell.FullScreenFlag) return "full";
    int opt = e.shell.OptWindowMode;
    return opt >= 3 && opt <= 7 ? kWords[opt - 1] : "window";
  }
  return mode >= 1 && mode <= 7 ? kWords[mode - 1] : "full";
}

}  // namespace

std::string BuildRelaunchCommandLine(const Engine& e, int mode, int colour) {
  const ShellState& sh = e.shell;
  std::string line = sh.ProgramPath;
  line += " -reload -wm ";
  line += ModeWord(e, mode);
  int c = colour != 0 ? colour : sh.OptColor;
  if (c != 0) line += c == 2 ? " -color 32" : " -color 16";
  if (sh.OptRefreshGiven) line += e.script.sRfMode == 1 ? " -ws vsync" : " -ws novsync";
  if (sh.WindowFlags & 2) line += " -nostop";
  char number[32];
  if (e.script.sSndVol < 1.0f) {
    std::snprintf(number, sizeof number, " -vs %d",
                  static_cast<int>(std::lround(e.script.sSndVol * 100.0)));
    line += number;
  }
  if (e.script.sAudVol < 1.0f) {
    std::snprintf(number, sizeof number, " -va %d",
                  static_cast<int>(std::lround(e.script.sAudVol * 100.0)));
    line += number;
  }
  return line;
}

void RestartWithScreenMode(Engine& e, int mode, int colour) {
  ShellState& sh = e.shell;
  if (!sh.TempSaved) {
    if (sh.BusyFlag || sh.ShutdownStarted) return;
    if (!SaveTempState(e)) return;
    sh.TempSaved = 1;
  }
  std::string line = BuildRelaunchCommandLine(e, mode, colour);
  ReleaseGameSystem(e);
  ShutdownEngine(e);
  e.platform.process->Relaunch(line);
}
