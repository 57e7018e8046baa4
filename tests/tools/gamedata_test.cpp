/*
 * Checks that text descriptions of games become files the engine can load. One long description is
 * parsed, written to a temporary folder and read back with the engine's own readers, so a format
 * change made on one side alone fails here. A table of faulty descriptions checks the reported
 * line and message. Last, the sample game goes through the real scene loader on the null platform,
 * step by step, until its first scene is loaded.
 */
#include "media/draw/mo_draw.h"
#include <gtest/gtest.h>

#include <fstream>

#include "engine.h"
#include "gamedata/game.h"
#include "harness/harness.h"
#include "harness/temp_dir.h"
#include "platform/null/null_platform.h"
#include "platform/text/text_encoding.h"
#include "scene/event_data.h"
#include "scene/map_file.h"
#include "scene/scene_loader.h"
#include "scene/text_file.h"

namespace {

// A file that cannot be opened yields an empty vector, not an error, so it shows up at the
// caller's next check. Binary mode keeps the bytes unchanged.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first test repeats these numbers, so change both together. At the top level a # line is a
// comment, but inside a textfile block it is text. A field line starting with @ gives a byte
// offset and a type instead of a name.
const char* kDescription = R"(# a small game
record 0 10000 タイトル
scene 1
  events scene1.evt
  image hero.bmp
  texture sky.bmp
  map field.map
  text words.txt
  savename slot.sav
  font ＭＳ ゴシック

eventdata scene1.evt
  direct 2
  camera 1 1
  reserved 5 6
  screen 0 0 320 240
  colorkey 2 255 0 128
  object
    kind sprite
    state active
    cXpos 12.5
    cInitY -3
    dBMPID 0
    b0 7
    f11 0.25
    InitFrm 4
    @0x0E8 i32 99
    @0x3CC u8 0x7f
    label HP %d
  object
    kind event
    line 0 17 1 2 3 4
    line 49 0 0 0 0 -1
  object
    include 0 1 inc.evt
end

eventdata inc.evt
  object
    kind path
    point 0 1 2 -3 4
    PathInitialSpeed 1.5
end

mapfile field.map 3 2
  cellsize 16
  sheet 1 8
  outside 9
  area 20 15
  row 1 2 3
  row 4 5 6
end

textfile words.txt inverted
はじめ%%
# kept as text
つぎ%%
end

bitmap hero.bmp 2 2 255 0 0
)";

}  // namespace

TEST(GameDescription, WritesFilesTheReadersRead) {
  gamedata::Game g;
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(kDescription, ".", g, &error)) << error;
  TempDir dir;
  ASSERT_TRUE(g.Write(dir.path(), &error)) << error;

  std::vector<SceneRecord> records;
  ASSERT_TRUE(ParseSceneFile(ReadFile(dir.path() / "scene.scn"), records));
  // One title record plus the seven lines of the scene block, in the order they were written.
  ASSERT_EQ(records.size(), 8u);
  // Text is stored as CP932, so it is converted back before it is compared with the UTF-8 literals
  // here.
  EXPECT_EQ(platform::Cp932ToUtf8(records[0].Text()), "タイトル");
  const int codes[] = {10000,    kCodeEventData, kCodeImage,    kCodeTextureImage,
                       kCodeMap, kCodeText,      kCodeSaveName, kCodeFontName};
  for (size_t k = 0; k < records.size(); ++k) {
    EXPECT_EQ(records[k].code, codes[k]);
    EXPECT_EQ(records[k].scene, k == 0 ? 0 : 1);
  }
  EXPECT_EQ(platform::Cp932ToUtf8(records[7].Text()), "ＭＳ ゴシック");

  EventImage events;
  ASSERT_TRUE(ParseEventData(ReadFile(dir.path() / "scene1.evt"), events));
  // Three objects, counted rather than stated in the description, then direct 2, reserved 5 6 and
  // camera 1 1.
  EXPECT_EQ(events.counts, (ObjectCounts{3, 2, 5, 6, 1, 1}));
  EXPECT_EQ(events.screen, (ScreenSettings{0, 0, 320, 240, 2, 255, 0, 128}));
  ASSERT_EQ(events.records.size(), 3u);
  const ObjectRecord& sprite = events.records[0];
  EXPECT_EQ(sprite.Kind(), kKindSprite);
  EXPECT_EQ(sprite.State(), kStateActive);
  // 12.5 and 0.25 are exact in binary, so plain equality works for these floats.
  EXPECT_EQ(sprite.Get(field::cXpos), 12.5f);
  EXPECT_EQ(sprite.Get(field::cInitY), -3);
  EXPECT_EQ(sprite.Get(field::b(0)), 7);
  EXPECT_EQ(sprite.Get(field::f(11)), 0.25f);
  EXPECT_EQ(sprite.Get(field::InitFrm), 4);
  EXPECT_EQ(sprite.WordAt(0x0E8), 99);
  EXPECT_EQ(sprite.bytes[0x3CC], 0x7F);
  EXPECT_EQ(sprite.Label(), "HP %d");
  EXPECT_EQ(events.records[1].Line(0), (ScriptLine{17, 1, 2, 3, 4}));
  EXPECT_EQ(events.records[1].Line(49), (ScriptLine{0, 0, 0, 0, -1}));
  EXPECT_EQ(events.records[2].Kind(), kKindInclude);
  // The include stays one record that holds a file name; parsing the event file does not pull in
  // the objects of inc.evt.
  EXPECT_EQ(events.records[2].IncludeName(), "inc.evt");
  EXPECT_EQ(events.records[2].Get(field::IncludeCount), 1);

  EventImage inc;
  ASSERT_TRUE(ParseEventData(ReadFile(dir.path() / "inc.evt"), inc));
  EXPECT_EQ(inc.records[0].Point(0), (PathPoint{1, 2, -3, 4}));
  // The path's speed shares its word with cInitY, so the integer field shows the bits of the
  // float.
  EXPECT_EQ(inc.records[0].Get(field::cInitY), 0x3FC00000);  // 1.5 in a path's speed word

  MapRecord map;
  ASSERT_TRUE(ParseMapFile(ReadFile(dir.path() / "field.map"), map));
  // Column first, then row, both from 0: the third number of the second row.
  EXPECT_EQ(map.Cell(2, 1), 6);
  EXPECT_EQ(map.SheetColumns, 8);
  EXPECT_EQ(map.AreaHeight, 15);

  std::vector<uint8_t> text = ReadFile(dir.path() / "words.txt");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], 0xFF);
  std::vector<std::string> entries = SplitTextFile(text);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(platform::Cp932ToUtf8(entries[0]), "はじめ");
  // Everything after a %% belongs to the next entry, including the line break, which is why this
  // one opens with \r\n.
  EXPECT_EQ(platform::Cp932ToUtf8(entries[1]), "\r\n# kept as text\r\nつぎ");

  std::vector<uint8_t> bmp = ReadFile(dir.path() / "hero.bmp");
  // A 54-byte header, then two rows of 2 * 3 = 6 bytes, each padded to 8.
  ASSERT_EQ(bmp.size(), 54u + 2 * 8);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[54 + 2], 255);  // red of the first pixel (stored blue, green, red)
}

TEST(GameDescription, MistakesNameTheirLine) {
  // The error holds only the start of the expected message. Among the bad fields, f64 is no known
  // type, an i32 at 0x406 would run past the record's end, and script lines stop at 49.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"bogus 1", "line 1: unknown keyword 'bogus'"},
      {"image a.bmp", "line 1: 'image' outside a scene"},
      {"eventdata e.evt\nobject\n  nosuchfield 1\nend", "line 3: unknown field or bad value"},
      {"eventdata e.evt\nobject\n  cXpos one\nend", "line 3: unknown field or bad value"},
      {"eventdata e.evt\nobject\n  @0x404 f64 1\nend", "line 3: bad field"},
      {"eventdata e.evt\nobject\n  @0x406 i32 1\nend", "line 3: bad field"},
      {"eventdata e.evt\nobject\n  line 50 1 2 3 4 5\nend", "line 3: line needs"},
      {"eventdata e.evt\nobject\n", "line 2: the last block has no 'end'"},
      {"mapfile m.map 2 1\nrow 1 2\nrow 3 4\nend", "line 3: more rows"},
      {"mapfile m.map 2 1\nrow 1\nend", "line 2: a row needs"},
      {"end", "line 1: 'end' outside a block"},
  };
  for (const Case& c : cases) {
    gamedata::Game g;
    std::string error;
    EXPECT_FALSE(gamedata::ParseDescription(c.text, ".", g, &error)) << c.text;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
  }
}

TEST(GameDescription, TheSampleGameLoadsItsFirstScene) {
  gamedata::Game g = SampleGame();
  std::string error;
  TempDir dir;
  ASSERT_TRUE(g.Write(dir.path(), &error)) << error;
  platform::NullPlatform p(dir.path());
  Engine e(p);
  ReadSceneFile(e, "scene.scn");
  e.shell.FullScreenFlag = 0;
  ASSERT_EQ(moDraw::Screen(e, 640, 480, 1), 1);  // images load into the display's surfaces
  // Chosen by hand, since no start-up code runs here to pick the first scene.
  e.script.sScene = 1;
  int result = 0;
  // Each call does part of the load and returns 0 while more remains. The limit of 100 keeps a
  // load that never finishes from hanging the test.
  for (int i = 0; i < 100 && result == 0; ++i) result = LoadSceneStep(e);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(e.shell.QuitFlag, 0);
  // Puts the text of each message box into the failure, so a failed load says why.
  for (const auto& box : p.nullDialog().boxes) ADD_FAILURE() << box.text;
  EXPECT_GT(e.objects.Count(), 0);
  EXPECT_GT(e.scene.ImageCount, 0);
}
