#pragma once
#include <cstdint>

struct Engine;

// Commands that set the running object's velocity from the player's input: four or eight
// directions from the arrow keys, a joystick, or all sources together (the replayed inputs
// of a recording, the keys and joystick 1), and horizontal movement with inertia. The speed
// of the direction moves is slot a2, else a1 in hundredths; `cZadd` is never touched.

void CmdMoveByInput4(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveByInput8(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveByInput8Anim(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveByKeys4(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveByKeys8(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveByJoy4(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveByJoy2x4(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveByJoy8(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveByJoy2x8(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Joystick a3 (1-6); any other number leaves the velocity alone.
void CmdMoveByJoyN4(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveByJoyN8(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Horizontal inertia on `cXadd`: maximum slot a2, else a1 in hundredths; acceleration a3 in
// hundredths; friction slot a4, else half the acceleration.
void CmdMoveInputInertia(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveInertiaKeys(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveInertiaJoy(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMoveInertiaJoy2(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Joystick a1 (1-6, any other number does nothing); the maximum is slot a2 only.
void CmdMoveInertiaJoyN(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
