#pragma once
#include <cstdint>

struct Engine;

// Solid blocks: the running object's box against the boxes of a range of sprites (first a1,
// last a2, widened by `sHitCom`). The sides each block came from (a HitSide set, from the
// boxes at the start of the frame) are masked by a4, the sides to resolve; a resolved block
// ends one whole pixel clear. Slot a3 receives the sides of all the blocks hit, unmasked;
// `cRetVal` counts the blocks resolved. `CmdBlockCollision` moves the running object out of
// the blocks and stops its velocity across the side; `CmdBlockCollisionPushOthers` moves the
// blocks out of the running object and leaves their velocity alone. Each takes the running
// object's number and the four arguments of its line.

void CmdBlockCollision(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdBlockCollisionPushOthers(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                                 int32_t a4);
