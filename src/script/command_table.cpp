#include "script/command_table.h"

#include <array>
#include <cstdio>
#include <utility>

#include "engine.h"
#include "script/flow_commands.h"
#include "script/interpreter.h"

namespace {

constexpr std::array<const char*, kCommandCount> kCommandNames = {
    "DoNothing", "CmdFirstRunBranch", "CmdAudioPlay", "CmdAudioStop", "CmdIfVarNonZero",  // 0
    "CmdGoto", "CmdSetVar", "CmdGetObjectVar", "CmdEndScript", "CmdKillObject",  // 5
    "CmdStopObject", "CmdStartObject", "CmdClearScreen", "CmdSoundPlay", "CmdAddVar",  // 10
    "CmdMulVar", "CmdLoopCounter", "ResetObject", "CmdRandomVar", "CmdHitBoxCheck",  // 15
    "CmdCallEvent", "CmdMoveByInput4", "CmdAndVar", "CmdXorVar", "CmdFindKilledObject",  // 20
    "CmdFindStoppedObject", "CmdAddVarMax", "CmdDebugPrintVar", "CmdApplyVelocity", "CmdApplyVelocityWithParent",  // 25
    "CmdAreaActivate", "CmdAreaLeaveStop", "CmdSubVar", "CmdSubVarMin", "CmdSpawnObjects",  // 30
    "CmdClampToArea", "CmdChangeScene", "CmdQuitGame", "CmdAreaLeaveKill", "CmdIfEqual",  // 35
    "CmdIfNotEqual", "CmdIfLessEqual", "CmdIfGreaterEqual", "CmdIfLess", "CmdIfGreater",  // 40
    "CmdReduceTowardZero", "CmdAimAtObject", "CmdAddRandomVar", "CmdSetMotionAngle", "CmdAddMotionAngle",  // 45
    "CmdFindNearestObject", "CmdMoveByInput8", "CmdSetMapTile", "CmdHitCircleCheck", "CmdSetAnimation",  // 50
    "CmdDirectionTo", "CmdSetMotion128", "CmdAddMotion128", "CmdDirectionTo128", "CmdSetMotion64",  // 55
    "CmdAddMotion64", "CmdDirectionTo64", "CmdSetMotion32", "CmdAddMotion32", "CmdDirectionTo32",  // 60
    "CmdSetMotion16", "CmdAddMotion16", "CmdDirectionTo16", "CmdGetDigit", "CmdShiftRight",  // 65
    "CmdShiftLeft", "CmdDistanceTo", "CmdIfObjectActive", "CmdOrVar", "CmdSetOtherObjectVar",  // 70
    "CmdHitCircleBounce", "CmdMapWallCollision", "CmdSpawnObjectsAt", "CmdPauseObject", "CmdResumeObject",  // 75
    "CmdAnimateLoop", "CmdAnimateOnce", "CmdStopObjects", "CmdMoveInputInertia", "CmdFollowMouse",  // 80
    "CmdMoveAlongAngle", "CmdMoveByInput8Anim", "CmdSpawnObjectsDesc", "CmdSpawnObjectsAtDesc", "CmdCountActiveObjects",  // 85
    "CmdStepAlongAngle", "CmdBlockCollision", "CmdMapSlope", "CmdBlockCollisionPushOthers", "CmdStopSound",  // 90
    "CmdStopMidi", "CmdCdPlay", "CmdStopCdAudio", "CmdDivVar", "CmdRecordInput",  // 95
    "CmdReplayInput", "CmdSaveInputRecord", "CmdLoadInputRecord", "CmdClearInputRecord", "CmdSetRandomSeed",  // 100
    "CmdHitBoxCheckZ", "CmdOrbitNextObject", "CmdIfInputChanged", "CmdIfAnyInput", "CmdClampVar",  // 105
    "CmdMotionDirection16", "CmdAddPolarMotion", "CmdSetZoomPercent", "CmdPushByAngle", "CmdMulAddVar",  // 110
    "CmdMotionDirection32", "CmdFindNearestOnLayer", "CmdBounceInsideCircle", "CmdEmitParticlesAt", "CmdEmitParticlesAtDir",  // 115
    "CmdPlaceByParent", "CmdGetParentVelocity", "CmdAddParentVelocity", "CmdSpawnFan", "CmdMidiPlay",  // 120
    "CmdTurnMotion", "CmdGotoIfInRange", "CmdCallIfInRange", "CmdGetMapTileAt", "CmdSetMapTileAt",  // 125
    "CmdTextWindow", "CmdSetVarBlock6", "CmdSetVarBlock11", "CmdSetVarBlock14", "CmdSetScreenPos",  // 130
    "CmdSetVelocity", "CmdSetHitBox", "CmdRequestSave", "CmdRequestLoad", "CmdPeekSaveVar",  // 135
    "CmdTextWindowShadow", "CmdAbsVar", "CmdPresent", "CmdMotionDirection8", "CmdSpawnRootObjects",  // 140
    "CmdFillScreenRgb", "CmdMoveByKeys4", "CmdMoveByJoy4", "CmdMoveByJoy2x4", "CmdMoveByKeys8",  // 145
    "CmdMoveByJoy8", "CmdMoveByJoy2x8", "CmdMoveInertiaKeys", "CmdMoveInertiaJoy", "CmdMoveInertiaJoy2",  // 150
    "CmdAudioVolume", "CmdAudioPan", "CmdAudioPause", "CmdMoveByJoyN4", "CmdMoveByJoyN8",  // 155
    "CmdMoveInertiaJoyN", "CmdGetJoyDirection", "CmdGotoIfJoyDirection", "CmdGotoIfJoyButton", "CmdGetPressedKey",  // 160
    "CmdGotoIfKey", "CmdMapJoyButton", "CmdMessageText", "CmdSetVarTriple4", "CmdSetVarTriple14",  // 165
    "CmdSetVarTriple18", "CmdSetVarTriple23", "CmdGetOtherVarPair20", "CmdGetOtherVar26", "CmdGetOtherVarPair27",  // 170
    "CmdHitBoxVsRect", "CmdPokeSaveVar", "CmdViewActivate", "CmdViewLeaveStop", "CmdAnimateReport",  // 175
    "CmdSpawnChildren", "CmdSpawnChildrenDesc", "CmdLoadSavedObject", "CmdStoreObjectInSave", "CmdArraySet",  // 180
    "CmdArraySetVarIndex", "CmdArrayGet", "CmdGetLocalTime", "CmdParticleHitBox", "CmdSetEmitterParam47",  // 185
    "CmdEmitBurst", "CmdParticleHitCircle", "CmdPlaySoundEx", "CmdModVar", "CmdSin256",  // 190
    "CmdCos256", "CmdReplaceMapTiles", "CmdSetDrawRect", "CmdShowObjectVar", "CmdAudioSeek",  // 195
    "CmdAudioSpeed", "CmdPerspectiveZoom", "CmdFollowParentRotation", "CmdParticleTrailHitBox", "CmdSin4096",  // 200
    "CmdCos4096", "CmdCallEventIf", "CmdSetMotion4096", "CmdAddMotion4096", "CmdDirectionTo4096",  // 205
    "CmdHitBoxCheckZoom", "CmdHitCircleCheckZoom", "CmdHitBoxCheckZoomZ", "CmdRandomBetweenVars", "CmdSetColorKey",  // 210
    "CmdMapSlopeCeiling", "CmdGetMapSize", "CmdRepeatCounter", "CmdSetDrawColor", "CmdDrawLine",  // 215
    "CmdDrawBox", "CmdFillBox", "CmdDrawEllipse", "CmdPointLineDistance", "CmdStepAlongAngle4096",  // 220
    "CmdAnimateStepA", "CmdAnimateStepB", "CmdMapHitBoxCollision", "CmdMapSlopeFloorEdge", "CmdMapSlopeCeilingEdge",  // 225
    "CmdShowVar", "CmdPlaceByParentCentre", "CmdCopyParentState", "CmdGotoIfObjectStopped", "CmdGotoIfObjectKilled",  // 230
    "CmdShowVarBits", "CmdFollowParentState", "CmdSetLabelChar", "CmdChangeAnimation", "CmdLearnJoyButton",  // 235
    "CmdSetEmitterParam110", "CmdDrawBlendLine", "CmdSetJoyButtonMap", "CmdParticleHitBoxRange", "CmdParticleHitCircleRange",  // 240
    "CmdSet3dFlatAllK", "CmdSet3dFlatAll", "CmdSet3dFlatCorner1", "CmdSet3dFlatCorner3", "CmdSet3dFlatCorner0",  // 245
    "CmdSet3dFlatCorner2", "CmdGroupHitBoxCheck", "CmdGroupHitCircleCheck", "CmdGroupParticleHitBox", "CmdGroupParticleHitCircle",  // 250
    "CmdParticleHitBoxZoom", "CmdParticleHitTest", "CmdRouteStep", "CmdMoveWithObject",  // 255
};

// The handlers built so far; the others are still to come.
constexpr std::array<CommandHandler, kCommandCount> BuiltHandlers() {
  std::array<CommandHandler, kCommandCount> t{};
  t[0] = DoNothing;
  t[1] = CmdFirstRunBranch;
  t[4] = CmdIfVarNonZero;
  t[5] = CmdGoto;
  t[6] = CmdSetVar;
  t[7] = CmdGetObjectVar;
  t[8] = CmdEndScript;
  t[14] = CmdAddVar;
  t[15] = CmdMulVar;
  t[16] = CmdLoopCounter;
  t[17] = ResetObject;
  t[18] = CmdRandomVar;
  t[20] = CmdCallEvent;
  t[22] = CmdAndVar;
  t[23] = CmdXorVar;
  t[26] = CmdAddVarMax;
  t[32] = CmdSubVar;
  t[33] = CmdSubVarMin;
  t[39] = CmdIfEqual;
  t[40] = CmdIfNotEqual;
  t[41] = CmdIfLessEqual;
  t[42] = CmdIfGreaterEqual;
  t[43] = CmdIfLess;
  t[44] = CmdIfGreater;
  t[45] = CmdReduceTowardZero;
  t[47] = CmdAddRandomVar;
  t[68] = CmdGetDigit;
  t[69] = CmdShiftRight;
  t[70] = CmdShiftLeft;
  t[73] = CmdOrVar;
  t[74] = CmdSetOtherObjectVar;
  t[98] = CmdDivVar;
  t[104] = CmdSetRandomSeed;
  t[109] = CmdClampVar;
  t[114] = CmdMulAddVar;
  t[126] = CmdGotoIfInRange;
  t[127] = CmdCallIfInRange;
  t[141] = CmdAbsVar;
  t[193] = CmdModVar;
  t[206] = CmdCallEventIf;
  t[213] = CmdRandomBetweenVars;
  t[217] = CmdRepeatCounter;
  return t;
}
constexpr std::array<CommandHandler, kCommandCount> kBuilt = BuiltHandlers();

// Stand-in of a command still to be built: says so once per opcode, does nothing else.
template <int Op>
void NotBuilt(Engine& e, int32_t, int32_t, int32_t, int32_t, int32_t) {
  if (e.script.NotBuiltReported[Op]) return;
  e.script.NotBuiltReported[Op] = true;
  std::fprintf(stderr, "script: command %d %s is not built yet\n", Op, kCommandNames[Op]);
}

template <size_t... Op>
constexpr std::array<CommandHandler, kCommandCount> StandIns(std::index_sequence<Op...>) {
  return {NotBuilt<int(Op)>...};
}
constexpr std::array<CommandHandler, kCommandCount> kStandIns =
    StandIns(std::make_index_sequence<kCommandCount>{});

}  // namespace

void DoNothing(Engine&, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void ResetObject(Engine& e, int32_t index, int32_t, int32_t, int32_t, int32_t) {
  ResetObject(e.objects, index);
}

void InitCommandTable(Engine& e) {
  auto& table = e.script.CommandTable;
  for (int op = 0; op < kCommandCount; ++op) table[op] = kBuilt[op] ? kBuilt[op] : kStandIns[op];
  // Sound effects play only with a sound device; the choice is made once.
  if (!e.sound.Ready) table[13] = DoNothing;
}

std::string_view CommandName(int32_t opcode) {
  if (opcode < 0 || opcode >= kCommandCount) return {};
  return kCommandNames[opcode];
}

int32_t FindCommand(std::string_view name) {
  for (int op = 0; op < kCommandCount; ++op)
    if (name == kCommandNames[op]) return op;
  return -1;
}

bool IsCommandBuilt(int32_t opcode) {
  return opcode >= 0 && opcode < kCommandCount && kBuilt[opcode] != nullptr;
}
