/*
 * Starts the game on a fake platform and checks what start-up decides: whether the scene file is
 * usable, which setting records count, whether the player is asked about full screen, and which
 * screen, window and colour depth result. Most tests build a small game in memory, hand it to a
 * Harness, set the fake desktop or dialog, and only then call Start with a command line.
 * Afterwards they read the engine's state and the dialog and window calls the fakes recorded. The
 * table of display modes goes another way: it calls ChooseDisplayMode directly on a bare engine,
 * so no game has to be started for each desktop.
 */
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "shell/display_mode.h"
#include "shell/settings.h"

using platform::BoxAnswer;
using platform::BoxKind;

TEST(StartUp, NoSceneFileShowsTheMessageAndCreatesNoWindow) {
  Harness h;  // an empty folder
  EXPECT_FALSE(h.Start("-wm window"));
  // Asserted rather than expected, because the lines below index the first box and would read
  // outside an empty list.
  ASSERT_EQ(h.dialog().boxes.size(), 1u);
  EXPECT_EQ(h.dialog().boxes[0].caption, "Orvane v2.4.2");
  EXPECT_EQ(h.dialog().boxes[0].text,
            "シーンファイルが開けませんでした。\nアプリケーションを終了します。");
  EXPECT_EQ(h.dialog().boxes[0].kind, BoxKind::Warning);
  // Zero calls show that start-up gave up before it reached window creation.
  EXPECT_EQ(h.window().createCalls, 0);
}

TEST(StartUp, ATruncatedSceneFileIsRefusedLikeAMissingOne) {
  gamedata::Game g = SettingsOnlyGame();
  std::vector<uint8_t> bytes = SerializeSceneFile(g.records);
  // The cut takes only the tail, so the reader meets good data first and has to notice that the
  // end is short.
  bytes.resize(bytes.size() - 10);
  gamedata::Game broken;
  broken.File("scene.scn", bytes);
  Harness h(broken);
  EXPECT_FALSE(h.Start());
  EXPECT_EQ(h.dialog().boxes.size(), 1u);
  // The table must end up empty: nothing read before the cut may survive the refusal.
  EXPECT_TRUE(h.engine().scene.SceneTable.empty());
}

TEST(Settings, LaterRecordsWinAndOtherScenesAreNeverSettings) {
  gamedata::Game g;
  // The first number is the scene. The width reads 320, then 999 for scene 1, then 800; the 999 is
  // passed over and the last scene 0 record gives 800. The height stays 600 because the 1 that
  // follows belongs to scene 2.
  g.Record(0, kSettingScreenWidth, "320")
      .Record(1, kSettingScreenWidth, "999")
      .Record(0, kSettingScreenWidth, "800")
      .Record(0, kSettingScreenHeight, "600")
      .Record(2, kSettingScreenHeight, "1")
      .Record(0, kSettingTitle, "first")
      .Record(0, kSettingTitle, "second")
      .Record(0, kSettingColor32, "7")
      .Record(0, kSettingAskFullScreen, "zero")
      .Record(0, kSettingAngleSteps, "4096");
  Harness h(g);
  // Full screen is used here because in a window the desktop's depth, not the record, decides
  // sColor.
  ASSERT_TRUE(h.Start("-wm full"));
  const Engine& e = h.engine();
  EXPECT_EQ(e.shell.ScreenWidth, 800);
  EXPECT_EQ(e.shell.ScreenHeight, 600);
  EXPECT_EQ(e.shell.WindowTitle, "second");
  // The record's 7 comes out as 1: scripts see a flag, not the number that was written.
  EXPECT_EQ(e.script.sColor, 1);
  EXPECT_EQ(e.shell.AskFullScreen, 0);  // a text that is no number reads 0
  EXPECT_EQ(e.angles.AngleSteps, 4096);
  // Follows from 4096 steps: 4096 - 1 = 4095 can wrap an angle as a bit mask because the count is
  // a power of two, and half a turn is 2048 steps.
  EXPECT_EQ(e.angles.AngleMask, 4095);
  EXPECT_EQ(e.angles.HalfTurnSteps, 2048);
  EXPECT_EQ(e.angles.AngleShift, 4);
}

TEST(Settings, AngleStepsWithoutTablesKeepTheDefault) {
  // One value that is no power of two, a zero, a negative, and a power of two that is too large;
  // all four must fall back to 256.
  for (const char* steps : {"100", "0", "-256", "65536"}) {
    gamedata::Game g;
    g.Record(0, kSettingAngleSteps, steps);
    Harness h(g);
    ASSERT_TRUE(h.Start("-wm window"));
    EXPECT_EQ(h.engine().angles.AngleSteps, 256) << steps;
    EXPECT_EQ(h.engine().angles.AngleMask, 255) << steps;
    // One turn divided by the default count: 2 * pi / 256.
    EXPECT_DOUBLE_EQ(h.engine().angles.RadiansPerStep, 0.02454369260617026);
  }
}

TEST(FullScreenQuestion, AskedOnlyWithoutAModeOptionAndWhenTheSettingSaysSo) {
  // In the rows where no question is expected, the prepared answer contradicts the expected mode.
  // A question asked by mistake would therefore show up in fullScreen as well as in asked.
  struct Case {
    const char* args;
    const char* ask;
    BoxAnswer answer;
    bool asked;
    int fullScreen;
  } cases[] = {
      {"", "1", BoxAnswer::Yes, true, 1},
      {"", "1", BoxAnswer::No, true, 0},
      {"", "0", BoxAnswer::No, false, 1},
      {"", "2", BoxAnswer::No, false, 1},
      {"-wm window", "1", BoxAnswer::Yes, false, 0},
      {"-wm full", "1", BoxAnswer::No, false, 1},
  };
  for (const auto& c : cases) {
    gamedata::Game g = SettingsOnlyGame();
    // Added after the records SettingsOnlyGame supplies, so it wins over an ask setting among
    // them.
    g.Record(0, kSettingAskFullScreen, c.ask);
    Harness h(g);
    // Has to be set before Start, which puts the question while it runs.
    h.dialog().questionAnswer = c.answer;
    ASSERT_TRUE(h.Start(c.args));
    bool asked = !h.dialog().boxes.empty();
    EXPECT_EQ(asked, c.asked) << c.args << " ask=" << c.ask;
    if (asked) {
      EXPECT_EQ(h.dialog().boxes[0].text, "フルスクリーンモードで起動しますか？");
      EXPECT_EQ(h.dialog().boxes[0].kind, BoxKind::YesNoQuestion);
    }
    EXPECT_EQ(h.engine().shell.FullScreenFlag, c.fullScreen) << c.args << " ask=" << c.ask;
    EXPECT_EQ(h.engine().script.sScreen, c.fullScreen);
    // The choice must reach the window too: a popup for full screen, a captioned window otherwise.
    EXPECT_EQ(h.window().spec.popup, c.fullScreen == 1);
  }
}

namespace {

// Filled by position both in Choose and in the case table. All members are ints, so a swapped pair
// would still compile and compare the wrong values.
struct ModeResult {
  int fullScreen, desktopSizeWindow, clientW, clientH, displayW, displayH, screenW, screenH;
};

// Runs ChooseDisplayMode alone, without a game or a window. The screen size is returned along with
// the window's because a width of -1 makes the call replace it.
ModeResult Choose(int mode, int w, int h, platform::DesktopInfo desktop) {
  platform::NullPlatform p(".");
  Engine e(p);
  e.shell.OptWindowMode = mode;
  e.shell.ScreenWidth = w;
  e.shell.ScreenHeight = h;
  // The engine keeps the depth apart from the desktop argument, so both are given the same value.
  e.shell.DesktopBitDepth = desktop.bitsPerPixel;
  ChooseDisplayMode(e, desktop);
  const ShellState& s = e.shell;
  return {s.FullScreenFlag, s.DesktopSizeWindow, s.WindowClientWidth, s.WindowClientHeight,
          s.DisplayWidth,   s.DisplayHeight,     s.ScreenWidth,       s.ScreenHeight};
}

}  // namespace

TEST(DisplayMode, WindowModesAgainstDesktops) {
  // The rows show mode 1 as full screen, 2 as a plain window, 3 and 4 as two and three times the
  // screen, and 6 and 7 as a half and a quarter. A scaled size that does not fit falls back to the
  // plain window, with a display size of 0. Quarters round down: 641 x 481 gives 160 x 120.
  struct Case {
    int mode, w, h;
    platform::DesktopInfo desktop;
    ModeResult want;
  } cases[] = {
      // "-wm w2" needs 2W < desktop width and 2H < desktop height.
      {3, 640, 480, {1280, 960, 32}, {0, 0, 640, 480, 0, 0, 640, 480}},
      {3, 640, 480, {1281, 961, 32}, {0, 0, 1280, 960, 1280, 960, 640, 480}},
      {4, 640, 480, {1921, 1441, 32}, {0, 0, 1920, 1440, 1920, 1440, 640, 480}},
      {5, 640, 480, {1920, 1080, 32}, {0, 0, 640, 480, 0, 0, 640, 480}},
      {6, 640, 480, {1920, 1080, 32}, {0, 0, 320, 240, 320, 240, 640, 480}},
      {7, 641, 481, {1920, 1080, 32}, {0, 0, 160, 120, 160, 120, 641, 481}},
      {2, 800, 600, {1920, 1080, 32}, {0, 0, 800, 600, 0, 0, 800, 600}},
      // Width -1: a borderless desktop-size window, or full screen 640 x 480 below 16 bits;
      // the screen takes the size it is shown at.
      {2, -1, 480, {1920, 1080, 32}, {0, 1, 1920, 1080, 0, 0, 1920, 1080}},
      {2, -1, 480, {1920, 1080, 8}, {1, 0, 640, 480, 0, 0, 640, 480}},
      // Width -1 in full screen and scaled modes stands for the desktop size.
      {1, -1, 480, {1920, 1080, 32}, {1, 0, 0, 0, 0, 0, 1920, 1080}},
      {6, -1, 480, {1920, 1080, 32}, {0, 0, 960, 540, 960, 540, 1920, 1080}},
      {3, -1, 480, {1920, 1080, 32}, {0, 1, 1920, 1080, 0, 0, 1920, 1080}},
      {5, -1, 480, {1920, 1080, 8}, {1, 0, 640, 480, 0, 0, 640, 480}},
  };
  for (const auto& c : cases) {
    ModeResult r = Choose(c.mode, c.w, c.h, c.desktop);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " screen " << c.w << "x" << c.h
                                    << " desktop " << c.desktop.width << "x" << c.desktop.height);
    EXPECT_EQ(r.fullScreen, c.want.fullScreen);
    EXPECT_EQ(r.desktopSizeWindow, c.want.desktopSizeWindow);
    EXPECT_EQ(r.clientW, c.want.clientW);
    EXPECT_EQ(r.clientH, c.want.clientH);
    EXPECT_EQ(r.displayW, c.want.displayW);
    EXPECT_EQ(r.displayH, c.want.displayH);
    EXPECT_EQ(r.screenW, c.want.screenW);
    EXPECT_EQ(r.screenH, c.want.screenH);
  }
}

// A desktop-size screen starts whole in every mode: the screen, the work image and the
// loading text all take the size the game is shown at.
TEST(DisplayMode, ADesktopSizeScreenStartsWithoutAnErrorInEveryMode) {
  struct Case {
    const char* args;
    int depth;
    int screenW, screenH;
  } cases[] = {
      {"", 32, 800, 600},         {"-wm window", 32, 800, 600}, {"-wm w2", 32, 800, 600},
      {"-wm w4", 32, 800, 600},   {"-wm wh", 32, 800, 600},     {"-wm wq", 32, 800, 600},
      {"-wm full", 32, 800, 600}, {"-wm window", 8, 640, 480},  {"-wm w3", 8, 640, 480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.args << "\" on a " << c.depth << "-bit desktop");
    Harness h(SettingsOnlyGame(-1, 480));
    h.window().desktop = {800, 600, c.depth};
    // Matters only if the question comes up, which takes a command line without -wm; the game then
    // starts in a window.
    h.dialog().questionAnswer = BoxAnswer::No;
    ASSERT_TRUE(h.StartRunning(c.args));
    Engine& e = h.engine();
    // A question box is allowed here, so the loop looks for warnings instead of demanding an empty
    // list.
    for (const auto& box : h.dialog().boxes) EXPECT_NE(box.kind, BoxKind::Warning) << box.text;
    EXPECT_EQ(e.shell.ScreenWidth, c.screenW);
    EXPECT_EQ(e.shell.ScreenHeight, c.screenH);
    EXPECT_EQ(e.draw.BackSurfaceWidth, c.screenW);
    EXPECT_EQ(e.draw.BackSurfaceHeight, c.screenH);
    EXPECT_NE(e.draw.WorkImage, 0);
    // The work image has a single side length, which must match the width, the larger screen
    // dimension in these rows.
    EXPECT_EQ(e.draw.WorkImageSide, c.screenW);
  }
}

TEST(DisplayMode, TheDesktopDepthDecidesColourInAWindow) {
  for (int depth : {16, 32}) {
    gamedata::Game g = SettingsOnlyGame();
    // Setting and option both speak against 32-bit colour, so an sColor of 1 can come only from
    // the desktop.
    g.Record(0, kSettingColor32, "0");
    Harness h(g);
    h.window().desktop.bitsPerPixel = depth;
    ASSERT_TRUE(h.Start("-wm window -color 16"));
    EXPECT_EQ(h.engine().script.sColor, depth == 32 ? 1 : 0);
  }
  // In full screen the option wins over the setting.
  gamedata::Game g = SettingsOnlyGame();
  // Now the two disagree: the record asks for 1, the option for 0.
  g.Record(0, kSettingColor32, "1");
  Harness h(g);
  ASSERT_TRUE(h.Start("-wm full -color 16"));
  EXPECT_EQ(h.engine().script.sColor, 0);
  EXPECT_EQ(h.engine().draw.ColorDepth, 16);
}

TEST(MainWindow, CaptionedWindowIsCentredAndFullScreenCoversTheDesktop) {
  Harness h(SettingsOnlyGame(640, 480));
  h.window().desktop = {1024, 768, 32};
  ASSERT_TRUE(h.Start("-wm window"));
  const platform::WindowSpec& s = h.window().spec;
  EXPECT_FALSE(s.popup);
  EXPECT_EQ(s.captionUtf8, "Orvane v2.4.2");
  EXPECT_EQ(s.clientWidth, 640);
  EXPECT_EQ(s.clientHeight, 480);
  // Half of what is left beside the window: (1024 - 646) / 2 = 189 across and, in integer
  // division, (768 - 505) / 2 = 131 down.
  EXPECT_EQ(s.x, (1024 - 640 - 1 - 2 - 3) / 2);
  EXPECT_EQ(s.y, (768 - 480 - 19 - 2 - 1 - 3) / 2);

  Harness f(SettingsOnlyGame(640, 480));
  f.window().desktop = {1024, 768, 32};
  ASSERT_TRUE(f.Start("-wm full"));
  EXPECT_TRUE(f.window().spec.popup);
  EXPECT_TRUE(f.window().spec.fullScreen);
  EXPECT_EQ(f.window().spec.clientWidth, 1024);
  EXPECT_EQ(f.window().spec.clientHeight, 768);
  // The window grows to the desktop, but the game still draws on a surface of its own width.
  EXPECT_EQ(f.engine().draw.BackSurfaceWidth, 640);
}

// The game reads keys, never composed text: text input and any input method are off for its
// window from its creation on.
TEST(MainWindow, TextInputIsSwitchedOffForTheGameWindow) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.Start("-wm window"));
  EXPECT_TRUE(h.window().created);
  EXPECT_TRUE(h.window().textInputOff);
}

TEST(MainWindow, CreationFailureStopsSilently) {
  Harness h(SettingsOnlyGame());
  h.window().failCreate = true;
  EXPECT_FALSE(h.Start("-wm window"));
  // Unlike a missing scene file, a failed window brings no message; the false from Start is the
  // only sign.
  EXPECT_TRUE(h.dialog().boxes.empty());
}
