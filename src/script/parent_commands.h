#pragma once
#include <cstdint>

struct Engine;

// Commands that tie the running object to its parent, the object `cParent` numbers away
// (itself when `cParent` is 0): placing it after the parent's position or centre, copying or
// following the parent's state, and keeping it on a rotating offset around the parent. A
// parent link that leads out of the table names no parent: the command does nothing but
// report 0 where it reports the parent's state. Each takes the running object's number and
// the four arguments of its line.

void CmdPlaceByParent(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdPlaceByParentCentre(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4);
void CmdCopyParentState(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdFollowParentState(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdFollowParentRotation(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                             int32_t a4);
