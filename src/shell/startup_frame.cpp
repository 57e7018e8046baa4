/*
 * Runs the loop turns between the opening of the display and the running game. The first turn
 * tests the 3D device, builds the game system and presents a cleared screen; the next one shuts
 * down or settles which scene to load and sets AppState to 2. Failures travel between the steps in
 * QuitFlag and InitFailed. sColor and s3DFlg must be settled before InitGameSystem, which chooses
 * the drawing tables and the fade flat by them.
 */
#include <cstdio>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/mo_draw.h"
#include "media/error_box.h"
#include "objects/draw_table.h"
#include "objects/object_tables.h"
#include "objects/tile_draw_types.h"
#include "particles/emitter_update.h"
#include "particles/particle_draw.h"
#include "particles/particle_motion.h"
#include "platform/text/text_encoding.h"
#include "save/save_state.h"
#include "script/command_table.h"
#include "script/handed_down.h"
#include "script/variables.h"
#include "shell/frames.h"
#include "shell/shutdown.h"

namespace {

void Shutdown(Engine& e) {
  ReleaseGameSystem(e);
  ShutdownEngine(e);
}

// Whether the 3D device renders: one empty scene begun, cleared and ended.
void Test3D(Engine& e) {
  if (e.shell.CommandLine.find("-no3d") != std::string::npos) {
    e.script.s3DFlg = 0;
    return;
  }
  e.d3d.BoundTexture = 0xFFFF;
  if (mo4D::BeginScene(e)) {
    e.script.s3DFlg = 1;
    mo4D::Clear(e);
    mo4D::EndScene(e);
  } else {
    e.script.s3DFlg = 0;
  }
}

// The scene saved in the temporary-state file: its first word. False when unreadable.
bool ReadSavedSceneNumber(Engine& e, int32_t& scene) {
  BudgetLease loading(e.budget);
  std::vector<uint8_t> bytes;
  // LoadI32 needs four bytes, so a shorter file counts as unreadable too.
  if (ReadSaveFile(e, kTempStateFile, loading, bytes) != ReadResult::Ok || bytes.size() < 4)
    return false;
  scene = LoadI32(bytes.data());
  return true;
}

// Leaves scene 1 pending, so that scene loads first unless RunStartupFrame puts a saved scene
// number in its place.
void ResetGlobalGameState(Engine& e) {
  ShellState& sh = e.shell;
  ScriptState& s = e.script;
  sh.SceneChangePending = 1;
  s.sScene = 1;
  sh.LoadRequest = 0;
  sh.SaveRequest = 0;
  s.sRefrsh = 1;
  s.sFrmSkp = 0;
  s.sLoadIf = 0;
  s.sScrOut = 0;
  s.sHitCom = 0.999f;
  s.sSleepT = 14;
  s.sMse_LC = s.sMse_RC = s.sMse_LP = s.sMse_RP = s.sMse_LD = s.sMse_RD = 0;
  s.ReplayInputFlags.fill(0);
  for (moSystem::JoystickState& j : e.input.JoystickStates) {
    j.Axes[0] = j.Axes[1] = 0;
    j.Buttons.fill(0);
    // Each button starts on its own bit: button 0 has mask 1, button 3 has mask 8.
    for (size_t k = 0; k < j.ButtonMasks.size(); ++k) j.ButtonMasks[k] = 1u << k;
  }
  s.GlobalVars.fill(0);
}

// A failure here only shows a message, with the library's own reason when it gives one; start-up
// goes on.
void ReadyPxtone(Engine& e) {
  PxtoneApi& px = e.shell.pxtone;
  if (!px.Bound() || !px.Ready) return;
  if (px.Ready(nullptr, 2, 22050, 16, 0.1f, 1, nullptr)) return;
  const char* why = px.GetLastError ? px.GetLastError() : nullptr;
  char text[512];
  std::snprintf(text, sizeof text, "ORV: pxtoneの初期化に失敗しました。: pxtone: %s",
                why ? why : "");
  ShowMessage(e, text);
}

}  // namespace

void InitGameSystem(Engine& e) {
  ShellState& sh = e.shell;
  ScriptState& s = e.script;
  sh.QuitFlag = 0;
  sh.InitFailed = 0;
  sh.GameSystemReleased = 0;
  e.objects.ObjectTable.clear();
  e.objects.Counts = ObjectCounts{};
  // No scene tables and no carried state yet; the settings records and the device calls stay.
  SceneData fresh;
  // Moved out before e.scene is replaced, because the title loop below still reads these records.
  fresh.SceneTable = std::move(e.scene.SceneTable);
  fresh.Devices = e.scene.Devices;
  e.scene = std::move(fresh);

  s.RandomSeed = 1;
  e.random.Seed(1);
  s.DrawColor = 0;

  InitObjectKindTable(e);
  HandDownParticleRoutines(e);
  InitDrawTable(e);  // 16 or 32 bits by sColor, for the life of the process
  InitMapDrawFnTable(e);
  InitMotionTypeTable(e);
  InitParticleMotionTable(e);
  if (s.sColor != 0)
    SetParticleDrawTable32(e);
  else
    SetParticleDrawTable16(e);
  InitCommandTable(e);
  InitVarGetterTable(e);
  InitVarSetterTable(e);
  HandDownScriptRoutines(e);

  BuildAngleTables(e.angles);  // 128, 64, 32, 16 and 8 directions

  // The work image is a square with the screen's width as its side: 640 x 640 for a 640 x 480
  // screen.
  e.draw.WorkImage = moDraw::CreateObject(e, sh.ScreenWidth, sh.ScreenWidth, 1);
  e.draw.WorkImageSide = sh.ScreenWidth;
  sh.SysFontImage = moDraw::LoadObject(e, "SYSFONT", 2);
  // QuitFlag was cleared at the top, so a value here was raised during this set-up. The caller
  // tests the flag again and shuts down.
  if (sh.QuitFlag) return;

  ResetGlobalGameState(e);

  // The last title record wins, as it does in ApplyGlobalSettings.
  for (const SceneRecord& r : e.scene.SceneTable) {
    if (r.scene == 0 && r.code == kSettingTitle)
      e.platform.window->SetTitle(platform::Cp932ToUtf8(r.Text()));
  }
  if (s.s3DFlg) sh.FadeFlat = mo4D::Flat::Create(e);
  if (sh.OptNoVsync) s.sRfMode = 0;
  ReadyPxtone(e);
}

void RunStartupFrame(Engine& e) {
  ShellState& sh = e.shell;
  if (!sh.StartupFrameDone) {
    // Must be tested before InitGameSystem, which clears InitFailed and would hide a display that
    // did not start.
    if (sh.InitFailed) {
      Shutdown(e);
      return;
    }
    Test3D(e);
    InitGameSystem(e);
    moDraw::ClearScreen(e);
    moDraw::Present(e);
    if (sh.QuitFlag) Shutdown(e);
    sh.StartupFrameDone = 1;
    return;
  }

  if (sh.QuitFlag || sh.InitFailed) {
    Shutdown(e);
    return;
  }
  if (sh.ReloadPending) {
    int32_t scene = 0;
    if (!ReadSavedSceneNumber(e, scene)) {
      ShowMessage(e, "一時退避データの読込みに失敗しました。\nアプリケーションを終了します。");
      Shutdown(e);
      return;
    }
    // A saved number of 0 or less keeps scene 1, already pending from the first turn.
    if (scene > 0) {
      e.script.sScene = scene;
      sh.SceneChangePending = 1;
    }
  }
  // A window runs without vertical sync.
  if (e.script.sScreen == 0 && !sh.OptNoVsync) e.script.sRfMode = 0;
  sh.AppState = 2;
}
