#include <gtest/gtest.h>

#include "gamedata/files.h"
#include "harness/harness.h"

namespace {

gamedata::Game SettingsOnly() {
  gamedata::Game g;
  g.Record(0, kSettingTitle, "Test game");
  return g;
}

// Scene 1 with its event data, two images and a save-file name.
gamedata::Game FourRecordScene() {
  gamedata::Game g = SettingsOnly();
  g.Record(1, 100, "a.bmp")
      .Record(1, 600, "stage.evt")
      .Record(1, 100, "b.bmp")
      .Record(1, 800, "slot.dat")
      .EventData("stage.evt", gamedata::EventFile{})
      .File("a.bmp", gamedata::SolidBmp(8, 8, 255, 0, 0))
      .File("b.bmp", gamedata::SolidBmp(8, 8, 0, 255, 0));
  return g;
}

}  // namespace

// Every turn of the load presents the loading screen and runs no game frame; the turn that
// completes the load presents nothing, and the game frames start on the turn after it.
TEST(SceneLoadTurns, TheLoadingScreenIsPresentedUntilTheSceneIsComplete) {
  Harness h(FourRecordScene());
  ASSERT_TRUE(h.Start("-wm window"));
  h.Turns(2);
  Engine& e = h.engine();
  ASSERT_EQ(e.shell.AppState, 2);
  int presents = e.draw.Presents;
  int turns = 0;
  while (e.shell.SceneChangePending && turns < 20) {
    h.Turn();
    ++turns;
    EXPECT_EQ(e.shell.PaceCounter, 0) << "a game frame ran in load turn " << turns;
  }
  EXPECT_EQ(turns, 8);  // two set-up calls, four records, one empty scan, the last call
  EXPECT_EQ(e.draw.Presents, presents + 7);
  EXPECT_EQ(e.shell.BusyFlag, 0);
  h.Turn();
  EXPECT_EQ(e.shell.PaceCounter, 1);
  EXPECT_EQ(e.draw.Presents, presents + 8);
}

TEST(SceneLoadTurns, EscIsRefusedWhileTheSceneLoads) {
  Harness h(FourRecordScene());
  ASSERT_TRUE(h.Start("-wm window"));
  h.Turns(3);
  ASSERT_EQ(h.engine().shell.SceneChangePending, 1);
  h.KeyDown(platform::VK_ESCAPE);
  h.Turn();
  EXPECT_EQ(h.engine().shell.ShutdownDone, 0);
  EXPECT_EQ(h.engine().shell.BusyFlag, 1);
}

TEST(SceneLoadTurns, ASceneWithoutEventDataStopsWithItsNumber) {
  gamedata::Game g = SettingsOnly();
  g.Record(1, 100, "a.bmp");
  Harness h(g);
  ASSERT_TRUE(h.Start("-wm window"));
  EXPECT_TRUE(h.RunUntilQuit(10));
  ASSERT_EQ(h.dialog().boxes.size(), 1u);
  EXPECT_EQ(
      h.dialog().boxes[0].text,
      "シーン:#1 のイベントファイルの呼び出しに失敗しました。\nアプリケーションを終了します。");
  EXPECT_EQ(h.engine().shell.SceneChangePending, 0);
  EXPECT_EQ(h.engine().shell.ShutdownDone, 1);
}

TEST(SceneLoadTurns, AReaderFailureEndsTheProgramWhenTheLoadCompletes) {
  Harness h(FourRecordScene());
  ASSERT_TRUE(h.Start("-wm window"));
  h.Turns(4);
  Engine& e = h.engine();
  e.shell.QuitFlag = 1;  // as a failed map or text reader leaves it
  h.Turn();
  EXPECT_EQ(e.shell.ShutdownDone, 0);  // the load goes on
  EXPECT_TRUE(h.RunUntilQuit(20));
  EXPECT_EQ(e.shell.SceneChangePending, 0);
  EXPECT_EQ(e.shell.ShutdownDone, 1);
  EXPECT_TRUE(h.dialog().boxes.empty());  // only the reader's own message, none here
}

TEST(SceneLoadTurns, ARequestedLoadThatCannotBeReadStopsWithItsMessage) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning("-wm window"));
  Engine& e = h.engine();
  e.shell.LoadRequest = 1;
  e.shell.SceneChangePending = 1;
  EXPECT_TRUE(h.RunUntilQuit(10));
  ASSERT_EQ(h.dialog().boxes.size(), 1u);
  EXPECT_EQ(h.dialog().boxes[0].text,
            "データの読込みに失敗しました。\nアプリケーションを終了します。");
  EXPECT_EQ(e.shell.LoadRequest, 0);
}

// A scene change through the running frame: the new scene's objects come from its event
// data, and the user variables an object asked to carry come across.
TEST(SceneLoadTurns, ASceneChangeCarriesTheUserVariablesAcross) {
  gamedata::EventFile first, second;
  ObjectRecord& a = first.Add();
  a.SetState(kStateActive);
  a.SetKind(kKindSprite);
  a.Set(field::cDataCp, 1);
  a.Set(field::b(0), 7);
  a.Set(field::cInitX, 11);
  ObjectRecord& b = second.Add();
  b.SetState(kStateActive);
  b.SetKind(kKindSprite);
  b.Set(field::b(0), 3);
  b.Set(field::cInitX, 22);
  second.Add().SetState(kStateStopped);
  gamedata::Game g = SettingsOnly();
  g.Record(1, 600, "one.evt")
      .Record(2, 600, "two.evt")
      .EventData("one.evt", first)
      .EventData("two.evt", second);

  Harness h(g);
  ASSERT_TRUE(h.StartRunning("-wm window"));
  Engine& e = h.engine();
  ASSERT_EQ(e.objects.Count(), 1);
  e.script.sScene = 2;
  e.shell.SceneChangePending = 1;
  for (int i = 0; i < 10 && e.shell.SceneChangePending; ++i) h.Turn();
  ASSERT_EQ(e.shell.SceneChangePending, 0);
  ASSERT_EQ(e.objects.Count(), 2);
  EXPECT_EQ(e.objects.At(0)->Get(field::b(0)), 7);
  EXPECT_EQ(e.objects.At(0)->Get(field::cInitX), 22);
  EXPECT_EQ(e.shell.BusyFlag, 0);
  EXPECT_EQ(e.shell.ShutdownDone, 0);
}

namespace {

// Scene 1 with two images used by sprites, and the given screen settings.
gamedata::Game KeyedScene(const ScreenSettings& screen) {
  gamedata::EventFile events;
  events.screen = screen;
  for (int image : {0, 1}) {
    ObjectRecord& o = events.Add();
    o.SetState(kStateActive);
    o.SetKind(kKindSprite);
    o.Set(field::dBMPID, image);
    o.Set(field::dDrawFn, 0);
  }
  gamedata::Game g = SettingsOnly();
  g.Record(1, 600, "keyed.evt")
      .Record(1, 100, "a.bmp")
      .Record(1, 100, "b.bmp")
      .EventData("keyed.evt", events)
      .File("a.bmp", gamedata::SolidBmp(8, 8, 255, 0, 0))
      .File("b.bmp", gamedata::SolidBmp(8, 8, 0, 0, 255));
  return g;
}

}  // namespace

// Once the scene is complete its colour-key mode keys every image object and the work image.
TEST(SceneLoadTurns, TheColourKeyModeKeysTheScenesImagesAndTheWorkImage) {
  struct Case {
    uint8_t mode;
    int32_t imageKey;
    int32_t workKey;
  } cases[] = {
      {0, 0, 0},
      {1, -1, 0x1E140A},  // images: their own top-left pixel
      {2, 0x1E140A, 0x1E140A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    ScreenSettings screen{0, 0, 640, 480, c.mode, 10, 20, 30};
    Harness h(KeyedScene(screen));
    ASSERT_TRUE(h.StartRunning("-wm window", 20));
    Engine& e = h.engine();
    ASSERT_EQ(e.scene.SceneImageTable.size(), 4u);
    int keyed = 0;
    for (int32_t slot : e.scene.SceneImageTable) {
      if (slot == 0) continue;
      EXPECT_EQ(e.draw.ImageObjectTable[size_t(slot)].key, c.imageKey) << slot;
      ++keyed;
    }
    EXPECT_GE(keyed, 2);
    ASSERT_NE(e.draw.WorkImage, 0);
    EXPECT_EQ(e.draw.ImageObjectTable[size_t(e.draw.WorkImage)].key, c.workKey);
  }
}

TEST(SceneLoadTurns, TheClipIsTheScreenRectangleKeptInsideTheBackBuffer) {
  struct Case {
    ScreenSettings screen;
    platform::Rect clip;
  } cases[] = {
      {{0, 0, 640, 480, 0, 0, 0, 0}, {0, 0, 640, 480}},
      {{16, 8, 320, 200, 0, 0, 0, 0}, {16, 8, 320, 200}},
      {{-5, -6, 9999, 9999, 0, 0, 0, 0}, {0, 0, 640, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.Left << " " << c.screen.Top << " " << c.screen.Right
                                    << " " << c.screen.Bottom);
    Harness h(KeyedScene(c.screen));
    ASSERT_TRUE(h.StartRunning("-wm window", 20));
    const platform::Rect& r = h.engine().draw.ClipRect;
    EXPECT_EQ(r.left, c.clip.left);
    EXPECT_EQ(r.top, c.clip.top);
    EXPECT_EQ(r.right, c.clip.right);
    EXPECT_EQ(r.bottom, c.clip.bottom);
  }
}
