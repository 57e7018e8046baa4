// The real input layer under SDL's dummy drivers: events queued as the desktop queues them and
// a joystick made in software come out as the records the event queue expects.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine.h"
#include "harness/sdl_test_devices.h"
#include "harness/temp_dir.h"
#include "media/input/mo_system.h"
#include "platform/platform.h"

namespace {

using platform::InputRecord;
namespace sdl = platform::sdl;

// Injects input through SDL and checks what the platform layer and, above it, the engine's event
// queue make of it. The fixture gives each test its own platform in a temporary folder. The device
// tests open the input, create a keyboard or mouse, acquire it, inject events and read records
// back. The joystick tests put a software joystick under a full Engine, where PollInput turns its
// state into events and NextInputEvent takes them one at a time. Acquiring a device, or making the
// engine active, has to come before the input, since nothing is recorded for a device that is not
// acquired.
class SdlInput : public ::testing::Test {
 protected:
  // The variables are set before the platform is made, so that SDL finds them when it picks its
  // drivers.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    p_ = platform::MakeSdlPlatform(dir_.path());
  }
  // SDL's event queue belongs to the process, not to this fixture, so leftovers are dropped here
  // before they can reach the next test.
  void TearDown() override {
    sdl::DiscardQueuedEvents();
    p_.reset();
  }

  // Drains a device in one read: 512 places exceed the buffers of the tests that call this (256
  // and 4). A refused read (-1) also comes back as an empty list, so refusal is tested with Read
  // itself.
  static std::vector<InputRecord> ReadAll(platform::InputDevice& d) {
    std::vector<InputRecord> out(512);
    int n = d.Read(out.data(), static_cast<int>(out.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
  }

  TempDir dir_;
  std::unique_ptr<platform::Platform> p_;
};

// For keys, offset is the key code; for the mouse it names the axis or button. Data is 0x80 for a
// press, 0 for a release, or the signed movement stored as unsigned.
struct Expected {
  uint32_t offset, data;
};

// Compares offset and data exactly, but asks only that sequence numbers never fall, because two
// records of one mouse motion may share one.
void ExpectRecords(const std::vector<InputRecord>& got, const std::vector<Expected>& want,
                   const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].offset, want[i].offset) << what << ", record " << i;
    EXPECT_EQ(got[i].data, want[i].data) << what << ", record " << i;
    if (i > 0) {
      EXPECT_GE(got[i].sequence, got[i - 1].sequence) << what << ", record " << i;
    }
  }
}

TEST_F(SdlInput, KeysBecomeKeyCodesWithBothShiftsApartAndNoRepeats) {
  platform::Input& in = *p_->input;
  ASSERT_TRUE(in.Open());
  platform::InputDevice* kb = in.CreateKeyboard(256);
  ASSERT_NE(kb, nullptr);
  EXPECT_EQ(kb->Read(nullptr, 0), -1);  // not acquired yet
  sdl::InjectKey(225, true);            // lost: not acquired
  ASSERT_TRUE(kb->Acquire());
  sdl::InjectKey(225, true);  // left Shift
  sdl::InjectKey(229, true);  // right Shift
  sdl::InjectKey(29, true);   // Z
  // A repeat leaves no record: the nine events injected since Acquire give eight records.
  sdl::InjectKey(29, true, /*repeat=*/true);
  sdl::InjectKey(29, false);
  sdl::InjectKey(82, true);    // Up
  sdl::InjectKey(79, true);    // Right
  sdl::InjectKey(44, true);    // Space
  sdl::InjectKey(0x3A, true);  // F1
  ExpectRecords(ReadAll(*kb),
                {{0x2A, 0x80},
                 {0x36, 0x80},
                 {0x2C, 0x80},
                 {0x2C, 0},
                 {0xC8, 0x80},
                 {0xCD, 0x80},
                 {0x39, 0x80},
                 {0x3B, 0x80}},
                "keys");
  kb->Unacquire();
  // Pressed while the device is let go, so it must not turn up after the next Acquire.
  sdl::InjectKey(4, true);
  EXPECT_EQ(kb->Read(nullptr, 0), -1);
  ASSERT_TRUE(kb->Acquire());
  EXPECT_TRUE(ReadAll(*kb).empty());
  in.Close();
}

TEST_F(SdlInput, MouseButtonsMotionAndWheel) {
  platform::Input& in = *p_->input;
  ASSERT_TRUE(in.Open());
  platform::InputDevice* m = in.CreateMouse(256);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->Acquire());
  sdl::InjectMouseButton(1, true);
  sdl::InjectMouseButton(3, true);
  // SDL numbers the middle button 2 and the right one 3, while the records put right at 13 and
  // middle at 14. A release is recorded even without a press before it.
  sdl::InjectMouseButton(2, false);
  sdl::InjectMouseMotion(-3, 7);
  // An axis that did not move gives no record, so this motion yields only {4, 2}. One wheel notch
  // counts 120.
  sdl::InjectMouseMotion(0, 2);
  sdl::InjectMouseWheel(-1);
  auto records = ReadAll(*m);
  ExpectRecords(records,
                {{12, 0x80},
                 {13, 0x80},
                 {14, 0},
                 {0, static_cast<uint32_t>(-3)},
                 {4, 7},
                 {4, 2},
                 {8, static_cast<uint32_t>(-120)}},
                "mouse");
  // x and y of one motion share a sequence number.
  EXPECT_EQ(records[3].sequence, records[4].sequence);
  in.Close();
}

TEST_F(SdlInput, ADeviceKeepsOnlyItsNewestRecordsWhenItsBufferOverflows) {
  platform::Input& in = *p_->input;
  ASSERT_TRUE(in.Open());
  platform::InputDevice* m = in.CreateMouse(4);
  ASSERT_TRUE(m->Acquire());
  // Six motions into four places: 1 and 2 are dropped, 3 to 6 stay in order.
  for (int i = 1; i <= 6; ++i) sdl::InjectMouseMotion(i, 0);
  ExpectRecords(ReadAll(*m), {{0, 3}, {0, 4}, {0, 5}, {0, 6}}, "overflow");
  in.Close();
}

// SDL hands events to the input layer on whichever thread queues them; the game reads the
// same buffers at the same time. Every record must arrive once, whole and in order.
TEST_F(SdlInput, RecordsQueuedOnAnotherThreadWhileTheGameReadsAllArriveOnceInOrder) {
  platform::Input& in = *p_->input;
  ASSERT_TRUE(in.Open());
  constexpr int kMotions = 30000;
  // Room for a whole round, so nothing overflows even if the reader does not get to run until the
  // writer is done.
  platform::InputDevice* m = in.CreateMouse(kMotions);
  ASSERT_TRUE(m->Acquire());
  // A few rounds: a race between the two threads shows within them.
  for (int round = 0; round < 4; ++round) {
    std::atomic<bool> done{false};
    std::thread desktop([&] {
      // Counts from 1, as a motion of 0 would leave no record; record i must therefore hold i + 1.
      for (int i = 1; i <= kMotions; ++i) {
        sdl::InjectMouseMotion(i, 0);
        if (i % 4096 == 0) sdl::DiscardQueuedEvents();  // keeps SDL's own queue from filling
      }
      done = true;
    });
    std::vector<InputRecord> got;
    // Tiny reads make the reader enter the buffer often while the other thread is filling it.
    std::vector<InputRecord> chunk(2);
    while (true) {
      // Taken before the read: if the writer had already finished, an empty read proves nothing is
      // left. Checked after the read, it could miss records queued in between.
      bool last = done;
      int n = m->Read(chunk.data(), static_cast<int>(chunk.size()));
      if (n < 0) break;
      got.insert(got.end(), chunk.begin(), chunk.begin() + n);
      if (last && n == 0) break;
    }
    // Joined before any ASSERT can return, since destroying a joinable std::thread terminates the
    // process.
    desktop.join();
    ASSERT_EQ(got.size(), size_t(kMotions)) << "round " << round;
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].offset, 0u) << "round " << round << ", record " << i;
      ASSERT_EQ(got[i].data, uint32_t(i + 1)) << "round " << round << ", record " << i;
      if (i > 0) {
        ASSERT_GT(got[i].sequence, got[i - 1].sequence) << "record " << i;
      }
    }
  }
  in.Close();
}

TEST_F(SdlInput, AVirtualJoystickDrivesTheEventQueue) {
  // Attached before Init, which counts the joysticks.
  sdl::VirtualJoystick pad(8, 12, 1);
  if (!pad.ok()) GTEST_SKIP() << "SDL cannot attach a virtual joystick here";
  Engine e(*p_);
  e.shell.FullScreenFlag = 0;
  ASSERT_EQ(moSystem::Init(e), 1);
  ASSERT_GE(e.input.JoystickCount, 1);
  EXPECT_EQ(e.input.InputDeviceMask, 11u);
  moSystem::SetActive(e, 1);

  struct Step {
    const char* what;
    int axis;  // -1: a button, -2: the hat
    // The raw axis position, the button's number, or the hat's direction bits (1 up, 2 right, 4
    // down, 8 left).
    int value;
    std::vector<std::pair<uint16_t, int32_t>> events;
  };
  // The steps build on each other, and only a change gives an event. Codes are 8192 + 4 * axis,
  // 8224 for the hat and 560 + button. The dead zone on x and y is half the travel: 75 % gives
  // (0.75 - 0.5) / 0.5 = 500 of 1000. Hat angles are hundredths of a degree clockwise from up, -1
  // when centred.
  const Step steps[] = {
      {"40 % right is inside the dead zone", 0, 13107, {}},
      {"full right", 0, 32767, {{8192, 1000}}},
      {"full up", 1, -32768, {{8196, -1000}}},
      {"75 % down: half way past the dead zone", 1, 24575, {{8196, 500}}},
      {"back to the centre", 0, 0, {{8192, 0}}},
      {"x rotation has no dead zone", 3, 13107, {{8204, 400}}},
      {"z rotation full left", 5, -32768, {{8212, -1000}}},
      {"a slider keeps the device's range", 6, 32767, {{8216, 65535}}},
      {"button 2 down", -1, 2, {{562, 1}}},
      {"hat right", -2, 2, {{8224, 9000}}},
      {"hat up-left", -2, 9, {{8224, 31500}}},
      {"hat centred", -2, 0, {{8224, -1}}},
  };
  for (const auto& s : steps) {
    if (s.axis >= 0)
      pad.SetAxis(s.axis, static_cast<int16_t>(s.value));
    else if (s.axis == -1)
      pad.SetButton(s.value, true);
    else
      pad.SetHat(0, static_cast<uint8_t>(s.value));
    moSystem::PollInput(e);
    std::vector<std::pair<uint16_t, int32_t>> got;
    while (moSystem::NextInputEvent(e, 0)) {
      EXPECT_EQ(e.input.Event.kind, moSystem::kInputJoystick) << s.what;
      EXPECT_EQ(e.input.Event.device, 1) << s.what;
      got.emplace_back(e.input.Event.code, e.input.Event.value);
    }
    EXPECT_EQ(got, s.events) << s.what;
  }

  // Inactive: the joystick is let go and its moves wait for nobody.
  moSystem::SetActive(e, 0);
  // Pressed while inactive, so its code 563 must be missing from the list below. The slider, still
  // at its far end, gives no event either.
  pad.SetButton(3, true);
  moSystem::PollInput(e);
  std::vector<uint16_t> released;
  while (moSystem::NextInputEvent(e, 0)) released.push_back(e.input.Event.code);
  // What was held comes back as released: button 2, z rotation, x rotation, y.
  EXPECT_EQ(released, (std::vector<uint16_t>{562, 8196, 8204, 8212}));
  moSystem::Release(e);
}

}  // namespace

namespace {

TEST_F(SdlInput, AnUnpluggedJoystickIsSkippedWithoutHarm) {
  // Held by pointer so that the test can unplug it midway by destroying it.
  auto pad = std::make_unique<sdl::VirtualJoystick>(2, 4, 0);
  if (!pad->ok()) GTEST_SKIP() << "SDL cannot attach a virtual joystick here";
  Engine e(*p_);
  e.shell.FullScreenFlag = 0;
  ASSERT_EQ(moSystem::Init(e), 1);
  ASSERT_GE(e.input.JoystickCount, 1);
  moSystem::SetActive(e, 1);
  pad->SetButton(1, true);
  moSystem::PollInput(e);
  ASSERT_EQ(e.input.QueueCount, 1);

  pad.reset();  // unplugged: the button it held is let go, then the joystick gives nothing
  moSystem::PollInput(e);
  // The press was never taken, yet the count is 1 and the event is the release: a poll does not
  // add to what the last one left unread.
  ASSERT_EQ(e.input.QueueCount, 1);
  ASSERT_EQ(moSystem::NextInputEvent(e, 0), 1);
  EXPECT_EQ(e.input.Event.code, 561);
  EXPECT_EQ(e.input.Event.value, 0);
  // The release is reported once; later polls of the missing joystick stay empty.
  for (int turn = 0; turn < 3; ++turn) {
    moSystem::PollInput(e);
    EXPECT_EQ(e.input.QueueCount, 0) << "turn " << turn;
  }
  moSystem::Release(e);
}

}  // namespace
