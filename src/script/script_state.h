#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "script/group_member.h"
#include "script/replay_state.h"

struct Engine;
struct ObjectRecord;
class TuneDevices;
TuneDevices& DefaultTuneDevices();

// Scripts see the game through 680 numbered variables and 259 commands.
constexpr int kVariableSlots = 680;
constexpr int kCommandCount = 259;

// A getter reads a variable on an object's record: an integer field exactly, a float
// field as stored. A setter stores a 32-bit float into it (integer fields truncate).
using VarGetter = double (*)(Engine& e, const ObjectRecord& record);
using VarSetter = void (*)(Engine& e, ObjectRecord& record, float value);
// A command handler: the running object's number and the four arguments of the line.
using CommandHandler = void (*)(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                                int32_t a4);

// The script engine's state: the system variables the shell and the running frame keep, the
// global integers, and the variable and command tables.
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

  // Frame pacing and system switches.
  float sFpsDat = 0;
  int32_t sScrOut = 0;  // screen fade value
  int32_t sFrmSkp = 0;
  float sHitCom = 0.999f;  // hit-test edge tolerance
  int32_t sSleepT = 14;    // target frame time in ms
  int32_t dHalfAB = 0;     // half-frame flag, toggled by the update pass

  // Mouse latches: set for one frame by the running frame.
  int32_t sMse_LC = 0, sMse_RC = 0, sMse_LP = 0, sMse_RP = 0, sMse_LD = 0, sMse_RD = 0;
  // Key states kept by the running frame: 1 while down.
  int32_t sKArwU = 0, sKArwR = 0, sKArwD = 0, sKArwL = 0;
  int32_t sKeySp = 0, sKeySh = 0, sKey_Z = 0, sKey_X = 0, sKey_C = 0;
  // Hold counters: frames in a row the input has been down.
  int32_t sCt_U = 0, sCt_R = 0, sCt_D = 0, sCt_L = 0, sCtSp = 0;
  int32_t sCtB1Sh = 0, sCtB2_Z = 0, sCtB3_X = 0, sCtB4_C = 0;
  // Replayed inputs of the current frame: up, right, down, left, buttons 1 to 4.
  std::array<int32_t, 8> ReplayInputFlags{};
  // The input mask the input tests last reported (up, right, down, left, buttons 1-4 as bits
  // 1 to 128); kept between frames, cleared with every scene.
  uint8_t LastInputMask = 0;

  // g0-g99: belong to no object, survive scene changes, saved with every save.
  std::array<int32_t, 100> GlobalVars{};
  // The seed last given to the random generator.
  int32_t RandomSeed = 1;
  // The colour of the drawing commands' lines, boxes and ellipses (0x00BBGGRR): black at
  // game-system start, kept across scenes.
  uint32_t DrawColor = 0;
  // The input recorder; not stored in saves, kept over scene changes.
  ReplayState Replay;

  // Tables, filled once at game-system start.
  std::array<VarGetter, kVariableSlots> VarGetterTable{};
  std::array<VarSetter, kVariableSlots> VarSetterTable{};
  std::array<CommandHandler, kCommandCount> CommandTable{};

  // Run guards: nesting of calls and lines of the current run, with the bound on the lines
  // of one run (far above any working script; tests lower it).
  int64_t MaxRunLines = 10'000'000;
  int32_t CallDepth = 0;
  int64_t RunLines = 0;
  // Every line run since the engine was made, as the benchmarks count them.
  int64_t LinesRun = 0;
  bool RunAborted = false;
  bool DepthLimitReported = false;
  bool LineLimitReported = false;

  // The members of the group a group hit command tests, kept from call to call.
  std::vector<GroupMember> GroupMembers;

  // The MIDI, CD-audio and media-player layers the tune commands call; tests put a
  // recording fake here. Never null.
  TuneDevices* Tunes = &DefaultTuneDevices();
  // A pxtone tune that fails to load is reported once for one-shot plays and once for
  // looping plays.
  bool PxtoneOnceFailureUnreported = true;
  bool PxtoneLoopFailureUnreported = true;
};
