#pragma once
#include <cstdint>

struct Engine;

// Hit tests of a group against a range of sprites. The group of the running object is every
// active sprite of the table that is the running object itself or has it as its parent. The
// targets are the active sprites of the range (first = slot a3, else a1; last = slot a4, else
// a2) outside the group: neither the running object nor one of its children. Every target
// touched by a member gets the running object's number in `cHitEvt` and, in `cHitDir`, how it
// met the last member it touched; `cRetVal` counts the targets (not the contacts) and
// `cHitEvt` names the last. Each takes the running object's number and the four arguments of
// its line.

// Boxes widened by `sHitCom`; the target's side relative to the member.
void CmdGroupHitBoxCheck(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Circles; the direction from the member to the target.
void CmdGroupHitCircleCheck(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4);
