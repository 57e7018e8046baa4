// Names from game data as the game folder holds them: Japanese names stored as UTF-8 or, in a
// folder unpacked without conversion, as their CP932 bytes, in any ASCII letter case; and
// each folder's entries read once and kept until the folder changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/temp_dir.h"
#include "platform/files/files.h"

namespace {

namespace fs = std::filesystem;

// CP932 bytes of a few characters, as a folder unpacked without conversion names them.
const std::string kPicture = "\x8A\x47";  // 絵
const std::string kA = "\x83\x41";        // ア: its second byte is the letter 'A'
const std::string kSo = "\x83\x5C";       // ソ: its second byte is a backslash

void Put(const fs::path& p, const std::string& content = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

size_t Entries(const fs::path& p) {
  return size_t(std::distance(fs::directory_iterator(p), fs::directory_iterator()));
}

struct NameCase {
  const char* what;
  std::vector<std::string> entries;  // files made in the folder, '/' between folders
  std::string asked;                 // the name as game data gives it (CP932)
  std::string found;                 // the entry it finds; empty: none
};

TEST(GameFolderNames, EachComponentIsFoundAsUtf8AndElseAsItsCp932Bytes) {
  const std::vector<NameCase> cases{
      {"CP932 bytes", {kPicture + ".bmp"}, kPicture + ".bmp", kPicture + ".bmp"},
      {"CP932 bytes in another case", {kPicture + ".bmp"}, kPicture + ".BMP", kPicture + ".bmp"},
      {"UTF-8 first", {"絵.bmp", kPicture + ".bmp"}, kPicture + ".bmp", "絵.bmp"},
      {"UTF-8 in another case before CP932 bytes",
       {"絵.BMP", kPicture + ".bmp"},
       kPicture + ".bmp",
       "絵.BMP"},
      {"a CP932 folder", {kPicture + "/a.bmp"}, kPicture + "\\A.BMP", kPicture + "/a.bmp"},
      {"a UTF-8 folder holding a CP932 file",
       {"絵/" + kPicture + ".bmp"},
       kPicture + "\\" + kPicture + ".bmp",
       "絵/" + kPicture + ".bmp"},
      {"a second byte that is a backslash", {kSo + "/b.txt"}, kSo + "\\b.txt", kSo + "/b.txt"},
      {"a second byte that is a letter keeps its case", {"\x83\x61.bmp"}, kA + ".bmp", ""},
      {"ASCII letters after a character fold", {kA + "Ab.bmp"}, kA + "aB.BMP", kA + "Ab.bmp"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& e : c.entries) Put(dir.path() / e, e);
    platform::GameFolder folder(dir.path());
    auto where = folder.Resolve(c.asked);
    std::vector<uint8_t> bytes;
    bool read = folder.ReadAll(c.asked, bytes);
    if (c.found.empty()) {
      EXPECT_FALSE(where);
      EXPECT_FALSE(read);
      continue;
    }
    ASSERT_TRUE(where);
    EXPECT_EQ(*where, dir.path() / c.found);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.found);
  }
}

struct WriteCase {
  const char* what;
  std::vector<std::string> entries;
  std::string written;   // the name game data writes (CP932)
  std::string replaced;  // the entry that then holds the new data
  size_t beside;         // entries of its folder afterwards
};

TEST(GameFolderNames, AWriteReplacesTheFileOfThatNameInItsFormElseWritesUtf8) {
  const std::vector<WriteCase> cases{
      {"none yet", {}, kPicture + ".dat", "絵.dat", 1},
      {"stored as CP932 bytes", {kPicture + ".dat"}, kPicture + ".DAT", kPicture + ".dat", 1},
      {"stored as UTF-8", {"絵.Dat"}, kPicture + ".dat", "絵.Dat", 1},
      {"stored both ways", {kPicture + ".dat", "絵.dat"}, kPicture + ".dat", "絵.dat", 2},
      {"new in a CP932 folder",
       {kPicture + "/old.txt"},
       kPicture + "\\" + kPicture + ".dat",
       kPicture + "/絵.dat",
       2},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& e : c.entries) Put(dir.path() / e, "old");
    platform::GameFolder folder(dir.path());
    ASSERT_TRUE(folder.WriteAll(c.written, "new", 3));
    EXPECT_EQ(Slurp(dir.path() / c.replaced), "new");
    EXPECT_EQ(Entries((dir.path() / c.replaced).parent_path()), c.beside);
    std::vector<uint8_t> back;
    ASSERT_TRUE(folder.ReadAll(c.written, back));
    EXPECT_EQ(std::string(back.begin(), back.end()), "new");
  }
}

// Counts the whole-folder reads a folder makes.
struct ReadCounter {
  explicit ReadCounter(platform::GameFolder& folder) {
    folder.SetResolveStepHook([this](platform::ResolveStep s) {
      if (s == platform::ResolveStep::FolderRead) ++reads;
    });
  }
  int reads = 0;
};

std::string PictureName(int i) { return "Pic" + std::to_string(1000 + i) + ".BMP"; }

TEST(GameFolderEntries, EachFolderIsReadOnceWhateverTheCaseAndTheLinks) {
  TempDir dir;
  for (int i = 0; i < 40; ++i) Put(dir.path() / "Pics" / PictureName(i), PictureName(i));
  // A link whose target walks the same folders up and down many times, within the limits.
  fs::create_symlink("PICS/../PICS/../PICS/../PICS/../PICS/../PICS/..", dir.path() / "up");
  platform::GameFolder folder(dir.path());
  ReadCounter count(folder);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 40; ++i) {
      std::string lower = PictureName(i);
      for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(folder.ReadAll("pics\\" + lower, bytes)) << lower;
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), PictureName(i));
      ASSERT_TRUE(folder.Open("UP\\pics\\" + lower)) << lower;
    }
  }
  EXPECT_EQ(count.reads, 2);  // the game folder and its picture folder, once each
}

TEST(GameFolderEntries, TheKeptEntriesOfAFolderAreDroppedWhenThePlayerWritesInIt) {
  TempDir dir;
  Put(dir.path() / "Data" / "Title.bmp");
  Put(dir.path() / "Other" / "Keep.bmp");
  platform::GameFolder folder(dir.path());
  ReadCounter count(folder);
  ASSERT_TRUE(folder.Open("DATA\\TITLE.BMP"));
  ASSERT_TRUE(folder.Open("OTHER\\KEEP.BMP"));
  EXPECT_EQ(count.reads, 3);
  EXPECT_FALSE(folder.Open("data\\save1.dat"));

  // A save written under one case is found by another, and written again in place.
  ASSERT_TRUE(folder.WriteAll("data\\SAVE1.DAT", "one", 3));
  std::vector<uint8_t> back;
  ASSERT_TRUE(folder.ReadAll("DATA\\save1.dat", back));
  EXPECT_EQ(std::string(back.begin(), back.end()), "one");
  ASSERT_TRUE(folder.WriteAll("Data\\Save1.Dat", "two", 3));
  EXPECT_EQ(Slurp(dir.path() / "Data" / "SAVE1.DAT"), "two");
  EXPECT_EQ(Entries(dir.path() / "Data"), 2u);
  ASSERT_TRUE(folder.ReadAll("data\\save1.DAT", back));
  EXPECT_EQ(std::string(back.begin(), back.end()), "two");
  // The folder that was not written in keeps its entries.
  const int reads = count.reads;
  ASSERT_TRUE(folder.Open("other\\keep.bmp"));
  EXPECT_EQ(count.reads, reads);
}

TEST(GameFolderEntries, AFolderChangedByAnotherProgramIsReadAgain) {
  TempDir dir;
  Put(dir.path() / "Data" / "Title.bmp");
  platform::GameFolder folder(dir.path());
  ASSERT_TRUE(folder.Open("data\\title.bmp"));
  EXPECT_FALSE(folder.Open("data\\added.bmp"));
  Put(dir.path() / "Data" / "Added.bmp");
  fs::remove(dir.path() / "Data" / "Title.bmp");
  // The folder's time as a later change gives it, whatever the clock's granularity.
  struct stat st;
  ASSERT_EQ(stat((dir.path() / "Data").c_str(), &st), 0);
  timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_sec += 5;
  ASSERT_EQ(utimensat(AT_FDCWD, (dir.path() / "Data").c_str(), times, 0), 0);
  EXPECT_TRUE(folder.Open("data\\added.bmp"));
  EXPECT_FALSE(folder.Open("data\\title.bmp"));
}

}  // namespace
