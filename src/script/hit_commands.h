#pragma once
#include <cstdint>

struct Engine;

// Hit tests of the running object against a range of objects: boxes widened by the tolerance
// `sHitCom`, exact boxes with a depth window, circles, and boxes and circles scaled by the
// draw zoom. The targets are the active sprites of the range other than the running object.
// Each sets `cRetVal` to the number of targets hit and `cHitEvt` to the last one (0 none);
// every target hit gets the running object's number in its `cHitEvt` and, where the command
// writes it, the side or direction of the hit in its `cHitDir`. Each takes the running
// object's number and the four arguments of its line.

void CmdHitBoxCheck(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdHitCircleCheck(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdHitBoxCheckZ(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdHitBoxVsRect(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdHitBoxCheckZoom(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdHitCircleCheckZoom(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);
void CmdHitBoxCheckZoomZ(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
