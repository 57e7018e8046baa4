// Saves under hostile conditions: names as long as the file system allows, a file-size limit
// that the save runs into, and the temporaries that saves killed half-way left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "harness/temp_dir.h"
#include "platform/files/files.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Sets the time of last change `seconds` into the past.
void Age(const fs::path& p, int seconds) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

TEST(GameFolderWrites, SaveNamesUpToTheFileSystemsLimitWork) {
  for (size_t length : {size_t(1), size_t(200), size_t(226), size_t(250), size_t(255)}) {
    TempDir dir;
    platform::GameFolder folder(dir.path());
    const std::string name = std::string(length - 1, 's') + "d";
    const std::string data = "save of " + std::to_string(length);
    ASSERT_TRUE(folder.WriteAll(name, data.data(), data.size())) << length;
    EXPECT_EQ(Slurp(dir.path() / name), data) << length;
    ASSERT_TRUE(folder.WriteAll(name, "again", 5)) << length;
    EXPECT_EQ(Slurp(dir.path() / name), "again") << length;
    EXPECT_EQ(Entries(dir.path()), std::set<std::string>{name}) << length;
  }
  // One byte more is no valid name, and leaves nothing behind.
  TempDir dir;
  platform::GameFolder folder(dir.path());
  EXPECT_FALSE(folder.WriteAll(std::string(256, 's'), "x", 1));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// In a child process: a 64 KB save under a 4 KB limit; exits 0 when the save reported failure.
void SaveUnderFileSizeLimit(const fs::path& dir) {
  signal(SIGXFSZ, SIG_DFL);  // as a fresh process has it
  rlimit limit{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  platform::GameFolder folder(dir);
  std::vector<uint8_t> big(64 * 1024, 7);
  bool written = folder.WriteAll("save1.dat", big.data(), big.size());
  std::_Exit(written ? 1 : 0);
}

TEST(GameFolderWrites, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
  TempDir dir;
  Put(dir.path() / "save1.dat", "old save");
  EXPECT_EXIT(SaveUnderFileSizeLimit(dir.path()), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Slurp(dir.path() / "save1.dat"), "old save");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"save1.dat"});
}

// The name a write of `target` gives its temporary, seen while the write runs.
std::string TemporaryOf(const fs::path& dir, const std::string& target) {
  platform::GameFolder folder(dir);
  std::string seen;
  folder.SetWriteStepHook([&](platform::WriteStep s) {
    if (s != platform::WriteStep::Write) return true;
    for (const auto& name : Entries(dir))
      if (name != target && name.front() == '.') seen = name;
    return false;  // nothing needs writing
  });
  folder.WriteAll(target, "x", 1);
  return seen;
}

// Another temporary of the same form: the given one with its last hex digits replaced.
std::string Sibling(const std::string& temporary, const std::string& digits) {
  size_t at = temporary.rfind('.');
  return temporary.substr(0, at - digits.size()) + digits + temporary.substr(at);
}

TEST(GameFolderWrites, StaleTemporariesOfOurOwnAreRemovedAndNothingElse) {
  TempDir dir;
  const std::string mine = TemporaryOf(dir.path(), "save1.dat");
  const std::string other = TemporaryOf(dir.path(), "save2.dat");
  ASSERT_FALSE(mine.empty());
  ASSERT_NE(mine, other);
  ASSERT_LE(mine.size(), 40u);
  ASSERT_TRUE(fs::is_empty(dir.path()));
  Put(dir.path() / "keep.txt", "keep");

  enum class Kind { File, Link, Folder, OtherUser };
  struct Case {
    std::string name;
    Kind kind;
    int age;          // seconds since it was last written
    bool beforeSave;  // still there after a save of save1.dat
    bool afterStart;  // still there after the next start
  };
  const std::vector<Case> cases = {
      {Sibling(mine, "0000"), Kind::File, 120, false, false},
      {Sibling(mine, "1111"), Kind::File, 5, true, true},  // another copy may be saving
      {Sibling(other, "2222"), Kind::File, 120, true, false},
      {Sibling(mine, "3333"), Kind::Link, 120, true, true},
      {Sibling(mine, "4444"), Kind::Folder, 120, true, true},
      {Sibling(mine, "5555"), Kind::OtherUser, 120, true, true},
      {Sibling(mine, "AAAA"), Kind::File, 120, true, true},
      {Sibling(mine, "6666") + "x", Kind::File, 120, true, true},
      {"x" + Sibling(mine, "7777"), Kind::File, 120, true, true},
      {mine.substr(0, mine.size() - 5) + ".tmp", Kind::File, 120, true, true},
  };
  platform::GameFolder folder(dir.path());  // started before the temporaries were left
  for (const Case& c : cases) {
    const fs::path p = dir.path() / c.name;
    switch (c.kind) {
      case Kind::File:
      case Kind::OtherUser:
        Put(p, "temporary");
        break;
      case Kind::Link:
        fs::create_symlink("keep.txt", p);
        break;
      case Kind::Folder:
        fs::create_directories(p);
        break;
    }
    // Only a privileged test can make another user's file; otherwise the case drops out.
    if (c.kind == Kind::OtherUser && chown(p.c_str(), 4321, 4321) != 0) fs::remove(p);
    if (fs::exists(fs::symlink_status(p))) Age(p, c.age);
  }
  auto present = [&](const Case& c) { return fs::exists(fs::symlink_status(dir.path() / c.name)); };
  std::vector<bool> made;
  for (const Case& c : cases) made.push_back(present(c));

  ASSERT_TRUE(folder.WriteAll("save1.dat", "save", 4));
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(present(cases[i]), made[i] && cases[i].beforeSave) << cases[i].name;

  platform::GameFolder next(dir.path());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(present(cases[i]), made[i] && cases[i].afterStart) << cases[i].name;
  EXPECT_EQ(Slurp(dir.path() / "keep.txt"), "keep");
  EXPECT_EQ(Slurp(dir.path() / "save1.dat"), "save");
}

}  // namespace
