/*
 * Drives device setup and teardown on the null platform and reads the outcome from the engine
 * state and from counters on the fake devices. Start from the fixture attaches joysticks, then
 * runs Init and SetActive, so fake failures and screen settings have to be in place before it.
 * Events serve here to show which slot a joystick landed in, or that nothing arrives after a
 * failed Init or a Release.
 */
#include <gtest/gtest.h>

#include "input_fixture.h"

using namespace moSystem;
namespace joy = platform::joystick;

namespace {

class InputDevices : public InputTest {};

TEST_F(InputDevices, StartConfiguresEveryJoystickAndOpensTheSystemKeys) {
  Start(2);
  EXPECT_EQ(state().JoystickCount, 2);
  // 11 is the 3 that a start without joysticks gives, plus 8 for the joysticks; two of them still
  // add that one bit.
  EXPECT_EQ(state().InputDeviceMask, 11u);
  EXPECT_EQ(e().shell.SysKeyPolicy, 1);
  EXPECT_TRUE(state().MouseDevice);
  EXPECT_EQ(keyboard().bufferSize, 256);
  EXPECT_EQ(mouse().bufferSize, 256);
  for (int i = 0; i < 2; ++i) {
    const auto& j = joystick(i);
    EXPECT_EQ(j.bufferSize, 256);
    EXPECT_EQ(j.deadZones,
              (std::map<uint32_t, uint32_t>{{joy::kX, 5000}, {joy::kY, 5000}, {joy::kZ, 5000}}));
    // The size check and the six lookups together mean no other axis has a range, while the map
    // comparison above limits dead zones to x, y and z.
    ASSERT_EQ(j.ranges.size(), 6u);
    for (uint32_t axis : {joy::kX, joy::kY, joy::kZ, joy::kRotX, joy::kRotY, joy::kRotZ})
      EXPECT_EQ(j.ranges.at(axis), (std::pair<int32_t, int32_t>{-1000, 1000})) << axis;
  }
  EXPECT_TRUE(dialog().boxes.empty());
}

TEST_F(InputDevices, ASecondStartReplacesTheFirstOnesDevices) {
  Start(1);
  // Init runs again with no Release between, so it must let go of the acquired joystick itself;
  // the count stays 1 instead of growing to 2.
  ASSERT_EQ(Init(e()), 1);
  EXPECT_EQ(state().JoystickCount, 1);
  EXPECT_EQ(state().Joysticks[1], nullptr);
  EXPECT_GE(joystick(0).unacquires, 1);
}

TEST_F(InputDevices, WithoutJoysticksTheyAreNotRead) {
  Start(0);
  EXPECT_EQ(state().InputDeviceMask, 3u);
}

TEST_F(InputDevices, AJoystickThatFailsIsSkippedAndAtMostSixteenAreUsed) {
  // Of joysticks 0 to 18, two fail, which leaves 17 for 16 slots, so number 18 is never created.
  // Joystick 3 fails only after it was opened and therefore has to be released.
  for (int i = 0; i < 19; ++i) input().AttachJoystick();
  input().failJoysticks = {1};
  joystick(3).failConfigure = true;
  Start(0);
  EXPECT_EQ(state().JoystickCount, 16);
  EXPECT_TRUE(joystick(3).released);
  EXPECT_FALSE(joystick(1).created);
  // Slots fill in enumeration order with the ones that worked: 0, 2, 4, 5, ... 17.
  EXPECT_EQ(state().Joysticks[0], &joystick(0));
  EXPECT_EQ(state().Joysticks[1], &joystick(2));
  EXPECT_EQ(state().Joysticks[2], &joystick(4));
  EXPECT_EQ(state().Joysticks[15], &joystick(17));
  EXPECT_FALSE(joystick(18).created);
  joystick(17).Press(joy::kButton0);
  auto events = PollAndDrain();
  ASSERT_EQ(events.size(), 1u);
  // Events number joysticks by slot plus one: joystick 17 sits in slot 15 and reports as 16.
  EXPECT_EQ(events[0].device, 16);
}

struct FailureCase {
  const char* what;
  bool open, keyboard, mouse;
};

TEST_F(InputDevices, WithoutTheInputSystemTheGameRunsWithoutInput) {
  const FailureCase cases[] = {
      {"input system", true, false, false},
      {"keyboard", false, true, false},
      {"mouse", false, false, true},
  };
  // Each row gets its own engine, so no state carries over. Even when just the mouse fails, the
  // keyboard pointer must end up null: setup succeeds as a whole or leaves nothing behind.
  for (const auto& c : cases) {
    TempDir dir;
    platform::NullPlatform p(dir.path());
    Engine engine(p);
    p.nullInput().failOpen = c.open;
    p.nullInput().failKeyboard = c.keyboard;
    p.nullInput().failMouse = c.mouse;
    p.nullInput().AttachJoystick();
    EXPECT_EQ(Init(engine), 0) << c.what;
    ASSERT_EQ(p.nullDialog().boxes.size(), 1u) << c.what;
    EXPECT_EQ(p.nullDialog().boxes[0].text, "DirectInputが使用できません") << c.what;
    EXPECT_EQ(engine.input.InputDeviceMask, 0u) << c.what;
    EXPECT_EQ(engine.input.Keyboard, nullptr) << c.what;
    EXPECT_FALSE(engine.input.MouseDevice) << c.what;
    EXPECT_FALSE(p.nullInput().joysticks[0]->created) << c.what;
    EXPECT_EQ(engine.shell.SysKeyPolicy, 0) << c.what;
    // Activation and polls go on harmlessly.
    SetActive(engine, 1);
    // Set by hand, because the engine holds no keyboard through which SetActive could acquire it.
    p.nullInput().keyboard.acquired = true;
    p.nullInput().keyboard.Press(0x2C);
    PollInput(engine);
    EXPECT_EQ(NextInputEvent(engine, 0), 0) << c.what;
    Release(engine);
  }
}

TEST_F(InputDevices, FullScreenConfinesTheCursorToTheScreen) {
  // These fields must be set before Start, which applies the clipping.
  e().shell.FullScreenFlag = 1;
  e().draw.BackSurfaceWidth = 640;
  e().draw.BackSurfaceHeight = 480;
  Start();
  EXPECT_TRUE(window().clipped);
  EXPECT_EQ(window().clip.right, 640);
  EXPECT_EQ(e().shell.CursorClipped, 1);
  Release(e());
  EXPECT_FALSE(window().clipped);
  EXPECT_EQ(e().shell.CursorClipped, 0);
}

TEST_F(InputDevices, ReleaseLetsEveryDeviceGo) {
  e().shell.FullScreenFlag = 0;
  Start(2);
  EXPECT_FALSE(window().clipped);
  Release(e());
  EXPECT_TRUE(keyboard().released);
  EXPECT_TRUE(mouse().released);
  EXPECT_TRUE(joystick(0).released);
  EXPECT_TRUE(joystick(1).released);
  EXPECT_GE(joystick(1).unacquires, 1);
  EXPECT_TRUE(input().closed);
  EXPECT_EQ(state().Keyboard, nullptr);
  EXPECT_EQ(state().InputDeviceMask, 0u);
  EXPECT_FALSE(state().MouseDevice);
  Release(e());  // a second release is harmless
  SetActive(e(), 1);
  EXPECT_TRUE(PollAndDrain().empty());
}

TEST_F(InputDevices, ResetJoysticksAsksTheDriverForJoysticksZeroToFive) {
  Start(1);
  ResetJoysticks(e());
  EXPECT_EQ(input().configurationReloads, 1);
  // Six positions are queried although one joystick is attached.
  EXPECT_EQ(input().positionQueries, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(InputDevices, ActivationIsKeptInTheShell) {
  Start();
  EXPECT_EQ(e().shell.AppActive, 1);
  SetActive(e(), 0);
  EXPECT_EQ(e().shell.AppActive, 0);
  EXPECT_EQ(keyboard().unacquires, 1);
}

}  // namespace
