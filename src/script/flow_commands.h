/*
 * Gives every flow and variable command the same parameter list, so arguments a command has no use
 * for are simply ignored. Depending on the command, an argument is a variable slot, a literal, a
 * script line or an object number. Results come back through variables, `cRetVal` or the line the
 * run goes to, since nothing is returned.
 */
#pragma once
#include <cstdint>

// Only references to it are needed here, so includers are spared the full engine header.
struct Engine;

// Commands that steer a run (branches, loops, conditional calls, the end of the run) and
// compute variable values (copies, arithmetic, bit operations, comparisons, clamps, random
// numbers). Each takes the running object's number and the four arguments of its line.

void CmdFirstRunBranch(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Slot a1 is the condition, a2 the line for non-zero, a3 the optional line for zero.
void CmdIfVarNonZero(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdGoto(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Slot a1 receives slot a3 of the object chosen by a2, or by slot a4 when given.
void CmdGetObjectVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdEndScript(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAddVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMulVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// a1 is the counter slot, a2 the literal bound, a3 the line while below it, a4 the optional line
// after.
void CmdLoopCounter(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdRandomVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Slot a1 receives slot a2 combined with slot a4, else with literal a3; the or and xor commands
// use the same layout.
void CmdAndVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdXorVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAddVarMax(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSubVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSubVarMin(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// For all six comparisons, slot a1 is compared with slot a2, else with literal a3 in hundredths.
// Line a4 is taken on failure, so the lines directly below are the true branch.
void CmdIfEqual(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdIfNotEqual(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdIfLessEqual(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdIfGreaterEqual(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdIfLess(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdIfGreater(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdReduceTowardZero(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAddRandomVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Reads decimal position a2 of slot a1 into slot a3.
void CmdGetDigit(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// a2 is a literal bit count for both shifts; the result goes to slot a3, or back to a1 when a3 is
// 0.
void CmdShiftRight(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdShiftLeft(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdOrVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetOtherObjectVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdDivVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Slot a2 supplies the seed, else literal a1.
void CmdSetRandomSeed(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdClampVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMulAddVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Slot a1 is tested against literals a2 and a3; a4 is a line here and an event object in
// `CmdCallIfInRange`.
void CmdGotoIfInRange(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdCallIfInRange(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAbsVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdModVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Event a2 runs for a non-zero slot a1, event a3 for zero; an event of 0 means no call for that
// case.
void CmdCallEventIf(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdRandomBetweenVars(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
// a1 is the slot that enables counting and a2 the slot that holds the counter, which must keep its
// value between runs.
void CmdRepeatCounter(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
