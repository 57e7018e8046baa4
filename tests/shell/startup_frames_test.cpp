/*
 * Drives the player from its command line through its first turns and checks what each turn leaves
 * behind. Each test builds a small game in memory, hands it to a harness, starts it with options
 * and then looks at the engine, the window or the dialog boxes shown. The first turn sets up the
 * game state and picks the scene, the second moves to the running state, and loading begins on the
 * third. Tests of set-up therefore stop after one or two turns, while the others run until the
 * game is running or has quit.
 */
#include <gtest/gtest.h>

#include "common/bytes.h"
#include "harness/harness.h"
#include "harness/pxtone_stand_in.h"
#include "objects/motion.h"

namespace {

// The file is zero-filled apart from the scene number in its first four bytes. Below four bytes
// the number is left out, since storing it would run past the buffer; a size of 3 thus gives a
// file too short to hold one.
gamedata::Game WithTempState(int32_t scene, size_t size = 404) {
  gamedata::Game g = SettingsOnlyGame();
  std::vector<uint8_t> bytes(size);
  if (size >= 4) StoreI32(bytes.data(), scene);
  g.File("orvtemp.bin", bytes);
  return g;
}

}  // namespace

TEST(StartupFrames, TwoTurnsThenTheFirstSceneLoadsOnTheThird) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.Start("-wm window"));
  Engine& e = h.engine();
  // Paint messages still queued from the start are dropped, so that none is handled in the first
  // turn and the present counted below belongs to the frame itself.
  std::erase_if(h.window().queue,
                [](const platform::Msg& m) { return m.message == platform::WM_PAINT; });
  int presents = e.draw.Presents;

  h.Turn();
  EXPECT_EQ(e.shell.AppState, 1);
  EXPECT_EQ(e.shell.StartupFrameDone, 1);
  EXPECT_EQ(e.draw.Presents, presents + 1);  // the black screen
  EXPECT_EQ(e.shell.SceneChangePending, 1);
  EXPECT_EQ(e.script.sScene, 1);

  h.Turn();
  EXPECT_EQ(e.shell.AppState, 2);
  EXPECT_EQ(e.shell.SceneChangePending, 1);  // not started yet
  EXPECT_EQ(e.shell.BusyFlag, 1);

  // The scene of one event-data record takes five loader calls.
  for (int turn = 3; turn <= 6; ++turn) {
    // Turns 3 to 6 are the first four loader calls and leave the change pending; the turn after
    // the loop is the fifth call, which completes the scene.
    h.Turn();
    EXPECT_EQ(e.shell.SceneChangePending, 1) << turn;
    EXPECT_EQ(e.scene.LoadStep > 0, true) << turn;
  }
  h.Turn();
  EXPECT_EQ(e.shell.SceneChangePending, 0);
  EXPECT_EQ(e.shell.BusyFlag, 0);
  EXPECT_EQ(e.objects.Count(), 0);
}

TEST(StartupFrames, TheFirstRandomNumberAfterStartUpIs41) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning("-wm window"));
  // With a seed of 1, Microsoft's rand formula gives (1 * 214013 + 2531011) >> 16 = 41. A number
  // drawn from this generator during start-up would shift the sequence and fail here.
  EXPECT_EQ(h.engine().random.Next(), 41);
  EXPECT_EQ(h.engine().script.RandomSeed, 1);
}

TEST(StartupFrames, VerticalSyncAndThreeDByOptionsAndMode) {
  // In a window the flag stays 0 even when vsync is asked for. Full screen sets it unless either
  // form of novsync is given, and "-novsync" wins over "-ws vsync".
  struct Case {
    const char* args;
    int32_t rfMode;
    int32_t threeD;
  } cases[] = {
      {"-wm window", 0, 1},        {"-wm window -ws vsync", 0, 1},
      {"-wm full", 1, 1},          {"-wm full -ws novsync", 0, 1},
      {"-wm full -novsync", 0, 1}, {"-wm full -ws vsync -novsync", 0, 1},
      {"-wm full -no3d", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Harness h(SettingsOnlyGame());
    ASSERT_TRUE(h.StartRunning(c.args));
    EXPECT_EQ(h.engine().script.sRfMode, c.rfMode);
    EXPECT_EQ(h.engine().script.s3DFlg, c.threeD);  // the rasterizer is there unless "-no3d"
  }
}

TEST(StartupFrames, GameStateIsResetForTheFirstScene) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.Start("-wm window"));
  Engine& e = h.engine();
  // Everything is filled with wrong values before the first turn, so the checks below can pass
  // only if that turn really resets them, not because the fields started out right.
  e.script.GlobalVars.fill(7);
  e.script.sRefrsh = 0;
  e.script.sFrmSkp = 1;
  e.script.sLoadIf = 1;
  e.script.sScrOut = 3;
  e.script.sHitCom = 5;
  e.script.sSleepT = 1;
  e.script.sMse_RD = 1;
  e.script.ReplayInputFlags.fill(1);
  e.input.JoystickStates[4].Axes.fill(9);
  e.input.JoystickStates[4].Buttons.fill(1);
  h.Turn();
  EXPECT_EQ(e.script.GlobalVars, (std::array<int32_t, 100>{}));
  EXPECT_EQ(e.script.sRefrsh, 1);
  EXPECT_EQ(e.script.sFrmSkp, 0);
  EXPECT_EQ(e.script.sLoadIf, 0);
  EXPECT_EQ(e.script.sScrOut, 0);
  EXPECT_FLOAT_EQ(e.script.sHitCom, 0.999f);
  EXPECT_EQ(e.script.sSleepT, 14);
  EXPECT_EQ(e.script.sMse_RD, 0);
  EXPECT_EQ(e.script.ReplayInputFlags, (std::array<int32_t, 8>{}));
  EXPECT_EQ(e.shell.LoadRequest + e.shell.SaveRequest, 0);
  for (const moSystem::JoystickState& j : e.input.JoystickStates) {
    EXPECT_EQ(j.Axes[0], 0);
    EXPECT_EQ(j.Axes[1], 0);
    EXPECT_EQ(j.Buttons, (std::array<int32_t, 12>{}));
    // Button k owns bit k, so button 3 has the mask 8.
    for (size_t k = 0; k < 12; ++k) EXPECT_EQ(j.ButtonMasks[k], 1u << k);
  }
  EXPECT_EQ(e.input.JoystickStates[4].Axes[2], 9);  // only x and y are reset
  // The angle tables are built: a quarter turn to the right is a sine of 1, and the offset
  // (1, 0) points right in every direction map.
  EXPECT_DOUBLE_EQ(e.angles.SineTable256[64], 1.0);
  EXPECT_EQ(e.angles.DirectionMap[0][size_t(DirectionMapIndex(1, 0))], 32);
  EXPECT_EQ(e.angles.DirectionMap[4][size_t(DirectionMapIndex(1, 0))], 2);
  // Every object table is filled.
  for (auto r : e.objects.KindRoutineTable) EXPECT_NE(r, nullptr);
  for (auto r : e.objects.MotionRoutineTable) EXPECT_NE(r, nullptr);
  for (auto r : e.objects.DrawTable) EXPECT_NE(r, nullptr);
  // The layers above handed their routines down: emitters, script motions, what routes and
  // angle motion call.
  for (int kind : {kKindEmitter, kKindPausedEmitter})
    EXPECT_NE(e.objects.KindRoutineTable[size_t(kind)], &DoNothing) << "kind " << kind;
  // DoNothing is itself a non-null routine, so the null checks above would accept a slot that
  // still holds it. Comparing against it shows that another routine was installed.
  for (int type : {kMotionScriptType, kMotionScriptOnlyType})
    EXPECT_NE(e.objects.MotionRoutineTable[size_t(type)], &DoNothing) << "motion " << type;
  const HandedDownRoutines& down = e.objects.HandedDown;
  EXPECT_TRUE(down.GetVar && down.SetVar && down.KillObject && down.StopObject &&
              down.StartObject && down.EmitParticles);
}

TEST(StartupFrames, TheLaterTitleRecordWinsAndIsShownAsUtf8) {
  gamedata::Game g = SettingsOnlyGame();
  // The title under number 3 is added last, yet it must not win: only records under number 0 count
  // as settings.
  g.Record(0, kSettingTitle, "冒険の書").Record(3, kSettingTitle, "not a setting");
  Harness h(g);
  ASSERT_TRUE(h.Start("-wm window"));
  h.Turn();
  EXPECT_EQ(h.window().title, "冒険の書");
}

TEST(StartupFrames, ReloadTakesTheSavedSceneNumber) {
  // A saved number below 1 falls back to scene 1, so both 0 and -2 give 1, while 3 is taken as it
  // is.
  struct Case {
    int32_t saved;
    int32_t scene;
  } cases[] = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    Harness h(WithTempState(c.saved));
    ASSERT_TRUE(h.Start("-reload -wm window"));
    // Two turns stop just short of the load, so the scene number is checked as chosen and the
    // change is still pending.
    h.Turns(2);
    EXPECT_EQ(h.engine().shell.AppState, 2);
    EXPECT_EQ(h.engine().script.sScene, c.scene);
    EXPECT_EQ(h.engine().shell.SceneChangePending, 1);
    EXPECT_TRUE(h.dialog().boxes.empty());
  }
}

TEST(StartupFrames, AReloadWithoutItsFileStopsWithTheMessage) {
  for (bool shortFile : {false, true}) {
    SCOPED_TRACE(shortFile);
    // Covers both failures: no file at all, and one of 3 bytes, too short for the four-byte scene
    // number. Both must end in the same message.
    Harness h(shortFile ? WithTempState(0, 3) : SettingsOnlyGame());
    ASSERT_TRUE(h.Start("-reload -wm window"));
    EXPECT_TRUE(h.RunUntilQuit(10));
    ASSERT_EQ(h.dialog().boxes.size(), 1u);
    EXPECT_EQ(h.dialog().boxes[0].text,
              "一時退避データの読込みに失敗しました。\nアプリケーションを終了します。");
    EXPECT_EQ(h.dialog().boxes[0].caption, "Orvane v2.4.2");
    // The state never gets to 2, so the program stops before any scene starts loading.
    EXPECT_EQ(h.engine().shell.AppState, 1);
    EXPECT_EQ(h.engine().shell.ShutdownDone, 1);
  }
}

namespace {
int ReadyFails(void*, int, int, int, float, int, void*) { return 0; }
int ReadyWorks(void*, int, int, int, float, int, void*) { return 1; }
const char* LastError() { return "no sound device"; }
}  // namespace

TEST(StartupFrames, APxtoneThatWillNotStartIsReportedAndTheGameGoesOn) {
  for (bool works : {false, true}) {
    SCOPED_TRACE(works);
    Harness h(SettingsOnlyGame());
    std::map<std::string, void*> f = PxtoneStandIn();
    f["pxtone_Ready"] = reinterpret_cast<void*>(works ? &ReadyWorks : &ReadyFails);
    f["pxtone_GetLastError"] = reinterpret_cast<void*>(&LastError);
    // The library has to be in place before the start, as pxtone is initialised during start-up.
    h.platform().nullLibrary().libraries["pxtone.dll"] = f;
    ASSERT_TRUE(h.StartRunning("-wm window"));
    if (works) {
      EXPECT_TRUE(h.dialog().boxes.empty());
    } else {
      ASSERT_EQ(h.dialog().boxes.size(), 1u);
      EXPECT_EQ(h.dialog().boxes[0].text,
                "ORV: pxtoneの初期化に失敗しました。: pxtone: no sound device");
    }
    // Checked for both outcomes: a failed initialisation costs one message box but does not shut
    // the game down.
    EXPECT_EQ(h.engine().shell.ShutdownDone, 0);
  }
}
