#include "shell/requested_save.h"

#include <utility>

#include "engine.h"
#include "save/save_state.h"

namespace {

// The file the save request named; without one, the current slot's.
std::string RequestedFile(const Engine& e) {
  const ShellState& sh = e.shell;
  return sh.SaveRequestFile.empty() ? SaveFileName(e, sh.SaveSlot) : sh.SaveRequestFile;
}

void TakeRequest(ShellState& sh) {
  sh.SaveRequest = 0;
  sh.SaveRequestFile.clear();
  sh.HeldSaveAsAsked = {};
}

// The scene whose objects the table holds, 0 when unknown: `sScene` names the next scene
// once a change is asked for.
int32_t SceneOfObjects(const Engine& e) {
  return e.shell.SceneChangePending ? e.scene.LoadedScene : e.script.sScene;
}

}  // namespace

void SaveAfterFrameBody(Engine& e) {
  ShellState& sh = e.shell;
  if (!sh.SaveRequest) return;
  const int32_t objects = SceneOfObjects(e);
  const int32_t scene = objects > 0 ? objects : e.script.sScene;
  std::vector<uint8_t> bytes;
  const bool complete = RunningGameFile(e, scene, bytes);
  // A change to another scene: the save waits for the new scene, so that the file holds the
  // scene the game goes on in, whole. The asking frame's game is kept in case it never stands.
  if (sh.SceneChangePending && !sh.LoadRequest && e.script.sScene != objects) {
    if (complete) sh.HeldSaveAsAsked = std::move(bytes);
    return;
  }
  const bool written = complete && WriteSaveFile(e, RequestedFile(e), bytes);
  TakeRequest(sh);  // a failed save is not reported
  // The load's file may be the one just written: the scene to load is the one it now holds.
  if (written && sh.LoadRequest) {
    int32_t saved = 0;
    const std::string load =
        sh.LoadFileName.empty() ? SaveFileName(e, sh.SaveSlot) : sh.LoadFileName;
    if (SavedSceneNumber(e, load, saved) && saved > 0) e.script.sScene = saved;
  }
}

void WriteHeldSave(Engine& e) {
  ShellState& sh = e.shell;
  if (!sh.SaveRequest) return;
  SaveState(e, RequestedFile(e).c_str());
  TakeRequest(sh);
}

void WriteHeldSaveAsAsked(Engine& e) {
  ShellState& sh = e.shell;
  if (!sh.SaveRequest) return;
  if (!sh.HeldSaveAsAsked.empty()) WriteSaveFile(e, RequestedFile(e), sh.HeldSaveAsAsked);
  TakeRequest(sh);
}
