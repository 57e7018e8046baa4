// The input layer inside the whole player on the null platform: started with the display,
// acquired with the window's activation, polled once per loop turn, let go at the end.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "media/input/mo_system.h"

using namespace platform;

namespace {

TEST(InputInThePlayer, DevicesFollowTheWindowAndEveryTurnPollsThem) {
  Harness h(SettingsOnlyGame());
  NullInput& in = h.platform().nullInput();
  in.AttachJoystick();
  ASSERT_TRUE(h.StartRunning("-wm window"));
  Engine& e = h.engine();
  EXPECT_EQ(e.shell.SysKeyPolicy, 1);
  EXPECT_EQ(e.input.JoystickCount, 1);
  EXPECT_TRUE(in.keyboard.acquired);
  EXPECT_TRUE(in.mouse.acquired);
  EXPECT_TRUE(in.joysticks[0]->acquired);
  EXPECT_EQ(in.positionQueries.size(), 6u);  // the joystick reset ran after the fonts

  in.keyboard.Press(0xCD);
  h.clock().Advance(5);
  ASSERT_EQ(h.Turn(), LoopTurn::Frame);
  // The turn polled before its frame, and the frame took the event.
  ASSERT_EQ(e.input.QueueCount, 1);
  EXPECT_EQ(e.script.sKArwR, 1);
  EXPECT_EQ(e.input.Event.code, 0xCD);
  EXPECT_EQ(e.input.Event.value, 1);
  EXPECT_GE(e.input.Event.age, 0.005f);

  // Deactivated: the devices are let go and the player waits without polling.
  h.Post(WM_ACTIVATEAPP, 0);
  EXPECT_EQ(h.Turn(), LoopTurn::Waited);
  EXPECT_FALSE(in.keyboard.acquired);
  EXPECT_FALSE(in.joysticks[0]->acquired);
  // Back: the key held before is released first.
  h.Post(WM_ACTIVATEAPP, 1);
  ASSERT_EQ(h.Turn(), LoopTurn::Frame);
  EXPECT_TRUE(in.keyboard.acquired);
  ASSERT_EQ(e.input.QueueCount, 1);
  EXPECT_EQ(e.script.sKArwR, 0);
  EXPECT_EQ(e.input.Event.code, 0xCD);
  EXPECT_EQ(e.input.Event.value, 0);

  // Minimised: devices go too.
  h.Post(WM_SIZE, SIZE_MINIMIZED);
  h.Turn();
  EXPECT_FALSE(in.mouse.acquired);
}

TEST(InputInThePlayer, WithNostopFramesRunWhileInactiveButSeeNoInput) {
  Harness h(SettingsOnlyGame());
  NullInput& in = h.platform().nullInput();
  ASSERT_TRUE(h.StartRunning("-wm window -nostop"));
  h.Post(WM_ACTIVATEAPP, 0);
  ASSERT_EQ(h.Turn(), LoopTurn::Frame);
  in.keyboard.buffer.push_back({0x2C, 0x80, 0, 99});  // whatever a device might still hold
  ASSERT_EQ(h.Turn(), LoopTurn::Frame);
  EXPECT_EQ(h.engine().input.QueueCount, 0);
}

TEST(InputInThePlayer, ShutdownReleasesTheDevices) {
  Harness h(SettingsOnlyGame());
  NullInput& in = h.platform().nullInput();
  ASSERT_TRUE(h.StartRunning("-wm window"));
  h.Post(WM_CLOSE);
  EXPECT_TRUE(h.RunUntilQuit());
  EXPECT_TRUE(in.keyboard.released);
  EXPECT_TRUE(in.mouse.released);
  EXPECT_TRUE(in.closed);
}

}  // namespace
