#pragma once
#include <string>

#include "script_fixture.h"

// The script fixture with the three input sources under the test's hand: the key states the
// running frame keeps, the replayed inputs of this frame and the joystick records.
class InputFixture : public ScriptFixture {
 protected:
  InputFixture() { e.shell.AppActive = 1; }

  // Arrow keys U R D L, and S (Shift), Z, X, C: held when named.
  void HoldKeys(const std::string& keys) {
    ScriptState& s = e.script;
    auto held = [&](char c) { return int32_t(keys.find(c) != std::string::npos); };
    s.sKArwU = held('U');
    s.sKArwR = held('R');
    s.sKArwD = held('D');
    s.sKArwL = held('L');
    s.sKeySh = held('S');
    s.sKey_Z = held('Z');
    s.sKey_X = held('X');
    s.sKey_C = held('C');
  }
  // Replay flags U R D L and buttons 1 2 3 4.
  void Replay(const std::string& flags) {
    const char names[8] = {'U', 'R', 'D', 'L', '1', '2', '3', '4'};
    for (int i = 0; i < 8; ++i)
      e.script.ReplayInputFlags[size_t(i)] = flags.find(names[i]) != std::string::npos;
  }
  moSystem::JoystickState& Joy(int n) { return e.input.JoystickStates[size_t(n)]; }
  void Stick(int n, int32_t x, int32_t y) {
    Joy(n).Axes[moSystem::kAxisX] = x;
    Joy(n).Axes[moSystem::kAxisY] = y;
  }
  // Windows virtual keys as the window reports them.
  void PressVirtualKey(int vk, bool down = true) { platform_.nullWindow().keysDown[vk] = down; }
};
