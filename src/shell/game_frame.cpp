#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/mo_draw.h"
#include "objects/update_objects.h"
#include "shell/frame_pacing.h"
#include "shell/frames.h"
#include "shell/input_latch.h"
#include "shell/requested_save.h"
#include "shell/scene_load_turn.h"
#include "shell/shutdown.h"

namespace {

// Every object updates and draws inside the 3D scene when there is one.
void RunFrameBody(Engine& e) {
  ShellState& sh = e.shell;
  moDraw::ClearScreen(e);
  e.d3d.BoundTexture = 0xFFFF;
  if (mo4D::BeginScene(e)) {
    UpdateObjects(e);
    if (e.script.sScrOut != 0) {
      const ScreenSettings& ss = e.objects.Screen;
      mo4D::DrawScreenFade(e, ss.Left, ss.Top, ss.Right, ss.Bottom, e.script.sScrOut);
    }
    mo4D::EndScene(e);
  } else {
    UpdateObjects(e);
  }
  ClearOneFrameInputs(e);
  SaveAfterFrameBody(e);
  sh.InRender = 1;
}

// A display or colour change relaunches the program with the running game saved. While a
// scene change is pending the save would pair the new scene's number with the old scene's
// objects, so the request waits until the new scene has loaded.
void ActOnDisplayChange(Engine& e) {
  ShellState& sh = e.shell;
  if (sh.ScreenChangeRequest <= 0 && sh.ColorChangeRequest <= 0) return;
  if (sh.SceneChangePending) return;
  SaveTempState(e);
  RestartWithScreenMode(e, sh.ScreenChangeRequest, sh.ColorChangeRequest);
}

}  // namespace

void RunGameFrame(Engine& e) {
  ShellState& sh = e.shell;
  if (sh.SceneChangePending) {
    RunSceneLoadTurn(e);
    return;
  }

  LatchMouse(e);
  DrainInputQueue(e);
  CountHeldInputs(e);
  if (!sh.InRender && !sh.TempSaved) RunFrameBody(e);

  ChooseFrameTime(e);
  if (e.script.sRefrsh != 0) PaceAndPresent(e);
  sh.InRender = 0;

  if (sh.QuitFlag) {
    ReleaseGameSystem(e);
    ShutdownEngine(e);
    return;
  }
  ActOnDisplayChange(e);
}
