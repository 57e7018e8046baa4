// The command table: every opcode's handler in its place under its name, and the sound
// command's empty stand-in without a sound device.
#include <string>
#include <vector>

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
#include "script_fixture.h"

namespace {

// Each opcode with the name and the handler it must have.
struct Expected {
  // Doubles as the index at which the tests look up the entry, so the checks do not depend on the
  // order of the rows in this list.
  int32_t opcode;
  // Must match letter for letter, since FindCommand is given this text and has to return the
  // opcode. The prefix is not universal: opcodes 0 and 17 are plain DoNothing and ResetObject.
  const char* name;
  // Compared by address, which proves that the entry points at this very function and not merely
  // at one with a similar effect.
  CommandHandler handler;
};
// Written out by hand, independently of the table it checks, so that a slip there is not repeated
// here. The size is fixed to kCommandCount: a surplus row does not compile, while a forgotten one
// leaves a zeroed row at the end, with opcode 0 and a null name and handler, which does not match
// entry 0. A repeated opcode would leave another one unchecked, so the rows should run from 0 to
// 258 without gaps. A new command needs its row here, and the header that declares its handler
// among the includes.
const Expected kExpected[kCommandCount] = {
    {0, "DoNothing", DoNothing},
    {1, "CmdFirstRunBranch", CmdFirstRunBranch},
    {2, "CmdAudioPlay", CmdAudioPlay},
    {3, "CmdAudioStop", CmdAudioStop},
    {4, "CmdIfVarNonZero", CmdIfVarNonZero},
    {5, "CmdGoto", CmdGoto},
    {6, "CmdSetVar", CmdSetVar},
    {7, "CmdGetObjectVar", CmdGetObjectVar},
    {8, "CmdEndScript", CmdEndScript},
    {9, "CmdKillObject", CmdKillObject},
    {10, "CmdStopObject", CmdStopObject},
    {11, "CmdStartObject", CmdStartObject},
    {12, "CmdClearScreen", CmdClearScreen},
    {13, "CmdSoundPlay", CmdSoundPlay},
    {14, "CmdAddVar", CmdAddVar},
    {15, "CmdMulVar", CmdMulVar},
    {16, "CmdLoopCounter", CmdLoopCounter},
    {17, "ResetObject", ResetObject},
    {18, "CmdRandomVar", CmdRandomVar},
    {19, "CmdHitBoxCheck", CmdHitBoxCheck},
    {20, "CmdCallEvent", CmdCallEvent},
    {21, "CmdMoveByInput4", CmdMoveByInput4},
    {22, "CmdAndVar", CmdAndVar},
    {23, "CmdXorVar", CmdXorVar},
    {24, "CmdFindKilledObject", CmdFindKilledObject},
    {25, "CmdFindStoppedObject", CmdFindStoppedObject},
    {26, "CmdAddVarMax", CmdAddVarMax},
    {27, "CmdDebugPrintVar", CmdDebugPrintVar},
    {28, "CmdApplyVelocity", CmdApplyVelocity},
    {29, "CmdApplyVelocityWithParent", CmdApplyVelocityWithParent},
    {30, "CmdAreaActivate", CmdAreaActivate},
    {31, "CmdAreaLeaveStop", CmdAreaLeaveStop},
    {32, "CmdSubVar", CmdSubVar},
    {33, "CmdSubVarMin", CmdSubVarMin},
    {34, "CmdSpawnObjects", CmdSpawnObjects},
    {35, "CmdClampToArea", CmdClampToArea},
    {36, "CmdChangeScene", CmdChangeScene},
    {37, "CmdQuitGame", CmdQuitGame},
    {38, "CmdAreaLeaveKill", CmdAreaLeaveKill},
    {39, "CmdIfEqual", CmdIfEqual},
    {40, "CmdIfNotEqual", CmdIfNotEqual},
    {41, "CmdIfLessEqual", CmdIfLessEqual},
    {42, "CmdIfGreaterEqual", CmdIfGreaterEqual},
    {43, "CmdIfLess", CmdIfLess},
    {44, "CmdIfGreater", CmdIfGreater},
    {45, "CmdReduceTowardZero", CmdReduceTowardZero},
    {46, "CmdAimAtObject", CmdAimAtObject},
    {47, "CmdAddRandomVar", CmdAddRandomVar},
    {48, "CmdSetMotionAngle", CmdSetMotionAngle},
    {49, "CmdAddMotionAngle", CmdAddMotionAngle},
    {50, "CmdFindNearestObject", CmdFindNearestObject},
    {51, "CmdMoveByInput8", CmdMoveByInput8},
    {52, "CmdSetMapTile", CmdSetMapTile},
    {53, "CmdHitCircleCheck", CmdHitCircleCheck},
    {54, "CmdSetAnimation", CmdSetAnimation},
    {55, "CmdDirectionTo", CmdDirectionTo},
    {56, "CmdSetMotion128", CmdSetMotion128},
    {57, "CmdAddMotion128", CmdAddMotion128},
    {58, "CmdDirectionTo128", CmdDirectionTo128},
    {59, "CmdSetMotion64", CmdSetMotion64},
    {60, "CmdAddMotion64", CmdAddMotion64},
    {61, "CmdDirectionTo64", CmdDirectionTo64},
    {62, "CmdSetMotion32", CmdSetMotion32},
    {63, "CmdAddMotion32", CmdAddMotion32},
    {64, "CmdDirectionTo32", CmdDirectionTo32},
    {65, "CmdSetMotion16", CmdSetMotion16},
    {66, "CmdAddMotion16", CmdAddMotion16},
    {67, "CmdDirectionTo16", CmdDirectionTo16},
    {68, "CmdGetDigit", CmdGetDigit},
    {69, "CmdShiftRight", CmdShiftRight},
    {70, "CmdShiftLeft", CmdShiftLeft},
    {71, "CmdDistanceTo", CmdDistanceTo},
    {72, "CmdIfObjectActive", CmdIfObjectActive},
    {73, "CmdOrVar", CmdOrVar},
    {74, "CmdSetOtherObjectVar", CmdSetOtherObjectVar},
    {75, "CmdHitCircleBounce", CmdHitCircleBounce},
    {76, "CmdMapWallCollision", CmdMapWallCollision},
    {77, "CmdSpawnObjectsAt", CmdSpawnObjectsAt},
    {78, "CmdPauseObject", CmdPauseObject},
    {79, "CmdResumeObject", CmdResumeObject},
    {80, "CmdAnimateLoop", CmdAnimateLoop},
    {81, "CmdAnimateOnce", CmdAnimateOnce},
    {82, "CmdStopObjects", CmdStopObjects},
    {83, "CmdMoveInputInertia", CmdMoveInputInertia},
    {84, "CmdFollowMouse", CmdFollowMouse},
    {85, "CmdMoveAlongAngle", CmdMoveAlongAngle},
    {86, "CmdMoveByInput8Anim", CmdMoveByInput8Anim},
    {87, "CmdSpawnObjectsDesc", CmdSpawnObjectsDesc},
    {88, "CmdSpawnObjectsAtDesc", CmdSpawnObjectsAtDesc},
    {89, "CmdCountActiveObjects", CmdCountActiveObjects},
    {90, "CmdStepAlongAngle", CmdStepAlongAngle},
    {91, "CmdBlockCollision", CmdBlockCollision},
    {92, "CmdMapSlope", CmdMapSlope},
    {93, "CmdBlockCollisionPushOthers", CmdBlockCollisionPushOthers},
    {94, "CmdStopSound", CmdStopSound},
    {95, "CmdStopMidi", CmdStopMidi},
    {96, "CmdCdPlay", CmdCdPlay},
    {97, "CmdStopCdAudio", CmdStopCdAudio},
    {98, "CmdDivVar", CmdDivVar},
    {99, "CmdRecordInput", CmdRecordInput},
    {100, "CmdReplayInput", CmdReplayInput},
    {101, "CmdSaveInputRecord", CmdSaveInputRecord},
    {102, "CmdLoadInputRecord", CmdLoadInputRecord},
    {103, "CmdClearInputRecord", CmdClearInputRecord},
    {104, "CmdSetRandomSeed", CmdSetRandomSeed},
    {105, "CmdHitBoxCheckZ", CmdHitBoxCheckZ},
    {106, "CmdOrbitNextObject", CmdOrbitNextObject},
    {107, "CmdIfInputChanged", CmdIfInputChanged},
    {108, "CmdIfAnyInput", CmdIfAnyInput},
    {109, "CmdClampVar", CmdClampVar},
    {110, "CmdMotionDirection16", CmdMotionDirection16},
    {111, "CmdAddPolarMotion", CmdAddPolarMotion},
    {112, "CmdSetZoomPercent", CmdSetZoomPercent},
    {113, "CmdPushByAngle", CmdPushByAngle},
    {114, "CmdMulAddVar", CmdMulAddVar},
    {115, "CmdMotionDirection32", CmdMotionDirection32},
    {116, "CmdFindNearestOnLayer", CmdFindNearestOnLayer},
    {117, "CmdBounceInsideCircle", CmdBounceInsideCircle},
    {118, "CmdEmitParticlesAt", CmdEmitParticlesAt},
    {119, "CmdEmitParticlesAtDir", CmdEmitParticlesAtDir},
    {120, "CmdPlaceByParent", CmdPlaceByParent},
    {121, "CmdGetParentVelocity", CmdGetParentVelocity},
    {122, "CmdAddParentVelocity", CmdAddParentVelocity},
    {123, "CmdSpawnFan", CmdSpawnFan},
    {124, "CmdMidiPlay", CmdMidiPlay},
    {125, "CmdTurnMotion", CmdTurnMotion},
    {126, "CmdGotoIfInRange", CmdGotoIfInRange},
    {127, "CmdCallIfInRange", CmdCallIfInRange},
    {128, "CmdGetMapTileAt", CmdGetMapTileAt},
    {129, "CmdSetMapTileAt", CmdSetMapTileAt},
    {130, "CmdTextWindow", CmdTextWindow},
    {131, "CmdSetVarBlock6", CmdSetVarBlock6},
    {132, "CmdSetVarBlock11", CmdSetVarBlock11},
    {133, "CmdSetVarBlock14", CmdSetVarBlock14},
    {134, "CmdSetScreenPos", CmdSetScreenPos},
    {135, "CmdSetVelocity", CmdSetVelocity},
    {136, "CmdSetHitBox", CmdSetHitBox},
    {137, "CmdRequestSave", CmdRequestSave},
    {138, "CmdRequestLoad", CmdRequestLoad},
    {139, "CmdPeekSaveVar", CmdPeekSaveVar},
    {140, "CmdTextWindowShadow", CmdTextWindowShadow},
    {141, "CmdAbsVar", CmdAbsVar},
    {142, "CmdPresent", CmdPresent},
    {143, "CmdMotionDirection8", CmdMotionDirection8},
    {144, "CmdSpawnRootObjects", CmdSpawnRootObjects},
    {145, "CmdFillScreenRgb", CmdFillScreenRgb},
    {146, "CmdMoveByKeys4", CmdMoveByKeys4},
    {147, "CmdMoveByJoy4", CmdMoveByJoy4},
    {148, "CmdMoveByJoy2x4", CmdMoveByJoy2x4},
    {149, "CmdMoveByKeys8", CmdMoveByKeys8},
    {150, "CmdMoveByJoy8", CmdMoveByJoy8},
    {151, "CmdMoveByJoy2x8", CmdMoveByJoy2x8},
    {152, "CmdMoveInertiaKeys", CmdMoveInertiaKeys},
    {153, "CmdMoveInertiaJoy", CmdMoveInertiaJoy},
    {154, "CmdMoveInertiaJoy2", CmdMoveInertiaJoy2},
    {155, "CmdAudioVolume", CmdAudioVolume},
    {156, "CmdAudioPan", CmdAudioPan},
    {157, "CmdAudioPause", CmdAudioPause},
    {158, "CmdMoveByJoyN4", CmdMoveByJoyN4},
    {159, "CmdMoveByJoyN8", CmdMoveByJoyN8},
    {160, "CmdMoveInertiaJoyN", CmdMoveInertiaJoyN},
    {161, "CmdGetJoyDirection", CmdGetJoyDirection},
    {162, "CmdGotoIfJoyDirection", CmdGotoIfJoyDirection},
    {163, "CmdGotoIfJoyButton", CmdGotoIfJoyButton},
    {164, "CmdGetPressedKey", CmdGetPressedKey},
    {165, "CmdGotoIfKey", CmdGotoIfKey},
    {166, "CmdMapJoyButton", CmdMapJoyButton},
    {167, "CmdMessageText", CmdMessageText},
    {168, "CmdSetVarTriple4", CmdSetVarTriple4},
    {169, "CmdSetVarTriple14", CmdSetVarTriple14},
    {170, "CmdSetVarTriple18", CmdSetVarTriple18},
    {171, "CmdSetVarTriple23", CmdSetVarTriple23},
    {172, "CmdGetOtherVarPair20", CmdGetOtherVarPair20},
    {173, "CmdGetOtherVar26", CmdGetOtherVar26},
    {174, "CmdGetOtherVarPair27", CmdGetOtherVarPair27},
    {175, "CmdHitBoxVsRect", CmdHitBoxVsRect},
    {176, "CmdPokeSaveVar", CmdPokeSaveVar},
    {177, "CmdViewActivate", CmdViewActivate},
    {178, "CmdViewLeaveStop", CmdViewLeaveStop},
    {179, "CmdAnimateReport", CmdAnimateReport},
    {180, "CmdSpawnChildren", CmdSpawnChildren},
    {181, "CmdSpawnChildrenDesc", CmdSpawnChildrenDesc},
    {182, "CmdLoadSavedObject", CmdLoadSavedObject},
    {183, "CmdStoreObjectInSave", CmdStoreObjectInSave},
    {184, "CmdArraySet", CmdArraySet},
    {185, "CmdArraySetVarIndex", CmdArraySetVarIndex},
    {186, "CmdArrayGet", CmdArrayGet},
    {187, "CmdGetLocalTime", CmdGetLocalTime},
    {188, "CmdParticleHitBox", CmdParticleHitBox},
    {189, "CmdSetEmitterParam47", CmdSetEmitterParam47},
    {190, "CmdEmitBurst", CmdEmitBurst},
    {191, "CmdParticleHitCircle", CmdParticleHitCircle},
    {192, "CmdPlaySoundEx", CmdPlaySoundEx},
    {193, "CmdModVar", CmdModVar},
    {194, "CmdSin256", CmdSin256},
    {195, "CmdCos256", CmdCos256},
    {196, "CmdReplaceMapTiles", CmdReplaceMapTiles},
    {197, "CmdSetDrawRect", CmdSetDrawRect},
    {198, "CmdShowObjectVar", CmdShowObjectVar},
    {199, "CmdAudioSeek", CmdAudioSeek},
    {200, "CmdAudioSpeed", CmdAudioSpeed},
    {201, "CmdPerspectiveZoom", CmdPerspectiveZoom},
    {202, "CmdFollowParentRotation", CmdFollowParentRotation},
    {203, "CmdParticleTrailHitBox", CmdParticleTrailHitBox},
    {204, "CmdSin4096", CmdSin4096},
    {205, "CmdCos4096", CmdCos4096},
    {206, "CmdCallEventIf", CmdCallEventIf},
    {207, "CmdSetMotion4096", CmdSetMotion4096},
    {208, "CmdAddMotion4096", CmdAddMotion4096},
    {209, "CmdDirectionTo4096", CmdDirectionTo4096},
    {210, "CmdHitBoxCheckZoom", CmdHitBoxCheckZoom},
    {211, "CmdHitCircleCheckZoom", CmdHitCircleCheckZoom},
    {212, "CmdHitBoxCheckZoomZ", CmdHitBoxCheckZoomZ},
    {213, "CmdRandomBetweenVars", CmdRandomBetweenVars},
    {214, "CmdSetColorKey", CmdSetColorKey},
    {215, "CmdMapSlopeCeiling", CmdMapSlopeCeiling},
    {216, "CmdGetMapSize", CmdGetMapSize},
    {217, "CmdRepeatCounter", CmdRepeatCounter},
    {218, "CmdSetDrawColor", CmdSetDrawColor},
    {219, "CmdDrawLine", CmdDrawLine},
    {220, "CmdDrawBox", CmdDrawBox},
    {221, "CmdFillBox", CmdFillBox},
    {222, "CmdDrawEllipse", CmdDrawEllipse},
    {223, "CmdPointLineDistance", CmdPointLineDistance},
    {224, "CmdStepAlongAngle4096", CmdStepAlongAngle4096},
    {225, "CmdAnimateStepA", CmdAnimateStepA},
    {226, "CmdAnimateStepB", CmdAnimateStepB},
    {227, "CmdMapHitBoxCollision", CmdMapHitBoxCollision},
    {228, "CmdMapSlopeFloorEdge", CmdMapSlopeFloorEdge},
    {229, "CmdMapSlopeCeilingEdge", CmdMapSlopeCeilingEdge},
    {230, "CmdShowVar", CmdShowVar},
    {231, "CmdPlaceByParentCentre", CmdPlaceByParentCentre},
    {232, "CmdCopyParentState", CmdCopyParentState},
    {233, "CmdGotoIfObjectStopped", CmdGotoIfObjectStopped},
    {234, "CmdGotoIfObjectKilled", CmdGotoIfObjectKilled},
    {235, "CmdShowVarBits", CmdShowVarBits},
    {236, "CmdFollowParentState", CmdFollowParentState},
    {237, "CmdSetLabelChar", CmdSetLabelChar},
    {238, "CmdChangeAnimation", CmdChangeAnimation},
    {239, "CmdLearnJoyButton", CmdLearnJoyButton},
    {240, "CmdSetEmitterParam110", CmdSetEmitterParam110},
    {241, "CmdDrawBlendLine", CmdDrawBlendLine},
    {242, "CmdSetJoyButtonMap", CmdSetJoyButtonMap},
    {243, "CmdParticleHitBoxRange", CmdParticleHitBoxRange},
    {244, "CmdParticleHitCircleRange", CmdParticleHitCircleRange},
    {245, "CmdSet3dFlatAllK", CmdSet3dFlatAllK},
    {246, "CmdSet3dFlatAll", CmdSet3dFlatAll},
    {247, "CmdSet3dFlatCorner1", CmdSet3dFlatCorner1},
    {248, "CmdSet3dFlatCorner3", CmdSet3dFlatCorner3},
    {249, "CmdSet3dFlatCorner0", CmdSet3dFlatCorner0},
    {250, "CmdSet3dFlatCorner2", CmdSet3dFlatCorner2},
    {251, "CmdGroupHitBoxCheck", CmdGroupHitBoxCheck},
    {252, "CmdGroupHitCircleCheck", CmdGroupHitCircleCheck},
    {253, "CmdGroupParticleHitBox", CmdGroupParticleHitBox},
    {254, "CmdGroupParticleHitCircle", CmdGroupParticleHitCircle},
    {255, "CmdParticleHitBoxZoom", CmdParticleHitBoxZoom},
    {256, "CmdParticleHitTest", CmdParticleHitTest},
    {257, "CmdRouteStep", CmdRouteStep},
    {258, "CmdMoveWithObject", CmdMoveWithObject},
};

// Checks the fixed list of commands in both directions, opcode to name and name to opcode, without
// an engine. As every name must lead back to its own opcode, this also shows that no two commands
// share a name: a lookup could return only one of the two opcodes, and the other row would fail.
TEST(CommandTable, EveryOpcodeHasItsNameAndHandler) {
  // An ASSERT and not an EXPECT, because the loop indexes the entries by opcode; with a shorter
  // table it would read past the end.
  ASSERT_EQ(CommandEntries().size(), size_t(kCommandCount));
  for (const Expected& x : kExpected) {
    // The checks below print only the two values compared, so this adds the opcode and name of the
    // row to each failure.
    SCOPED_TRACE(testing::Message() << "opcode " << x.opcode << " " << x.name);
    const CommandEntry& c = CommandEntries()[size_t(x.opcode)];
    // Each entry also carries its own number, which catches a shifted table. If the entry for 100
    // were left out, index 100 would hold the one numbered 101, and so on for all that follow.
    EXPECT_EQ(c.opcode, x.opcode);
    EXPECT_EQ(c.name, x.name);
    EXPECT_EQ(c.handler, x.handler);
    // The lookup functions are checked apart from the raw entry, since callers that go through
    // them rely on their own indexing and search.
    EXPECT_EQ(CommandName(x.opcode), x.name);
    EXPECT_EQ(FindCommand(x.name), x.opcode);
  }
  // The two nearest invalid opcodes, one below the first and one past the last. Both must give an
  // empty name and not reach outside the table.
  EXPECT_EQ(CommandName(-1), "");
  EXPECT_EQ(CommandName(kCommandCount), "");
  // An unknown name gives -1. It cannot be 0, because that is a real opcode, DoNothing.
  EXPECT_EQ(FindCommand("CmdNoSuchThing"), -1);
}

// The command form of the shared empty routine (other tables have their own forms).
const CommandHandler kDoNothing = DoNothing;

// Adds nothing to ScriptFixture; it gives these tests their own suite name and an engine whose
// handler table is already filled when the test body starts.
class CommandTableFill : public ScriptFixture {};

// Looks at the table inside the engine, the one filled by InitCommandTable, whereas the test above
// looks at the fixed list. An entry could be right there and still be missing or misplaced here.
TEST_F(CommandTableFill, TheFilledTableHoldsEveryHandler) {
  for (const Expected& x : kExpected) {
    // The handler for opcode 13 depends on whether a sound device is ready. The fixture has none,
    // so this slot holds the empty routine and would not equal the CmdSoundPlay listed above.
    if (x.opcode == 13) continue;  // the sound command, below
    EXPECT_EQ(e.script.CommandTable[size_t(x.opcode)], x.handler) << x.opcode << " " << x.name;
  }
}

// Goes through both states in order: first the table as the fixture filled it without sound, then
// the same table filled again with the device marked ready.
TEST_F(CommandTableFill, SoundCommandIsEmptyWithoutASoundDevice) {
  // The starting condition for the next check. If the fixture ever began with sound ready, the
  // empty routine would not be expected in the slot.
  EXPECT_FALSE(e.sound.Ready);
  // Compared with the command form of DoNothing, the same function that serves opcode 0. The slot
  // is never left null, so a script that plays sounds can still be run on a machine without a
  // device.
  EXPECT_EQ(e.script.CommandTable[13], kDoNothing);
  Script(kEvent, "CmdSoundPlay 1 2 3 4");
  // Capture has to start before Run and is ended by GetCapturedStderr. GoogleTest allows only one
  // capture of stderr at a time, so nothing between the two may start another.
  testing::internal::CaptureStderr();
  Run();
  // The sound line must pass silently: a missing device is a normal state for a script and not
  // worth a message on each call.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Raising the flag alone changes nothing in the table, whose slots were set earlier. It has to
  // be filled again before the new state can show in slot 13.
  e.sound.Ready = true;
  InitCommandTable(e);
  // Only shows that the empty routine is gone. That CmdSoundPlay belongs to opcode 13 is checked
  // on the fixed list in the first test. The line is not run again here, since the flag was set by
  // hand and no device was opened by this test.
  EXPECT_NE(e.script.CommandTable[13], kDoNothing);
}

}  // namespace
