#include "script/command_table.h"

#include <array>

#include "engine.h"
#include "objects/routes.h"
#include "script/animation_commands.h"
#include "script/array_commands.h"
#include "script/block_collision_commands.h"
#include "script/block_commands.h"
#include "script/circle_bounce_commands.h"
#include "script/clock_commands.h"
#include "script/debug_print_commands.h"
#include "script/direction_commands.h"
#include "script/drawing_commands.h"
#include "script/flat_commands.h"
#include "script/flow_commands.h"
#include "script/group_hit_commands.h"
#include "script/hit_commands.h"
#include "script/input_move_commands.h"
#include "script/input_test_commands.h"
#include "script/interpreter.h"
#include "script/message_text/message_text.h"
#include "script/motion_commands.h"
#include "script/object_commands.h"
#include "script/parent_commands.h"
#include "script/particle_commands.h"
#include "script/replay_commands.h"
#include "script/save_commands.h"
#include "script/sound_commands.h"
#include "script/text_window_commands.h"
#include "script/tile_map_commands.h"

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
  t[2] = CmdAudioPlay;
  t[3] = CmdAudioStop;
  t[4] = CmdIfVarNonZero;
  t[5] = CmdGoto;
  t[6] = CmdSetVar;
  t[7] = CmdGetObjectVar;
  t[8] = CmdEndScript;
  t[9] = CmdKillObject;
  t[10] = CmdStopObject;
  t[11] = CmdStartObject;
  t[12] = CmdClearScreen;
  t[13] = CmdSoundPlay;
  t[14] = CmdAddVar;
  t[15] = CmdMulVar;
  t[16] = CmdLoopCounter;
  t[17] = ResetObject;
  t[18] = CmdRandomVar;
  t[19] = CmdHitBoxCheck;
  t[20] = CmdCallEvent;
  t[21] = CmdMoveByInput4;
  t[22] = CmdAndVar;
  t[23] = CmdXorVar;
  t[24] = CmdFindKilledObject;
  t[25] = CmdFindStoppedObject;
  t[26] = CmdAddVarMax;
  t[27] = CmdDebugPrintVar;
  t[28] = CmdApplyVelocity;
  t[29] = CmdApplyVelocityWithParent;
  t[30] = CmdAreaActivate;
  t[31] = CmdAreaLeaveStop;
  t[32] = CmdSubVar;
  t[33] = CmdSubVarMin;
  t[34] = CmdSpawnObjects;
  t[35] = CmdClampToArea;
  t[36] = CmdChangeScene;
  t[37] = CmdQuitGame;
  t[38] = CmdAreaLeaveKill;
  t[39] = CmdIfEqual;
  t[40] = CmdIfNotEqual;
  t[41] = CmdIfLessEqual;
  t[42] = CmdIfGreaterEqual;
  t[43] = CmdIfLess;
  t[44] = CmdIfGreater;
  t[45] = CmdReduceTowardZero;
  t[46] = CmdAimAtObject;
  t[47] = CmdAddRandomVar;
  t[48] = CmdSetMotionAngle;
  t[49] = CmdAddMotionAngle;
  t[50] = CmdFindNearestObject;
  t[51] = CmdMoveByInput8;
  t[52] = CmdSetMapTile;
  t[53] = CmdHitCircleCheck;
  t[54] = CmdSetAnimation;
  t[55] = CmdDirectionTo;
  t[56] = CmdSetMotion128;
  t[57] = CmdAddMotion128;
  t[58] = CmdDirectionTo128;
  t[59] = CmdSetMotion64;
  t[60] = CmdAddMotion64;
  t[61] = CmdDirectionTo64;
  t[62] = CmdSetMotion32;
  t[63] = CmdAddMotion32;
  t[64] = CmdDirectionTo32;
  t[65] = CmdSetMotion16;
  t[66] = CmdAddMotion16;
  t[67] = CmdDirectionTo16;
  t[68] = CmdGetDigit;
  t[69] = CmdShiftRight;
  t[70] = CmdShiftLeft;
  t[71] = CmdDistanceTo;
  t[72] = CmdIfObjectActive;
  t[73] = CmdOrVar;
  t[74] = CmdSetOtherObjectVar;
  t[75] = CmdHitCircleBounce;
  t[76] = CmdMapWallCollision;
  t[77] = CmdSpawnObjectsAt;
  t[78] = CmdPauseObject;
  t[79] = CmdResumeObject;
  t[80] = CmdAnimateLoop;
  t[81] = CmdAnimateOnce;
  t[82] = CmdStopObjects;
  t[83] = CmdMoveInputInertia;
  t[84] = CmdFollowMouse;
  t[85] = CmdMoveAlongAngle;
  t[86] = CmdMoveByInput8Anim;
  t[87] = CmdSpawnObjectsDesc;
  t[88] = CmdSpawnObjectsAtDesc;
  t[89] = CmdCountActiveObjects;
  t[90] = CmdStepAlongAngle;
  t[91] = CmdBlockCollision;
  t[92] = CmdMapSlope;
  t[93] = CmdBlockCollisionPushOthers;
  t[94] = CmdStopSound;
  t[95] = CmdStopMidi;
  t[96] = CmdCdPlay;
  t[97] = CmdStopCdAudio;
  t[98] = CmdDivVar;
  t[99] = CmdRecordInput;
  t[100] = CmdReplayInput;
  t[101] = CmdSaveInputRecord;
  t[102] = CmdLoadInputRecord;
  t[103] = CmdClearInputRecord;
  t[104] = CmdSetRandomSeed;
  t[105] = CmdHitBoxCheckZ;
  t[106] = CmdOrbitNextObject;
  t[107] = CmdIfInputChanged;
  t[108] = CmdIfAnyInput;
  t[109] = CmdClampVar;
  t[110] = CmdMotionDirection16;
  t[111] = CmdAddPolarMotion;
  t[112] = CmdSetZoomPercent;
  t[113] = CmdPushByAngle;
  t[114] = CmdMulAddVar;
  t[115] = CmdMotionDirection32;
  t[116] = CmdFindNearestOnLayer;
  t[117] = CmdBounceInsideCircle;
  t[118] = CmdEmitParticlesAt;
  t[119] = CmdEmitParticlesAtDir;
  t[120] = CmdPlaceByParent;
  t[121] = CmdGetParentVelocity;
  t[122] = CmdAddParentVelocity;
  t[123] = CmdSpawnFan;
  t[124] = CmdMidiPlay;
  t[125] = CmdTurnMotion;
  t[126] = CmdGotoIfInRange;
  t[127] = CmdCallIfInRange;
  t[128] = CmdGetMapTileAt;
  t[129] = CmdSetMapTileAt;
  t[130] = CmdTextWindow;
  t[131] = CmdSetVarBlock6;
  t[132] = CmdSetVarBlock11;
  t[133] = CmdSetVarBlock14;
  t[134] = CmdSetScreenPos;
  t[135] = CmdSetVelocity;
  t[136] = CmdSetHitBox;
  t[137] = CmdRequestSave;
  t[138] = CmdRequestLoad;
  t[139] = CmdPeekSaveVar;
  t[140] = CmdTextWindowShadow;
  t[141] = CmdAbsVar;
  t[142] = CmdPresent;
  t[143] = CmdMotionDirection8;
  t[144] = CmdSpawnRootObjects;
  t[145] = CmdFillScreenRgb;
  t[146] = CmdMoveByKeys4;
  t[147] = CmdMoveByJoy4;
  t[148] = CmdMoveByJoy2x4;
  t[149] = CmdMoveByKeys8;
  t[150] = CmdMoveByJoy8;
  t[151] = CmdMoveByJoy2x8;
  t[152] = CmdMoveInertiaKeys;
  t[153] = CmdMoveInertiaJoy;
  t[154] = CmdMoveInertiaJoy2;
  t[155] = CmdAudioVolume;
  t[156] = CmdAudioPan;
  t[157] = CmdAudioPause;
  t[158] = CmdMoveByJoyN4;
  t[159] = CmdMoveByJoyN8;
  t[160] = CmdMoveInertiaJoyN;
  t[161] = CmdGetJoyDirection;
  t[162] = CmdGotoIfJoyDirection;
  t[163] = CmdGotoIfJoyButton;
  t[164] = CmdGetPressedKey;
  t[165] = CmdGotoIfKey;
  t[166] = CmdMapJoyButton;
  t[167] = CmdMessageText;
  t[168] = CmdSetVarTriple4;
  t[169] = CmdSetVarTriple14;
  t[170] = CmdSetVarTriple18;
  t[171] = CmdSetVarTriple23;
  t[172] = CmdGetOtherVarPair20;
  t[173] = CmdGetOtherVar26;
  t[174] = CmdGetOtherVarPair27;
  t[175] = CmdHitBoxVsRect;
  t[176] = CmdPokeSaveVar;
  t[177] = CmdViewActivate;
  t[178] = CmdViewLeaveStop;
  t[179] = CmdAnimateReport;
  t[180] = CmdSpawnChildren;
  t[181] = CmdSpawnChildrenDesc;
  t[182] = CmdLoadSavedObject;
  t[183] = CmdStoreObjectInSave;
  t[184] = CmdArraySet;
  t[185] = CmdArraySetVarIndex;
  t[186] = CmdArrayGet;
  t[187] = CmdGetLocalTime;
  t[188] = CmdParticleHitBox;
  t[189] = CmdSetEmitterParam47;
  t[190] = CmdEmitBurst;
  t[191] = CmdParticleHitCircle;
  t[192] = CmdPlaySoundEx;
  t[193] = CmdModVar;
  t[194] = CmdSin256;
  t[195] = CmdCos256;
  t[196] = CmdReplaceMapTiles;
  t[197] = CmdSetDrawRect;
  t[198] = CmdShowObjectVar;
  t[199] = CmdAudioSeek;
  t[200] = CmdAudioSpeed;
  t[201] = CmdPerspectiveZoom;
  t[202] = CmdFollowParentRotation;
  t[203] = CmdParticleTrailHitBox;
  t[204] = CmdSin4096;
  t[205] = CmdCos4096;
  t[206] = CmdCallEventIf;
  t[207] = CmdSetMotion4096;
  t[208] = CmdAddMotion4096;
  t[209] = CmdDirectionTo4096;
  t[210] = CmdHitBoxCheckZoom;
  t[211] = CmdHitCircleCheckZoom;
  t[212] = CmdHitBoxCheckZoomZ;
  t[213] = CmdRandomBetweenVars;
  t[214] = CmdSetColorKey;
  t[215] = CmdMapSlopeCeiling;
  t[216] = CmdGetMapSize;
  t[217] = CmdRepeatCounter;
  t[218] = CmdSetDrawColor;
  t[219] = CmdDrawLine;
  t[220] = CmdDrawBox;
  t[221] = CmdFillBox;
  t[222] = CmdDrawEllipse;
  t[223] = CmdPointLineDistance;
  t[224] = CmdStepAlongAngle4096;
  t[225] = CmdAnimateStepA;
  t[226] = CmdAnimateStepB;
  t[227] = CmdMapHitBoxCollision;
  t[228] = CmdMapSlopeFloorEdge;
  t[229] = CmdMapSlopeCeilingEdge;
  t[230] = CmdShowVar;
  t[231] = CmdPlaceByParentCentre;
  t[232] = CmdCopyParentState;
  t[233] = CmdGotoIfObjectStopped;
  t[234] = CmdGotoIfObjectKilled;
  t[235] = CmdShowVarBits;
  t[236] = CmdFollowParentState;
  t[237] = CmdSetLabelChar;
  t[238] = CmdChangeAnimation;
  t[239] = CmdLearnJoyButton;
  t[240] = CmdSetEmitterParam110;
  t[241] = CmdDrawBlendLine;
  t[242] = CmdSetJoyButtonMap;
  t[243] = CmdParticleHitBoxRange;
  t[244] = CmdParticleHitCircleRange;
  t[245] = CmdSet3dFlatAllK;
  t[246] = CmdSet3dFlatAll;
  t[247] = CmdSet3dFlatCorner1;
  t[248] = CmdSet3dFlatCorner3;
  t[249] = CmdSet3dFlatCorner0;
  t[250] = CmdSet3dFlatCorner2;
  t[251] = CmdGroupHitBoxCheck;
  t[252] = CmdGroupHitCircleCheck;
  t[253] = CmdGroupParticleHitBox;
  t[254] = CmdGroupParticleHitCircle;
  t[255] = CmdParticleHitBoxZoom;
  t[256] = CmdParticleHitTest;
  t[257] = CmdRouteStep;
  t[258] = CmdMoveWithObject;
  return t;
}
// Every opcode 0-258 has its handler (the command-table test checks that none is missing).
constexpr std::array<CommandHandler, kCommandCount> kBuilt = BuiltHandlers();

}  // namespace

void DoNothing(Engine&, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void ResetObject(Engine& e, int32_t index, int32_t, int32_t, int32_t, int32_t) {
  ResetObject(e.objects, index);
}

void InitCommandTable(Engine& e) {
  auto& table = e.script.CommandTable;
  table = kBuilt;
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
