// Where the pxtone library is looked for: beside the player's own program and on the
// system's library path, never in the game folder, whose files come from whoever made the
// game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine.h"
#include "harness/temp_dir.h"
#include "platform/null/null_platform.h"
#include "platform/platform.h"
#include "shell/pxtone.h"

namespace {

namespace fs = std::filesystem;

// A folder holding the stand-in library under both names the lookup tries; the mark file
// appears when any code of it runs.
class PxtoneLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(game());
    setenv("ORV_FAKE_PXTONE_MARK", mark().c_str(), 1);
  }
  void TearDown() override { unsetenv("ORV_FAKE_PXTONE_MARK"); }
  fs::path game() const { return base_.path() / "game"; }
  fs::path mark() const { return base_.path() / "constructor-ran"; }
  void PlantLibrary(const fs::path& folder) {
    fs::create_directories(folder);
    fs::copy_file(ORV_FAKE_PXTONE, folder / "libpxtone.so");
    fs::copy_file(ORV_FAKE_PXTONE, folder / "pxtone.so");
  }

  // Binds pxtone as the start-up does, with the real loader for a program in `programDir`.
  bool Bind(const fs::path& programDir) {
    platform::NullPlatform p(game());
    p.library = std::make_unique<platform::SharedLibraries>(programDir);
    Engine e(p);
    BindPxtone(e);
    bool bound = e.shell.pxtone.Bound();
    boxes_ = p.nullDialog().boxes.size();
    ReleasePxtone(e);
    return bound;
  }

  TempDir base_;
  size_t boxes_ = 0;
};

// The working directory is the game folder while the player runs.
class InFolder {
 public:
  explicit InFolder(const fs::path& p) : old_(fs::current_path()) { fs::current_path(p); }
  ~InFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

TEST_F(PxtoneLookup, ALibraryInTheGameFolderIsNeverLoaded) {
  PlantLibrary(game());
  InFolder in(game());
  auto real = platform::MakeSdlPlatform(game());
  for (const char* name : {"pxtone.dll", "PXTONE.DLL", "pxtone"})
    EXPECT_EQ(real->library->Open(name), nullptr) << name;
  EXPECT_FALSE(fs::exists(mark()));
}

TEST_F(PxtoneLookup, TheStartUpBindsNothingFromTheGameFolderAndSaysNothing) {
  PlantLibrary(game());
  InFolder in(game());
  EXPECT_FALSE(Bind(base_.path() / "program"));
  EXPECT_EQ(boxes_, 0u);
  EXPECT_FALSE(fs::exists(mark()));
}

TEST_F(PxtoneLookup, ALibraryBesideTheProgramIsBound) {
  PlantLibrary(base_.path() / "program");
  InFolder in(game());
  EXPECT_TRUE(Bind(base_.path() / "program"));
  EXPECT_EQ(boxes_, 0u);
  EXPECT_TRUE(fs::exists(mark()));
}

TEST(ProgramDirectory, IsTheFolderOfTheRunningProgram) {
  EXPECT_TRUE(fs::exists(platform::ProgramDirectory() / "test_platform"));
}

}  // namespace
