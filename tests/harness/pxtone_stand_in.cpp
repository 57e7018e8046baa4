/*
 * Builds a map from export name to function address out of stubs that play nothing and keep no
 * state. Each stub passes through Export, whose explicit pointer type makes a wrong signature fail
 * to compile, and the table of addresses is then paired by position with kPxtoneFunctionNames.
 */
#include "harness/pxtone_stand_in.h"

#include "shell/pxtone.h"

namespace {

int Ready(void*, int, int, int, float, int, void*) { return 1; }
int Release() { return 1; }
int TuneLoad(void*, const char*, const char*) { return 1; }
int TuneStart(int, int) { return 1; }
int TuneFadeout(int) { return 1; }
void TuneSetVolume(double) {}
int TuneStop() { return 1; }
// Answers 0 even after TuneStart, because no stub records a start.
int TuneIsStreaming() { return 0; }
void TuneSetLoop(int) {}
const char* GetLastError() { return ""; }

// Checks each function against the pointer type the binding casts its export to.
template <typename Fn>
void* Export(Fn fn) {
  return reinterpret_cast<void*>(fn);
}

}  // namespace

std::map<std::string, void*> PxtoneStandIn() {
  // Entry i goes under kPxtoneFunctionNames[i], so the order here must follow that array; the
  // compiler cannot notice a swap.
  void* const bound[12] = {
      Export<PxtoneApi::ReadyFn>(&Ready),
      Export<PxtoneApi::ReadyFn>(&Ready),
      Export<PxtoneApi::ReleaseFn>(&Release),
      Export<PxtoneApi::TuneLoadFn>(&TuneLoad),
      Export<PxtoneApi::ReleaseFn>(&Release),
      Export<PxtoneApi::TuneStartFn>(&TuneStart),
      Export<PxtoneApi::TuneFadeoutFn>(&TuneFadeout),
      Export<PxtoneApi::TuneSetVolumeFn>(&TuneSetVolume),
      Export<PxtoneApi::TuneStopFn>(&TuneStop),
      Export<PxtoneApi::TuneIsStreamingFn>(&TuneIsStreaming),
      Export<PxtoneApi::TuneSetLoopFn>(&TuneSetLoop),
      Export<PxtoneApi::GetLastErrorFn>(&GetLastError),
  };
  std::map<std::string, void*> exports;
  for (int i = 0; i < 12; ++i) exports[kPxtoneFunctionNames[i]] = bound[i];
  return exports;
}
