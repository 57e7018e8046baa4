// Symbolic links met while resolving a name from game data: links that stay inside the game
// folder work, links that lead out of it are refused, and nothing outside is read or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

std::string ReadText(const platform::GameFolder& folder, const char* name, bool& ok) {
  std::vector<uint8_t> bytes;
  ok = folder.ReadAll(name, bytes);
  return {bytes.begin(), bytes.end()};
}

// A game folder and, beside it, a folder that stands for everything outside; every case runs
// with the kernel's beneath-resolution and with the walk that stands in for it.
class GameFolderLinks : public ::testing::TestWithParam<platform::BeneathOpen> {
 protected:
  void SetUp() override {
    platform::SetBeneathOpen(GetParam());
    fs::create_directories(game());
    fs::create_directories(outside());
    Put(outside() / "victim.txt", "outside");
  }
  void TearDown() override { platform::SetBeneathOpen(platform::BeneathOpen::Kernel); }
  fs::path game() const { return base_.path() / "game"; }
  fs::path outside() const { return base_.path() / "outside"; }
  platform::GameFolder folder() const { return platform::GameFolder(game()); }

  TempDir base_;
};

TEST_P(GameFolderLinks, APlantedTemporaryNameDoesNotRedirectASave) {
  fs::create_symlink(outside() / "victim.txt", game() / "save1.dat.part");
  const std::string data = "new save";
  ASSERT_TRUE(folder().WriteAll("save1.dat", data.data(), data.size()));
  EXPECT_EQ(Slurp(outside() / "victim.txt"), "outside");
  EXPECT_EQ(Slurp(game() / "save1.dat"), data);
  EXPECT_FALSE(fs::is_symlink(game() / "save1.dat"));
}

TEST_P(GameFolderLinks, AFolderLinkLeadingOutIsRefusedForWritingAndReading) {
  fs::create_symlink(outside(), game() / "sub");
  fs::create_symlink("../outside", game() / "up");
  for (const char* name : {"sub\\save1.dat", "up\\save1.dat", "SUB/save1.dat"}) {
    EXPECT_FALSE(folder().WriteAll(name, "x", 1)) << name;
    bool ok = true;
    ReadText(folder(), (std::string(name, 4) + "victim.txt").c_str(), ok);
    EXPECT_FALSE(ok) << name;
  }
  EXPECT_FALSE(fs::exists(outside() / "save1.dat"));
  EXPECT_EQ(std::distance(fs::directory_iterator(outside()), fs::directory_iterator()), 1);
  EXPECT_EQ(Slurp(outside() / "victim.txt"), "outside");
}

TEST_P(GameFolderLinks, ALinkToTheSystemFolderDoesNotReadItsFiles) {
  fs::create_symlink("/etc", game() / "etc");
  bool ok = true;
  ReadText(folder(), "etc\\passwd", ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(folder().Resolve("etc\\passwd"));
  EXPECT_FALSE(folder().Resolve("etc"));
}

TEST_P(GameFolderLinks, AFileLinkLeadingOutIsNeitherReadNorReplaced) {
  fs::create_symlink(outside() / "victim.txt", game() / "save2.dat");
  fs::create_symlink("../outside/victim.txt", game() / "save3.dat");
  for (const char* name : {"save2.dat", "save3.dat"}) {
    bool ok = true;
    ReadText(folder(), name, ok);
    EXPECT_FALSE(ok) << name;
    EXPECT_FALSE(folder().WriteAll(name, "x", 1)) << name;
  }
  EXPECT_EQ(Slurp(outside() / "victim.txt"), "outside");
  EXPECT_TRUE(fs::is_symlink(game() / "save2.dat"));
}

TEST_P(GameFolderLinks, LinksThatStayInsideKeepWorking) {
  Put(game() / "Data" / "Title.txt", "title");
  Put(game() / "top.txt", "top");
  fs::create_symlink("Data", game() / "alias");
  fs::create_symlink("Data/Title.txt", game() / "title.lnk");
  fs::create_symlink("../top.txt", game() / "Data" / "up.txt");
  fs::create_symlink("./Data/../Data", game() / "again");
  struct Case {
    const char* name;
    const char* content;
  };
  for (Case c :
       {Case{"alias\\title.txt", "title"}, Case{"TITLE.LNK", "title"}, Case{"data\\up.txt", "top"},
        Case{"again\\alias.txt", nullptr}, Case{"again\\Title.txt", "title"}}) {
    bool ok = false;
    std::string text = ReadText(folder(), c.name, ok);
    EXPECT_EQ(ok, c.content != nullptr) << c.name;
    if (c.content) {
      EXPECT_EQ(text, c.content) << c.name;
    }
  }
  // A save through a folder link lands in the real folder; one through a file link replaces
  // the file it names and keeps the link.
  ASSERT_TRUE(folder().WriteAll("alias\\save1.dat", "a", 1));
  EXPECT_EQ(Slurp(game() / "Data" / "save1.dat"), "a");
  ASSERT_TRUE(folder().WriteAll("title.lnk", "b", 1));
  EXPECT_EQ(Slurp(game() / "Data" / "Title.txt"), "b");
  EXPECT_TRUE(fs::is_symlink(game() / "title.lnk"));
}

TEST_P(GameFolderLinks, ALinkLoopResolvesToNothing) {
  fs::create_symlink("b", game() / "a");
  fs::create_symlink("a", game() / "b");
  bool ok = true;
  ReadText(folder(), "a", ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(folder().WriteAll("a", "x", 1));
  EXPECT_FALSE(folder().WriteAll("a\\x.dat", "x", 1));
}

TEST_P(GameFolderLinks, AChainOfLinksIsFollowedAsFarAsTheKernelWouldAndNoFurther) {
  Put(game() / "end.txt", "end");
  struct Case {
    int links;
    bool resolves;
  };
  for (Case c : {Case{1, true}, Case{40, true}, Case{41, false}, Case{200, false}}) {
    const std::string first = "chain" + std::to_string(c.links) + "_";
    for (int i = 0; i < c.links; ++i) {
      std::string to = i + 1 < c.links ? first + std::to_string(i + 1) : "end.txt";
      fs::create_symlink(to, game() / (first + std::to_string(i)));
    }
    bool ok = false;
    std::string text = ReadText(folder(), (first + "0").c_str(), ok);
    EXPECT_EQ(ok, c.resolves) << c.links;
    if (c.resolves) {
      EXPECT_EQ(text, "end") << c.links;
    }
    EXPECT_EQ(folder().WriteAll(first + "0", "new", 3), c.resolves) << c.links;
    if (c.resolves) Put(game() / "end.txt", "end");
  }
  EXPECT_EQ(Slurp(game() / "end.txt"), "end");
}

// Relative links that wander up and down: each is short work for the kernel but many steps
// for a walk that looks every component up. Beyond a few hundred steps a name is refused, and
// the walk stops there instead of going on through the rest of the chain.
TEST_P(GameFolderLinks, ANameThatTakesTooManyStepsIsRefusedEarly) {
  Put(game() / "d" / "end.txt", "end");
  auto wander = [](int times, const std::string& to) {
    std::string target;
    for (int i = 0; i < times; ++i) target += "d/../";
    return target + to;
  };
  fs::create_symlink(wander(20, "d/end.txt"), game() / "near");
  for (int i = 0; i < 40; ++i)
    fs::create_symlink(wander(700, i + 1 < 40 ? "far" + std::to_string(i + 1) : "d/end.txt"),
                       game() / ("far" + std::to_string(i)));
  bool ok = false;
  EXPECT_EQ(ReadText(folder(), "near", ok), "end");
  EXPECT_TRUE(ok);

  platform::GameFolder far(game());
  int steps = 0;
  far.SetResolveStepHook([&](platform::ResolveStep s) {
    if (s == platform::ResolveStep::Component) ++steps;
  });
  for (const char* name : {"far0", "far39", "d\\..\\far0"}) {
    steps = 0;
    EXPECT_FALSE(far.Open(name)) << name;
    EXPECT_LE(steps, 1000) << name;
    EXPECT_FALSE(far.WriteAll(name, "x", 1)) << name;
    EXPECT_FALSE(far.Resolve(name)) << name;
  }
  EXPECT_EQ(Slurp(game() / "d" / "end.txt"), "end");
}

TEST_P(GameFolderLinks, AnOpenFileStaysTheFileThatWasOpened) {
  Put(game() / "tune.ogg", "tune");
  auto file = folder().Open("TUNE.OGG");
  ASSERT_TRUE(file);
  // The name is then made to point elsewhere; what an outside library opens does not change.
  fs::remove(game() / "tune.ogg");
  fs::create_symlink(outside() / "victim.txt", game() / "tune.ogg");
  EXPECT_EQ(Slurp(file->OpenName()), "tune");
  std::FILE* stream = file->ToStream();
  ASSERT_NE(stream, nullptr);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, stream), 4u);
  EXPECT_STREQ(text, "tune");
  std::fclose(stream);
  EXPECT_FALSE(folder().Open("tune.ogg"));
}

INSTANTIATE_TEST_SUITE_P(Open, GameFolderLinks,
                         ::testing::Values(platform::BeneathOpen::Kernel,
                                           platform::BeneathOpen::Walk),
                         [](const auto& info) {
                           return info.param == platform::BeneathOpen::Kernel ? "Kernel" : "Walk";
                         });

}  // namespace
