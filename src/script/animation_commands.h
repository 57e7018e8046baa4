#pragma once
#include <cstdint>

struct Engine;

// Commands that animate the running object from its sprite sheet: set or change the current
// animation, step it forward or backward with wrapping or stopping, or run only its timer and
// range check while the script moves the frame itself. A sprite without an animation
// definition (or whose animation number the definition cannot hold) is left alone. Each takes
// the running object's number and the four arguments of its line.

void CmdSetAnimation(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdChangeAnimation(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAnimateLoop(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAnimateOnce(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAnimateStepA(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAnimateStepB(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAnimateReport(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
