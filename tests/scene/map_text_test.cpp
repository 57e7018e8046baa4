/*
 * Checks the map and text readers, both through the engine with files in a test game and directly
 * on byte vectors for the finer format rules. A failed read raises the quit flag and shows one
 * message box in either case. They differ in what remains: the map reader returns an empty map,
 * while the text reader leaves the engine's earlier table alone.
 */
#include <gtest/gtest.h>

#include "common/bytes.h"
#include "gamedata/files.h"
#include "harness/harness.h"
#include "platform/text/text_encoding.h"
#include "scene/map_file.h"
#include "scene/text_file.h"

namespace {

constexpr const char* kMapMessage =
    "マップファイルが開けませんでした。\nアプリケーションを終了します。";
constexpr const char* kTextMessage =
    "テキストファイルが開けませんでした。\nアプリケーションを終了します。";

// The header values all differ, so two fields read in the wrong order would show. The cells are
// stored by rows: 1 2 3, then 4 5 6.
MapRecord ThreeByTwo() {
  MapRecord m;
  m.Width = 3;
  m.Height = 2;
  m.CellSize = 16;
  m.SheetImage = 1;
  m.SheetColumns = 8;
  m.OutsideTile = 9;
  m.AreaWidth = 20;
  m.AreaHeight = 15;
  m.Cells = {1, 2, 3, 4, 5, 6};
  return m;
}

// The empty map is 0 by 0 but still holds one zero cell, not an empty vector.
void ExpectEmptyMap(const MapRecord& m) {
  EXPECT_EQ(m.Width, 0);
  EXPECT_EQ(m.Height, 0);
  EXPECT_EQ(m.CellSize, 0);
  EXPECT_EQ(m.SheetImage, 0);
  EXPECT_EQ(m.Cells, std::vector<uint8_t>{0});
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(MapFile, ReadsTheHeaderAndTheCellsRowByRow) {
  gamedata::Game g;
  g.Map("maps/a.map", ThreeByTwo());
  Harness h(g);
  MapRecord m = ReadMapFile(h.engine(), "maps\\A.MAP");
  EXPECT_EQ(h.engine().shell.QuitFlag, 0);
  EXPECT_EQ(m.Width, 3);
  EXPECT_EQ(m.Height, 2);
  EXPECT_EQ(m.CellSize, 16);
  EXPECT_EQ(m.SheetImage, 1);
  EXPECT_EQ(m.SheetColumns, 8);
  EXPECT_EQ(m.OutsideTile, 9);
  EXPECT_EQ(m.AreaWidth, 20);
  EXPECT_EQ(m.AreaHeight, 15);
  // Arguments are column, then row: 1 * 3 + 2 = 5, and the cell at index 5 holds 6.
  EXPECT_EQ(m.Cell(2, 1), 6);
  EXPECT_EQ(m.Cell(0, 1), 4);
  // Index 3 exists and holds 4, so the column must be checked against the width. The result is 0,
  // not the OutsideTile value 9.
  EXPECT_EQ(m.Cell(3, 0), 0);  // outside
}

TEST(MapFile, AShortFileHasZeroCellsWhereItEnds) {
  std::vector<uint8_t> bytes = gamedata::MapFileBytes(ThreeByTwo());
  // Cuts the last two cells. The header is whole, so parsing succeeds and the cells are padded to
  // width times height.
  bytes.resize(bytes.size() - 2);
  MapRecord m;
  ASSERT_TRUE(ParseMapFile(bytes, m));
  EXPECT_EQ(m.Cells, (std::vector<uint8_t>{1, 2, 3, 4, 0, 0}));
}

TEST(MapFile, BadSizesAndMissingFilesGiveTheEmptyMapAndTheMessage) {
  // Width sits at offset 0 and height at offset 4. For 65536 by 65536, and for both negated, the
  // product is 2^32, which wraps to 0 in 32 bits, so checking a 32-bit product would miss them.
  auto withSize = [](int32_t w, int32_t h) {
    std::vector<uint8_t> b = gamedata::MapFileBytes(ThreeByTwo());
    StoreI32(b.data(), w);
    StoreI32(b.data() + 4, h);
    return b;
  };
  struct Case {
    const char* what;
    bool present;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"missing", false, {}},
      {"shorter than its header", true, std::vector<uint8_t>(31, 1)},
      {"a negative width", true, withSize(-3, 2)},
      {"a negative height", true, withSize(3, -2)},
      {"both negative", true, withSize(-65536, -65536)},
      {"a huge size", true, withSize(65536, 65536)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gamedata::Game g;
    if (c.present) g.File("m.map", c.bytes);
    Harness h(g);
    MapRecord m = ReadMapFile(h.engine(), "m.map");
    ExpectEmptyMap(m);
    EXPECT_EQ(h.engine().shell.QuitFlag, 1);
    ASSERT_EQ(h.dialog().boxes.size(), 1u);
    EXPECT_EQ(h.dialog().boxes[0].text, kMapMessage);
  }
}

// Scanning runs from the left and an entry counts only once its mark is found. In A%%%B%% the
// first two signs end A and the third begins the next entry. Double-byte text comes back as raw
// bytes.
TEST(TextFile, EntriesEndAtEachPairOfPercentSigns) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<std::string> entries;
  } cases[] = {
      {"the last text is dropped", Bytes("ONE%%TWO%%THREE"), {"ONE", "TWO"}},
      {"inverted", gamedata::TextFileBytes("A%%", true), {"A"}},
      {"three signs: a mark and a sign", Bytes("A%%%B%%"), {"A", "%B"}},
      {"four signs: two marks", Bytes("%%%%"), {"", ""}},
      {"empty", {}, {}},
      {"no mark", Bytes("no mark here %"), {}},
      {"only the inversion mark", {0xFF}, {}},
      {"a NUL ends the text", {'A', '%', '%', 0, 'B', '%', '%'}, {"A"}},
      {"double-byte text", Bytes("\x82\xa0%%\x82\xa2%%"), {"\x82\xa0", "\x82\xa2"}},
      {"line ends are kept", Bytes("a\r\nb%%"), {"a\r\nb"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTextFile(c.file), c.entries) << c.what;
}

TEST(TextFile, ReplacesTheTableAndAMissingFileKeepsIt) {
  gamedata::Game g;
  g.Text("msg.txt", "こんにちは%%さようなら%%", true);
  Harness h(g);
  Engine& e = h.engine();
  // A size of 2 after the read shows that the old entry was replaced and not added to.
  e.scene.TextTable = {"old"};
  ReadTextFile(e, "MSG.TXT");
  ASSERT_EQ(e.scene.TextTable.size(), 2u);
  // The table keeps its entries in code page 932, so they are converted before comparing with this
  // file's UTF-8 literals.
  EXPECT_EQ(platform::Cp932ToUtf8(e.scene.TextTable[1]), "さようなら");
  EXPECT_EQ(e.shell.QuitFlag, 0);
  ReadTextFile(e, "missing.txt");
  EXPECT_EQ(e.scene.TextTable.size(), 2u);
  EXPECT_EQ(e.shell.QuitFlag, 1);
  ASSERT_EQ(h.dialog().boxes.size(), 1u);
  EXPECT_EQ(h.dialog().boxes[0].text, kTextMessage);
}
