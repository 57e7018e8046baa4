// Saves of the running game written and read back through the whole player.
#include "save/save_state.h"

#include <gtest/gtest.h>

#include "harness/save_bytes.h"
#include "harness/sparse_file.h"
#include "save_game.h"

namespace fs = std::filesystem;

namespace {

// The fixture shares its name with the function under test. Inside a TEST_F body the plain name
// finds the class, so the calls that save are written ::SaveState.
class SaveState : public ::testing::Test {
 protected:
  SaveState() : h(SaveGame()) {}
  void SetUp() override {
    ASSERT_TRUE(h.StartRunning("-wm window", 40));
    // The streamed text is evaluated only when the assertion fails, so boxes[0] is read only if
    // there is a box. A fatal failure here also keeps the test body from running.
    ASSERT_TRUE(h.dialog().boxes.empty()) << h.dialog().boxes[0].text;
  }
  Engine& e() { return h.engine(); }

  Harness h;
};

}  // namespace

TEST_F(SaveState, ASaveLoadedBackRestoresEverythingItHolds) {
  Stir(e(), 5);
  // With a null name the file name comes from SaveSlot: slot 1 of this scene gives second.sav, the
  // name LoadState is then handed outright.
  e().shell.SaveSlot = 1;
  ASSERT_EQ(::SaveState(e(), nullptr), 1);
  ASSERT_TRUE(fs::exists(h.folder() / "second.sav"));
  GameState saved = GameState::Of(e());

  // New values go into the game between save and load, so a load that changed nothing would leave
  // these and fail the comparisons.
  Stir(e(), 9);
  ASSERT_EQ(LoadState(e(), "second.sav"), 1);
  GameState loaded = GameState::Of(e());

  EXPECT_EQ(loaded.scene, saved.scene);
  EXPECT_EQ(loaded.globals, saved.globals);
  ASSERT_EQ(loaded.records.size(), saved.records.size());
  for (size_t i = 0; i < saved.records.size(); ++i)
    EXPECT_EQ(loaded.records[i].bytes, saved.records[i].bytes) << "object " << i;
  EXPECT_EQ(loaded.counts, saved.counts);
  EXPECT_EQ(loaded.screen, saved.screen);
  EXPECT_EQ(loaded.particles, saved.particles);
  EXPECT_EQ(loaded.cells, saved.cells);
  // Every trail point stands at its particle's loaded position.
  ParticlePool* pool = PoolOf(e(), 1);
  ASSERT_NE(pool, nullptr);
  ASSERT_EQ(pool->Capacity(), 4u);
  for (size_t k = 0; k < 4; ++k)
    for (int32_t t = 0; t <= 2; ++t)
      EXPECT_EQ(pool->Trail(k)[t], (TrailPoint{pool->Particles[k].x, pool->Particles[k].y}));
}

TEST_F(SaveState, TheFileIsTheHeadThenOneParticleBlockPerEmitterThenTheMaps) {
  Stir(e(), 2);
  ASSERT_EQ(::SaveState(e(), "layout.sav"), 1);
  std::vector<uint8_t> f = ReadFile(h.folder() / "layout.sav");
  // The fixed part is 4 bytes of scene number, 400 of globals, 24 of counts (up to 428), four
  // records of 1032 and 20 bytes of screen settings: 448 + 4128 = 4576.
  size_t at = 448 + 4 * 1032;
  // A particle block is a 2-byte tag, the emitter's number and the particle count (10 bytes), then
  // 40 bytes per particle. After the blocks comes one map tag, then 32 bytes of header and one
  // byte per cell for each map. The sum is 4576 + 170 + 50 + 2 + 44 + 34 = 4876.
  size_t want = at + (10 + 4 * 40) + (10 + 1 * 40) + 2 + (32 + 12) + (32 + 2);
  ASSERT_EQ(f.size(), want);
  EXPECT_EQ(LoadI32(&f[0]), 1);
  EXPECT_EQ(LoadI32(&f[4 + 4 * 7]), 2007);  // g7
  EXPECT_EQ(LoadI32(&f[404]), 4);           // the object count
  // Object 1's record starts at 428 + 1032, and its kind is the last four of the record's 1032
  // bytes, at 0x404 = 1028.
  EXPECT_EQ(LoadI32(&f[428 + 1032 + 0x404]), kKindPausedEmitter);
  EXPECT_EQ(LoadI32(&f[428 + 4 * 1032]), 2);  // the screen's left edge
  EXPECT_EQ(std::string(f.begin() + long(at), f.begin() + long(at) + 2), "SP");
  EXPECT_EQ(LoadI32(&f[at + 2]), 1);               // the emitter
  EXPECT_EQ(LoadI32(&f[at + 6]), 4);               // its particles
  // Skips the 10-byte block head, the 40 bytes of particle 0 and the 4 bytes of life that precede
  // x.
  EXPECT_EQ(LoadF32(&f[at + 10 + 40 + 4]), 3.0f);  // particle 1's x
  at += 10 + 4 * 40;
  EXPECT_EQ(LoadI32(&f[at + 2]), 3);
  at += 10 + 40;
  EXPECT_EQ(std::string(f.begin() + long(at), f.begin() + long(at) + 2), "SM");
  EXPECT_EQ(LoadI32(&f[at + 2]), 4);       // map 0's width
  EXPECT_EQ(f[at + 2 + 32 + 11], 2 + 11);  // its last cell
}

TEST_F(SaveState, ASceneWithoutEmittersOrMapsEndsWithTheMapTag) {
  ASSERT_TRUE(LoadScene(h, 2));
  ASSERT_EQ(::SaveState(e(), "plain.sav"), 1);
  std::vector<uint8_t> f = ReadFile(h.folder() / "plain.sav");
  // One object, so 448 + 1032, and then the two bytes of the map tag, which is written even when
  // no map follows it.
  ASSERT_EQ(f.size(), 448u + 1032u + 2u);
  EXPECT_EQ(f[f.size() - 2], 'S');
  EXPECT_EQ(f[f.size() - 1], 'M');
}

TEST_F(SaveState, SlotsTakeTheScenesSaveNamesThenNumberedNames) {
  // A slot for which the scene has no save name gets its plain number, negative ones included.
  // Scene 1 has names for slots 0 to 2, so slot 3 gives save3.dat; scene 4 already runs out at
  // slot 2.
  struct Case {
    int32_t scene, slot;
    const char* name;
  } cases[] = {
      {1, 0, "first.sav"},  {1, 2, "third.sav"}, {1, 3, "save3.dat"}, {1, -1, "save-1.dat"},
      {4, 1, "second.sav"}, {4, 2, "save2.dat"}, {2, 0, "save0.dat"},
  };
  for (const Case& c : cases) {
    // The cases are grouped by scene, so a scene is loaded only where the number changes.
    if (e().script.sScene != c.scene) {
      ASSERT_TRUE(LoadScene(h, c.scene));
    }
    EXPECT_EQ(SaveFileName(e(), c.slot), c.name) << "scene " << c.scene << " slot " << c.slot;
    e().shell.SaveSlot = c.slot;
    EXPECT_EQ(::SaveState(e(), nullptr), 1);
    EXPECT_TRUE(fs::exists(h.folder() / c.name)) << c.name;
  }
}

TEST_F(SaveState, AMapOfAnotherSizeKeepsTheCellsOfItsOwnFile) {
  Stir(e(), 3);
  ASSERT_EQ(::SaveState(e(), "maps.sav"), 1);
  // This is a copy, taken before LoadScene replaces the map table, so it still holds the stirred
  // cells for the last check.
  std::vector<uint8_t> small = e().scene.MapTable[1].Cells;
  ASSERT_TRUE(LoadScene(h, 3));
  ASSERT_EQ(LoadState(e(), "maps.sav"), 1);
  // The file has 12 cells for map 0 and scene 3 has 9, so that map is passed over without failing
  // the load, and map 1 after it is still applied.
  EXPECT_EQ(e().scene.MapTable[0].Cells, (std::vector<uint8_t>{1, 1, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(e().scene.MapTable[1].Cells, small);  // same sheet and size: loaded
}

TEST_F(SaveState, AnEmitterOfAnotherCapacityKeepsItsFreshParticles) {
  Stir(e(), 4);
  ASSERT_EQ(::SaveState(e(), "pools.sav"), 1);
  ASSERT_TRUE(LoadScene(h, 4));
  ASSERT_EQ(LoadState(e(), "pools.sav"), 1);
  // The records are the saved ones, so object 1 now asks for 4 particles again and its
  // pool is made anew; the stored particles still apply, as the sizes agree.
  EXPECT_EQ(PoolOf(e(), 1)->Capacity(), 4u);
  EXPECT_EQ(PoolOf(e(), 1)->Particles[0].life, 4);

  // A file whose emitter block holds 3 particles for that pool of 4 leaves it fresh.
  SaveBytes b;
  b.Head(1, 0).Counts(4, 4);
  // The records come from the running game, so object 1 still asks for 4 particles and only the
  // particle block disagrees with it.
  for (int32_t i = 0; i < 4; ++i) b.Record(e().objects.ObjectTable[size_t(i)]);
  b.Screen(0, 0, 320, 240);
  b.ParticleBlock(1, 3).Particle(9, 1, 1).Particle(9, 1, 1).Particle(9, 1, 1);
  // The block after the mismatched one must still be found and applied, which the life of 8 shows.
  // The file ends here without a map tag and loads all the same.
  b.ParticleBlock(3, 1).Particle(8, 2, 2);
  WriteFile(h.folder() / "three.sav", b.bytes);
  ASSERT_EQ(LoadState(e(), "three.sav"), 1);
  for (const Particle& p : PoolOf(e(), 1)->Particles) EXPECT_EQ(p, Particle{});
  EXPECT_EQ(PoolOf(e(), 3)->Particles[0].life, 8);
}

TEST_F(SaveState, AMapWithoutCellsCannotBeSaved) {
  ASSERT_TRUE(LoadScene(h, 5));
  EXPECT_EQ(::SaveState(e(), "empty.sav"), 0);
  EXPECT_FALSE(fs::exists(h.folder() / "empty.sav"));
}

TEST_F(SaveState, AFailedWriteKeepsTheOldSave) {
  Stir(e(), 1);
  ASSERT_EQ(::SaveState(e(), "keep.sav"), 1);
  std::vector<uint8_t> old = ReadFile(h.folder() / "keep.sav");
  // The file is written beside the save and then put in its place: make that impossible.
  e().platform.files->SetWriteStepHook(
      [](platform::WriteStep s) { return s != platform::WriteStep::Rename; });
  // Changes the game so that a save that did get through would differ from the old bytes.
  Stir(e(), 2);
  EXPECT_EQ(::SaveState(e(), "keep.sav"), 0);
  EXPECT_EQ(ReadFile(h.folder() / "keep.sav"), old);
  e().platform.files->SetWriteStepHook(nullptr);
}

TEST_F(SaveState, NamesThatLeaveTheGameFolderAreNotWritten) {
  for (const char* name : {"../outside.sav", "/tmp/orv-outside.sav", "c:\\outside.sav", ""}) {
    EXPECT_EQ(::SaveState(e(), name), 0) << name;
    EXPECT_EQ(LoadState(e(), name), 0) << name;
  }
  EXPECT_FALSE(fs::exists(h.folder().parent_path() / "outside.sav"));
  EXPECT_FALSE(fs::exists("/tmp/orv-outside.sav"));
}

TEST_F(SaveState, ADamagedFileIsRefusedAndNothingOfItIsApplied) {
  Stir(e(), 6);
  ASSERT_EQ(::SaveState(e(), "good.sav"), 1);
  std::vector<uint8_t> good = ReadFile(h.folder() / "good.sav");
  // Where the particle blocks start, 4576. The cuts are measured from it: one byte less breaks the
  // screen settings, and 30 more leaves a block's 10-byte head with half of its first particle.
  size_t blocks = 448 + 4 * 1032;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint64_t holeTo = 0;  // the file goes on with a hole to this size
  } cases[] = {
      {"empty", {}},
      {"cut in the globals", {good.begin(), good.begin() + 200}},
      {"cut in the records", {good.begin(), good.begin() + 428 + 1032 + 5}},
      {"cut in the screen settings", {good.begin(), good.begin() + long(blocks) - 1}},
      {"cut in a particle block", {good.begin(), good.begin() + long(blocks) + 30}},
      {"cut in the maps", {good.begin(), good.end() - 1}},
      {"more objects than the scene", {}},
      {"a whole save, then a hole to 64 GB", good, kSparseGigabytes64},
  };
  // Five records against the scene's four. Index 6 below is the position of the "more objects"
  // case in the table, so the two must move together.
  SaveBytes more;
  more.Head(1, 0).Counts(5, 5);
  for (int k = 0; k < 5; ++k) more.Record(MarkedRecord(kKindSprite, kStateActive, k));
  more.Screen(0, 0, 1, 1).Text("SM");
  cases[6].file = more.bytes;

  // The good file holds the values of Stir 6. With those of Stir 8 in the game, any part of a
  // refused file that got applied would show.
  Stir(e(), 8);
  GameState before = GameState::Of(e());
  // The game is not reset between cases: each refusal has to leave it exactly as it was in before,
  // or the following cases fail as well.
  for (const Case& c : cases) {
    if (c.holeTo)
      ASSERT_TRUE(WriteSparseFile(h.folder() / "bad.sav", c.holeTo, c.file)) << c.what;
    else
      WriteFile(h.folder() / "bad.sav", c.file);
    EXPECT_EQ(LoadState(e(), "bad.sav"), 0) << c.what;
    GameState after = GameState::Of(e());
    EXPECT_EQ(after.globals, before.globals) << c.what;
    EXPECT_EQ(after.scene, before.scene) << c.what;
    for (size_t i = 0; i < before.records.size(); ++i)
      EXPECT_EQ(after.records[i].bytes, before.records[i].bytes) << c.what << ", object " << i;
    EXPECT_EQ(after.particles, before.particles) << c.what;
    EXPECT_EQ(after.cells, before.cells) << c.what;
    EXPECT_EQ(after.screen, before.screen) << c.what;
  }
  EXPECT_EQ(LoadState(e(), "missing.sav"), 0);
}

TEST_F(SaveState, AFileIsLoadedOnlyWithRoomForItAndWhatIsMadeOfIt) {
  Stir(e(), 6);
  ASSERT_EQ(::SaveState(e(), "good.sav"), 1);
  const uint64_t size = fs::file_size(h.folder() / "good.sav");
  Stir(e(), 8);
  GameState before = GameState::Of(e());
  // Room for the bytes, not for the head and blocks parsed from them.
  e().budget.SetLimit(e().budget.Held() + 2 * size);
  EXPECT_EQ(LoadState(e(), "good.sav"), 0);
  EXPECT_EQ(GameState::Of(e()).globals, before.globals);
  // The limit is set from Held() again, after the refused load, so the allowance counts from what
  // the game holds at this moment.
  e().budget.SetLimit(e().budget.Held() + 3 * size);
  EXPECT_EQ(LoadState(e(), "good.sav"), 1);
  EXPECT_NE(GameState::Of(e()).globals, before.globals);
}

// The stored counts are the scene's from then on: the objects past the stored total are no
// longer part of the game (no pass, command or save reaches them), and the update ranges stay
// inside the stored objects.
TEST_F(SaveState, AFileOfFewerObjectsLeavesOnlyThoseInTheScene) {
  Stir(e(), 3);
  SaveBytes b;
  // The file stores 2 objects but also the numbers 9 and 7, which lie beyond them. Neither
  // survives the load: the counts then read 2, 2, 0, 0, 1, 1.
  b.Head(1, 40).Counts(2, 9, 1, 7);
  b.Record(MarkedRecord(kKindSprite, kStateActive, 100));
  b.Record(MarkedRecord(kKindSprite, kStateStopped, 101));
  // The cell counts, 4 * 3 = 12 and 2 * 1 = 2, match the maps of the running scene, so the zeros
  // replace the stirred cells.
  b.Screen(0, 0, 10, 10).Text("SM").MapHeader(4, 3, 1).Zeros(12).MapHeader(2, 1, 2).Zeros(2);
  WriteFile(h.folder() / "two.sav", b.bytes);
  ASSERT_EQ(e().objects.Count(), 4);
  ASSERT_EQ(LoadState(e(), "two.sav"), 1);
  EXPECT_EQ(e().objects.Count(), 2);
  EXPECT_EQ(e().objects.ObjectTable.size(), 3u);  // and the scratch record
  EXPECT_EQ(e().objects.ObjectTable[0].Get(field::cXpos), 100.0f);
  EXPECT_EQ(e().objects.ObjectTable[1].Kind(), kKindSprite);
  EXPECT_EQ(e().objects.Counts, (ObjectCounts{2, 2, 0, 0, 1, 1}));
  // Object 1 is no emitter any more: it has no particles; object 3's pool is gone.
  EXPECT_EQ(PoolOf(e(), 1)->Capacity(), 0u);
  // Object 1 still exists, so it has a pool, if an empty one; number 3 is past the new total and
  // has none at all.
  EXPECT_EQ(PoolOf(e(), 3), nullptr);
  EXPECT_EQ(e().scene.MapTable[0].Cells, std::vector<uint8_t>(12, 0));
  // Saved again, the game holds the two objects.
  ASSERT_EQ(::SaveState(e(), "again.sav"), 1);
  std::vector<uint8_t> again = ReadFile(h.folder() / "again.sav");
  // The six counts take up bytes 404 to 427, so the file must reach 428 before they are read.
  ASSERT_GE(again.size(), 428u);
  EXPECT_EQ(ObjectCounts::Read(again.data() + 404), (ObjectCounts{2, 2, 0, 0, 1, 1}));
  h.Turns(2);
  EXPECT_TRUE(h.dialog().boxes.empty());
  EXPECT_EQ(e().objects.Count(), 2);
}

TEST_F(SaveState, AFileOfGlobalsOnlyRestoresTheGlobalsAlone) {
  Stir(e(), 2);
  GameState before = GameState::Of(e());
  // Only the scene number and the globals are written, with no counts or records after them. The
  // globals count up from 77, so the last is 77 + 99 = 176, and the -1 does not become the game's
  // scene.
  WriteFile(h.folder() / "globals.sav", SaveBytes().Head(-1, 77).bytes);
  ASSERT_EQ(LoadState(e(), "globals.sav"), 1);
  GameState after = GameState::Of(e());
  EXPECT_EQ(after.globals[0], 77);
  EXPECT_EQ(after.globals[99], 176);
  EXPECT_EQ(after.scene, before.scene);
  for (size_t i = 0; i < before.records.size(); ++i)
    EXPECT_EQ(after.records[i].bytes, before.records[i].bytes) << i;
  EXPECT_EQ(after.particles, before.particles);
}
