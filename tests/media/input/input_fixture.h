#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine.h"
#include "harness/temp_dir.h"
#include "media/input/mo_system.h"
#include "platform/null/null_platform.h"

// One engine on the null platform with its input layer started and the application active,
// and a record of what the queue hands out.
class InputTest : public ::testing::Test {
 protected:
  InputTest() : platform_(dir_.path()), engine_(platform_) {}

  // Attaches `joysticks` joysticks, starts the layer and activates the application.
  void Start(int joysticks = 0) {
    for (int i = 0; i < joysticks; ++i) input().AttachJoystick();
    ASSERT_EQ(moSystem::Init(engine_), 1);
    moSystem::SetActive(engine_, 1);
  }

  // One loop turn's worth: poll, then drain the queue as the running frame does.
  std::vector<moSystem::InputEvent> PollAndDrain() {
    moSystem::PollInput(engine_);
    engine_.shell.FrameNow = platform_.manualClock().Now();
    std::vector<moSystem::InputEvent> events;
    while (moSystem::NextInputEvent(engine_, 0)) events.push_back(engine_.input.Event);
    return events;
  }

  Engine& e() { return engine_; }
  moSystem::State& state() { return engine_.input; }
  platform::NullInput& input() { return platform_.nullInput(); }
  platform::NullInputDevice& keyboard() { return input().keyboard; }
  platform::NullInputDevice& mouse() { return input().mouse; }
  platform::NullInputDevice& joystick(int i) { return *input().joysticks[static_cast<size_t>(i)]; }
  platform::ManualClock& clock() { return platform_.manualClock(); }
  platform::NullWindow& window() { return platform_.nullWindow(); }
  platform::NullDialog& dialog() { return platform_.nullDialog(); }

 private:
  TempDir dir_;
  platform::NullPlatform platform_;
  Engine engine_;
};
