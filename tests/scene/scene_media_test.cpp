// A scene's media tune: the loader opens it in a media player at the master volume, and
// releasing the scene frees the player again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "gamedata/files.h"
#include "harness/harness.h"
#include "scene/scene_file.h"
#include "scene/scene_loader.h"

namespace {

const std::filesystem::path kWav = "/usr/share/sounds/alsa/Front_Right.wav";

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(SceneMedia, TheLoaderOpensTheTuneAndReleaseFreesIt) {
  if (!std::filesystem::exists(kWav)) GTEST_SKIP() << "alsa-utils is not installed";
  gamedata::Game g;
  g.Record(1, kCodeEventData, "e.evt")
      .Record(1, kCodeTune, "bgm.wav")
      .Record(1, kCodeTune, "broken.wma")
      .File("bgm.wav", FileBytes(kWav))
      .File("broken.wma", {1, 2, 3, 4, 5, 6, 7, 8})
      .EventData("e.evt", gamedata::EventFile{});
  Harness h(g);
  Engine& e = h.engine();
  e.script.sScene = 1;
  ReadSceneFile(e, "scene.scn");
  int result = 0;
  for (int i = 0; i < 100 && result == 0; ++i) result = LoadSceneStep(e);
  ASSERT_EQ(result, 1);

  const auto& a = e.scene.AudioTable;
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].Type, kAudioMedia);
  EXPECT_EQ(a[0].MediaSlot, 0);
  const auto& players = e.music.Media.Players;
  ASSERT_TRUE(players[0].InUse);
  EXPECT_EQ(players[0].CopyCount, 1);
  EXPECT_EQ(players[0].Graphs[0]->Volume(), -1001);  // the default master volume 0.9
  // The damaged file keeps its slot number, but the player stays free.
  EXPECT_EQ(a[1].MediaSlot, 1);
  EXPECT_FALSE(players[1].InUse);
  for (const auto& box : h.dialog().boxes) ADD_FAILURE() << box.text;

  FreeSceneData(e);
  EXPECT_FALSE(players[0].InUse);
  EXPECT_EQ(players[0].Graphs[0], nullptr);
}

}  // namespace
