#include "media/input/mo_system.h"

#include "engine.h"

namespace moSystem {

int Init(Engine& e) {
  // From now on system keys (Alt+Enter, Alt+F4) reach the window procedure.
  e.shell.SysKeyPolicy = 1;
  e.input.Ready = true;
  return 1;
}

void PollInput(Engine&) {}

void SetActive(Engine& e, int active) { e.shell.AppActive = active; }

void ResetJoysticks(Engine&) {}

void Release(Engine& e) { e.input.Ready = false; }

}  // namespace moSystem
