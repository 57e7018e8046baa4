#pragma once

struct Engine;

// The outside tune library for ".ptcop" and ".pttune" tunes, bound by name at start.
// `module` is null when the library is absent or lacks a function; every use is then
// skipped.
struct PxtoneApi {
  using ReadyFn = int (*)(void* window, int channels, int sampleRate, int bits, float bufferSeconds,
                          int directSound, void* callback);
  using ReleaseFn = int (*)();
  using TuneLoadFn = int (*)(void* module, const char* type, const char* fileName);
  using TuneStartFn = int (*)(int startSample, int fadeInMs);
  using TuneFadeoutFn = int (*)(int ms);
  using TuneSetVolumeFn = void (*)(double volume);
  using TuneStopFn = int (*)();
  using TuneIsStreamingFn = int (*)();
  using TuneSetLoopFn = void (*)(int loop);
  using GetLastErrorFn = const char* (*)();

  void* module = nullptr;
  ReadyFn Ready = nullptr;
  ReadyFn Reset = nullptr;
  ReleaseFn Release = nullptr;
  TuneLoadFn TuneLoad = nullptr;
  ReleaseFn TuneRelease = nullptr;
  TuneStartFn TuneStart = nullptr;
  TuneFadeoutFn TuneFadeout = nullptr;
  TuneSetVolumeFn TuneSetVolume = nullptr;
  TuneStopFn TuneStop = nullptr;
  TuneIsStreamingFn TuneIsStreaming = nullptr;
  TuneSetLoopFn TuneSetLoop = nullptr;
  GetLastErrorFn GetLastError = nullptr;

  bool Bound() const { return module != nullptr; }
};

// The exported names, in the order they are bound.
inline constexpr const char* kPxtoneFunctionNames[12] = {
    "pxtone_Ready",          "pxtone_Reset",         "pxtone_Release",
    "pxtone_Tune_Load",      "pxtone_Tune_Release",  "pxtone_Tune_Start",
    "pxtone_Tune_Fadeout",   "pxtone_Tune_SetVolume", "pxtone_Tune_Stop",
    "pxtone_Tune_IsStreaming", "pxtone_Tune_SetLoop", "pxtone_GetLastError"};

// Loads "pxtone.dll" and binds its functions. Absent: silently no pxtone tunes; a function
// missing: the system's message, then as absent.
void BindPxtone(Engine& e);
// Stops and releases the tune and the player, then unloads the library.
void ReleasePxtone(Engine& e);
