/*
 * Binds the optional tune library to the shell's function pointers, all or none, and unloads it
 * again. The module handle is stored last, so Bound() is true only once each pointer is set.
 */
#include "shell/pxtone.h"

#include "engine.h"
#include "media/error_box.h"

void BindPxtone(Engine& e) {
  PxtoneApi& px = e.shell.pxtone;
  px = PxtoneApi{};
  auto& lib = *e.platform.library;
  void* module = lib.Open("pxtone.dll");
  if (!module) return;
  void* fns[12];
  for (int i = 0; i < 12; ++i) {
    fns[i] = lib.Symbol(module, kPxtoneFunctionNames[i]);
    if (!fns[i]) {
      ShowMessage(e, "pxtone.dllを正常に読み込めませんでした。");
      lib.Close(module);
      return;
    }
  }
  // The indexes follow kPxtoneFunctionNames. The casts hide a mismatch from the compiler, so a
  // change to that table's order must be made here too.
  px.Ready = reinterpret_cast<PxtoneApi::ReadyFn>(fns[0]);
  px.Reset = reinterpret_cast<PxtoneApi::ReadyFn>(fns[1]);
  px.Release = reinterpret_cast<PxtoneApi::ReleaseFn>(fns[2]);
  px.TuneLoad = reinterpret_cast<PxtoneApi::TuneLoadFn>(fns[3]);
  px.TuneRelease = reinterpret_cast<PxtoneApi::ReleaseFn>(fns[4]);
  px.TuneStart = reinterpret_cast<PxtoneApi::TuneStartFn>(fns[5]);
  px.TuneFadeout = reinterpret_cast<PxtoneApi::TuneFadeoutFn>(fns[6]);
  px.TuneSetVolume = reinterpret_cast<PxtoneApi::TuneSetVolumeFn>(fns[7]);
  px.TuneStop = reinterpret_cast<PxtoneApi::TuneStopFn>(fns[8]);
  px.TuneIsStreaming = reinterpret_cast<PxtoneApi::TuneIsStreamingFn>(fns[9]);
  px.TuneSetLoop = reinterpret_cast<PxtoneApi::TuneSetLoopFn>(fns[10]);
  px.GetLastError = reinterpret_cast<PxtoneApi::GetLastErrorFn>(fns[11]);
  px.module = module;
}

void ReleasePxtone(Engine& e) {
  PxtoneApi& px = e.shell.pxtone;
  if (!px.Bound()) return;
  // These calls run code inside the library, so they must come before Close. The reset afterwards
  // makes a second release return at the Bound() test.
  px.TuneStop();
  px.TuneRelease();
  px.Release();
  e.platform.library->Close(px.module);
  px = PxtoneApi{};
}
