/*
 * Drives the whole player through Harness, one loop turn at a time, from start-up to the quit
 * message. Posted window messages and key presses take effect in a later turn, which reports
 * whether it ran a frame or waited. Start leaves the engine at AppState 1, busy and before its
 * first frame; tests that need the running game use StartRunning instead. The closing tests check
 * that the different ways out meet in one shutdown, which destroys the window once.
 */
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "shell/shutdown.h"

using namespace platform;

TEST(MainLoop, StartUpFramesThenTheRunningState) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.Start("-wm window"));
  EXPECT_EQ(h.engine().shell.AppState, 1);
  EXPECT_EQ(h.engine().shell.BusyFlag, 1);
  EXPECT_EQ(h.Turn(), LoopTurn::Frame);
  EXPECT_EQ(h.Turn(), LoopTurn::Frame);
  EXPECT_EQ(h.engine().shell.AppState, 2);
  // Busy until the first scene has loaded, over the next turns.
  EXPECT_EQ(h.engine().shell.BusyFlag, 1);
  // The limit of ten turns makes a scene that never loads fail at the BusyFlag check below instead
  // of hanging the test.
  for (int i = 0; i < 10 && h.engine().shell.SceneChangePending; ++i)
    EXPECT_EQ(h.Turn(), LoopTurn::Frame);
  EXPECT_EQ(h.engine().shell.BusyFlag, 0);
  EXPECT_EQ(h.window().title, "Test game");
  // A windowed start runs without vertical sync.
  EXPECT_EQ(h.engine().script.sRfMode, 0);
}

TEST(MainLoop, InactiveWithoutNostopBlocksAndReactivationRestartsTheFrameClock) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning("-wm window"));
  int presents = h.engine().draw.Presents;
  h.Post(WM_ACTIVATEAPP, 0);
  int waitsBefore = h.window().waits;
  for (int i = 0; i < 5; ++i) {
    // Time goes on while the loop waits: the five turns let 500 ms pass, which the first frame
    // after the return must not count.
    h.clock().Advance(100);
    EXPECT_EQ(h.Turn(), LoopTurn::Waited);
  }
  EXPECT_EQ(h.window().waits, waitsBefore + 5);
  EXPECT_EQ(h.engine().draw.Presents, presents);  // no frame ran

  h.Post(WM_ACTIVATEAPP, 1);
  EXPECT_EQ(h.Turn(), LoopTurn::Frame);
  // Without the restart of the frame clock this step would be at least 0.5 seconds, and whatever
  // moves by it would jump.
  EXPECT_EQ(h.engine().shell.FrameDelta, 0.0f);
  EXPECT_GT(h.engine().draw.Presents, presents);
}

TEST(MainLoop, NostopKeepsRunningWhileInactiveButNotWhileMinimised) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning("-wm window -nostop"));
  h.Post(WM_ACTIVATEAPP, 0);
  EXPECT_EQ(h.Turn(), LoopTurn::Frame);
  // Minimising overrides -nostop: the inactive window still ran a frame above, but waits from here
  // on.
  h.Post(WM_SIZE, SIZE_MINIMIZED);
  EXPECT_EQ(h.Turn(), LoopTurn::Waited);
  EXPECT_EQ(h.engine().shell.AppActive, 0);
  h.Post(WM_SIZE, SIZE_RESTORED);
  h.Post(WM_ACTIVATEAPP, 1);
  EXPECT_EQ(h.Turn(), LoopTurn::Frame);
}

TEST(MainLoop, FrameDeltaIsTheUnsignedStepOfTheClock) {
  Harness h(SettingsOnlyGame());
  h.clock().now = 0xFFFFFFF0u;  // the counter wraps during the run
  ASSERT_TRUE(h.StartRunning("-wm window"));
  // The last frame is set to end now, so the 40 ms below are the whole step, whatever time the
  // start-up took. Across the wrap, a step from 0xFFFFFFF0 ends at 0x18, and 0x18 - 0xFFFFFFF0 is
  // 40 again in 32-bit unsigned arithmetic.
  h.engine().shell.LastFrameTime = h.clock().now;
  h.clock().Advance(40);
  h.Turn();
  EXPECT_NEAR(h.engine().shell.FrameDelta, 0.040f, 1e-6);
}

TEST(WindowProc, MouseScalesBackToScreenPixelsInADoubledWindow) {
  Harness h(SettingsOnlyGame(640, 480));
  h.window().desktop = {1920, 1080, 32};
  ASSERT_TRUE(h.StartRunning("-wm w2"));
  EXPECT_EQ(h.window().spec.clientWidth, 1280);
  // The window is twice the screen's size, so client pixels are halved and the remainder is
  // dropped: 100 gives 50 and 51 gives 25.
  h.Post(WM_MOUSEMOVE, 0, MakePointParam(100, 51));
  h.Turn();
  EXPECT_EQ(h.engine().shell.MouseX, 50);
  EXPECT_EQ(h.engine().shell.MouseY, 25);
}

TEST(WindowProc, MouseButtonsLatchUntilTheEndOfTheTurn) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning("-wm window"));
  ShellState& sh = h.engine().shell;
  h.Post(WM_LBUTTONDOWN);
  h.Post(WM_RBUTTONDBLCLK);
  h.Turn();
  // The flags were seen by this turn's frame and cleared after it; held stays.
  EXPECT_EQ(sh.MouseLeftClicked, 0);
  EXPECT_EQ(sh.MouseRightDouble, 0);
  EXPECT_EQ(sh.MouseLeftHeld, 1);
  // Held is a level that follows the button: the up message clears it, not the end of a turn.
  h.Post(WM_LBUTTONUP);
  h.Turn();
  EXPECT_EQ(sh.MouseLeftHeld, 0);
}

TEST(WindowProc, MoveTakesSignedWordsForAWindowPartlyOffTheDesktop) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning("-wm window"));
  // In a 16-bit word -10 is 0xFFF6; read as unsigned it would be 65526, far to the right of the
  // desktop.
  h.Post(WM_MOVE, 0, MakePointParam(-10, 20));
  h.Turn();
  EXPECT_EQ(h.engine().shell.ClientOriginX, -10);
  EXPECT_EQ(h.engine().shell.ClientOriginY, 20);
  EXPECT_EQ(h.engine().shell.PresentDestRect.left, -10);
  // The destination rectangle moves with the client area and keeps the screen's width of 640, so
  // its right edge is at 630.
  EXPECT_EQ(h.engine().shell.PresentDestRect.right, -10 + 640);
}

TEST(WindowProc, CursorHiddenOverTheClientAreaOnly) {
  Harness h(SettingsOnlyGame());
  h.window().desktop = {1024, 768, 32};
  ASSERT_TRUE(h.StartRunning("-wm window"));
  ShellState& sh = h.engine().shell;
  h.window().cursor = {sh.ClientOriginX + 10, sh.ClientOriginY + 10};
  h.Turn();
  EXPECT_FALSE(h.window().cursorShown);
  EXPECT_EQ(sh.CursorVisible, 0);
  // The count of calls is kept because the next turn, with the cursor at the same place, must not
  // call the platform again.
  int calls = h.window().showCursorCalls;
  h.Turn();
  EXPECT_EQ(h.window().showCursorCalls, calls);  // only on a change
  // The offset 640 is the first column outside a client area 640 wide. The offset 0, used further
  // down, is still inside.
  h.window().cursor = {sh.ClientOriginX + 640, sh.ClientOriginY + 10};
  h.Turn();
  EXPECT_TRUE(h.window().cursorShown);
  // Deactivation shows a hidden cursor.
  h.window().cursor = {sh.ClientOriginX, sh.ClientOriginY};
  h.Turn();
  EXPECT_FALSE(h.window().cursorShown);
  h.Post(WM_ACTIVATEAPP, 0);
  h.Turn();
  EXPECT_TRUE(h.window().cursorShown);
}

TEST(WindowProc, SystemKeysAreSwallowedUntilInputStarts) {
  Harness h(SettingsOnlyGame());
  h.window().failCreate = false;
  ASSERT_TRUE(h.Start("-wm window"));
  // Policy 0 is what swallows the key. BusyFlag is cleared so that a busy engine cannot be the
  // reason that nothing closes.
  h.engine().shell.SysKeyPolicy = 0;
  h.engine().shell.BusyFlag = 0;
  h.KeyDown(VK_F4, true);
  h.Turn();
  EXPECT_EQ(h.engine().shell.ShutdownDone, 0);
  EXPECT_TRUE(h.window().Exists());
}

// Every way out runs the shutdown once and ends the loop with the quit message.
TEST(Closing, EscAltF4AndTheCloseBoxEachShutDownOnce) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing and get the harness as
    // their argument.
    void (*act)(Harness&);
  } cases[] = {
      {"Esc", [](Harness& h) { h.KeyDown(VK_ESCAPE); }},
      {"Alt+F4", [](Harness& h) { h.KeyDown(VK_F4, true); }},
      {"close box", [](Harness& h) { h.Post(WM_CLOSE); }},
      {"close box twice",
       [](Harness& h) {
         // The second message is already waiting when the first is handled, and must not run the
         // shutdown or destroy the window again.
         h.Post(WM_CLOSE);
         h.Post(WM_CLOSE);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(SettingsOnlyGame());
    ASSERT_TRUE(h.StartRunning("-wm window"));
    c.act(h);
    EXPECT_TRUE(h.RunUntilQuit(10));
    EXPECT_EQ(h.engine().shell.ShutdownDone, 1);
    EXPECT_EQ(h.engine().shell.CloseState, 2);
    EXPECT_EQ(h.window().destroyCalls, 1);
    EXPECT_FALSE(h.engine().draw.Started);
  }
}

TEST(Closing, EscWhileBusyDoesNothingButTheCloseBoxStillCloses) {
  Harness h(SettingsOnlyGame());
  // Start and not StartRunning: the engine has to be busy still, which is what makes Esc a key
  // without effect.
  ASSERT_TRUE(h.Start("-wm window"));
  ASSERT_EQ(h.engine().shell.BusyFlag, 1);
  h.KeyDown(VK_ESCAPE);
  h.Turn();
  EXPECT_EQ(h.engine().shell.ShutdownDone, 0);
  // Alt+F4 while busy still closes: the desktop turns it into the close command.
  h.KeyDown(VK_F4, true);
  EXPECT_TRUE(h.RunUntilQuit(10));
  EXPECT_EQ(h.engine().shell.ShutdownDone, 1);
  EXPECT_EQ(h.window().destroyCalls, 1);
}

// The game system gives back the images it made at its start before the device layers go.
TEST(Closing, ReleasingTheGameSystemGivesBackTheWorkAndFontImages) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning("-wm window"));
  Engine& e = h.engine();
  // Both are indexes into ImageObjectTable. They are copied because the release sets the two
  // fields to 0, and the table entries are looked up again after it.
  int work = e.draw.WorkImage, font = e.shell.SysFontImage;
  ASSERT_GT(work, 3);
  ASSERT_GT(font, 3);
  ASSERT_TRUE(e.draw.ImageObjectTable[size_t(work)].surface);
  ASSERT_TRUE(e.draw.ImageObjectTable[size_t(font)].surface);
  ReleaseGameSystem(e);
  EXPECT_FALSE(e.draw.ImageObjectTable[size_t(work)].surface);
  EXPECT_FALSE(e.draw.ImageObjectTable[size_t(font)].surface);
  EXPECT_EQ(e.draw.WorkImage, 0);
  EXPECT_EQ(e.shell.SysFontImage, 0);
  EXPECT_TRUE(e.draw.Started);  // the display itself is the engine's to close
}

TEST(Closing, AFailedDisplayStopsAtTheFirstFrame) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.Start("-wm window"));
  // Set after the start and before the first turn, so the loop has to notice it on its own. It
  // then quits with AppState still 1, never reaching the running state 2.
  h.engine().shell.InitFailed = 1;
  EXPECT_TRUE(h.RunUntilQuit(10));
  EXPECT_EQ(h.engine().shell.AppState, 1);
}

TEST(Engines, TwoEnginesOneAfterTheOtherShareNothing) {
  {
    // The first engine gets a different screen size, volume, sleep mode and window flags, and is
    // gone before the second is made. Anything kept outside the engine would show below as 320,
    // 0.5, -1 or 3 in place of the defaults.
    Harness h(SettingsOnlyGame(320, 240));
    ASSERT_TRUE(h.StartRunning("-wm window -nostop -vs 50 -nosleep"));
    h.KeyDown(VK_ESCAPE);
    ASSERT_TRUE(h.RunUntilQuit());
  }
  Harness h(SettingsOnlyGame());
  // Checked before the second start, so these are the values of a newly built engine and not ones
  // that the start has set.
  EXPECT_EQ(h.engine().shell.AppState, 0);
  EXPECT_EQ(h.engine().shell.ShutdownDone, 0);
  EXPECT_FLOAT_EQ(h.engine().script.sSndVol, 0.9f);
  ASSERT_TRUE(h.StartRunning("-wm window"));
  EXPECT_EQ(h.engine().shell.ScreenWidth, 640);
  EXPECT_EQ(h.engine().script.sSleepW, 1);
  EXPECT_EQ(h.engine().shell.WindowFlags, 1);
}
