// The command table: every opcode's handler name in its place, the entries still waiting for
// their commands, and how those report themselves.
#include <string>
#include <vector>

#include "objects/routes.h"
#include "script/flow_commands.h"
#include "script_fixture.h"

namespace {

// The handler of each opcode, by index.
const char* const kExpectedNames[kCommandCount] = {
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

TEST(CommandTable, NamesSitAtTheirOpcodes) {
  for (int op = 0; op < kCommandCount; ++op) {
    EXPECT_EQ(CommandName(op), kExpectedNames[op]) << "opcode " << op;
    EXPECT_EQ(FindCommand(kExpectedNames[op]), op) << kExpectedNames[op];
  }
  EXPECT_EQ(CommandName(-1), "");
  EXPECT_EQ(CommandName(kCommandCount), "");
  EXPECT_EQ(FindCommand("CmdNoSuchThing"), -1);
}

// The command form of the shared empty routine (other tables have their own forms).
const CommandHandler kDoNothing = DoNothing;

class CommandTableFill : public ScriptFixture {};

TEST_F(CommandTableFill, BuiltHandlersSitAtTheirOpcodes) {
  struct Row {
    int op;
    CommandHandler handler;
  } rows[] = {{0, DoNothing},        {1, CmdFirstRunBranch},  {6, CmdSetVar},     {8, CmdEndScript},
              {14, CmdAddVar},       {15, CmdMulVar},         {20, CmdCallEvent}, {39, CmdIfEqual},
              {40, CmdIfNotEqual},   {44, CmdIfGreater},      {98, CmdDivVar},    {193, CmdModVar},
              {206, CmdCallEventIf}, {217, CmdRepeatCounter}, {257, CmdRouteStep}};
  for (const Row& row : rows) EXPECT_EQ(e.script.CommandTable[row.op], row.handler) << row.op;
  for (int op = 0; op < kCommandCount; ++op) EXPECT_NE(e.script.CommandTable[op], nullptr) << op;
}

TEST_F(CommandTableFill, SoundCommandIsEmptyWithoutASoundDevice) {
  EXPECT_FALSE(e.sound.Ready);
  EXPECT_EQ(e.script.CommandTable[13], kDoNothing);
  Script(kEvent, "CmdSoundPlay 1 2 3 4");
  testing::internal::CaptureStderr();
  Run();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  e.sound.Ready = true;
  InitCommandTable(e);
  EXPECT_NE(e.script.CommandTable[13], kDoNothing);
}

}  // namespace
