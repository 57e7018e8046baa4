// The save file's layout: the head the save-file commands read and patch, and the blocks
// behind it, read back from bytes written field by field.
#include "save/save_file.h"

#include <gtest/gtest.h>

#include "harness/save_bytes.h"

namespace {

// Builds a save of scene 7 with globals 100 to 199, in file order: head, counts, records, screen
// settings. The number of records written and the number claimed in the counts are separate, so a
// caller can make the two disagree.
std::vector<uint8_t> SceneSave(int32_t records, int32_t counted) {
  SaveBytes b;
  b.Head(7, 100).Counts(counted, 2, 1, 1);
  for (int32_t k = 0; k < records; ++k) b.Record(MarkedRecord(kKindSprite, kStateActive, k));
  b.Screen(1, 2, 300, 200, 2, 10, 20, 30);
  return b.bytes;
}

}  // namespace

TEST(SaveHead, ASceneSaveIsReadToItsScreenSettingsAndKeepsWhatFollows) {
  std::vector<uint8_t> file = SceneSave(3, 3);
  // These bytes start like a map block but are far too short for one. The head parser must hand
  // them over unread, as splitting the blocks is the work of ParseSaveBlocks.
  file.insert(file.end(), {'S', 'M', 9});
  SaveHead head;
  ASSERT_TRUE(ParseSaveHead(file, head));
  EXPECT_EQ(head.Scene, 7);
  EXPECT_EQ(head.Globals[0], 100);
  EXPECT_EQ(head.Globals[99], 199);
  EXPECT_EQ(head.Counts, (ObjectCounts{3, 2, 0, 0, 1, 1}));
  ASSERT_EQ(head.Records.size(), 3u);
  // Each record is marked with its index, so the third one reading 2 shows that the records were
  // cut at the right offsets.
  EXPECT_EQ(head.Records[2].Get(field::cXpos), 2.0f);
  EXPECT_EQ(head.Screen, (ScreenSettings{1, 2, 300, 200, 2, 10, 20, 30}));
  EXPECT_EQ(head.Blocks, (std::vector<uint8_t>{'S', 'M', 9}));
  // Written again it is the same file.
  EXPECT_EQ(SerializeSaveHead(head, true), file);
}

TEST(SaveHead, AFileOfGlobalsOnlyEndsAfterThem) {
  // Neither 0 nor a negative number counts as a scene, so nothing behind the globals is parsed.
  for (int32_t scene : {0, -1}) {
    SaveBytes b;
    b.Head(scene, 5).Text("anything behind the globals");
    SaveHead head;
    ASSERT_TRUE(ParseSaveHead(b.bytes, head)) << scene;
    EXPECT_FALSE(head.HasScene());
    EXPECT_EQ(head.Globals[3], 8);
    EXPECT_TRUE(head.Records.empty());
    // The scene number and 100 globals of four bytes make 4 + 100 * 4 = 404, so the trailing text
    // is not written back.
    EXPECT_EQ(SerializeSaveHead(head, false).size(), 404u);
  }
}

TEST(SaveHead, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"the scene number alone", SaveBytes().I32(1).bytes},
      {"globals cut short", SaveBytes().Head(0, 0).bytes},
      {"a scene save without its counts", SaveBytes().Head(2, 0).bytes},
      {"fewer records than counted", SceneSave(2, 3)},
      {"more records counted than a file could hold", SceneSave(0, 0x7FFFFFFF)},
      {"a negative count", SceneSave(0, -1)},
  };
  // Shortens the "globals cut short" case, which is found by its position, so the order of the
  // table matters. Uncut, its 404 bytes would be a valid file of globals only, because its scene
  // is 0.
  cases[2].file.pop_back();
  for (const Case& c : cases) {
    SaveHead head;
    EXPECT_FALSE(ParseSaveHead(c.file, head)) << c.what;
  }
  // The screen settings cut by one byte.
  std::vector<uint8_t> cut = SceneSave(1, 1);
  cut.pop_back();
  SaveHead head;
  EXPECT_FALSE(ParseSaveHead(cut, head));
}

TEST(SaveBlocks, ParticleAndMapBlocksInFileOrder) {
  SaveBytes b;
  b.ParticleBlock(4, 2).Particle(1, 10, 20).Particle(0, 30, 40);
  b.ParticleBlock(6, 0);
  b.Text("SM").MapHeader(2, 2, 1).Text("\x01\x02\x03\x04").MapHeader(1, 1, 2).Byte(7);
  std::vector<SaveBlock> blocks;
  // The second argument is the number of maps the scene has. The file does not store it, so the
  // parser can tell where a map block ends only from this.
  ASSERT_TRUE(ParseSaveBlocks(b.bytes, 2, blocks));
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].type, SaveBlock::Type::Particles);
  EXPECT_EQ(blocks[0].Object, 4);
  ASSERT_EQ(blocks[0].Particles.size(), 2u);
  EXPECT_EQ(blocks[0].Particles[1], (Particle{0, 30, 40, 3, 4, 0.5f, -0.5f, 64, 2}));
  EXPECT_EQ(blocks[1].Object, 6);
  EXPECT_TRUE(blocks[1].Particles.empty());
  // A particle count of 0 still yields a block, which keeps its object number.
  ASSERT_EQ(blocks[2].type, SaveBlock::Type::Maps);
  ASSERT_EQ(blocks[2].Maps.size(), 2u);
  EXPECT_EQ(blocks[2].Maps[0].Cells, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(blocks[2].Maps[1].SheetImage, 2);
  EXPECT_EQ(blocks[2].Maps[1].Cells, (std::vector<uint8_t>{7}));
}

TEST(SaveBlocks, OnlyTheScenesMapsAreReadAndStrayBytesArePassedOver) {
  SaveBytes b;
  // A stray byte, an unknown pair and a lone "S" before the map block; the block holds two
  // maps, of which the scene has one; "SX" after it is passed over too.
  b.Byte(0).Text("SQ").Text("S");
  b.Text("SM").MapHeader(1, 1, 0).Byte(5).MapHeader(1, 1, 0).Byte(6).Text("SX").Text("S");
  std::vector<SaveBlock> blocks;
  ASSERT_TRUE(ParseSaveBlocks(b.bytes, 1, blocks));
  // The lone "S" swallowed the "S" of "SM" as an unknown pair "SS"; "M" alone is passed over.
  EXPECT_TRUE(blocks.empty());

  SaveBytes c;
  // Here "SQ" is passed over as a pair, which leaves "SM" whole. With one map asked for, the block
  // ends after the cell 5, and the second map's header and cell are passed over as stray bytes.
  c.Byte(0).Text("SQ").Text("SM").MapHeader(1, 1, 0).Byte(5).MapHeader(1, 1, 0).Byte(6);
  ASSERT_TRUE(ParseSaveBlocks(c.bytes, 1, blocks));
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].Maps.size(), 1u);
  EXPECT_EQ(blocks[0].Maps[0].Cells, (std::vector<uint8_t>{5}));
}

TEST(SaveBlocks, ABlockCutShortFailsTheWholeRead) {
  struct Case {
    const char* what;
    std::vector<uint8_t> blocks;
    // The scene's map count handed to the parser. It decides the "fewer maps than the scene" case,
    // where one whole map is present but two are expected.
    size_t maps;
  } cases[] = {
      {"particle count missing", SaveBytes().Text("SP").I32(1).bytes, 0},
      {"particles cut short", SaveBytes().ParticleBlock(1, 2).Particle(1, 0, 0).bytes, 0},
      {"a negative particle count", SaveBytes().ParticleBlock(1, -1).bytes, 0},
      {"a map header cut short", SaveBytes().Text("SM").I32(1).bytes, 1},
      {"map cells cut short", SaveBytes().Text("SM").MapHeader(2, 2, 0).Byte(1).bytes, 1},
      {"fewer maps than the scene", SaveBytes().Text("SM").MapHeader(1, 1, 0).Byte(1).bytes, 2},
      {"a map without cells", SaveBytes().Text("SM").MapHeader(0, 3, 0).bytes, 1},
      {"a map of negative size", SaveBytes().Text("SM").MapHeader(-1, -1, 0).Byte(1).bytes, 1},
      {"a huge map", SaveBytes().Text("SM").MapHeader(0x7FFFFFFF, 0x7FFFFFFF, 0).bytes, 1},
  };
  // The sizes must be checked one by one, not just by their product: -1 times -1 is 1, which
  // matches the single cell supplied. The product of the huge sizes does not fit in 32 bits.
  for (const Case& c : cases) {
    std::vector<SaveBlock> blocks;
    EXPECT_FALSE(ParseSaveBlocks(c.blocks, c.maps, blocks)) << c.what;
    // What was read before the cut, such as the first of two particles or a whole first map, must
    // not reach the caller.
    EXPECT_TRUE(blocks.empty()) << c.what;
  }
}
