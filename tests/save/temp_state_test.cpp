// The temporary state across a relaunch: the old program writes it and starts the new one,
// which loads the saved scene and restores the game from it.
#include <gtest/gtest.h>

#include "harness/sparse_file.h"
#include "save_game.h"
#include "script/object_commands.h"
#include "script/variables.h"
#include "shell/shutdown.h"

namespace fs = std::filesystem;

namespace {

// The arguments of a recorded relaunch (its command line without the program path).
std::string Arguments(const std::string& commandLine) {
  size_t blank = commandLine.find(' ');
  return blank == std::string::npos ? "" : commandLine.substr(blank + 1);
}

void ExpectSameGame(const GameState& want, const GameState& got) {
  EXPECT_EQ(got.scene, want.scene);
  EXPECT_EQ(got.globals, want.globals);
  ASSERT_EQ(got.records.size(), want.records.size());
  for (size_t i = 0; i < want.records.size(); ++i)
    EXPECT_EQ(got.records[i].bytes, want.records[i].bytes) << "object " << i;
  EXPECT_EQ(got.counts, want.counts);
  EXPECT_EQ(got.screen, want.screen);
  EXPECT_EQ(got.particles, want.particles);
  EXPECT_EQ(got.cells, want.cells);
}

}  // namespace

TEST(TempState, AltEnterRelaunchesAndTheNewProgramRestoresTheGame) {
  Harness before(SaveGame());
  ASSERT_TRUE(before.StartRunning("-wm window", 40));
  ASSERT_TRUE(LoadScene(before, 4));
  Stir(before.engine(), 7);
  GameState saved = GameState::Of(before.engine());

  before.KeyDown(platform::VK_RETURN, true);
  before.Turns(3);
  auto& relaunches = before.platform().nullProcess().relaunches;
  ASSERT_EQ(relaunches.size(), 1u);
  EXPECT_EQ(relaunches[0], "orvane -reload -wm full -vs 90 -va 90");
  EXPECT_EQ(before.engine().shell.TempSaved, 1);
  EXPECT_EQ(before.engine().shell.ShutdownDone, 1);
  ASSERT_TRUE(fs::exists(before.folder() / "orvtemp.bin"));

  Harness after(SaveGame());
  fs::copy_file(before.folder() / "orvtemp.bin", after.folder() / "orvtemp.bin");
  ASSERT_TRUE(after.StartRunning(Arguments(relaunches[0]), 40));
  EXPECT_TRUE(after.dialog().boxes.empty());
  EXPECT_EQ(after.engine().script.sReload, 1);
  EXPECT_EQ(after.engine().shell.FullScreenFlag, 1);
  ExpectSameGame(saved, GameState::Of(after.engine()));
}

TEST(TempState, AScriptsDisplayChangeRelaunchesThroughTheTemporaryState) {
  Harness before(SaveGame());
  ASSERT_TRUE(before.StartRunning("-wm window", 40));
  Stir(before.engine(), 3);
  SetVar(before.engine(), 0, FindVariable("sScreen"), 1);
  GameState saved = GameState::Of(before.engine());
  saved.records.clear();  // the frame that asks runs its objects first
  before.Turns(3);
  auto& relaunches = before.platform().nullProcess().relaunches;
  ASSERT_EQ(relaunches.size(), 1u);
  EXPECT_NE(relaunches[0].find("-reload -wm full"), std::string::npos);

  Harness after(SaveGame());
  fs::copy_file(before.folder() / "orvtemp.bin", after.folder() / "orvtemp.bin");
  ASSERT_TRUE(after.StartRunning(Arguments(relaunches[0]), 40));
  GameState got = GameState::Of(after.engine());
  got.records.clear();
  ExpectSameGame(saved, got);
}

// Alt+Enter that arrives after a script has asked for another scene, before its load began:
// the temporary state must not pair the new scene's number with the old scene's objects.
// Scene 2 has fewer objects than scene 1 (a reload of such a pair fails); scene 4 as many (it
// would load the wrong ones).
TEST(TempState, AltEnterRightAfterASceneChangeRelaunchesIntoTheNewSceneWithItsOwnObjects) {
  for (int32_t next : {4, 2}) {
    SCOPED_TRACE(testing::Message() << "scene " << next);
    Harness fresh(SaveGame());
    ASSERT_TRUE(fresh.StartRunning("-wm window", 40));
    ASSERT_TRUE(LoadScene(fresh, next));
    GameState want = GameState::Of(fresh.engine());

    Harness before(SaveGame());
    ASSERT_TRUE(before.StartRunning("-wm window", 40));
    Stir(before.engine(), 7);
    CmdChangeScene(before.engine(), 0, next, 0, 0, 0);  // what the last frame's script did
    before.KeyDown(platform::VK_RETURN, true);
    before.Turns(12);
    auto& relaunches = before.platform().nullProcess().relaunches;
    ASSERT_EQ(relaunches.size(), 1u);
    EXPECT_EQ(relaunches[0], "orvane -reload -wm full -vs 90 -va 90");

    Harness after(SaveGame());
    fs::copy_file(before.folder() / "orvtemp.bin", after.folder() / "orvtemp.bin");
    ASSERT_TRUE(after.StartRunning(Arguments(relaunches[0]), 40));
    EXPECT_TRUE(after.dialog().boxes.empty());
    EXPECT_EQ(after.engine().shell.QuitFlag, 0);
    GameState got = GameState::Of(after.engine());
    EXPECT_EQ(got.scene, next);
    EXPECT_EQ(got.globals[5], 7005);  // the globals live on across the scene change
    EXPECT_EQ(got.counts, want.counts);
    ASSERT_EQ(got.records.size(), want.records.size());
    for (size_t i = 0; i < want.records.size(); ++i) {
      EXPECT_EQ(got.records[i].Kind(), want.records[i].Kind()) << "object " << i;
      EXPECT_EQ(got.records[i].Get(field::cXpos), want.records[i].Get(field::cXpos))
          << "object " << i;
    }
    EXPECT_EQ(got.particles.size(), want.particles.size());
    for (size_t i = 0; i < want.particles.size() && i < got.particles.size(); ++i)
      EXPECT_EQ(got.particles[i].size(), want.particles[i].size()) << "object " << i;
  }
}

TEST(TempState, ATemporaryStateThatCannotBeReadEndsTheNewProgramWithItsMessage) {
  Harness before(SaveGame());
  ASSERT_TRUE(before.StartRunning("-wm window", 40));
  before.KeyDown(platform::VK_RETURN, true);
  before.Turns(3);
  const std::vector<uint8_t> whole = ReadFile(before.folder() / "orvtemp.bin");
  ASSERT_GT(whole.size(), 1000u);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint64_t holeTo = 0;  // the file goes on with a hole to this size
  } cases[] = {
      // The scene number survives, the objects do not.
      {"cut short", {whole.begin(), whole.begin() + 1000}},
      {"whole, then a hole to 64 GB", whole, kSparseGigabytes64},
  };
  for (const Case& c : cases) {
    Harness after(SaveGame());
    if (c.holeTo)
      ASSERT_TRUE(WriteSparseFile(after.folder() / "orvtemp.bin", c.holeTo, c.file)) << c.what;
    else
      WriteFile(after.folder() / "orvtemp.bin", c.file);
    ASSERT_TRUE(after.Start("-reload -wm window")) << c.what;
    EXPECT_TRUE(after.RunUntilQuit(60)) << c.what;
    ASSERT_EQ(after.dialog().boxes.size(), 1u) << c.what;
    EXPECT_EQ(after.dialog().boxes[0].text,
              "一時退避データの読込みに失敗しました。\nアプリケーションを終了します。")
        << c.what;
    EXPECT_EQ(after.engine().shell.ShutdownDone, 1) << c.what;
  }
}

TEST(TempState, TheTemporarySaveIsRefusedWhileASceneLoadsOrWaitsToAndWrittenOnlyOnce) {
  Harness h(SaveGame());
  ASSERT_TRUE(h.StartRunning("-wm window", 40));
  Engine& e = h.engine();
  e.shell.BusyFlag = 1;
  EXPECT_FALSE(SaveTempState(e));
  EXPECT_FALSE(fs::exists(h.folder() / "orvtemp.bin"));
  e.shell.BusyFlag = 0;
  e.shell.SceneChangePending = 1;  // asked for, not begun: the objects are the old scene's
  EXPECT_FALSE(SaveTempState(e));
  EXPECT_FALSE(fs::exists(h.folder() / "orvtemp.bin"));
  e.shell.SceneChangePending = 0;
  EXPECT_TRUE(SaveTempState(e));
  EXPECT_EQ(e.shell.TempSaved, 1);
  std::vector<uint8_t> first = ReadFile(h.folder() / "orvtemp.bin");
  Stir(e, 4);
  EXPECT_TRUE(SaveTempState(e));
  EXPECT_EQ(ReadFile(h.folder() / "orvtemp.bin"), first);
}
