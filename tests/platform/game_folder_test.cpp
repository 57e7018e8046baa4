/*
 * Checks how a GameFolder maps names from game data onto real files, and how text converts between
 * CP932 and UTF-8. Each folder test fills its own temporary directory, builds a GameFolder on it,
 * then passes names to Resolve, Open, ReadAll or WriteAll. The conversion test needs no files.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "harness/temp_dir.h"
#include "platform/files/files.h"
#include "platform/text/text_encoding.h"

namespace {

void Touch(const std::filesystem::path& p, const std::string& content = "x") {
  std::filesystem::create_directories(p.parent_path());
  // The unnamed stream is destroyed at the end of this statement, so the content is flushed and
  // closed before a test looks for the file.
  std::ofstream(p, std::ios::binary) << content;
}

}  // namespace

TEST(GameFolder, MatchesEachComponentWithoutCaseAndEitherSlash) {
  TempDir dir;
  Touch(dir.path() / "Data" / "Title.BMP");
  platform::GameFolder folder(dir.path());
  // In the last name, "x" does not exist on disk: the ".." after it cancels it, leaving
  // data\title.bmp.
  for (const char* name : {"data\\title.bmp", "DATA/TITLE.bmp", "Data\\Title.BMP",
                           "data//title.bmp", ".\\data\\title.bmp", "data\\x\\..\\title.bmp"}) {
    auto p = folder.Resolve(name);
    ASSERT_TRUE(p) << name;
    EXPECT_EQ(*p, dir.path() / "Data" / "Title.BMP") << name;
  }
}

TEST(GameFolder, DecodesCp932BeforeLookingAtSeparators) {
  TempDir dir;
  // "ソ" is 0x83 0x5C in CP932: its second byte is a backslash, which must not split the name.
  Touch(dir.path() / "ソ.txt");
  platform::GameFolder folder(dir.path());
  auto p = folder.Resolve("\x83\x5C.txt");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->filename().string(), "ソ.txt");
}

TEST(GameFolder, RefusesNamesThatLeaveTheFolder) {
  TempDir dir;
  Touch(dir.path() / "inside.txt");
  // This file really exists beside the folder, so the ".." names below can't fail merely because
  // nothing is there.
  Touch(dir.path().parent_path() / "outside-orv-test.txt");
  platform::GameFolder folder(dir.path());
  // "a\..\..\outside-orv-test.txt" goes one level down and two up, ending above the folder.
  for (const char* name :
       {"/etc/passwd", "\\etc\\passwd", "C:\\windows\\win.ini", "c:x", "..\\outside-orv-test.txt",
        "../outside-orv-test.txt", "a\\..\\..\\outside-orv-test.txt", "", "."}) {
    EXPECT_FALSE(folder.Resolve(name)) << name;
    EXPECT_FALSE(folder.Open(name)) << name;
    EXPECT_FALSE(folder.WriteAll(name, "x", 1)) << name;
  }
  std::filesystem::remove(dir.path().parent_path() / "outside-orv-test.txt");
}

TEST(GameFolder, WritesAndReadsBackWhole) {
  TempDir dir;
  platform::GameFolder folder(dir.path());
  const std::string data = "save data";
  ASSERT_TRUE(folder.WriteAll("SAVE1.DAT", data.data(), data.size()));
  std::vector<uint8_t> back;
  ASSERT_TRUE(folder.ReadAll("save1.dat", back));
  EXPECT_EQ(std::string(back.begin(), back.end()), data);
  // Writing again under another case reuses the existing file.
  ASSERT_TRUE(folder.WriteAll("save1.dat", "new", 3));
  // Read under the first spelling: a second file made beside SAVE1.DAT would leave the old "save
  // data" here.
  ASSERT_TRUE(folder.ReadAll("SAVE1.DAT", back));
  EXPECT_EQ(std::string(back.begin(), back.end()), "new");
  // A write does not create a missing parent folder; it fails.
  EXPECT_FALSE(folder.WriteAll("nofolder\\save.dat", "x", 1));
  EXPECT_FALSE(folder.ReadAll("missing.dat", back));
}

TEST(TextEncoding, ConvertsBothWaysAndReplacesBrokenBytes) {
  EXPECT_EQ(platform::Cp932ToUtf8("\x83\x5C\x83\x93"), "ソン");
  EXPECT_EQ(platform::Utf8ToCp932("ソン"), "\x83\x5C\x83\x93");
  EXPECT_EQ(platform::Cp932ToUtf8("ab"), "ab");
  // A lead byte at the end of the text has no trail byte.
  EXPECT_EQ(platform::Cp932ToUtf8("a\x83"), "a\xEF\xBF\xBD");
}
