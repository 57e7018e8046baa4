#pragma once
#include <cstdint>

struct Engine;

// The input layer: keyboard, mouse and joysticks feeding one event queue.
namespace moSystem {

// Opens the devices; 1 on success, 0 (message shown, no input) on failure.
int Init(Engine& e);
// Moves every buffered record of every device into the queue; once per loop turn.
void PollInput(Engine& e);
// Takes the next event of the queue into `e.input.Event`: 1 with an event, 0 when none is
// left. With `flag` 1 an empty queue gives one event of kind 0 (code 0xFFFF) first.
int NextInputEvent(Engine& e, int flag);
// Activation: input devices are acquired while the application is active.
void SetActive(Engine& e, int active);
// Sets every logical button that physical button `button` of joystick record `device` drives.
void SetMappedButtons(Engine& e, int device, int button, int32_t value);
// Asks the system joystick driver to reload its configuration and to read joysticks 0-5.
void ResetJoysticks(Engine& e);
// Whether a virtual key (1-254) is held; every key reads as up while the application is
// inactive.
bool IsKeyDown(Engine& e, int virtualKey);
// The four-state tracker of one key: 0 up, 1 just pressed, 3 held, 2 just released.
// Returns the new state.
int32_t UpdateKeyState(Engine& e, int virtualKey, int32_t& state);
void Release(Engine& e);

}  // namespace moSystem
