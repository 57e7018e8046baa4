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
