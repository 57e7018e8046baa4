#pragma once

struct Engine;

// The input layer: keyboard, mouse and joysticks feeding one event queue.
namespace moSystem {

int Init(Engine& e);
void PollInput(Engine& e);
// Activation: input devices are acquired while the application is active.
void SetActive(Engine& e, int active);
void ResetJoysticks(Engine& e);
void Release(Engine& e);

}  // namespace moSystem
