#pragma once
#include <cstdint>

struct Engine;

// Commands that move the running object. Its motion is kept twice: as a velocity (`cXadd`,
// `cYadd`, `cZadd`, added to the position every frame) and as a polar pair (`cMAngle` in
// angle steps of the configured resolution, `cMSpeed`). Setting from an angle stores both;
// adding to the velocity recomputes the pair; the polar commands change only the pair until
// `CmdMoveAlongAngle` turns it into a velocity. Each takes the running object's number and
// the four arguments of its line.

// Position and velocity.
void CmdApplyVelocity(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdApplyVelocityWithParent(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                                int32_t a4);
void CmdSetScreenPos(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetVelocity(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Velocity from an angle and a speed: 256 and 4096 steps from the sine tables, 128 to 16
// directions from the fixed unit vectors.
void CmdSetMotionAngle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetMotion4096(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetMotion128(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetMotion64(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetMotion32(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetMotion16(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAddMotionAngle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAddMotion4096(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAddMotion128(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAddMotion64(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAddMotion32(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAddMotion16(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// The polar pair.
void CmdAddPolarMotion(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdPushByAngle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdTurnMotion(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveAlongAngle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Moving the position along an angle, the velocity untouched.
void CmdStepAlongAngle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdStepAlongAngle4096(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);

// Other objects: orbiting the next one, riding along, the parent's velocity; and the mouse.
void CmdOrbitNextObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveWithObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdGetParentVelocity(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdAddParentVelocity(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdFollowMouse(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
