/*
 * Follows records from the fake devices' buffers through PollInput into the queue and out through
 * NextInputEvent, checking order, codes, values, ages and what happens on overflow or device loss.
 * PollAndDrain sets FrameNow from the manual clock between the poll and the drain, and ages are
 * measured against it. Tests that need another frame time or the end event call the two steps
 * themselves.
 */
#include <gtest/gtest.h>

#include "input_fixture.h"

using namespace moSystem;
namespace joy = platform::joystick;
namespace mouse = platform::mouse;

namespace {

class EventQueue : public InputTest {};

TEST_F(EventQueue, LaterDevicesWaitInTheirBuffersWhenTheQueueIsFull) {
  Start(1);
  // The values count up from 1, so a lost, repeated or reordered record shows up as a wrong
  // number.
  for (int i = 0; i < 200; ++i) mouse().Push(mouse::kX, static_cast<uint32_t>(i + 1));
  for (int i = 0; i < 100; ++i) joystick(0).Push(joy::kY, static_cast<uint32_t>(i + 1));

  auto first = PollAndDrain();
  ASSERT_EQ(first.size(), 256u);
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(first[i].kind, kInputMouse) << "event " << i;
    ASSERT_EQ(first[i].code, 4096) << "event " << i;
    ASSERT_EQ(first[i].value, i + 1) << "event " << i;
  }
  // The mouse takes 200 of the 256 places, leaving 56 for the joystick: event 200 carries value 1
  // and event 255 carries 56.
  for (int i = 200; i < 256; ++i) {
    ASSERT_EQ(first[i].kind, kInputJoystick) << "event " << i;
    ASSERT_EQ(first[i].code, 8196) << "event " << i;
    ASSERT_EQ(first[i].device, 1) << "event " << i;
    ASSERT_EQ(first[i].value, i - 199) << "event " << i;
  }
  auto second = PollAndDrain();
  // 300 records less the 256 already delivered leave 44, and they resume at 57, so the full queue
  // dropped nothing.
  ASSERT_EQ(second.size(), 44u);
  EXPECT_EQ(second.front().value, 57);
  EXPECT_EQ(second.back().value, 100);
  EXPECT_TRUE(PollAndDrain().empty());
}

TEST_F(EventQueue, KeyboardComesFirstThenMouseThenJoysticksInSlotOrder) {
  Start(2);
  // Pressed in the reverse of the expected order, so the result shows the polling order and not
  // the order of arrival.
  joystick(1).Press(joy::kButton0);
  joystick(0).Press(joy::kButton0 + 2);
  mouse().Press(mouse::kButton0 + 1);
  keyboard().Press(0x2C);
  auto events = PollAndDrain();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, kInputKeyboard);
  EXPECT_EQ(events[0].code, 0x2C);
  EXPECT_EQ(events[1].kind, kInputMouse);
  EXPECT_EQ(events[1].code, 269);
  EXPECT_EQ(events[2].code, 562);
  EXPECT_EQ(events[2].device, 1);
  EXPECT_EQ(events[3].code, 560);
  EXPECT_EQ(events[3].device, 2);  // the second joystick
}

TEST_F(EventQueue, APressAndReleaseWithinOneFrameAreTwoEventsInOrder) {
  Start();
  keyboard().PushAt(0x39, 0x80, 10);
  keyboard().PushAt(0x39, 0x00, 12);
  // The clock becomes the frame time in PollAndDrain: 20 - 10 gives 10 ms for the press and 20 -
  // 12 gives 8 ms for the release.
  clock().now = 20;
  auto events = PollAndDrain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].value, 1);
  EXPECT_EQ(events[1].value, 0);
  EXPECT_FLOAT_EQ(events[0].age, 0.010f);
  EXPECT_FLOAT_EQ(events[1].age, 0.008f);
}

// One raw record and the event it must become; offset and data go in as the device would report
// them, while kind, code and value are the decoded form.
struct DecodeCase {
  const char* what;
  int device;  // 0 keyboard, 1 mouse, 2 joystick 0
  uint32_t offset, data;
  uint8_t kind;
  uint16_t code;
  int32_t value;
};

// Keys keep their offset as code, mouse buttons count from 268 and joystick buttons from 560,
// mouse axes start at 4096 and joystick axes at 8192. Key and button values come from bit 0x80
// alone, so 0x7F reads as released. Axis data is taken as signed, which turns the unsigned form of
// -5 back into -5.
TEST_F(EventQueue, RecodesEveryDeviceIntoOneCodeSpace) {
  const DecodeCase cases[] = {
      {"left Shift down", 0, 0x2A, 0x80, kInputKeyboard, 0x2A, 1},
      {"right Shift down", 0, 0x36, 0x80, kInputKeyboard, 0x36, 1},
      {"Up released", 0, 0xC8, 0x00, kInputKeyboard, 0xC8, 0},
      {"a key with other data bits", 0, 0x2D, 0x7F, kInputKeyboard, 0x2D, 0},
      {"left mouse button", 1, mouse::kButton0, 0x80, kInputMouse, 268, 1},
      {"fourth mouse button up", 1, mouse::kButton0 + 3, 0, kInputMouse, 271, 0},
      {"mouse moves left", 1, mouse::kX, static_cast<uint32_t>(-5), kInputMouse, 4096, -5},
      {"mouse wheel", 1, mouse::kWheel, static_cast<uint32_t>(-120), kInputMouse, 4104, -120},
      {"joystick full left", 2, joy::kX, static_cast<uint32_t>(-1000), kInputJoystick, 8192, -1000},
      {"joystick z rotation", 2, joy::kRotZ, 400, kInputJoystick, 8212, 400},
      {"joystick slider", 2, joy::kSlider1, 65535, kInputJoystick, 8220, 65535},
      {"hat right", 2, joy::kHat0, 9000, kInputJoystick, 8224, 9000},
      {"hat centred", 2, joy::kHat0 + 4, platform::kHatCentred, kInputJoystick, 8228, -1},
      {"joystick button 0", 2, joy::kButton0, 0x80, kInputJoystick, 560, 1},
      {"joystick button 31", 2, joy::kButton0 + 31, 0x80, kInputJoystick, 591, 1},
  };
  Start(1);
  // The rows share one engine; each drains its own record, so a size of 1 also shows that the row
  // before left nothing over.
  for (const auto& c : cases) {
    platform::NullInputDevice& d = c.device == 0   ? keyboard()
                                   : c.device == 1 ? mouse()
                                                   : joystick(0);
    d.Push(c.offset, c.data);
    auto events = PollAndDrain();
    ASSERT_EQ(events.size(), 1u) << c.what;
    EXPECT_EQ(events[0].kind, c.kind) << c.what;
    EXPECT_EQ(events[0].code, c.code) << c.what;
    EXPECT_EQ(events[0].value, c.value) << c.what;
    EXPECT_EQ(events[0].device, c.device == 2 ? 1 : 0) << c.what;
  }
}

TEST_F(EventQueue, AnEmptyQueueGivesOneEndEventWhenAskedFor) {
  Start();
  PollInput(e());
  // With 1 as second argument, a poll that found no records yields a single kInputNone event, and
  // further calls return 0 until the next poll.
  ASSERT_EQ(NextInputEvent(e(), 1), 1);
  EXPECT_EQ(state().Event.kind, kInputNone);
  EXPECT_EQ(state().Event.code, 0xFFFF);
  EXPECT_EQ(state().Event.value, 0);
  EXPECT_EQ(state().Event.age, 0.0f);
  EXPECT_EQ(NextInputEvent(e(), 1), 0);
  EXPECT_EQ(NextInputEvent(e(), 1), 0);

  PollInput(e());
  EXPECT_EQ(NextInputEvent(e(), 0), 0);  // not asked for: nothing

  // A queue with records ends without the end event.
  keyboard().Press(0x2E);
  PollInput(e());
  ASSERT_EQ(NextInputEvent(e(), 1), 1);
  EXPECT_EQ(state().Event.code, 0x2E);
  EXPECT_EQ(NextInputEvent(e(), 1), 0);
}

TEST_F(EventQueue, AgeIsMeasuredFromTheStartOfTheFrame) {
  Start();
  // From 0xFFFFFFF0 to 0x10 is 0x20 ticks across the wrap, so the age is 32 ms.
  clock().now = 0xFFFFFFF0u;  // the clock wraps between the record and the frame
  keyboard().Press(0x2C);
  clock().now = 0x10;
  auto events = PollAndDrain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FLOAT_EQ(events[0].age, 0.032f);
  // A record stamped after the frame's start is fresh, not 49 days old.
  keyboard().PushAt(0x2C, 0, 0x30);
  // Polled by hand because PollAndDrain would set FrameNow to the clock's 0x10. With 0x20 against
  // a stamp of 0x30 the signed difference is -16 ms.
  moSystem::PollInput(e());
  e().shell.FrameNow = 0x20;
  ASSERT_EQ(NextInputEvent(e(), 0), 1);
  EXPECT_FLOAT_EQ(state().Event.age, -0.016f);
}

TEST_F(EventQueue, NothingIsReadWhileInactive) {
  Start(1);
  SetActive(e(), 0);
  EXPECT_FALSE(keyboard().acquired);
  EXPECT_FALSE(mouse().acquired);
  EXPECT_FALSE(joystick(0).acquired);
  keyboard().buffer.push_back({0x2C, 0x80, 0, 1});  // even a record left in a buffer waits
  EXPECT_TRUE(PollAndDrain().empty());
  EXPECT_EQ(keyboard().reads, 0);
  SetActive(e(), 1);
  EXPECT_TRUE(keyboard().acquired);
  EXPECT_TRUE(joystick(0).acquired);
  // The record put in the buffer during inactivity survives the reactivation and is delivered now.
  EXPECT_EQ(PollAndDrain().size(), 1u);
}

TEST_F(EventQueue, ALostDeviceIsAcquiredAgainAndReadInTheSamePoll) {
  Start(2);
  keyboard().LoseAcquisition();
  joystick(0).LoseAcquisition();
  joystick(0).failAcquire = true;  // this one stays lost
  joystick(1).Press(joy::kButton0);
  auto events = PollAndDrain();
  EXPECT_TRUE(keyboard().acquired);
  // The first read fails, the keyboard is acquired, and a second read follows in the same poll.
  // Joystick 0 below also counts two reads, although its acquire fails.
  EXPECT_EQ(keyboard().reads, 2);
  ASSERT_EQ(events.size(), 1u);  // the lost joystick gives nothing, the next one is read
  EXPECT_EQ(events[0].device, 2);
  EXPECT_EQ(joystick(0).reads, 2);
  EXPECT_GE(joystick(0).polls, 1);

  // This key's event goes into the drain whose result is dropped below, so the last drain holds
  // the joystick button alone.
  keyboard().Press(0x2D);
  joystick(0).failAcquire = false;
  joystick(0).LoseAcquisition();
  PollAndDrain();  // joystick 0 acquired again on this poll
  EXPECT_TRUE(joystick(0).acquired);
  joystick(0).Press(joy::kButton0 + 1);
  events = PollAndDrain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].device, 1);
  EXPECT_EQ(events[0].code, 561);
}

}  // namespace
