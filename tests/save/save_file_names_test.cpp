// A game unpacked without converting its Japanese file names: its picture is found under the
// name's CP932 bytes, and its save is written again under the form its file already has, or
// as UTF-8 when it has none.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine.h"
#include "gamedata/files.h"
#include "harness/harness.h"
#include "save/save_game.h"
#include "save/save_state.h"

namespace {

namespace fs = std::filesystem;

const std::string kPictureBytes = "\x8A\x47.bmp";       // 絵.bmp
const std::string kSaveBytes = "\x8B\x4C\x98\x5E.sav";  // 記録.sav

// Scene 1 draws its one picture with a sprite and names one save.
gamedata::Game JapaneseNamedGame() {
  gamedata::Game g;
  std::string error;
  EXPECT_TRUE(gamedata::ParseDescription(R"(
record 0 10000 names
scene 1
  image 絵.bmp
  events stage.evt
  savename 記録.sav
eventdata stage.evt
  direct 1
  screen 0 0 640 480
  object
    kind sprite
    state active
    dBMPID 0
end
)",
                                         ".", g, &error))
      << error;
  g.File(kPictureBytes, gamedata::SolidBmp(8, 8, 255, 0, 0));
  return g;
}

}  // namespace

TEST(JapaneseFileNames, APictureAndASaveStoredUnderCp932BytesAreUsedInPlace) {
  for (bool savedBefore : {false, true}) {
    SCOPED_TRACE(savedBefore ? "a save stored as CP932 bytes" : "no save yet");
    gamedata::Game g = JapaneseNamedGame();
    Harness h(g);
    Engine& e = h.engine();
    if (savedBefore) WriteFile(h.folder() / kSaveBytes, {1, 2, 3});
    ASSERT_TRUE(h.StartRunning());
    for (const auto& box : h.dialog().boxes) ADD_FAILURE() << box.text;
    ASSERT_EQ(e.scene.SceneImageTable.size(), 2u);
    EXPECT_NE(e.scene.SceneImageTable[0], 0) << "the picture was not found";

    e.script.GlobalVars[5] = 66;
    e.shell.SaveSlot = 0;
    ASSERT_EQ(SaveState(e, nullptr), 1);
    const fs::path expected = h.folder() / (savedBefore ? kSaveBytes : std::string("記録.sav"));
    ASSERT_TRUE(fs::is_regular_file(expected));
    EXPECT_GT(ReadFile(expected).size(), 404u);
    EXPECT_EQ(fs::exists(h.folder() / "記録.sav"), !savedBefore);
    EXPECT_EQ(fs::exists(h.folder() / kSaveBytes), savedBefore);

    e.script.GlobalVars[5] = 0;
    ASSERT_EQ(LoadState(e, nullptr), 1);
    EXPECT_EQ(e.script.GlobalVars[5], 66);
  }
}
