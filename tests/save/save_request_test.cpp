// Saves and loads asked for by the game's scripts, carried out by the running frame and the
// scene loader.
#include <gtest/gtest.h>

#include "save_game.h"
#include "script/save_commands.h"

namespace fs = std::filesystem;

namespace {

class SaveRequests : public ::testing::Test {
 protected:
  SaveRequests() : h(SaveGame()) {}
  void SetUp() override { ASSERT_TRUE(h.StartRunning("-wm window", 40)); }
  Engine& e() { return h.engine(); }
  // Runs turns until a requested scene change has loaded.
  void UntilLoaded() {
    for (int i = 0; i < 40 && e().shell.SceneChangePending; ++i) h.Turn();
  }

  Harness h;
};

}  // namespace

TEST_F(SaveRequests, ARequestedSaveIsWrittenAfterTheFrameAndALoadRestoresIt) {
  Stir(e(), 4);
  CmdRequestSave(e(), 0, 2, 0, 0, 0);
  EXPECT_FALSE(fs::exists(h.folder() / "third.sav"));  // not before the frame's body
  h.Turn();
  EXPECT_EQ(e().shell.SaveRequest, 0);
  ASSERT_TRUE(fs::exists(h.folder() / "third.sav"));
  std::vector<int32_t> globals(e().script.GlobalVars.begin(), e().script.GlobalVars.end());

  ASSERT_TRUE(LoadScene(h, 2));
  CmdRequestLoad(e(), 0, 2, 0, 0, 0);  // scene 2 names no slots: save2.dat, missing
  EXPECT_EQ(e().shell.SceneChangePending, 0);
  fs::copy_file(h.folder() / "third.sav", h.folder() / "save2.dat");
  // Scene 1's own file of slot 2 now holds another g0.
  std::vector<uint8_t> other = ReadFile(h.folder() / "third.sav");
  StoreI32(other.data() + 4, -999);
  WriteFile(h.folder() / "third.sav", other);
  Stir(e(), 9);
  CmdRequestLoad(e(), 0, 2, 0, 0, 0);
  EXPECT_EQ(e().script.sScene, 1);
  UntilLoaded();
  EXPECT_TRUE(h.dialog().boxes.empty());
  EXPECT_EQ(e().script.sScene, 1);
  // The file that chose the scene is the one loaded, though scene 1 names slot 2 otherwise.
  EXPECT_EQ(std::vector<int32_t>(e().script.GlobalVars.begin(), e().script.GlobalVars.end()),
            globals);
  EXPECT_EQ(e().objects.At(0)->Get(field::b(10)), 4 * 7);
  EXPECT_EQ(e().shell.LoadRequest, 0);
  EXPECT_EQ(e().shell.QuitFlag, 0);
}

TEST_F(SaveRequests, ALoadThatFailsAfterTheSceneEndsTheProgramWithItsMessage) {
  ASSERT_EQ(::SaveState(e(), "save7.dat"), 1);
  std::vector<uint8_t> f = ReadFile(h.folder() / "save7.dat");
  f.resize(f.size() - 3);  // the maps cut short
  WriteFile(h.folder() / "save7.dat", f);
  CmdRequestLoad(e(), 0, 7, 0, 0, 0);
  ASSERT_EQ(e().shell.LoadRequest, 1);
  EXPECT_TRUE(h.RunUntilQuit(60));
  ASSERT_EQ(h.dialog().boxes.size(), 1u);
  EXPECT_EQ(h.dialog().boxes[0].text,
            "データの読込みに失敗しました。\nアプリケーションを終了します。");
  EXPECT_EQ(e().shell.ShutdownDone, 1);
}

namespace {

// Scene 1 only starts the game. Scenes 2 and 4 each ask, in one frame of their script, for a
// save to slot 0 and a change of scene: 2 (three objects) to 3 (one object), 4 (two objects) to
// 5 (three objects). The scenes that ask name slot 0 "asked.sav", the others "other.sav".
// Scene 6 sets g5 = 66, g7 = 1234 and its sprite's b3 = 5, then asks in the same frame for a
// save to slot g1 and a load of slot g2 (slot 0 "asked.sav", slot 1 "loaded.sav"). Scene 7 sets
// its sprite's b0 = 5, asks for a save to slot 0 and a change to scene 7 itself. Scene 8 sets g7
// = 8 and asks for a save to slot 0, a change to scene 3 and the end of the game.
const char* const kSaveAndLeaveGame = R"(
record 0 10000 save and leave
record 0 10100 320
record 0 10110 240

scene 1
  events start.evt
scene 2
  events many.evt
  savename asked.sav
scene 3
  events one.evt
  savename other.sav
scene 4
  events leave.evt
  savename asked.sav
scene 5
  events three.evt
  savename other.sav
scene 6
  events load.evt
  savename asked.sav
  savename loaded.sav
scene 7
  events restart.evt
  savename asked.sav
scene 8
  events quit.evt
  savename asked.sav

eventdata start.evt
  direct 1
  screen 0 0 320 240
  object
    kind sprite
    state active
end

eventdata many.evt
  direct 3
  screen 0 0 320 240
  object
    kind sprite
    state active
    MotionType 3
    EventObject 1
  object
    script
      CmdSetVar g7 0 700
      CmdRequestSave 0
      CmdChangeScene 3
    end
  object
    kind sprite
    state stopped
    cXpos 7
end

eventdata one.evt
  direct 1
  screen 0 0 320 240
  object
    kind sprite
    state active
    cXpos 20
end

eventdata leave.evt
  direct 2
  screen 0 0 320 240
  object
    kind sprite
    state active
    MotionType 3
    EventObject 1
  object
    script
      CmdSetVar g7 0 900
      CmdRequestSave 0
      CmdChangeScene 5
    end
end

eventdata load.evt
  direct 2
  screen 0 0 320 240
  object
    kind sprite
    state active
    MotionType 3
    EventObject 1
  object
    script
      CmdSetVar g5 0 6600
      CmdSetVar g7 0 123400
      CmdSetVar b3 0 500
      CmdRequestSave 0 g1
      CmdRequestLoad 0 g2
    end
end

eventdata restart.evt
  direct 2
  screen 0 0 320 240
  object
    kind sprite
    state active
    MotionType 3
    EventObject 1
  object
    script
      CmdSetVar b0 0 500
      CmdRequestSave 0
      CmdChangeScene 7
    end
end

eventdata quit.evt
  direct 2
  screen 0 0 320 240
  object
    kind sprite
    state active
    MotionType 3
    EventObject 1
  object
    script
      CmdSetVar g7 0 800
      CmdRequestSave 0
      CmdChangeScene 3
      CmdQuitGame
    end
end

eventdata three.evt
  direct 3
  screen 0 0 320 240
  object
    kind sprite
    state active
    cXpos 30
  object
    kind sprite
    state active
    cXpos 31
  object
    kind sprite
    state stopped
    cXpos 32
end
)";

gamedata::Game SaveAndLeaveGame() {
  gamedata::Game g;
  std::string error;
  EXPECT_TRUE(gamedata::ParseDescription(kSaveAndLeaveGame, ".", g, &error)) << error;
  return g;
}

// Runs turns until a requested scene change has loaded.
void UntilLoaded(Harness& h) {
  for (int i = 0; i < 40 && h.engine().shell.SceneChangePending; ++i) h.Turn();
}

// Saved object record k of a scene save.
ObjectRecord SavedRecord(const std::vector<uint8_t>& f, size_t k) {
  ObjectRecord r;
  if (f.size() >= 428 + (k + 1) * ObjectRecord::kSize)
    std::copy_n(f.begin() + std::ptrdiff_t(428 + k * ObjectRecord::kSize), ObjectRecord::kSize,
                r.bytes.begin());
  return r;
}

struct SaveAndLeaveCase {
  const char* name;
  int32_t from, to;
};

class SaveAndLeave : public ::testing::TestWithParam<SaveAndLeaveCase> {};

}  // namespace

// The save holds the scene the game moves to, with that scene's objects as they load; it goes
// to the file the asking scene names, and loading it gives back that same scene.
TEST_P(SaveAndLeave, ASaveAskedWithASceneChangeHoldsTheNewSceneWhole) {
  const SaveAndLeaveCase& c = GetParam();
  Harness h(SaveAndLeaveGame());
  Engine& e = h.engine();
  ASSERT_TRUE(h.StartRunning("-wm window", 40));
  ASSERT_TRUE(LoadScene(h, c.from));
  h.Turn();  // the frame that asks for both
  ASSERT_EQ(e.shell.SceneChangePending, 1);
  UntilLoaded(h);
  ASSERT_EQ(e.script.sScene, c.to);
  GameState landed = GameState::Of(e);
  EXPECT_EQ(landed.globals[7], c.from == 2 ? 7 : 9);

  ASSERT_TRUE(fs::exists(h.folder() / "asked.sav"));
  EXPECT_FALSE(fs::exists(h.folder() / "other.sav"));
  std::vector<uint8_t> f = ReadFile(h.folder() / "asked.sav");
  ASSERT_GE(f.size(), 428u);
  EXPECT_EQ(LoadI32(f.data()), c.to);
  EXPECT_EQ(LoadI32(f.data() + 404), int32_t(landed.records.size()));  // the object count

  // Loaded later from the new scene's own slot 0, it restores the scene as it was saved.
  h.Turns(3);
  Stir(e, 3);
  fs::copy_file(h.folder() / "asked.sav", h.folder() / "other.sav");
  CmdRequestLoad(e, 0, 0, 0, 0, 0);
  ASSERT_EQ(e.shell.LoadRequest, 1);
  UntilLoaded(h);
  EXPECT_TRUE(h.dialog().boxes.empty());
  EXPECT_EQ(e.shell.QuitFlag, 0);
  GameState loaded = GameState::Of(e);
  EXPECT_EQ(loaded.scene, c.to);
  EXPECT_EQ(loaded.globals, landed.globals);
  ASSERT_EQ(loaded.records.size(), landed.records.size());
  for (size_t i = 0; i < landed.records.size(); ++i)
    EXPECT_EQ(loaded.records[i].bytes, landed.records[i].bytes) << "object " << i;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SaveAndLeave,
                         ::testing::Values(SaveAndLeaveCase{"ToFewerObjects", 2, 3},
                                           SaveAndLeaveCase{"ToMoreObjects", 4, 5}),
                         [](const ::testing::TestParamInfo<SaveAndLeaveCase>& i) {
                           return std::string(i.param.name);
                         });

namespace {

struct SaveWithLoadCase {
  const char* name;
  int32_t saveSlot, loadSlot;
  int32_t loadedFileScene;  // the scene of the save in "loaded.sav" before the frame
  int32_t sceneAfter;       // the scene the game stands in after the load
};

class SaveWithLoad : public ::testing::TestWithParam<SaveWithLoadCase> {};

// The asking frame's game: scene 6's two objects, g5 = 66, g7 = 1234 and the sprite's b3 = 5.
void ExpectAskingFrame(const std::vector<uint8_t>& f, const char* what) {
  ASSERT_GE(f.size(), 428u + 2 * 1032u) << what;
  EXPECT_EQ(LoadI32(f.data()), 6) << what;
  EXPECT_EQ(LoadI32(f.data() + 4 + 4 * 5), 66) << what;
  EXPECT_EQ(LoadI32(f.data() + 4 + 4 * 7), 1234) << what;
  EXPECT_EQ(LoadI32(f.data() + 404), 2) << what;  // the object count
  EXPECT_EQ(SavedRecord(f, 0).Get(field::b(3)), 5) << what;
}

}  // namespace

// A save and a load asked in one frame: the save holds the asking frame's game under the number
// of the scene whose objects it holds, in the file its own slot named; the load reads its file
// as the frame left it, so a save and a load of one slot back up and reload the asking frame.
TEST_P(SaveWithLoad, ASaveAskedWithALoadHoldsTheAskingFramesGame) {
  const SaveWithLoadCase& c = GetParam();
  Harness h(SaveAndLeaveGame());
  Engine& e = h.engine();
  ASSERT_TRUE(h.StartRunning("-wm window", 40));
  ASSERT_TRUE(LoadScene(h, c.loadedFileScene));
  e.script.GlobalVars = {};
  e.script.GlobalVars[5] = 55;
  ASSERT_EQ(::SaveState(e, "loaded.sav"), 1);
  const std::vector<uint8_t> loaded = ReadFile(h.folder() / "loaded.sav");
  ASSERT_TRUE(LoadScene(h, 6));
  e.script.GlobalVars = {};
  e.script.GlobalVars[1] = c.saveSlot;
  e.script.GlobalVars[2] = c.loadSlot;

  h.Turn();  // the frame that asks for both
  ASSERT_EQ(e.shell.LoadRequest, 1);
  UntilLoaded(h);
  ASSERT_EQ(e.shell.SceneChangePending, 0);
  EXPECT_TRUE(h.dialog().boxes.empty());
  EXPECT_EQ(e.shell.QuitFlag, 0);
  EXPECT_EQ(e.shell.SaveRequest, 0);

  const char* asked = c.saveSlot == 0 ? "asked.sav" : "loaded.sav";
  ASSERT_TRUE(fs::exists(h.folder() / asked));
  ExpectAskingFrame(ReadFile(h.folder() / asked), asked);
  EXPECT_EQ(e.script.sScene, c.sceneAfter);
  if (c.saveSlot == c.loadSlot) {
    // The game stands as the asking frame left it.
    EXPECT_EQ(e.script.GlobalVars[5], 66);
    EXPECT_EQ(e.script.GlobalVars[7], 1234);
    ASSERT_EQ(e.objects.Count(), 2);
    EXPECT_EQ(e.objects.At(0)->Get(field::b(3)), 5);
  } else {
    // The game loaded is the file's, and the file is as it was.
    EXPECT_EQ(e.script.GlobalVars[5], 55);
    EXPECT_EQ(e.script.GlobalVars[7], 0);
    EXPECT_EQ(ReadFile(h.folder() / "loaded.sav"), loaded);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Slots, SaveWithLoad,
    ::testing::Values(SaveWithLoadCase{"AnotherSlotOfTheSameScene", 0, 1, 6, 6},
                      SaveWithLoadCase{"AnotherSlotOfAnotherScene", 0, 1, 3, 3},
                      SaveWithLoadCase{"TheSlotItLoadsHoldingAnotherScene", 1, 1, 3, 6}),
    [](const ::testing::TestParamInfo<SaveWithLoadCase>& i) { return std::string(i.param.name); });

// A save asked with a change to the scene being played holds the moment of saving.
TEST(SaveAndRestart, ASaveAskedWithARestartHoldsTheAskingFrame) {
  Harness h(SaveAndLeaveGame());
  Engine& e = h.engine();
  ASSERT_TRUE(h.StartRunning("-wm window", 40));
  ASSERT_TRUE(LoadScene(h, 7));
  h.Turn();  // the frame that asks for both
  ASSERT_EQ(e.shell.SceneChangePending, 1);
  UntilLoaded(h);
  ASSERT_EQ(e.shell.SceneChangePending, 0);
  EXPECT_EQ(e.objects.At(0)->Get(field::b(0)), 0);  // the scene starts afresh

  std::vector<uint8_t> f = ReadFile(h.folder() / "asked.sav");
  ASSERT_GE(f.size(), 428u + 2 * 1032u);
  EXPECT_EQ(LoadI32(f.data()), 7);
  EXPECT_EQ(SavedRecord(f, 0).Get(field::b(0)), 5);
}

// A save held for a scene still to load is written, as the asking frame had the game, when the
// game ends before that scene stands: a quit in the same frame, or the window closed while the
// scene loads.
TEST(HeldSave, IsWrittenWhenTheGameEndsBeforeTheNewSceneStands) {
  struct Case {
    const char* what;
    int32_t scene;  // the scene that asks
    int32_t g7;     // what its script sets
    int32_t objects;
    int loadTurns;  // load turns before the close box; -1: the quit asked in the frame
  } cases[] = {
      {"a quit asked in the same frame", 8, 8, 2, -1},
      {"the window closed before the load began", 2, 7, 3, 0},
      {"the window closed after the first load turn", 2, 7, 3, 1},
      {"the window closed after two load turns", 2, 7, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(SaveAndLeaveGame());
    Engine& e = h.engine();
    ASSERT_TRUE(h.StartRunning("-wm window", 40));
    ASSERT_TRUE(LoadScene(h, c.scene));
    h.Turn();  // the frame that asks
    if (c.loadTurns >= 0) {
      h.Turns(c.loadTurns);
      ASSERT_EQ(e.shell.SceneChangePending, 1);
      h.Post(platform::WM_CLOSE);
    }
    EXPECT_TRUE(h.RunUntilQuit(20));
    EXPECT_EQ(e.shell.ShutdownDone, 1);
    ASSERT_TRUE(fs::exists(h.folder() / "asked.sav"));
    EXPECT_FALSE(fs::exists(h.folder() / "other.sav"));
    std::vector<uint8_t> f = ReadFile(h.folder() / "asked.sav");
    ASSERT_GE(f.size(), 428u);
    EXPECT_EQ(LoadI32(f.data()), c.scene);
    EXPECT_EQ(LoadI32(f.data() + 4 + 4 * 7), c.g7);
    EXPECT_EQ(LoadI32(f.data() + 404), c.objects);
  }
}
