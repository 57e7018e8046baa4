#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine.h"
#include "harness/temp_dir.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_table.h"
#include "objects/object_tables.h"
#include "platform/null/null_platform.h"
#include "shell/frames.h"

namespace {

// What runs inside the frame body: the kind routine of the one live object.
std::function<void(Engine&)> g_body;
void BodyProbe(Engine& e, int32_t) {
  if (g_body) g_body(e);
}

// The running state right after a scene has loaded: one live event object whose kind
// routine is the probe, no scene change pending, the manual clock at `start`.
struct FrameRig {
  // A folder of its own: a frame that saves writes there, never where the tests run.
  TempDir folder;
  platform::NullPlatform p{folder.path()};
  Engine e{p};

  explicit FrameRig(uint32_t start = 1000) {
    g_body = nullptr;
    clock().now = start;
    e.shell.FullScreenFlag = 0;
    // A small screen: the pacing does not depend on its size, and some cases run a thousand
    // frames, every one of them cleared and presented.
    EXPECT_EQ(moDraw::Screen(e, 64, 48, 1), 1);
    e.shell.AppState = 2;
    e.script.sRfMode = 0;
    InitObjectKindTable(e);
    InitMotionTypeTable(e);
    InitDrawTable(e);
    e.objects.KindRoutineTable[kKindEvent] = &BodyProbe;
    e.objects.ObjectTable.assign(2, ObjectRecord{});
    e.objects.ObjectTable[0].SetState(kStateActive);
    e.objects.ObjectTable[0].SetKind(kKindEvent);
    e.objects.Counts.Total = 1;
    e.objects.Counts.Direct = 1;
  }
  platform::ManualClock& clock() { return p.manualClock(); }
  // Runs n frames; returns each frame's present time (the clock after its present).
  std::vector<uint32_t> Frames(int n) {
    std::vector<uint32_t> times;
    for (int i = 0; i < n; ++i) {
      RunGameFrame(e);
      times.push_back(e.draw.LastPresentTime);
    }
    return times;
  }
};

std::vector<uint32_t> Gaps(uint32_t start, const std::vector<uint32_t>& times) {
  std::vector<uint32_t> gaps;
  for (uint32_t t : times) {
    gaps.push_back(t - start);
    start = t;
  }
  return gaps;
}

}  // namespace

TEST(Pacing, ZeroCostFramesPresent17_16_17MsApartWithoutVerticalSync) {
  for (int sleepMethod : {1, 0, 5}) {
    SCOPED_TRACE(sleepMethod);
    FrameRig r;
    r.e.script.sSleepW = sleepMethod;
    std::vector<uint32_t> times = r.Frames(9);
    EXPECT_EQ(Gaps(1000, times), (std::vector<uint32_t>{17, 16, 17, 17, 16, 17, 17, 16, 17}));
    EXPECT_EQ(r.e.draw.Presents, 9);
  }
}

// A sleeper that wakes late (a busy machine) presents late, but the frames after it keep
// their times: the cycle stays 50 ms a three frames, 60 frames a second.
TEST(Pacing, ASleepThatWakesLateMovesNoLaterFrame) {
  for (uint32_t overrun : {1u, 2u, 5u}) {
    SCOPED_TRACE(overrun);
    FrameRig r;
    r.clock().sleepOverrun = overrun;
    std::vector<uint32_t> times = r.Frames(60);
    EXPECT_EQ(times.back() - 1000, 1000u);
    EXPECT_EQ(Gaps(1000, std::vector<uint32_t>(times.begin(), times.begin() + 6)),
              (std::vector<uint32_t>{17, 16, 17, 17, 16, 17}));
  }
}

TEST(Pacing, FourteenMsWithVerticalSync) {
  FrameRig r;
  r.e.script.sRfMode = 1;
  std::vector<uint32_t> times = r.Frames(4);
  EXPECT_EQ(Gaps(1000, times), (std::vector<uint32_t>{14, 14, 14, 14}));
  EXPECT_EQ(r.e.script.sSleepT, 14);
}

TEST(Pacing, TheBodyCountsTowardsTheFrameTime) {
  FrameRig r;
  r.e.script.sRfMode = 1;
  g_body = [&r](Engine&) { r.clock().Advance(10); };
  r.Frames(1);
  uint32_t last = r.e.draw.LastPresentTime;
  EXPECT_EQ(Gaps(last, r.Frames(3)), (std::vector<uint32_t>{14, 14, 14}));
}

TEST(Pacing, ABusyWaitReadsTheClockUntilTheTimeHasPassed) {
  FrameRig r;
  r.e.script.sSleepW = -1;
  r.e.script.sRfMode = 1;
  r.clock().advancePerRead = 1;
  uint32_t before = r.clock().now;
  RunGameFrame(r.e);
  EXPECT_EQ(r.clock().sleeps, 0);
  EXPECT_GE(r.e.draw.LastPresentTime - before, 14u);
  EXPECT_LE(r.e.draw.LastPresentTime - before, 20u);
}

// A late frame presents at once; with the counter about to wrap, the rest of the frame time
// computed without sign would be a sleep of weeks.
TEST(Pacing, ALateFramePresentsAtOnce) {
  for (uint32_t start : {1000u, 0xFFFFFFF0u}) {
    SCOPED_TRACE(start);
    FrameRig r(start);
    r.e.script.sRfMode = 1;
    r.Frames(1);
    uint32_t last = r.e.draw.LastPresentTime;
    int sleeps = r.clock().sleeps;
    g_body = [&r](Engine&) { r.clock().Advance(40); };
    r.Frames(1);
    EXPECT_EQ(r.clock().sleeps, sleeps + 1);  // one Sleep(0)
    EXPECT_EQ(r.e.draw.LastPresentTime - last, 41u);
    EXPECT_EQ(r.e.draw.Presents, 2);
  }
}

TEST(Pacing, NoWaitNoPresentAndNoMeasureWhilePresentingIsOff) {
  FrameRig r;
  r.e.script.sRefrsh = 0;
  r.Frames(5);
  EXPECT_EQ(r.clock().now, 1000u);
  EXPECT_EQ(r.e.draw.Presents, 0);
  EXPECT_EQ(r.e.shell.FpsFrameCount, 0);
  // The frame time still steps through its cycle.
  EXPECT_EQ(r.e.shell.PaceCounter, 2);
}

TEST(Pacing, ASkippedFrameNeitherWaitsNorPresentsButTakesThePresentTime) {
  FrameRig r;
  r.e.script.sFrmSkp = 1;
  r.e.script.sRfMode = 1;
  r.Frames(1);  // the first call after a long pause is skipped
  EXPECT_EQ(r.e.objects.FrameSkipFlag, 1);
  EXPECT_EQ(r.e.draw.Presents, 0);
  EXPECT_EQ(r.e.draw.LastPresentTime, 1000u);
  r.Frames(1);
  EXPECT_EQ(r.e.objects.FrameSkipFlag, 0);
  EXPECT_EQ(r.e.draw.Presents, 1);
  EXPECT_EQ(r.e.draw.LastPresentTime, 1014u);
}

TEST(FrameRate, MeasuredEveryTwoSecondsAsHalfTheFramesCounted) {
  FrameRig r;
  r.Frames(1);
  EXPECT_FLOAT_EQ(r.e.script.sFpsDat, 0.0f);  // the first frame measures an empty interval
  // 2000 ms of 17, 16, 17 ms frames are 120 frames.
  for (int i = 0; i < 119; ++i) r.Frames(1);
  EXPECT_FLOAT_EQ(r.e.script.sFpsDat, 0.0f);
  r.Frames(1);
  EXPECT_FLOAT_EQ(r.e.script.sFpsDat, 60.0f);
  EXPECT_EQ(r.e.script.sRfMode, 0);
}

TEST(FrameRate, AboveSixtyFiveFramesASecondVerticalSyncIsSwitchedOff) {
  FrameRig r;
  r.e.script.sRfMode = 1;  // the display does not wait: 14 ms frames, about 71 a second
  for (int i = 0; i < 143; ++i) r.Frames(1);
  EXPECT_EQ(r.e.script.sRfMode, 1);
  r.Frames(1);
  EXPECT_FLOAT_EQ(r.e.script.sFpsDat, 71.5f);
  EXPECT_EQ(r.e.script.sRfMode, 0);
  // From now on the 17, 16, 17 ms pacing runs.
  uint32_t last = r.e.draw.LastPresentTime;
  EXPECT_EQ(Gaps(last, r.Frames(3)), (std::vector<uint32_t>{17, 16, 17}));
}

// Every game counts frames, so with vertical sync a game keeps its 60 a second whatever the
// screen's rate. The frames are counted per simulated second of the manual clock, on which
// the null display's blanks fall; each frame's body costs a few milliseconds. Only a screen
// of about 60 Hz is waited for: elsewhere the present goes out without the screen's sync.
TEST(FrameRate, SixtyFramesASecondWithVerticalSyncOnEveryScreen) {
  for (int hz : {60, 75, 120, 144, 165, 180, 240}) {
    SCOPED_TRACE(hz);
    FrameRig r;
    r.p.nullDisplay().blankRate = hz;
    r.e.script.sRfMode = 1;
    g_body = [&r](Engine&) { r.clock().Advance(3); };
    r.Frames(30);
    const uint32_t start = r.e.draw.LastPresentTime;
    std::vector<int> perSecond(4, 0);
    while (r.e.draw.LastPresentTime - start < 4000u) {
      const uint32_t since = r.e.draw.LastPresentTime - start;
      ++perSecond[since / 1000];
      r.Frames(1);
    }
    EXPECT_EQ(perSecond, (std::vector<int>{60, 60, 60, 60}));
    EXPECT_FLOAT_EQ(r.e.script.sFpsDat, 60.0f);
    EXPECT_EQ(r.e.script.sRfMode, 1);
    // A screen whose blanks fall in step with 60 a second keeps its own sync (a present
    // without it tears); the others go by the 60 Hz clock.
    if (hz % 60 == 0)
      EXPECT_GT(r.p.nullDisplay().vblankWaits, 0);
    else
      EXPECT_EQ(r.p.nullDisplay().vblankWaits, 0);
  }
}

// On a screen not in step with 60 a second, a present that takes its time and a sleep that
// wakes late cost the frame nothing: each frame keeps to the next tick of the 60 Hz clock
// after the last frame's, so 600 frames take 10 s as they do with free presents.
TEST(FrameRate, CostlyPresentsAndLateWakesKeepSixtyFramesASecond) {
  for (int hz : {75, 144, 165}) {
    for (uint32_t overrun : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << hz << " Hz, sleeps " << overrun << " ms late");
      FrameRig r;
      r.p.nullDisplay().blankRate = hz;
      r.e.script.sRfMode = 1;
      r.clock().sleepOverrun = overrun;
      // Presents of 3, 4, 3, 2 ms: 3 ms on average, the least of them more than 2.5.
      const uint32_t costs[] = {3, 4, 3, 2};
      size_t presents = 0;
      r.p.nullDisplay().whilePresenting = [&] { r.clock().Advance(costs[presents++ % 4]); };
      g_body = [&r](Engine&) { r.clock().Advance(2); };
      r.Frames(1);
      const uint32_t start = r.e.draw.LastPresentTime, clockStart = r.clock().now;
      std::vector<uint32_t> gaps = Gaps(start, r.Frames(600));
      EXPECT_EQ(r.e.draw.LastPresentTime - start, 10000u);
      EXPECT_LE(r.clock().now - clockStart, 10000u + 10u);
      EXPECT_EQ(*std::max_element(gaps.begin(), gaps.end()), 17u);
      EXPECT_EQ(*std::min_element(gaps.begin(), gaps.end()), 16u);
      EXPECT_FLOAT_EQ(r.e.script.sFpsDat, 60.0f);
    }
  }
}

// The ticks fall as they did when the millisecond counter wraps around.
TEST(FrameRate, TheBlankClockGoesOnAcrossTheClocksWrap) {
  FrameRig r(0xFFFFFC00u);
  r.p.nullDisplay().blankRate = 75;
  r.e.script.sRfMode = 1;
  r.p.nullDisplay().whilePresenting = [&r] { r.clock().Advance(3); };
  r.Frames(1);
  const uint32_t start = r.e.draw.LastPresentTime;
  std::vector<uint32_t> gaps = Gaps(start, r.Frames(180));
  EXPECT_EQ(r.e.draw.LastPresentTime - start, 3000u);
  for (uint32_t gap : gaps) EXPECT_TRUE(gap == 16 || gap == 17) << gap;
}

// A frame that comes after its tick is shown at once and counts as shown at that tick, so
// the frames after it keep to the ticks that follow.
TEST(FrameRate, AFrameLateForItsTickIsShownAtOnceAndTheTicksGoOn) {
  FrameRig r;
  r.p.nullDisplay().blankRate = 144;
  r.e.script.sRfMode = 1;
  uint32_t body = 3;
  g_body = [&](Engine&) { r.clock().Advance(body); };
  r.Frames(3);
  const uint32_t last = r.e.draw.LastPresentTime;
  body = 22;  // 5 or 6 ms after its tick
  const uint32_t before = r.clock().now;
  std::vector<uint32_t> times = r.Frames(1);
  EXPECT_LE(r.clock().now - before, 22u + 1u);  // the body and one Sleep(0): no wait
  body = 3;
  for (uint32_t t : r.Frames(3)) times.push_back(t);
  for (uint32_t gap : Gaps(last, times)) EXPECT_TRUE(gap == 16 || gap == 17) << gap;
  EXPECT_EQ(r.e.draw.Presents, 7);
}

TEST(FrameRate, TheFrameCountStopsAt999) {
  FrameRig r;
  r.e.script.sRfMode = 1;
  r.Frames(1);
  r.e.shell.FpsTimer = r.clock().now + 100000;
  for (int i = 0; i < 1100; ++i) r.Frames(1);
  EXPECT_EQ(r.e.shell.FpsFrameCount, 999);
}

TEST(FrameEnd, AQuitRequestShutsDownAtTheEndOfTheFrame) {
  FrameRig r;
  g_body = [](Engine& e) { e.shell.QuitFlag = 1; };
  r.Frames(1);
  EXPECT_EQ(r.e.draw.Presents, 1);  // the frame still ran to its end
  EXPECT_EQ(r.e.shell.ShutdownDone, 1);
  EXPECT_EQ(r.e.shell.GameSystemReleased, 1);
}

TEST(FrameEnd, NoBodyRunsOnceTheTemporaryStateIsWritten) {
  FrameRig r;
  int bodies = 0;
  g_body = [&bodies](Engine&) { ++bodies; };
  r.e.shell.TempSaved = 1;
  r.Frames(2);
  EXPECT_EQ(bodies, 0);
  EXPECT_EQ(r.e.draw.Presents, 2);
}

TEST(FrameEnd, ADisplayChangeRelaunchesAtTheEndOfTheFrame) {
  FrameRig r;
  r.e.shell.TempSaved = 1;  // written already: the relaunch goes ahead at once
  r.e.shell.ScreenChangeRequest = 2;
  r.Frames(1);
  ASSERT_EQ(r.p.nullProcess().relaunches.size(), 1u);
  EXPECT_NE(r.p.nullProcess().relaunches[0].find("-reload -wm window"), std::string::npos);
}

// A scene change and a display change asked for in the same frame: the relaunch would save
// the new scene's number with the old scene's objects, so it waits for the new scene.
TEST(FrameEnd, ADisplayChangeDuringASceneChangeWaitsForTheNewScene) {
  FrameRig r;
  g_body = [](Engine& e) {
    e.shell.TempSaved = 1;  // written already: the relaunch needs no save of its own
    e.shell.SceneChangePending = 1;
    e.script.sScene = 2;
    e.shell.ColorChangeRequest = 2;
    g_body = nullptr;
  };
  r.Frames(1);
  EXPECT_TRUE(r.p.nullProcess().relaunches.empty());
  EXPECT_EQ(r.e.shell.ColorChangeRequest, 2);
  r.Frames(1);  // the scene loads
  EXPECT_EQ(r.e.shell.SceneChangePending, 0);
  EXPECT_TRUE(r.p.nullProcess().relaunches.empty());
  r.Frames(1);  // the first frame of the new scene
  ASSERT_EQ(r.p.nullProcess().relaunches.size(), 1u);
  EXPECT_NE(r.p.nullProcess().relaunches[0].find("-color 32"), std::string::npos);
}

TEST(FrameBody, OneFrameStateIsClearedAfterTheBodyAndASaveRequestIsTaken) {
  FrameRig r;
  int32_t seen = -1;
  g_body = [&seen](Engine& e) { seen = e.script.sMse_LD; };
  r.e.shell.MouseLeftDouble = 1;
  r.e.script.ReplayInputFlags.fill(1);
  r.e.shell.SaveRequest = 1;
  r.Frames(1);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(r.e.script.sMse_LD, 0);
  EXPECT_EQ(r.e.script.ReplayInputFlags, (std::array<int32_t, 8>{}));
  EXPECT_EQ(r.e.shell.SaveRequest, 0);
  EXPECT_EQ(r.e.shell.InRender, 0);
}
