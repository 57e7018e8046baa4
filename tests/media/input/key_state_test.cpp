#include <gtest/gtest.h>

#include "input_fixture.h"

using namespace moSystem;

namespace {

class KeyState : public InputTest {};

TEST_F(KeyState, FourStatesFollowTheKey) {
  Start();
  struct Step {
    bool down;
    int32_t state;
  };
  // Only a key that was fully up counts as just pressed: pressed again right after its
  // release, it is held at once.
  const Step steps[] = {{true, 1}, {true, 3},  {false, 2}, {false, 0}, {false, 0},
                        {true, 1}, {false, 2}, {true, 3},  {true, 3},  {false, 2}};
  int32_t state = 0;
  int i = 0;
  for (const auto& s : steps) {
    window().keysDown['A'] = s.down;
    EXPECT_EQ(UpdateKeyState(e(), 'A', state), s.state) << "sample " << i;
    EXPECT_EQ(state, s.state) << "sample " << i;
    ++i;
  }
}

TEST_F(KeyState, KeysReadUpWhileInactiveOrOutsideTheKeyRange) {
  Start();
  window().keysDown[0xA0] = true;
  EXPECT_TRUE(IsKeyDown(e(), 0xA0));
  for (int key : {0, -1, 255, 256, 0x10000 + 0xA0}) EXPECT_FALSE(IsKeyDown(e(), key)) << key;
  SetActive(e(), 0);
  EXPECT_FALSE(IsKeyDown(e(), 0xA0));
  int32_t state = 3;
  EXPECT_EQ(UpdateKeyState(e(), 0xA0, state), 2);
}

TEST_F(KeyState, ADeactivationReleasesEverythingHeld) {
  Start(2);
  keyboard().Press(0xCD);    // Right
  keyboard().Press(0x2A);    // left Shift
  keyboard().Release(0x2A);  // ... let go again
  mouse().Press(platform::mouse::kButton0);
  joystick(1).Press(platform::joystick::kButton0 + 4);
  joystick(1).Push(platform::joystick::kX, static_cast<uint32_t>(-1000));
  joystick(1).Push(platform::joystick::kHat0, 27000);
  joystick(1).Push(platform::joystick::kSlider0, 30000);  // a slider stays where it is
  ASSERT_EQ(PollAndDrain().size(), 8u);

  clock().now = 500;
  SetActive(e(), 0);
  clock().now = 900;
  auto events = PollAndDrain();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].code, 0xCD);
  EXPECT_EQ(events[0].value, 0);
  EXPECT_FLOAT_EQ(events[0].age, 0.4f);  // stamped when the application lost the devices
  EXPECT_EQ(events[1].code, 268);
  EXPECT_EQ(events[1].value, 0);
  EXPECT_EQ(events[2].code, 564);
  EXPECT_EQ(events[2].device, 2);
  EXPECT_EQ(events[2].value, 0);
  EXPECT_EQ(events[3].code, 8192);
  EXPECT_EQ(events[3].value, 0);
  EXPECT_EQ(events[4].code, 8224);
  EXPECT_EQ(events[4].value, -1);

  // Once only, also across a return.
  EXPECT_TRUE(PollAndDrain().empty());
  SetActive(e(), 1);
  EXPECT_TRUE(PollAndDrain().empty());
}

TEST_F(KeyState, ReleasesWaitForTheReturnWhenNoFrameRunsWhileInactive) {
  Start();
  keyboard().Press(0xC8);
  PollAndDrain();
  SetActive(e(), 0);
  SetActive(e(), 0);  // minimised, then deactivated: one release
  SetActive(e(), 1);
  keyboard().Press(0x2C);
  auto events = PollAndDrain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, 0xC8);
  EXPECT_EQ(events[0].value, 0);
  EXPECT_EQ(events[1].code, 0x2C);
  EXPECT_EQ(events[1].value, 1);
}

}  // namespace

namespace {

TEST_F(KeyState, ALostDeviceLetsGoOfWhatItHeldBeforeItsNewRecords) {
  Start(1);
  keyboard().Press(0xCB);  // Left
  keyboard().Press(0x2C);
  joystick(0).Press(platform::joystick::kButton0);
  ASSERT_EQ(PollAndDrain().size(), 3u);

  keyboard().LoseAcquisition();  // Left's release happens while the keyboard is lost
  joystick(0).LoseAcquisition();
  joystick(0).failAcquire = true;
  auto events = PollAndDrain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].code, 0x2C);  // released in key-code order
  EXPECT_EQ(events[0].value, 0);
  EXPECT_EQ(events[1].code, 0xCB);
  EXPECT_EQ(events[1].value, 0);
  EXPECT_EQ(events[2].code, 560);
  EXPECT_EQ(events[2].device, 1);
  EXPECT_EQ(events[2].value, 0);
  // The keyboard is back and reads on; nothing more comes from the joystick.
  keyboard().Press(0xCD);
  events = PollAndDrain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, 0xCD);
  EXPECT_TRUE(PollAndDrain().empty());
}

}  // namespace
