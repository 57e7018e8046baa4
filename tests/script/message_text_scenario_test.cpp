// The whole player on a small built game: a message window types its text one byte a frame
// into its image, and the game is saved and loaded, or relaunched through the temporary state,
// in the middle of the page. The text pixels are counted in the window's image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness/harness.h"
#include "media/draw/image_objects.h"
#include "script/save_commands.h"

namespace fs = std::filesystem;

namespace {

// Object 0 is the window: scene image 0 (160 x 96, black), its text area (4, 4)-(156, 92),
// the block at i0 (white text, speed 1, the base size 24), the text number in l0. Its script
// (object 1) runs the message-text command every frame.
const char* const kGame = R"(
record 0 10100 320
record 0 10110 240
record 0 10200 0

scene 1
  image window.bmp
  text words.txt
  events window.evt
  savename page.sav

bitmap window.bmp 160 96 0 0 0

textfile words.txt
ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789%%
end

eventdata window.evt
  direct 2
  screen 0 0 320 240
  object
    kind sprite
    state active
    MotionType 3
    EventObject 1
    dBMPID 0
    CellWidth 160
    CellHeight 96
    dDrawX2 160
    dDrawY2 96
    cHitX1 4
    cHitY1 4
    cHitX2 156
    cHitY2 92
    i4 1
    i6 1
    i11 255
    i12 255
    i13 255
  object
    script
      CmdMessageText 0 l0 i0 0
    end
end
)";

constexpr const char* kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

gamedata::Game Game() {
  gamedata::Game game;
  std::string error;
  EXPECT_TRUE(gamedata::ParseDescription(kGame, ".", game, &error)) << error;
  return game;
}

// The pixels of the window's image that are not black.
int TextPixels(Engine& e) {
  if (e.scene.SceneImageTable.empty()) return 0;
  platform::Surface* s = moDraw::ObjectSurface(e, e.scene.SceneImageTable[0]);
  if (!s) return 0;
  int n = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 160; ++x) n += (s->RawPixel(x, y) & 0xFFFFFF) != 0;
  return n;
}

// The block's shown end: the bytes typed of the page.
int ShownEnd(Engine& e) { return int(e.objects.At(0)->Get(field::i(1))); }

// The arguments of a recorded relaunch (its command line without the program path).
std::string Arguments(const std::string& commandLine) {
  size_t blank = commandLine.find(' ');
  return blank == std::string::npos ? "" : commandLine.substr(blank + 1);
}

class MessageWindowAcrossLoads : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kGothic)) GTEST_SKIP() << "fonts-ipafont-gothic missing";
  }
  // A game started, typed for a few frames into the middle of its first page.
  void StartTyping(Harness& h) {
    h.platform().fonts->UseFontFile(kGothic);
    ASSERT_TRUE(h.StartRunning("-wm window", 40));
    h.Turns(8);
    ASSERT_GT(ShownEnd(h.engine()), 4);
    ASSERT_LT(ShownEnd(h.engine()), 20);
    before = TextPixels(h.engine());
    ASSERT_GT(before, 0);
  }
  int before = 0;
};

}  // namespace

// After a save and a load in the middle of a page the window goes on typing into its image.
TEST_F(MessageWindowAcrossLoads, ASaveAndLoadInTheMiddleOfAPageKeepsTyping) {
  Harness h(Game());
  StartTyping(h);
  Engine& e = h.engine();
  CmdRequestSave(e, 0, 0, 0, 0, 0);
  h.Turn();
  ASSERT_TRUE(fs::exists(h.folder() / "page.sav"));
  CmdRequestLoad(e, 0, 0, 0, 0, 0);
  ASSERT_EQ(e.shell.LoadRequest, 1);
  for (int i = 0; i < 40 && e.shell.SceneChangePending; ++i) h.Turn();
  ASSERT_EQ(e.shell.SceneChangePending, 0);
  EXPECT_TRUE(h.dialog().boxes.empty());
  const int typed = ShownEnd(e);
  h.Turns(6);
  EXPECT_GT(ShownEnd(e), typed);
  const int after = TextPixels(e);
  EXPECT_GT(after, 0) << "before the save: " << before;
  RecordProperty("text_pixels_before", before);
  RecordProperty("text_pixels_after", after);
}

// The same after Alt+Enter: the relaunched program restores the game and the window types on.
TEST_F(MessageWindowAcrossLoads, ARelaunchInTheMiddleOfAPageKeepsTyping) {
  Harness old(Game());
  StartTyping(old);
  old.KeyDown(platform::VK_RETURN, true);
  old.Turns(3);
  auto& relaunches = old.platform().nullProcess().relaunches;
  ASSERT_EQ(relaunches.size(), 1u);
  ASSERT_TRUE(fs::exists(old.folder() / "orvtemp.bin"));

  Harness h(Game());
  h.platform().fonts->UseFontFile(kGothic);
  fs::copy_file(old.folder() / "orvtemp.bin", h.folder() / "orvtemp.bin");
  ASSERT_TRUE(h.StartRunning(Arguments(relaunches[0]), 40));
  EXPECT_TRUE(h.dialog().boxes.empty());
  Engine& e = h.engine();
  const int typed = ShownEnd(e);
  EXPECT_GT(typed, 4);
  h.Turns(6);
  EXPECT_GT(ShownEnd(e), typed);
  const int after = TextPixels(e);
  EXPECT_GT(after, 0) << "before the relaunch: " << before;
  RecordProperty("text_pixels_before", before);
  RecordProperty("text_pixels_after", after);
}
