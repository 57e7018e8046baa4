/*
 * Checks how SetMappedButtons spreads one physical button over the logical buttons named in its
 * mask. It works on the engine state directly, so no test here calls Start.
 */
#include <gtest/gtest.h>

#include "input_fixture.h"

using namespace moSystem;

namespace {

class JoystickButtons : public InputTest {};

TEST_F(JoystickButtons, EachPhysicalButtonDrivesItsOwnLogicalButtonAtFirst) {
  JoystickState j;
  for (int k = 0; k < kJoystickButtons; ++k) EXPECT_EQ(j.ButtonMasks[k], 1u << k);
}

TEST_F(JoystickButtons, AMaskSetsEveryLogicalButtonItNamesAndNoOther) {
  JoystickState& j = state().JoystickStates[1];
  // Bits 1 and 2 are set and bit 0 is not, so physical button 0 drives logical buttons 1 and 2 but
  // not its own.
  j.ButtonMasks[0] = 0b110;
  j.Buttons[0] = 7;  // left as it was
  SetMappedButtons(e(), 1, 0, 1);
  EXPECT_EQ(j.Buttons[0], 7);
  EXPECT_EQ(j.Buttons[1], 1);
  EXPECT_EQ(j.Buttons[2], 1);
  EXPECT_EQ(j.Buttons[3], 0);
  SetMappedButtons(e(), 1, 0, 0);
  EXPECT_EQ(j.Buttons[1], 0);
  EXPECT_EQ(j.Buttons[2], 0);
  // Other records are untouched.
  EXPECT_EQ(state().JoystickStates[2].Buttons[1], 0);
}

TEST_F(JoystickButtons, OutOfRangeRecordsAndButtonsDoNothing) {
  // Full masks make a wrongly accepted index visible, since it would set buttons.
  for (auto& j : state().JoystickStates) j.ButtonMasks.fill(0xFFFFFFFFu);  // bits past 12 ignored
  SetMappedButtons(e(), 7, 0, 1);
  SetMappedButtons(e(), -1, 0, 1);
  SetMappedButtons(e(), 1, 12, 1);
  SetMappedButtons(e(), 1, -1, 1);
  for (const auto& j : state().JoystickStates)
    for (int32_t b : j.Buttons) EXPECT_EQ(b, 0);
  // Record 6 and button 11 are the last valid indices.
  SetMappedButtons(e(), 6, 11, 1);
  for (int32_t b : state().JoystickStates[6].Buttons) EXPECT_EQ(b, 1);
}

}  // namespace
