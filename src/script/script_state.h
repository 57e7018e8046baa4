#pragma once
#include <cstdint>

// The script engine's state: the system variables the shell sets at start-up, and (with
// the interpreter) the variable and command tables.
struct ScriptState {
  int32_t sReload = 0;
  int32_t sSleepW = 1;  // 1 one Sleep of the rest of the frame, 0 repeated Sleep(0), -1 busy wait
  int32_t sRfMode = 1;  // vertical sync
  int32_t sScreen = 0;  // 1 full screen
  int32_t sColor = 0;   // 1 32-bit colour
  int32_t sRefrsh = 1;  // 0 stops presenting
  int32_t sScene = 0;   // the scene to load or running
  int32_t sLoadIf = 0;  // show the scene-loading progress
  int32_t s3DFlg = 0;   // 3D available and used
  float sSndVol = 0.9f;
  float sAudVol = 0.9f;
  int32_t dHalfAB = 0;  // half-frame flag, toggled by the update pass
};
