/*
 * Ties each script opcode to the function that carries it out and answers lookups in both
 * directions between number and name. A constant list built at compile time is the single source:
 * start-up copies its handlers into the engine's own table, and the lookups read the list
 * directly. The list never changes while the program runs, whereas the engine's copy can differ
 * from it in one slot, chosen from the state of the sound layer. Two compile-time checks tie
 * position to opcode, and the number-to-name lookup leans on them to index without searching.
 */
#include "script/command_table.h"

#include <iterator>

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

// One entry per opcode: the handler's name is spelt by the handler itself, so the two cannot
// drift apart.
#define COMMAND(opcode, handler) \
  CommandEntry { opcode, #handler, handler }
// The opcode is written out although it equals the position, so that the checks below have
// something to compare: without it, a line inserted in the middle would silently shift every later
// command. A new command goes at the end with the next number, 259, and kCommandCount has to grow
// with it or the build stops. Being constexpr, the list exists before any start-up code runs.
// ResetObject at 17 is an overloaded name; the type of the handler member picks the overload with
// the command signature.
constexpr CommandEntry kCommands[] = {
    COMMAND(0, DoNothing),
    COMMAND(1, CmdFirstRunBranch),
    COMMAND(2, CmdAudioPlay),
    COMMAND(3, CmdAudioStop),
    COMMAND(4, CmdIfVarNonZero),
    COMMAND(5, CmdGoto),
    COMMAND(6, CmdSetVar),
    COMMAND(7, CmdGetObjectVar),
    COMMAND(8, CmdEndScript),
    COMMAND(9, CmdKillObject),
    COMMAND(10, CmdStopObject),
    COMMAND(11, CmdStartObject),
    COMMAND(12, CmdClearScreen),
    COMMAND(13, CmdSoundPlay),
    COMMAND(14, CmdAddVar),
    COMMAND(15, CmdMulVar),
    COMMAND(16, CmdLoopCounter),
    COMMAND(17, ResetObject),
    COMMAND(18, CmdRandomVar),
    COMMAND(19, CmdHitBoxCheck),
    COMMAND(20, CmdCallEvent),
    COMMAND(21, CmdMoveByInput4),
    COMMAND(22, CmdAndVar),
    COMMAND(23, CmdXorVar),
    COMMAND(24, CmdFindKilledObject),
    COMMAND(25, CmdFindStoppedObject),
    COMMAND(26, CmdAddVarMax),
    COMMAND(27, CmdDebugPrintVar),
    COMMAND(28, CmdApplyVelocity),
    COMMAND(29, CmdApplyVelocityWithParent),
    COMMAND(30, CmdAreaActivate),
    COMMAND(31, CmdAreaLeaveStop),
    COMMAND(32, CmdSubVar),
    COMMAND(33, CmdSubVarMin),
    COMMAND(34, CmdSpawnObjects),
    COMMAND(35, CmdClampToArea),
    COMMAND(36, CmdChangeScene),
    COMMAND(37, CmdQuitGame),
    COMMAND(38, CmdAreaLeaveKill),
    COMMAND(39, CmdIfEqual),
    COMMAND(40, CmdIfNotEqual),
    COMMAND(41, CmdIfLessEqual),
    COMMAND(42, CmdIfGreaterEqual),
    COMMAND(43, CmdIfLess),
    COMMAND(44, CmdIfGreater),
    COMMAND(45, CmdReduceTowardZero),
    COMMAND(46, CmdAimAtObject),
    COMMAND(47, CmdAddRandomVar),
    COMMAND(48, CmdSetMotionAngle),
    COMMAND(49, CmdAddMotionAngle),
    COMMAND(50, CmdFindNearestObject),
    COMMAND(51, CmdMoveByInput8),
    COMMAND(52, CmdSetMapTile),
    COMMAND(53, CmdHitCircleCheck),
    COMMAND(54, CmdSetAnimation),
    COMMAND(55, CmdDirectionTo),
    COMMAND(56, CmdSetMotion128),
    COMMAND(57, CmdAddMotion128),
    COMMAND(58, CmdDirectionTo128),
    COMMAND(59, CmdSetMotion64),
    COMMAND(60, CmdAddMotion64),
    COMMAND(61, CmdDirectionTo64),
    COMMAND(62, CmdSetMotion32),
    COMMAND(63, CmdAddMotion32),
    COMMAND(64, CmdDirectionTo32),
    COMMAND(65, CmdSetMotion16),
    COMMAND(66, CmdAddMotion16),
    COMMAND(67, CmdDirectionTo16),
    COMMAND(68, CmdGetDigit),
    COMMAND(69, CmdShiftRight),
    COMMAND(70, CmdShiftLeft),
    COMMAND(71, CmdDistanceTo),
    COMMAND(72, CmdIfObjectActive),
    COMMAND(73, CmdOrVar),
    COMMAND(74, CmdSetOtherObjectVar),
    COMMAND(75, CmdHitCircleBounce),
    COMMAND(76, CmdMapWallCollision),
    COMMAND(77, CmdSpawnObjectsAt),
    COMMAND(78, CmdPauseObject),
    COMMAND(79, CmdResumeObject),
    COMMAND(80, CmdAnimateLoop),
    COMMAND(81, CmdAnimateOnce),
    COMMAND(82, CmdStopObjects),
    COMMAND(83, CmdMoveInputInertia),
    COMMAND(84, CmdFollowMouse),
    COMMAND(85, CmdMoveAlongAngle),
    COMMAND(86, CmdMoveByInput8Anim),
    COMMAND(87, CmdSpawnObjectsDesc),
    COMMAND(88, CmdSpawnObjectsAtDesc),
    COMMAND(89, CmdCountActiveObjects),
    COMMAND(90, CmdStepAlongAngle),
    COMMAND(91, CmdBlockCollision),
    COMMAND(92, CmdMapSlope),
    COMMAND(93, CmdBlockCollisionPushOthers),
    COMMAND(94, CmdStopSound),
    COMMAND(95, CmdStopMidi),
    COMMAND(96, CmdCdPlay),
    COMMAND(97, CmdStopCdAudio),
    COMMAND(98, CmdDivVar),
    COMMAND(99, CmdRecordInput),
    COMMAND(100, CmdReplayInput),
    COMMAND(101, CmdSaveInputRecord),
    COMMAND(102, CmdLoadInputRecord),
    COMMAND(103, CmdClearInputRecord),
    COMMAND(104, CmdSetRandomSeed),
    COMMAND(105, CmdHitBoxCheckZ),
    COMMAND(106, CmdOrbitNextObject),
    COMMAND(107, CmdIfInputChanged),
    COMMAND(108, CmdIfAnyInput),
    COMMAND(109, CmdClampVar),
    COMMAND(110, CmdMotionDirection16),
    COMMAND(111, CmdAddPolarMotion),
    COMMAND(112, CmdSetZoomPercent),
    COMMAND(113, CmdPushByAngle),
    COMMAND(114, CmdMulAddVar),
    COMMAND(115, CmdMotionDirection32),
    COMMAND(116, CmdFindNearestOnLayer),
    COMMAND(117, CmdBounceInsideCircle),
    COMMAND(118, CmdEmitParticlesAt),
    COMMAND(119, CmdEmitParticlesAtDir),
    COMMAND(120, CmdPlaceByParent),
    COMMAND(121, CmdGetParentVelocity),
    COMMAND(122, CmdAddParentVelocity),
    COMMAND(123, CmdSpawnFan),
    COMMAND(124, CmdMidiPlay),
    COMMAND(125, CmdTurnMotion),
    COMMAND(126, CmdGotoIfInRange),
    COMMAND(127, CmdCallIfInRange),
    COMMAND(128, CmdGetMapTileAt),
    COMMAND(129, CmdSetMapTileAt),
    COMMAND(130, CmdTextWindow),
    COMMAND(131, CmdSetVarBlock6),
    COMMAND(132, CmdSetVarBlock11),
    COMMAND(133, CmdSetVarBlock14),
    COMMAND(134, CmdSetScreenPos),
    COMMAND(135, CmdSetVelocity),
    COMMAND(136, CmdSetHitBox),
    COMMAND(137, CmdRequestSave),
    COMMAND(138, CmdRequestLoad),
    COMMAND(139, CmdPeekSaveVar),
    COMMAND(140, CmdTextWindowShadow),
    COMMAND(141, CmdAbsVar),
    COMMAND(142, CmdPresent),
    COMMAND(143, CmdMotionDirection8),
    COMMAND(144, CmdSpawnRootObjects),
    COMMAND(145, CmdFillScreenRgb),
    COMMAND(146, CmdMoveByKeys4),
    COMMAND(147, CmdMoveByJoy4),
    COMMAND(148, CmdMoveByJoy2x4),
    COMMAND(149, CmdMoveByKeys8),
    COMMAND(150, CmdMoveByJoy8),
    COMMAND(151, CmdMoveByJoy2x8),
    COMMAND(152, CmdMoveInertiaKeys),
    COMMAND(153, CmdMoveInertiaJoy),
    COMMAND(154, CmdMoveInertiaJoy2),
    COMMAND(155, CmdAudioVolume),
    COMMAND(156, CmdAudioPan),
    COMMAND(157, CmdAudioPause),
    COMMAND(158, CmdMoveByJoyN4),
    COMMAND(159, CmdMoveByJoyN8),
    COMMAND(160, CmdMoveInertiaJoyN),
    COMMAND(161, CmdGetJoyDirection),
    COMMAND(162, CmdGotoIfJoyDirection),
    COMMAND(163, CmdGotoIfJoyButton),
    COMMAND(164, CmdGetPressedKey),
    COMMAND(165, CmdGotoIfKey),
    COMMAND(166, CmdMapJoyButton),
    COMMAND(167, CmdMessageText),
    COMMAND(168, CmdSetVarTriple4),
    COMMAND(169, CmdSetVarTriple14),
    COMMAND(170, CmdSetVarTriple18),
    COMMAND(171, CmdSetVarTriple23),
    COMMAND(172, CmdGetOtherVarPair20),
    COMMAND(173, CmdGetOtherVar26),
    COMMAND(174, CmdGetOtherVarPair27),
    COMMAND(175, CmdHitBoxVsRect),
    COMMAND(176, CmdPokeSaveVar),
    COMMAND(177, CmdViewActivate),
    COMMAND(178, CmdViewLeaveStop),
    COMMAND(179, CmdAnimateReport),
    COMMAND(180, CmdSpawnChildren),
    COMMAND(181, CmdSpawnChildrenDesc),
    COMMAND(182, CmdLoadSavedObject),
    COMMAND(183, CmdStoreObjectInSave),
    COMMAND(184, CmdArraySet),
    COMMAND(185, CmdArraySetVarIndex),
    COMMAND(186, CmdArrayGet),
    COMMAND(187, CmdGetLocalTime),
    COMMAND(188, CmdParticleHitBox),
    COMMAND(189, CmdSetEmitterParam47),
    COMMAND(190, CmdEmitBurst),
    COMMAND(191, CmdParticleHitCircle),
    COMMAND(192, CmdPlaySoundEx),
    COMMAND(193, CmdModVar),
    COMMAND(194, CmdSin256),
    COMMAND(195, CmdCos256),
    COMMAND(196, CmdReplaceMapTiles),
    COMMAND(197, CmdSetDrawRect),
    COMMAND(198, CmdShowObjectVar),
    COMMAND(199, CmdAudioSeek),
    COMMAND(200, CmdAudioSpeed),
    COMMAND(201, CmdPerspectiveZoom),
    COMMAND(202, CmdFollowParentRotation),
    COMMAND(203, CmdParticleTrailHitBox),
    COMMAND(204, CmdSin4096),
    COMMAND(205, CmdCos4096),
    COMMAND(206, CmdCallEventIf),
    COMMAND(207, CmdSetMotion4096),
    COMMAND(208, CmdAddMotion4096),
    COMMAND(209, CmdDirectionTo4096),
    COMMAND(210, CmdHitBoxCheckZoom),
    COMMAND(211, CmdHitCircleCheckZoom),
    COMMAND(212, CmdHitBoxCheckZoomZ),
    COMMAND(213, CmdRandomBetweenVars),
    COMMAND(214, CmdSetColorKey),
    COMMAND(215, CmdMapSlopeCeiling),
    COMMAND(216, CmdGetMapSize),
    COMMAND(217, CmdRepeatCounter),
    COMMAND(218, CmdSetDrawColor),
    COMMAND(219, CmdDrawLine),
    COMMAND(220, CmdDrawBox),
    COMMAND(221, CmdFillBox),
    COMMAND(222, CmdDrawEllipse),
    COMMAND(223, CmdPointLineDistance),
    COMMAND(224, CmdStepAlongAngle4096),
    COMMAND(225, CmdAnimateStepA),
    COMMAND(226, CmdAnimateStepB),
    COMMAND(227, CmdMapHitBoxCollision),
    COMMAND(228, CmdMapSlopeFloorEdge),
    COMMAND(229, CmdMapSlopeCeilingEdge),
    COMMAND(230, CmdShowVar),
    COMMAND(231, CmdPlaceByParentCentre),
    COMMAND(232, CmdCopyParentState),
    COMMAND(233, CmdGotoIfObjectStopped),
    COMMAND(234, CmdGotoIfObjectKilled),
    COMMAND(235, CmdShowVarBits),
    COMMAND(236, CmdFollowParentState),
    COMMAND(237, CmdSetLabelChar),
    COMMAND(238, CmdChangeAnimation),
    COMMAND(239, CmdLearnJoyButton),
    COMMAND(240, CmdSetEmitterParam110),
    COMMAND(241, CmdDrawBlendLine),
    COMMAND(242, CmdSetJoyButtonMap),
    COMMAND(243, CmdParticleHitBoxRange),
    COMMAND(244, CmdParticleHitCircleRange),
    COMMAND(245, CmdSet3dFlatAllK),
    COMMAND(246, CmdSet3dFlatAll),
    COMMAND(247, CmdSet3dFlatCorner1),
    COMMAND(248, CmdSet3dFlatCorner3),
    COMMAND(249, CmdSet3dFlatCorner0),
    COMMAND(250, CmdSet3dFlatCorner2),
    COMMAND(251, CmdGroupHitBoxCheck),
    COMMAND(252, CmdGroupHitCircleCheck),
    COMMAND(253, CmdGroupParticleHitBox),
    COMMAND(254, CmdGroupParticleHitCircle),
    COMMAND(255, CmdParticleHitBoxZoom),
    COMMAND(256, CmdParticleHitTest),
    COMMAND(257, CmdRouteStep),
    COMMAND(258, CmdMoveWithObject),
};
#undef COMMAND

// The array takes its size from its entries, so a dropped or extra line would otherwise go
// unnoticed. The bounds test in CommandName uses kCommandCount rather than the array's own size,
// and this equality is what keeps that test correct.
static_assert(std::size(kCommands) == kCommandCount, "one entry per opcode 0-258");

// Every entry names its handler, so none can be empty; the order is checked here.
constexpr bool EveryEntryAtItsOpcode() {
  // Comparing each position with its stored number rules out gaps, swaps and duplicates together.
  // If 41 and 42 changed places, the count would still be 259, but at op = 41 the entry would hold
  // 42 and the result would be false. The loop stays inside the array because the size was checked
  // just above.
  for (int op = 0; op < kCommandCount; ++op)
    if (kCommands[op].opcode != op) return false;
  return true;
}
// The function only reports; this line is what turns a wrong order into a build error. CommandName
// would return a neighbour's name without it, while InitCommandTable, which stores by the written
// opcode, would be upset only by a duplicate or a missing number.
static_assert(EveryEntryAtItsOpcode(), "entries in opcode order");

}  // namespace

// A real function with the full handler signature, not a null pointer, so a slot holding it can be
// called like any other. It reads none of its arguments and leaves the engine untouched.
void DoNothing(Engine&, int32_t, int32_t, int32_t, int32_t, int32_t) {}

// Adapts the object reset to the handler signature so that it can sit in the table. The running
// object's number is the one passed on, so a script line with this opcode restarts the object that
// runs it.
void ResetObject(Engine& e, int32_t index, int32_t, int32_t, int32_t, int32_t) {
  // Not a recursion: two arguments, the first being the object store, select the other overload of
  // the same name.
  ResetObject(e.objects, index);
}

// The span refers to the constant array itself, so nothing is copied and it stays valid for the
// whole run. It shows the list as written: entry 13 still names CmdSoundPlay even when the
// engine's own slot 13 holds DoNothing.
std::span<const CommandEntry> CommandEntries() { return kCommands; }

// The value of `sound.Ready` at the moment of this call decides slot 13, and a later change to it
// has no effect unless the table is filled again. Only that opcode is swapped; the other sound
// commands, such as 94 and 192, keep their handlers either way.
void InitCommandTable(Engine& e) {
  auto& table = e.script.CommandTable;
  // This has to come before the sound test, because the copy writes slot 13 too and would put
  // CmdSoundPlay back over the empty command. The highest index written is 258, so the table needs
  // at least 259 slots.
  for (const CommandEntry& c : kCommands) table[size_t(c.opcode)] = c.handler;
  // Sound effects play only with a sound device; the choice is made once.
  if (!e.sound.Ready) table[13] = DoNothing;
}

// The view points into the string literal made by the COMMAND macro, so the caller may keep it for
// as long as the program runs. The name comes from the constant list, not from the handler now
// installed: 13 gives "CmdSoundPlay" with or without a sound device.
std::string_view CommandName(int32_t opcode) {
  // Both ends need the test, since -1 and 259 would each read outside the array. The empty view
  // returned here has a null data pointer, so callers should go by its length and not treat it as
  // a C string.
  if (opcode < 0 || opcode >= kCommandCount) return {};
  // Position and opcode are equal by the checks above, so 17 lands directly on "ResetObject".
  return kCommands[opcode].name;
}

// The match is exact, including case and the Cmd prefix: "CmdSetVar" gives 6, while "SetVar" gives
// -1. The names follow no order, so the list is searched from the start, up to 259 comparisons for
// a name that is not there.
int32_t FindCommand(std::string_view name) {
  // The first match wins. Nothing at compile time forbids listing one handler under two opcodes,
  // and the lower number would then be the one returned.
  for (const CommandEntry& c : kCommands)
    if (name == c.name) return c.opcode;
  // No entry can hold -1, so it cannot be mistaken for a result, and opcode 0 remains a valid
  // answer, for "DoNothing". Test for a negative value, not for zero. Passing -1 on to CommandName
  // gives an empty name.
  return -1;
}
