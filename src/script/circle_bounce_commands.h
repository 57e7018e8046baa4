#pragma once
#include <cstdint>

struct Engine;

// Circle responses that move the running object and reflect its polar motion (`cMAngle`,
// `cMSpeed`; the velocity `cXadd`/`cYadd` is left alone): bouncing off the circles of a range
// of sprites, and being kept inside them. The restitution (slot a4, else a3 in hundredths)
// scales `cMSpeed` once per target hit. `cRetVal` counts the targets hit, `cHitEvt` names the
// last; each target hit gets the running object's number in `cHitEvt` and a direction in
// `cHitDir`. Each takes the running object's number and the four arguments of its line.

void CmdHitCircleBounce(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdBounceInsideCircle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);
