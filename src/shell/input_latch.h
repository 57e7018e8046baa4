#pragma once
#include "media/input/input_event.h"

struct Engine;

// The input half of the running frame: the window's mouse flags and the input-event queue
// turned into the script's key, mouse and joystick state, and the hold counters.

// Adds the window's mouse flags of this turn to the one-frame mouse latches.
void LatchMouse(Engine& e);
// Takes every queued event (see LatchInputEvent).
void DrainInputQueue(Engine& e);
// One event: a key's variable takes its state; a joystick event sets a button or an axis.
void LatchInputEvent(Engine& e, const moSystem::InputEvent& ev);
// Counts the frames each input has been held, 0 once it is up.
void CountHeldInputs(Engine& e);
// Clears what lasts one frame: the mouse latches and the replayed inputs.
void ClearOneFrameInputs(Engine& e);
