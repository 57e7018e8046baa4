// Every file the game writes (saves, the temporary state, replays, the files the save
// commands patch) survives a crash or a power cut: the new data is flushed to disk, renamed
// over the old file, and the folder flushed; a step that fails leaves the old file whole and
// the writer reports the failure.
#include <gtest/gtest.h>

#include <functional>

#include "save_game.h"
#include "script/replay_commands.h"
#include "script/save_commands.h"
#include "shell/shutdown.h"

namespace fs = std::filesystem;
using platform::WriteStep;

namespace {

constexpr int32_t kRunner = 0;  // the sprite that stands for the running script object

// One way the game writes a file: what it writes and whether it said it succeeded.
struct Writer {
  const char* what;
  const char* file;
  std::function<bool(Engine&)> write;
};

int32_t RetVal(Engine& e) { return e.objects.ObjectTable[kRunner].Get(field::cRetVal); }

const Writer kWriters[] = {
    {"save", "keep.sav", [](Engine& e) { return SaveState(e, "keep.sav") == 1; }},
    {"temporary state", "orvtemp.bin", [](Engine& e) { return SaveTempState(e); }},
    {"replay", "record1.dat",
     [](Engine& e) {
       CmdSaveInputRecord(e, kRunner, 1, 0, 0, 0);
       return RetVal(e) == 1;
     }},
    {"global patched into a save", "second.sav",
     [](Engine& e) {
       CmdPokeSaveVar(e, kRunner, 1, 0, 500, 501);
       return RetVal(e) == 1;
     }},
    {"object stored into a save", "second.sav",
     [](Engine& e) {
       CmdStoreObjectInSave(e, kRunner, 1, 0, 0, kRunner);
       return RetVal(e) == 1;
     }},
};

const WriteStep kOrder[] = {WriteStep::Create, WriteStep::Write,  WriteStep::SyncFile,
                            WriteStep::Close,  WriteStep::Rename, WriteStep::SyncFolder};

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class DurableWrites : public ::testing::TestWithParam<size_t> {
 protected:
  DurableWrites() : h(SaveGame()) {}
  void SetUp() override {
    ASSERT_TRUE(h.StartRunning("-wm window", 40));
    // Slot 1 of scene 1 is "second.sav": the patching commands need a save to patch.
    e().shell.SaveSlot = 1;
    ASSERT_EQ(SaveState(e(), nullptr), 1);
  }
  void TearDown() override { e().platform.files->SetWriteStepHook(nullptr); }
  Engine& e() { return h.engine(); }
  const Writer& writer() const { return kWriters[GetParam()]; }

  Harness h;
};

TEST_P(DurableWrites, FlushTheFileThenRenameThenFlushTheFolder) {
  std::vector<WriteStep> steps;
  e().platform.files->SetWriteStepHook([&](WriteStep s) {
    steps.push_back(s);
    return true;
  });
  ASSERT_TRUE(writer().write(e())) << writer().what;
  EXPECT_EQ(steps, std::vector<WriteStep>(std::begin(kOrder), std::end(kOrder))) << writer().what;
  EXPECT_TRUE(fs::is_regular_file(h.folder() / writer().file));
}

TEST_P(DurableWrites, AStepThatFailsLeavesTheOldFileWholeAndIsReported) {
  const fs::path file = h.folder() / writer().file;
  if (!fs::exists(file)) {
    // A file there before, with contents of its own.
    std::ofstream(file, std::ios::binary) << "the old file";
  }
  for (WriteStep failing : kOrder) {
    if (failing == WriteStep::SyncFolder) continue;  // by then the new file is in place
    const std::vector<uint8_t> old = ReadFile(file);
    const std::vector<std::string> before = Names(h.folder());
    Stir(e(), 3 + int32_t(failing));
    e().platform.files->SetWriteStepHook([failing](WriteStep s) { return s != failing; });
    EXPECT_FALSE(writer().write(e())) << writer().what << " failing at step " << int(failing);
    EXPECT_EQ(ReadFile(file), old) << writer().what << " failing at step " << int(failing);
    EXPECT_EQ(Names(h.folder()), before) << "nothing left behind";
  }
  EXPECT_EQ(e().shell.TempSaved, 0);
}

TEST_P(DurableWrites, AFolderThatCannotBeFlushedIsReportedAsAFailure) {
  e().platform.files->SetWriteStepHook([](WriteStep s) { return s != WriteStep::SyncFolder; });
  EXPECT_FALSE(writer().write(e())) << writer().what;
}

INSTANTIATE_TEST_SUITE_P(Writers, DurableWrites, ::testing::Range<size_t>(0, std::size(kWriters)),
                         [](const auto& info) {
                           std::string n = kWriters[info.param].what;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
