// The game folder is held from the start: what is read and written stays in that very folder
// when its path, or a folder inside it, is swapped for something else while the player runs;
// and only regular files are ever handed out for reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "harness/harness.h"
#include "harness/temp_dir.h"
#include "platform/files/files.h"
#include "platform/sdl/relaunch.h"
#include "save/save_state.h"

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

std::string ReadThrough(platform::GameFile& file) {
  std::string text;
  char chunk[256];
  ssize_t n;
  while ((n = read(file.Fd(), chunk, sizeof chunk)) > 0) text.append(chunk, size_t(n));
  return text;
}

// A game folder and, beside it, a folder that stands for everything outside; every case runs
// with the kernel's beneath-resolution and with the walk that stands in for it.
class HeldGameFolder : public ::testing::TestWithParam<platform::BeneathOpen> {
 protected:
  void SetUp() override {
    platform::SetBeneathOpen(GetParam());
    fs::create_directories(game());
    Put(outside() / "victim.txt", "outside");
    Put(outside() / "a.bmp", "outside");
  }
  void TearDown() override { platform::SetBeneathOpen(platform::BeneathOpen::Kernel); }
  fs::path game() const { return base_.path() / "game"; }
  fs::path outside() const { return base_.path() / "outside"; }
  size_t OutsideEntries() const {
    return size_t(std::distance(fs::directory_iterator(outside()), fs::directory_iterator()));
  }

  TempDir base_;
};

// How the folder's path is taken over after start-up.
enum class PathSwap { LinkToOutside, FreshFolder };

TEST_P(HeldGameFolder, SavesStayInTheFolderOpenedAtStartWhenItsPathIsSwapped) {
  for (PathSwap swap : {PathSwap::LinkToOutside, PathSwap::FreshFolder}) {
    SCOPED_TRACE(swap == PathSwap::LinkToOutside ? "link to outside" : "fresh folder");
    fs::remove_all(game());
    fs::remove_all(base_.path() / "moved");
    Put(game() / "save1.dat", "old save");
    platform::GameFolder folder(game());

    fs::rename(game(), base_.path() / "moved");
    if (swap == PathSwap::LinkToOutside)
      fs::create_symlink(outside(), game());
    else
      fs::create_directories(game());

    ASSERT_TRUE(folder.WriteAll("save2.dat", "new save", 8));
    std::vector<uint8_t> back;
    ASSERT_TRUE(folder.ReadAll("save1.dat", back));
    EXPECT_EQ(std::string(back.begin(), back.end()), "old save");
    EXPECT_EQ(Slurp(base_.path() / "moved" / "save2.dat"), "new save");
    EXPECT_FALSE(folder.Open("victim.txt"));
    EXPECT_EQ(OutsideEntries(), 2u);
    if (swap == PathSwap::FreshFolder) {
      EXPECT_TRUE(fs::is_empty(game()));
    }
    if (swap == PathSwap::LinkToOutside) fs::remove(game());
  }
}

// A folder of the game is swapped for a link to the outside at one exact step of resolving a
// name: at each component walked, or once the name has been checked. Whatever is opened then
// is the game's own file or nothing, and a save lands inside or fails.
TEST_P(HeldGameFolder, AFolderSwappedForALinkDuringResolutionIsNeverReadOutside) {
  Put(game() / "pics" / "a.bmp", "inside");
  int components = 0;
  {
    platform::GameFolder folder(game());
    folder.SetResolveStepHook([&](platform::ResolveStep s) {
      if (s == platform::ResolveStep::Component) ++components;
    });
    ASSERT_TRUE(folder.Open("PICS\\A.BMP"));
  }
  ASSERT_GE(components, 2);

  struct Point {
    platform::ResolveStep step;
    int nth;  // which occurrence of the step
  };
  std::vector<Point> points{{platform::ResolveStep::Checked, 1}};
  for (int i = 1; i <= components; ++i) points.push_back({platform::ResolveStep::Component, i});
  for (const Point& at : points) {
    SCOPED_TRACE(testing::Message()
                 << (at.step == platform::ResolveStep::Checked ? "checked" : "component ")
                 << at.nth);
    platform::GameFolder folder(game());
    int seen = 0;
    bool swapped = false;
    folder.SetResolveStepHook([&](platform::ResolveStep s) {
      if (s != at.step || ++seen != at.nth || swapped) return;
      fs::rename(game() / "pics", game() / "pics.old");
      fs::create_symlink(outside(), game() / "pics");
      swapped = true;
    });
    auto undo = [&] {
      if (!swapped) return;
      fs::remove(game() / "pics");
      fs::rename(game() / "pics.old", game() / "pics");
      swapped = false;
      seen = 0;
    };

    if (auto file = folder.Open("pics\\a.bmp")) {
      EXPECT_EQ(ReadThrough(*file), "inside");
    }
    EXPECT_TRUE(swapped);
    undo();

    std::vector<uint8_t> bytes;
    if (folder.ReadAll("pics\\a.bmp", bytes)) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "inside");
    }
    undo();

    if (folder.WriteAll("pics\\save1.dat", "save", 4)) {
      EXPECT_EQ(Slurp(game() / "pics.old" / "save1.dat"), "save");
    }
    EXPECT_TRUE(swapped);
    undo();
    fs::remove(game() / "pics" / "save1.dat");

    EXPECT_EQ(OutsideEntries(), 2u);
    EXPECT_EQ(Slurp(outside() / "a.bmp"), "outside");
  }
}

// What sits where a picture should be, and would block or mislead a reader opening it.
enum class Special { Fifo, Socket, Folder, Device };

TEST_P(HeldGameFolder, OnlyRegularFilesAreOpenedAndNothingBlocks) {
  for (Special kind : {Special::Fifo, Special::Socket, Special::Folder, Special::Device}) {
    const fs::path where = game() / "title.bmp";
    fs::remove_all(where);
    int sock = -1;
    switch (kind) {
      case Special::Device:
        // The null device's node, made inside the game folder (only where nodes can be made).
        if (mknod(where.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) continue;
        break;
      case Special::Fifo:
        ASSERT_EQ(mkfifo(where.c_str(), 0600), 0);
        break;
      case Special::Socket: {
        sock = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(sock, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        ASSERT_LT(where.string().size(), sizeof addr.sun_path);
        std::strcpy(addr.sun_path, where.c_str());
        ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(sock, 1), 0);
        break;
      }
      case Special::Folder:
        fs::create_directories(where);
        break;
    }
    platform::GameFolder folder(game());
    auto opened = std::async(std::launch::async, [&] { return bool(folder.Open("TITLE.BMP")); });
    if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "the open waits on what is there";
      close(open(where.c_str(), O_RDWR));  // lets a blocked open of a pipe go on
    }
    EXPECT_FALSE(opened.get()) << int(kind);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(folder.ReadAll("title.bmp", bytes)) << int(kind);
    if (sock >= 0) close(sock);
  }
}

// The thread's current system call as the kernel reports it: its number, or -1 while it runs.
long CurrentCall(pid_t thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long call = -1;
  if (!(in >> call)) return -1;
  return call;
}

// A pipe named by game data is not even opened for its check: a program waiting to write into
// it, which any reader's open would let go on, keeps waiting.
TEST_P(HeldGameFolder, APipeNamedByGameDataIsNotOpenedToCheckIt) {
  const fs::path where = game() / "title.bmp";
  ASSERT_EQ(mkfifo(where.c_str(), 0600), 0);
  std::atomic<pid_t> writerThread{0};
  auto writer = std::async(std::launch::async, [&] {
    writerThread = gettid();
    int fd = open(where.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
    if (fd >= 0) close(fd);
  });
  // Until the writer waits in its open (or, where the kernel does not say, a while).
  for (int i = 0; i < 500; ++i) {
    pid_t t = writerThread;
    if (t != 0 && CurrentCall(t) == SYS_openat) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  platform::GameFolder folder(game());
  EXPECT_FALSE(folder.Open("TITLE.BMP"));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(folder.ReadAll("title.bmp", bytes));
  EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "the pipe was opened";
  int reader = open(where.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // lets the writer go
  writer.get();
  if (reader >= 0) close(reader);
}

// The whole player: its game folder's path is taken over by a link once it runs; its saves
// still go into the folder it started in.
TEST(GameFolderHeld, ARunningGameSavesIntoItsOwnFolderAfterItsPathIsSwapped) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning());
  TempDir outside;
  const fs::path path = h.folder();
  const fs::path moved = path.string() + ".moved";
  fs::rename(path, moved);
  fs::create_symlink(outside.path(), path);

  EXPECT_EQ(SaveState(h.engine(), "save1.dat"), 1);
  EXPECT_EQ(LoadState(h.engine(), "save1.dat"), 1);
  EXPECT_TRUE(fs::is_regular_file(moved / "save1.dat"));
  EXPECT_TRUE(fs::is_empty(outside.path()));

  fs::remove(path);
  fs::rename(moved, path);
}

INSTANTIATE_TEST_SUITE_P(Open, HeldGameFolder,
                         ::testing::Values(platform::BeneathOpen::Kernel,
                                           platform::BeneathOpen::Walk),
                         [](const auto& info) {
                           return info.param == platform::BeneathOpen::Kernel ? "Kernel" : "Walk";
                         });

}  // namespace
