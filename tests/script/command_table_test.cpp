// The command table: every opcode's handler name in its place, the entries still waiting for
// their commands, and how those report themselves.
#include <string>
#include <vector>

#include "script/flow_commands.h"
#include "script_fixture.h"

namespace {

// The handler of each opcode, by index.
const char* const kExpectedNames[kCommandCount] = {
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

TEST(CommandTable, NamesSitAtTheirOpcodes) {
  for (int op = 0; op < kCommandCount; ++op) {
    EXPECT_EQ(CommandName(op), kExpectedNames[op]) << "opcode " << op;
    EXPECT_EQ(FindCommand(kExpectedNames[op]), op) << kExpectedNames[op];
  }
  EXPECT_EQ(CommandName(-1), "");
  EXPECT_EQ(CommandName(kCommandCount), "");
  EXPECT_EQ(FindCommand("CmdNoSuchThing"), -1);
}

class CommandTableFill : public ScriptFixture {};

TEST_F(CommandTableFill, BuiltHandlersSitAtTheirOpcodes) {
  struct Row {
    int op;
    CommandHandler handler;
  } rows[] = {{0, DoNothing},          {1, CmdFirstRunBranch},  {6, CmdSetVar},
              {8, CmdEndScript},       {14, CmdAddVar},         {15, CmdMulVar},
              {20, CmdCallEvent},      {39, CmdIfEqual},        {40, CmdIfNotEqual},
              {44, CmdIfGreater},      {98, CmdDivVar},         {193, CmdModVar},
              {206, CmdCallEventIf},   {217, CmdRepeatCounter}};
  for (const Row& row : rows) EXPECT_EQ(e.script.CommandTable[row.op], row.handler) << row.op;
  for (int op = 0; op < kCommandCount; ++op)
    EXPECT_NE(e.script.CommandTable[op], nullptr) << op;
}

TEST_F(CommandTableFill, SoundCommandIsEmptyWithoutASoundDevice) {
  EXPECT_FALSE(e.sound.Ready);
  EXPECT_EQ(e.script.CommandTable[13], DoNothing);
  Script(kEvent, "CmdSoundPlay 1 2 3 4");
  testing::internal::CaptureStderr();
  Run();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  e.sound.Ready = true;
  InitCommandTable(e);
  EXPECT_NE(e.script.CommandTable[13], DoNothing);
}

// The opcodes whose commands are still to be built. The list shrinks as they arrive and is
// empty when the player is whole.
TEST_F(CommandTableFill, EntriesStillWithoutTheirOwnHandler) {
  std::vector<int> missing;
  for (int op = 0; op < kCommandCount; ++op)
    if (!IsCommandBuilt(op)) missing.push_back(op);
  std::string list;
  for (int op : missing) list += " " + std::to_string(op) + " " + std::string(CommandName(op));
  RecordProperty("NotBuilt", list);
  std::printf("not built yet:%s\n", list.c_str());

  for (int op : missing) {
    if (op != 13) {
      EXPECT_NE(e.script.CommandTable[op], DoNothing) << op;
    }
    EXPECT_NE(op, 0);
  }
  EXPECT_TRUE(IsCommandBuilt(0));
  EXPECT_TRUE(IsCommandBuilt(20));
  EXPECT_FALSE(IsCommandBuilt(-1));
  EXPECT_FALSE(IsCommandBuilt(kCommandCount));
}

TEST_F(CommandTableFill, CommandNotBuiltYetSaysSoOnce) {
  int op = -1;
  for (int k = 1; k < kCommandCount && op < 0; ++k)
    if (!IsCommandBuilt(k) && k != 13) op = k;
  if (op < 0) GTEST_SKIP() << "every command is built";
  std::string name(CommandName(op));
  Script(kEvent, name + " 1 2 3 4\n" + name + "\nCmdAddVar b0 0 100");
  testing::internal::CaptureStderr();
  Run();
  Run();
  std::string err = testing::internal::GetCapturedStderr();
  std::string expected = std::to_string(op) + " " + name;
  EXPECT_NE(err.find(expected), std::string::npos) << err;
  EXPECT_EQ(err.find(expected), err.rfind(expected)) << err;
  EXPECT_EQ(Var("b0"), 2);
}

}  // namespace
