#include "script/command_table.h"

#include <array>
#include <cstdio>
#include <utility>

#include "engine.h"
#include "objects/routes.h"
#include "script/flow_commands.h"
#include "script/interpreter.h"

namespace {

constexpr std::array<const char*, kCommandCount> kCommandNames = {
    // clang-format off
    /*   0 */ "DoNothing", "CmdFirstRunBranch", "CmdAudioPlay", "CmdAudioStop", "CmdIfVarNonZero",
    /*   5 */ "CmdGoto", "CmdSetVar", "CmdGetObjectVar", "CmdEndScript", "CmdKillObject",
    /*  10 */ "CmdStopObject", "CmdStartObject", "CmdClearScreen", "CmdSoundPlay", "CmdAddVar",
    /*  15 */ "CmdMulVar", "CmdLoopCounter", "ResetObject", "CmdRandomVar", "CmdHitBoxCheck",
    /*  20 */ "CmdCallEvent", "CmdMoveByInput4", "CmdAndVar", "CmdXorVar", "CmdFindKilledObject",
    /*  25 */ "CmdFindStoppedObject", "CmdAddVarMax", "CmdDebugPrintVar", "CmdApplyVelocity", "CmdApplyVelocityWithParent",
    /*  30 */ "CmdAreaActivate", "CmdAreaLeaveStop", "CmdSubVar", "CmdSubVarMin", "CmdSpawnObjects",
    /*  35 */ "CmdClampToArea", "CmdChangeScene", "CmdQuitGame", "CmdAreaLeaveKill", "CmdIfEqual",
    /*  40 */ "CmdIfNotEqual", "CmdIfLessEqual", "CmdIfGreaterEqual", "CmdIfLess", "CmdIfGreater",
    /*  45 */ "CmdReduceTowardZero", "CmdAimAtObject", "CmdAddRandomVar", "CmdSetMotionAngle", "CmdAddMotionAngle",
    /*  50 */ "CmdFindNearestObject", "CmdMoveByInput8", "CmdSetMapTile", "CmdHitCircleCheck", "CmdSetAnimation",
    /*  55 */ "CmdDirectionTo", "CmdSetMotion128", "CmdAddMotion128", "CmdDirectionTo128", "CmdSetMotion64",
    /*  60 */ "CmdAddMotion64", "CmdDirectionTo64", "CmdSetMotion32", "CmdAddMotion32", "CmdDirectionTo32",
    /*  65 */ "CmdSetMotion16", "CmdAddMotion16", "CmdDirectionTo16", "CmdGetDigit", "CmdShiftRight",
    /*  70 */ "CmdShiftLeft", "CmdDistanceTo", "CmdIfObjectActive", "CmdOrVar", "CmdSetOtherObjectVar",
    /*  75 */ "CmdHitCircleBounce", "CmdMapWallCollision", "CmdSpawnObjectsAt", "CmdPauseObject", "CmdResumeObject",
    /*  80 */ "CmdAnimateLoop", "CmdAnimateOnce", "CmdStopObjects", "CmdMoveInputInertia", "CmdFollowMouse",
    /*  85 */ "CmdMoveAlongAngle", "CmdMoveByInput8Anim", "CmdSpawnObjectsDesc", "CmdSpawnObjectsAtDesc", "CmdCountActiveObjects",
    /*  90 */ "CmdStepAlongAngle", "CmdBlockCollision", "CmdMapSlope", "CmdBlockCollisionPushOthers", "CmdStopSound",
    /*  95 */ "CmdStopMidi", "CmdCdPlay", "CmdStopCdAudio", "CmdDivVar", "CmdRecordInput",
    /* 100 */ "CmdReplayInput", "CmdSaveInputRecord", "CmdLoadInputRecord", "CmdClearInputRecord", "CmdSetRandomSeed",
    /* 105 */ "CmdHitBoxCheckZ", "CmdOrbitNextObject", "CmdIfInputChanged", "CmdIfAnyInput", "CmdClampVar",
    /* 110 */ "CmdMotionDirection16", "CmdAddPolarMotion", "CmdSetZoomPercent", "CmdPushByAngle", "CmdMulAddVar",
    /* 115 */ "CmdMotionDirection32", "CmdFindNearestOnLayer", "CmdBounceInsideCircle", "CmdEmitParticlesAt", "CmdEmitParticlesAtDir",
    /* 120 */ "CmdPlaceByParent", "CmdGetParentVelocity", "CmdAddParentVelocity", "CmdSpawnFan", "CmdMidiPlay",
    /* 125 */ "CmdTurnMotion", "CmdGotoIfInRange", "CmdCallIfInRange", "CmdGetMapTileAt", "CmdSetMapTileAt",
    /* 130 */ "CmdTextWindow", "CmdSetVarBlock6", "CmdSetVarBlock11", "CmdSetVarBlock14", "CmdSetScreenPos",
    /* 135 */ "CmdSetVelocity", "CmdSetHitBox", "CmdRequestSave", "CmdRequestLoad", "CmdPeekSaveVar",
    /* 140 */ "CmdTextWindowShadow", "CmdAbsVar", "CmdPresent", "CmdMotionDirection8", "CmdSpawnRootObjects",
    /* 145 */ "CmdFillScreenRgb", "CmdMoveByKeys4", "CmdMoveByJoy4", "CmdMoveByJoy2x4", "CmdMoveByKeys8",
    /* 150 */ "CmdMoveByJoy8", "CmdMoveByJoy2x8", "CmdMoveInertiaKeys", "CmdMoveInertiaJoy", "CmdMoveInertiaJoy2",
    /* 155 */ "CmdAudioVolume", "CmdAudioPan", "CmdAudioPause", "CmdMoveByJoyN4", "CmdMoveByJoyN8",
    /* 160 */ "CmdMoveInertiaJoyN", "CmdGetJoyDirection", "CmdGotoIfJoyDirection", "CmdGotoIfJoyButton", "CmdGetPressedKey",
    /* 165 */ "CmdGotoIfKey", "CmdMapJoyButton", "CmdMessageText", "CmdSetVarTriple4", "CmdSetVarTriple14",
    /* 170 */ "CmdSetVarTriple18", "CmdSetVarTriple23", "CmdGetOtherVarPair20", "CmdGetOtherVar26", "CmdGetOtherVarPair27",
    /* 175 */ "CmdHitBoxVsRect", "CmdPokeSaveVar", "CmdViewActivate", "CmdViewLeaveStop", "CmdAnimateReport",
    /* 180 */ "CmdSpawnChildren", "CmdSpawnChildrenDesc", "CmdLoadSavedObject", "CmdStoreObjectInSave", "CmdArraySet",
    /* 185 */ "CmdArraySetVarIndex", "CmdArrayGet", "CmdGetLocalTime", "CmdParticleHitBox", "CmdSetEmitterParam47",
    /* 190 */ "CmdEmitBurst", "CmdParticleHitCircle", "CmdPlaySoundEx", "CmdModVar", "CmdSin256",
    /* 195 */ "CmdCos256", "CmdReplaceMapTiles", "CmdSetDrawRect", "CmdShowObjectVar", "CmdAudioSeek",
    /* 200 */ "CmdAudioSpeed", "CmdPerspectiveZoom", "CmdFollowParentRotation", "CmdParticleTrailHitBox", "CmdSin4096",
    /* 205 */ "CmdCos4096", "CmdCallEventIf", "CmdSetMotion4096", "CmdAddMotion4096", "CmdDirectionTo4096",
    /* 210 */ "CmdHitBoxCheckZoom", "CmdHitCircleCheckZoom", "CmdHitBoxCheckZoomZ", "CmdRandomBetweenVars", "CmdSetColorKey",
    /* 215 */ "CmdMapSlopeCeiling", "CmdGetMapSize", "CmdRepeatCounter", "CmdSetDrawColor", "CmdDrawLine",
    /* 220 */ "CmdDrawBox", "CmdFillBox", "CmdDrawEllipse", "CmdPointLineDistance", "CmdStepAlongAngle4096",
    /* 225 */ "CmdAnimateStepA", "CmdAnimateStepB", "CmdMapHitBoxCollision", "CmdMapSlopeFloorEdge", "CmdMapSlopeCeilingEdge",
    /* 230 */ "CmdShowVar", "CmdPlaceByParentCentre", "CmdCopyParentState", "CmdGotoIfObjectStopped", "CmdGotoIfObjectKilled",
    /* 235 */ "CmdShowVarBits", "CmdFollowParentState", "CmdSetLabelChar", "CmdChangeAnimation", "CmdLearnJoyButton",
    /* 240 */ "CmdSetEmitterParam110", "CmdDrawBlendLine", "CmdSetJoyButtonMap", "CmdParticleHitBoxRange", "CmdParticleHitCircleRange",
    /* 245 */ "CmdSet3dFlatAllK", "CmdSet3dFlatAll", "CmdSet3dFlatCorner1", "CmdSet3dFlatCorner3", "CmdSet3dFlatCorner0",
    /* 250 */ "CmdSet3dFlatCorner2", "CmdGroupHitBoxCheck", "CmdGroupHitCircleCheck", "CmdGroupParticleHitBox", "CmdGroupParticleHitCircle",
    /* 255 */ "CmdParticleHitBoxZoom", "CmdParticleHitTest", "CmdRouteStep", "CmdMoveWithObject",
    // clang-format on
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
  t[257] = CmdRouteStep;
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
