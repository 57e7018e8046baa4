#include "shell/scene_load_turn.h"

#include <algorithm>
#include <cstdio>

#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/mo_draw.h"
#include "media/error_box.h"
#include "save/save_state.h"
#include "scene/carry_over.h"
#include "scene/color_keys.h"
#include "scene/scene_loader.h"
#include "shell/requested_save.h"
#include "shell/shutdown.h"

namespace {

void Shutdown(Engine& e) {
  ReleaseGameSystem(e);
  ShutdownEngine(e);
}

// A Windows colour value, red in the low byte.
int32_t ColorRef(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<int32_t>(r | (g << 8) | (b << 16));
}

// After the load: a "-reload" restores the temporary state, else a requested load its slot.
void ApplyPendingLoad(Engine& e) {
  ShellState& sh = e.shell;
  if (sh.ReloadPending) {
    if (!LoadState(e, kTempStateFile)) {
      ShowMessage(e, "一時退避データの読込みに失敗しました。\nアプリケーションを終了します。");
      sh.QuitFlag = 1;
    }
    sh.ReloadPending = 0;
  } else if (sh.LoadRequest) {
    if (!LoadState(e, nullptr)) {
      ShowMessage(e, "データの読込みに失敗しました。\nアプリケーションを終了します。");
      sh.QuitFlag = 1;
    }
    sh.LoadRequest = 0;
  }
}

}  // namespace

void ApplySceneColorKeys(Engine& e) {
  const ScreenSettings& ss = e.objects.Screen;
  ApplyColorKeys(e, ss.ColorKeyMode, ColorRef(ss.KeyRed, ss.KeyGreen, ss.KeyBlue));
}

void ApplySceneClip(Engine& e) {
  const ScreenSettings& ss = e.objects.Screen;
  // The rectangle that cameras, layers, emitters and the drawing commands clip inside of.
  e.draw.ScreenLimit = {ss.Left, ss.Top, ss.Right, ss.Bottom};
  moDraw::SetClip(e, std::max(ss.Left, 0), std::max(ss.Top, 0),
                  std::min(ss.Right, e.draw.BackSurfaceWidth),
                  std::min(ss.Bottom, e.draw.BackSurfaceHeight));
  if (e.script.s3DFlg) mo4D::SetViewport(e, ss.Left, ss.Top, ss.Right, ss.Bottom);
}

void RunSceneLoadTurn(Engine& e) {
  ShellState& sh = e.shell;
  sh.BusyFlag = 1;
  int r = LoadSceneStep(e);
  if (r == 0) {
    moDraw::Present(e);  // the loading screen drawn into the back buffer
    return;
  }
  if (r < 0) {
    sh.SceneChangePending = 0;
    char text[256];
    std::snprintf(
        text, sizeof text,
        "シーン:#%d のイベントファイルの呼び出しに失敗しました。\nアプリケーションを終了します。",
        e.script.sScene);
    ShowMessage(e, text);
    Shutdown(e);
    return;
  }

  CreateObjectFlats(e);
  RestoreObjectState(e);
  ApplySceneColorKeys(e);
  ApplySceneClip(e);
  ApplyPendingLoad(e);
  sh.SceneChangePending = 0;
  if (sh.QuitFlag) {
    Shutdown(e);
    return;
  }
  // A save asked in the frame that asked for this scene holds this scene, as it has loaded.
  WriteHeldSave(e);
  sh.BusyFlag = 0;
}
