// The save-file commands: requests, and the reads and patches of single values and records.
#include "script/save_commands.h"

#include "common/memory_budget.h"
#include "file_command_fixture.h"
#include "harness/save_bytes.h"
#include "harness/sparse_file.h"
#include "particles/particle_pools.h"

namespace {

// Runs the save commands against files built byte by byte, then compares results, scene records
// and the file left on disk. A save starts with a 4-byte header and 100 globals, 404 bytes in all.
// In a scene save the header is the scene number, and the object records start at byte 428, 1032
// bytes each. Reading commands return that header on success, while the patching ones return 1.
// Both return 0 when they refuse a file.
class SaveCommands : public FileCommandFixture {
 protected:
  // A scene save of `objects` marked records (record k's cXpos is 10 k), g_k = 100 + k, and
  // a block tail behind the screen settings.
  static std::vector<uint8_t> SceneSave(int32_t scene, int32_t objects) {
    SaveBytes b;
    b.Head(scene, 100).Counts(objects, objects);
    for (int32_t k = 0; k < objects; ++k) b.Record(MarkedRecord(kKindSprite, kStateActive, 10 * k));
    b.Screen(0, 0, 640, 480).Text("SM").Text("tail");
    return b.bytes;
  }
};

}  // namespace

TEST_F(SaveCommands, RequestsNameTheirSlotAndWaitForTheFrame) {
  Set("b1", 6);
  // The slot argument takes precedence over the plain number, so the save goes to 6, the value of
  // b1, and not to 2.
  CmdRequestSave(e, kRunner, 2, Slot("b1"), 0, 0);
  EXPECT_EQ(e.shell.SaveRequest, 1);
  EXPECT_EQ(e.shell.SaveSlot, 6);

  struct Case {
    const char* what;
    bool write;
    std::vector<uint8_t> file;
    bool loads;
  } cases[] = {
      {"missing", false, {}, false},
      {"globals only, header 0", true, SaveBytes().Head(0, 1).bytes, false},
      {"globals only, header -1", true, SaveBytes().Head(-1, 1).bytes, false},
      {"no whole header", true, {4, 0}, false},
      {"scene 4", true, SceneSave(4, 2), true},
  };
  for (const Case& c : cases) {
    // The requests and the file of the previous case are removed, so that each case shows only its
    // own effect.
    e.shell = {};
    e.script.sScene = 1;
    std::filesystem::remove(Path("save3.dat"));
    if (c.write) WriteFile("save3.dat", c.file);
    // The header is checked at the time of the request. Only a scene number leads to a load: 0 and
    // -1 mark files of globals alone, which leave the scene and the requests as they were.
    CmdRequestLoad(e, kRunner, 3, 0, 0, 0);
    EXPECT_EQ(e.shell.LoadRequest, c.loads ? 1 : 0) << c.what;
    EXPECT_EQ(e.shell.SceneChangePending, c.loads ? 1 : 0) << c.what;
    EXPECT_EQ(e.script.sScene, c.loads ? 4 : 1) << c.what;
    EXPECT_EQ(e.shell.SaveSlot, c.loads ? 3 : 0) << c.what;
  }
  EXPECT_EQ(e.shell.LoadFileName, "save3.dat");
}

// Globals are numbered from 500, so 503 names g3, which SceneSave fills with 100 + 3 = 103. The
// numbers 499 and 600 lie just outside g0 to g99: they leave b2 alone but still return the header.
TEST_F(SaveCommands, PeekReadsOneSavedGlobal) {
  WriteFile("save1.dat", SceneSave(5, 1));
  struct Case {
    int32_t slot, result, global;
    int32_t wantRet;
    double wantB2;
  } cases[] = {
      {1, Slot("b2"), 503, 5, 103},                      // g3
      {1, Slot("b2"), 599, 5, 199},                      // g99
      {1, Slot("b2"), 600, 5, -1},                       // no global: only cRetVal
      {1, Slot("b2"), 499, 5, -1},  {1, 0, 503, 5, -1},  // no result slot
      {8, Slot("b2"), 503, 0, -1},                       // no file
  };
  for (const Case& c : cases) {
    Set("b2", -1);
    // Neither 77 nor the -1 in b2 is an expected result of a successful read, so a value the
    // command did not write stands out.
    SetWord(kRunner, field::cRetVal.offset, 77);
    CmdPeekSaveVar(e, kRunner, c.slot, 0, c.result, c.global);
    EXPECT_EQ(RetVal(), c.wantRet) << c.global;
    EXPECT_EQ(Var("b2"), c.wantB2) << c.global;
  }
  // Only the head is read: a scene save cut after its globals still answers.
  std::vector<uint8_t> cut = SceneSave(5, 1);
  // 404 bytes are the header and the 100 globals, with nothing of the counts or records.
  cut.resize(404);
  WriteFile("save2.dat", cut);
  CmdPeekSaveVar(e, kRunner, 2, 0, Slot("b2"), 500);
  EXPECT_EQ(RetVal(), 5);
  EXPECT_EQ(Var("b2"), 100);
}

TEST_F(SaveCommands, PokeOnASlotWithoutAFileWritesTheGlobalsAlone) {
  Set("b4", 41.9);
  CmdPokeSaveVar(e, kRunner, 0, 0, 510, Slot("b4"));
  EXPECT_EQ(RetVal(), 1);
  std::vector<uint8_t> f = ReadFile("save0.dat");
  ASSERT_EQ(f.size(), 404u);
  EXPECT_EQ(LoadI32(f.data()), -1);
  // 510 names g10. Its value of 41.9 is cut to 41, and the other globals of the new file are 0.
  for (int k = 0; k < 100; ++k) EXPECT_EQ(LoadI32(f.data() + 4 + 4 * k), k == 10 ? 41 : 0) << k;
}

TEST_F(SaveCommands, PokeOnASceneSavePatchesTheGlobalAndKeepsTheRest) {
  std::vector<uint8_t> before = SceneSave(3, 2);
  WriteFile("save1.dat", before);
  Set("b4", -7);
  CmdPokeSaveVar(e, kRunner, 1, 0, 500, Slot("b4"));
  EXPECT_EQ(RetVal(), 1);
  std::vector<uint8_t> want = before;
  // g0 lies right behind the header at byte 4. Comparing whole files shows that no byte beyond
  // these four has changed.
  StoreI32(want.data() + 4, -7);
  EXPECT_EQ(ReadFile("save1.dat"), want);

  // A global number outside g0-g99, or no value slot: the file is written back unchanged.
  CmdPokeSaveVar(e, kRunner, 1, 0, 600, Slot("b4"));
  EXPECT_EQ(RetVal(), 1);
  CmdPokeSaveVar(e, kRunner, 1, 0, 501, 0);
  EXPECT_EQ(ReadFile("save1.dat"), want);

  // A globals-only file of header 0 becomes one of header -1.
  WriteFile("save2.dat", SaveBytes().Head(0, 5).bytes);
  CmdPokeSaveVar(e, kRunner, 2, 0, 501, Slot("b4"));
  std::vector<uint8_t> g = ReadFile("save2.dat");
  ASSERT_EQ(g.size(), 404u);
  EXPECT_EQ(LoadI32(g.data()), -1);
  EXPECT_EQ(LoadI32(g.data() + 8), -7);
  // g2 at byte 12 keeps its 5 + 2 = 7, so the existing globals survive the change of header.
  EXPECT_EQ(LoadI32(g.data() + 12), 7);
}

TEST_F(SaveCommands, ADamagedSaveIsNeitherPatchedNorRewritten) {
  std::vector<uint8_t> damaged = SceneSave(3, 2);
  // The cut falls 10 bytes into the second record, although the counts announce two. The other
  // file ends after 24 of its 100 globals. Patching needs the whole save, while a peek is content
  // with the head.
  damaged.resize(428 + 1032 + 10);
  std::vector<uint8_t> shortGlobals = SaveBytes().Head(0, 0).bytes;
  shortGlobals.resize(100);
  for (const auto& file : {damaged, shortGlobals}) {
    WriteFile("save1.dat", file);
    Set("b4", 5);
    CmdPokeSaveVar(e, kRunner, 1, 0, 500, Slot("b4"));
    EXPECT_EQ(RetVal(), 0);
    CmdStoreObjectInSave(e, kRunner, 1, 0, 0, kRunner);
    EXPECT_EQ(RetVal(), 0);
    CmdLoadSavedObject(e, kRunner, 1, 0, 3, 0);
    EXPECT_EQ(RetVal(), 0);
    EXPECT_EQ(ReadFile("save1.dat"), file);
  }
}

TEST_F(SaveCommands, ASaveTooLargeToReadIsNeitherReadNorReplaced) {
  const std::vector<uint8_t> head = SceneSave(3, 2);
  struct Case {
    const char* what;
    uint64_t size;
    uint64_t budget;
  } cases[] = {
      {"a whole save, then a hole to 64 GB", kSparseGigabytes64, kLoadBudgetBytes},
      {"a whole save beyond the budget", head.size(), head.size()},
  };
  for (const Case& c : cases) {
    // The limit is set on top of what is already held, so exactly the case's budget is left. In
    // the second case that equals the file's size, and the save is still refused.
    e.budget.SetLimit(e.budget.Held() + c.budget);
    ASSERT_TRUE(WriteSparseFile(Path("save1.dat"), c.size, head)) << c.what;
    Set("b2", -1);
    CmdPeekSaveVar(e, kRunner, 1, 0, Slot("b2"), 500);
    EXPECT_EQ(RetVal(), 0) << c.what;
    EXPECT_EQ(Var("b2"), -1) << c.what;
    Set("b4", 5);
    CmdPokeSaveVar(e, kRunner, 1, 0, 500, Slot("b4"));
    EXPECT_EQ(RetVal(), 0) << c.what;
    CmdStoreObjectInSave(e, kRunner, 1, 0, 0, kRunner);
    EXPECT_EQ(RetVal(), 0) << c.what;
    CmdLoadSavedObject(e, kRunner, 1, 0, 3, 0);
    EXPECT_EQ(RetVal(), 0) << c.what;
    CmdRequestLoad(e, kRunner, 1, 0, 0, 0);
    EXPECT_EQ(e.shell.LoadRequest, 0) << c.what;
    // The size is checked for both cases, but the contents only for the small file, since reading
    // back 64 GB is out of the question.
    EXPECT_EQ(std::filesystem::file_size(Path("save1.dat")), c.size) << c.what;
    if (c.size == head.size()) {
      EXPECT_EQ(ReadFile("save1.dat"), head) << c.what;
    }
  }
}

// The target object comes before the saved record in the arguments. Record 2 of the file has cXpos
// 20, and index 3 is one past its three records. A refused copy returns 0 and leaves the target
// untouched.
TEST_F(SaveCommands, ASavedRecordIsCopiedIntoTheScene) {
  WriteFile("save1.dat", SceneSave(6, 3));
  struct Case {
    int32_t target, saved;
    int32_t wantRet;
  } cases[] = {
      {4, 2, 6}, {4, 0, 6}, {4, 3, 0}, {4, -1, 0}, {-1, 1, 0}, {kObjects, 1, 0},
  };
  for (const Case& c : cases) {
    // Both records start each case with cXpos -5, a value no saved record has, so an unwanted copy
    // would show.
    Obj(4) = MarkedRecord(kKindSprite, kStateStopped, -5);
    Obj(kObjects) = MarkedRecord(kKindSprite, kStateStopped, -5);
    CmdLoadSavedObject(e, kRunner, 1, 0, c.target, c.saved);
    EXPECT_EQ(RetVal(), c.wantRet) << c.target << " " << c.saved;
    ObjectRecord want = c.wantRet ? MarkedRecord(kKindSprite, kStateActive, 10 * c.saved)
                                  : MarkedRecord(kKindSprite, kStateStopped, -5);
    EXPECT_EQ(Obj(4).bytes,
              (c.target == 4 ? want : MarkedRecord(kKindSprite, kStateStopped, -5)).bytes)
        << c.target << " " << c.saved;
    EXPECT_EQ(Obj(kObjects).Get(field::cXpos), -5.0f);  // the scratch record is no target
  }
}

TEST_F(SaveCommands, ASavedEmitterEmptiesEveryPoolOfTheScene) {
  ObjectRecord emitter = MarkedRecord(kKindEmitter, kStateActive, 0);
  // The word at 0x008 sets the capacity of an emitter's pool. It has to be in place before
  // AllocParticleArrays builds the pools: 2 particles each here, and 3 for the saved emitter.
  emitter.SetWordAt(0x008, 2);
  Obj(5) = emitter;
  Obj(6) = emitter;
  AllocParticleArrays(e);
  PoolOf(e, 5)->Particles[0].life = 3;
  PoolOf(e, 6)->Particles[1].life = 4;
  ObjectRecord saved = MarkedRecord(kKindPausedEmitter, kStateActive, 0);
  saved.SetWordAt(0x008, 3);
  SaveBytes b;
  b.Head(2, 0).Counts(1, 1).Record(saved).Screen(0, 0, 1, 1);
  WriteFile("save0.dat", b.bytes);

  CmdLoadSavedObject(e, kRunner, 0, 0, 5, 0);
  EXPECT_EQ(RetVal(), 2);
  EXPECT_EQ(Obj(5).Kind(), kKindPausedEmitter);
  ASSERT_EQ(PoolOf(e, 5)->Capacity(), 3u);
  // Object 6 was not loaded, so its pool keeps its size of 2, but its live particle is gone as
  // well. Loading one emitter therefore clears the particles of the others.
  ASSERT_EQ(PoolOf(e, 6)->Capacity(), 2u);
  for (int n : {5, 6})
    for (const Particle& p : PoolOf(e, n)->Particles) EXPECT_EQ(p.life, 0) << n;
}

TEST_F(SaveCommands, ALiveRecordIsStoredIntoTheFile) {
  std::vector<uint8_t> before = SceneSave(6, 3);
  WriteFile("save1.dat", before);
  // A different kind and position from the file's second record, a sprite at 10, make the
  // replacement visible.
  Obj(3) = MarkedRecord(kKindCamera, kStateActive, 999);
  // Here the file's record comes before the live object, the reverse of CmdLoadSavedObject: record
  // 1 is overwritten with object 3.
  CmdStoreObjectInSave(e, kRunner, 1, 0, 1, 3);
  EXPECT_EQ(RetVal(), 1);
  std::vector<uint8_t> want = before;
  // Record 1 starts at 428 + 1032 = 1460, and the whole record is copied as it stands in memory.
  std::copy(Obj(3).bytes.begin(), Obj(3).bytes.end(), want.begin() + 428 + 1032);
  EXPECT_EQ(ReadFile("save1.dat"), want);

  // A record index beyond the file's records writes the same file back.
  CmdStoreObjectInSave(e, kRunner, 1, 0, 3, 3);
  // The result is 1 although no record was replaced, so it tells that the file was written, not
  // that the object is in it.
  EXPECT_EQ(RetVal(), 1);
  EXPECT_EQ(ReadFile("save1.dat"), want);

  // No live object, or a file of globals only: nothing.
  CmdStoreObjectInSave(e, kRunner, 1, 0, 0, kObjects);
  EXPECT_EQ(RetVal(), 0);
  WriteFile("save2.dat", SaveBytes().Head(-1, 0).bytes);
  CmdStoreObjectInSave(e, kRunner, 2, 0, 0, 3);
  EXPECT_EQ(RetVal(), 0);
  EXPECT_EQ(ReadFile("save2.dat").size(), 404u);
}
