// Where the pxtone library is looked for: beside the player's own program and on the
// system's library path, never in the game folder, whose files come from whoever made the
// game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "engine.h"
#include "harness/case_names.h"
#include "harness/run_program.h"
#include "harness/temp_dir.h"
#include "platform/library/library_folders.h"
#include "platform/null/null_platform.h"
#include "platform/platform.h"
#include "platform/process/library_path.h"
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

  // Starts the player on the game folder with this library path, as a user would. The folder
  // has no scene.scn: the player says so and stops before any window.
  void RunPlayer(const std::string& libraryPath,
                 const std::map<std::string, std::string>& moreEnv = {}) {
    ProgramStart how;
    how.args = {game().string(), "-wm", "window"};
    how.directory = base_.path();
    how.env = {{"LD_LIBRARY_PATH", libraryPath},
               {"ORV_FAKE_PXTONE_MARK", mark().string()},
               {"SDL_VIDEODRIVER", "dummy"},
               {"SDL_AUDIODRIVER", "dummy"}};
    how.env.insert(moreEnv.begin(), moreEnv.end());
    how.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    ProgramRun run = RunProgram(PlayerProgram(), how);
    EXPECT_NE(run.err.find("シーンファイルが開けませんでした。"), std::string::npos) << run.err;
    EXPECT_EQ(run.status, 0);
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

// The player started on a game folder that holds the stand-in library: the folder is the
// working directory while it runs, and an empty or relative element of the loader's search
// path names that folder. Nothing of the library runs, whatever the path says.
TEST_F(PxtoneLookup, NoLibraryPathReachesTheGameFolder) {
  PlantLibrary(game());
  for (const char* path :
       {":/usr/local/lib", "/usr/local/lib:", "/usr/lib::/lib", ".", "./", "game", "../game"}) {
    SCOPED_TRACE(path);
    fs::remove(mark());
    RunPlayer(path);
    EXPECT_FALSE(fs::exists(mark()));
  }
}

// The library found by its full path needs one of its own, which the dynamic loader looks
// for by name along its library path. An empty or relative element of that path names the
// game folder, where a library of that name is planted: it never runs, and the one from the
// path's absolute folder is taken.
TEST_F(PxtoneLookup, ALibraryItNeedsIsNeverTakenFromTheGameFolder) {
  const fs::path system = base_.path() / "system";
  fs::create_directories(system);
  fs::copy_file(ORV_FAKE_PXTONE_NEEDING, system / "libpxtone.so");
  fs::copy_file(ORV_FAKE_DEPENDENCY, system / fs::path(ORV_FAKE_DEPENDENCY).filename());
  fs::copy_file(ORV_FAKE_DEPENDENCY_PLANTED,
                game() / fs::path(ORV_FAKE_DEPENDENCY_PLANTED).filename());
  fs::create_directories(game() / "lib");
  fs::copy_file(ORV_FAKE_DEPENDENCY_PLANTED,
                game() / "lib" / fs::path(ORV_FAKE_DEPENDENCY_PLANTED).filename());
  const fs::path planted = base_.path() / "planted-ran";
  const std::string s = system.string();
  for (std::string path : {":" + s, "/nowhere::" + s, ".:" + s, "lib:" + s, "./lib;" + s}) {
    SCOPED_TRACE(path);
    fs::remove(mark());
    fs::remove(planted);
    RunPlayer(path, {{"ORV_FAKE_DEPENDENCY_MARK", planted.string()}});
    EXPECT_TRUE(fs::exists(mark())) << "the library on the path was not loaded";
    EXPECT_FALSE(fs::exists(planted));
  }
}

TEST_F(PxtoneLookup, ALibraryInASystemFolderIsBoundByItsFullPath) {
  PlantLibrary(base_.path() / "system");
  InFolder in(base_.path());
  platform::SharedLibraries libraries(base_.path() / "program",
                                      {"system", "", base_.path() / "system"});
  void* module = libraries.Open("pxtone.dll");
  EXPECT_NE(module, nullptr);
  libraries.Close(module);
  EXPECT_TRUE(fs::exists(mark()));
}

// A folder given relative to the working directory is never tried, beside the program or
// among the system's.
TEST_F(PxtoneLookup, RelativeFoldersAreNeverTried) {
  PlantLibrary(base_.path() / "system");
  InFolder in(base_.path());
  platform::SharedLibraries libraries("system", {"system", "./system", ""});
  EXPECT_EQ(libraries.Open("pxtone.dll"), nullptr);
  EXPECT_FALSE(fs::exists(mark()));
}

struct FolderCase {
  const char* title;
  const char* searchPath;  // nullptr: unset
  bool secure;
  std::vector<std::string> folders;  // before the configuration's /etc/a, /etc/b and /lib, /usr/lib
};

std::ostream& operator<<(std::ostream& os, const FolderCase& c) { return os << c.title; }

class SystemFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SystemFolders, AreAbsoluteAndInTheLoadersOrder) {
  TempDir dir;
  std::ofstream(dir.path() / "ld.so.conf") << "# the loader's own\ninclude conf.d/*.conf\n"
                                           << "include ld.so.conf\n/etc/b\n";
  fs::create_directory(dir.path() / "conf.d");
  std::ofstream(dir.path() / "conf.d" / "one.conf") << "/etc/a # the first\nrelative/lib\n\n";
  const FolderCase& c = GetParam();
  std::vector<fs::path> want(c.folders.begin(), c.folders.end());
  for (const char* f : {"/etc/a", "/etc/b", "/lib", "/usr/lib"}) want.emplace_back(f);
  EXPECT_EQ(platform::LibraryFolders(c.searchPath, dir.path() / "ld.so.conf", c.secure), want);
}

INSTANTIATE_TEST_SUITE_P(
    LibraryPath, SystemFolders,
    ::testing::Values(
        FolderCase{"Unset", nullptr, false, {}},
        FolderCase{"EmptyElementsDropped", ":/opt/x::/opt/y:", false, {"/opt/x", "/opt/y"}},
        FolderCase{"RelativeElementsDropped", ".:lib:../lib:/opt/x", false, {"/opt/x"}},
        FolderCase{"EachFolderOnce", "/opt/x:/opt/x/:/opt/y/../x", false, {"/opt/x"}},
        FolderCase{"IgnoredWhenSecure", "/opt/x", true, {}}),
    ByTitle());

// What the start-up keeps of the loader's path before it starts again: its absolute
// elements, in their order; a path of only those needs no new start.
TEST(StartLibraryPath, KeepsOnlyTheAbsoluteElements) {
  const struct {
    const char* path;
    std::optional<std::string> kept;  // nothing: unchanged
  } cases[] = {
      {"/opt/x", std::nullopt},
      {"/opt/x:/opt/y", std::nullopt},
      {"/opt/x;/opt/y", std::nullopt},
      {"", std::nullopt},
      {":", ""},
      {":/opt/x", "/opt/x"},
      {"/opt/x:", "/opt/x"},
      {"/opt/x::/opt/y", "/opt/x:/opt/y"},
      {"/opt/x;;/opt/y", "/opt/x:/opt/y"},
      {".:lib:../lib:./lib", ""},
      {"lib:/opt/x;game", "/opt/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::AbsoluteLibraryPath(c.path), c.kept) << c.path;
}

TEST(ProgramDirectory, IsTheFolderOfTheRunningProgram) {
  EXPECT_TRUE(fs::exists(platform::ProgramDirectory() / "test_platform"));
}

}  // namespace
