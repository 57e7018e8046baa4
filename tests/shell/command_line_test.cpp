// The player's command line: which word names the game folder, and what the player does when
// that folder cannot be the game's.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "harness/case_names.h"
#include "harness/run_program.h"
#include "harness/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct WordsCase {
  const char* title;
  std::vector<std::string> words;
  std::optional<std::string> folder;
  std::string arguments;
  bool fails;
  // The word the one warning names; empty: no warning.
  std::string warns = "";
};

std::ostream& operator<<(std::ostream& os, const WordsCase& c) { return os << c.title; }

class CommandWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(CommandWords, NameTheFolderAndKeepTheOptions) {
  const WordsCase& c = GetParam();
  PlayerCommandLine line = ReadPlayerCommandLine(c.words);
  EXPECT_EQ(line.folder, c.folder);
  EXPECT_EQ(line.arguments, c.arguments);
  EXPECT_EQ(!line.error.empty(), c.fails) << line.error;
  if (c.warns.empty()) {
    EXPECT_TRUE(line.warnings.empty()) << line.warnings.front();
  } else {
    ASSERT_EQ(line.warnings.size(), 1u);
    EXPECT_NE(line.warnings[0].find(c.warns), std::string::npos) << line.warnings[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Player, CommandWords,
    ::testing::Values(
        WordsCase{"Nothing", {}, std::nullopt, "", false},
        WordsCase{"FolderAlone", {"game"}, "game", "", false},
        WordsCase{"FolderFirst", {"game", "-wm", "window"}, "game", "-wm window", false},
        WordsCase{"OptionsFirst",
                  {"-wm", "window", "-nostop", "game"},
                  "game",
                  "-wm window -nostop",
                  false},
        WordsCase{"FolderBetween",
                  {"-color", "16", "game", "-vs", "50"},
                  "game",
                  "-color 16 -vs 50",
                  false},
        WordsCase{"EveryValueTaken",
                  {"-ws", "novsync", "-va", "0.5", "-vs", "-3", "-wm", "wq", "g"},
                  "g",
                  "-ws novsync -va 0.5 -vs -3 -wm wq",
                  false},
        WordsCase{
            "OptionsAlone", {"-wm", "full", "-reload"}, std::nullopt, "-wm full -reload", false},
        // A relaunch passes options only: a folder of the game named like one of them never
        // takes the new process there, unless written as a path.
        WordsCase{"AnOptionWordIsNeverTheFolder",
                  {"-reload", "-nostop"},
                  std::nullopt,
                  "-reload -nostop",
                  false},
        WordsCase{"AFolderNamedLikeAnOption", {"./-reload"}, "./-reload", "", false},
        WordsCase{"EveryWordOptionTaken",
                  {"-reload", "-novsync", "-sleep0", "-nosleep", "-nostop", "-no3d", "g"},
                  "g",
                  "-reload -novsync -sleep0 -nosleep -nostop -no3d",
                  false},
        WordsCase{"TheRelaunchsOwnLine",
                  {"-reload", "-wm", "w2", "-color", "32", "-ws", "vsync", "-nostop", "-vs", "50",
                   "-va", "90"},
                  std::nullopt,
                  "-reload -wm w2 -color 32 -ws vsync -nostop -vs 50 -va 90",
                  false},
        // The word after an option that takes a value is that value, known or not, and
        // never the game folder: the start-up finds what it knows and ignores the rest.
        WordsCase{"AnUnknownColour", {"-color", "24"}, std::nullopt, "-color 24", false, "24"},
        WordsCase{"AnUnknownSync", {"-ws", "off"}, std::nullopt, "-ws off", false, "off"},
        WordsCase{"AModeLongerThanItsWord",
                  {"-wm", "window2"},
                  std::nullopt,
                  "-wm window2",
                  false,
                  "window2"},
        WordsCase{"AModeWrittenOut",
                  {"-wm", "fullscreen"},
                  std::nullopt,
                  "-wm fullscreen",
                  false,
                  "fullscreen"},
        WordsCase{"AWordIsAModesValue", {"-wm", "game"}, std::nullopt, "-wm game", false, "game"},
        WordsCase{"AWordIsAVolumesValue", {"-vs", "game"}, std::nullopt, "-vs game", false, "game"},
        WordsCase{"AnUnknownValueBeforeTheFolder",
                  {"-color", "24", "game"},
                  "game",
                  "-color 24",
                  false,
                  "24"},
        // An option word is never a value: the option before it has none.
        WordsCase{"AVolumeWithoutANumber",
                  {"-vs", "-va", "50"},
                  std::nullopt,
                  "-vs -va 50",
                  false,
                  "-vs"},
        WordsCase{
            "AModeWithoutAValue", {"-wm", "-reload", "game"}, "game", "-wm -reload", false, "-wm"},
        WordsCase{"AValueOptionEndsTheLine", {"game", "-ws"}, "game", "-ws", false, "-ws"},
        WordsCase{"AnUnknownOption", {"-fast", "game"}, "game", "-fast", false, "-fast"},
        WordsCase{
            "BlankKeepsItsQuotes", {"-wm", "window", "my game"}, "my game", "-wm window", false},
        WordsCase{"TwoFolders", {"game", "other"}, "game", "", true}),
    ByTitle());

TEST(GameFolder, ProblemsAreNamed) {
  TempDir dir;
  std::ofstream(dir.path() / "file") << "x";
  fs::create_directory(dir.path() / "game");
  EXPECT_EQ(GameFolderProblem((dir.path() / "game").string()), std::nullopt);
  EXPECT_EQ(GameFolderProblem((dir.path() / "missing").string()), "no such folder");
  EXPECT_EQ(GameFolderProblem((dir.path() / "file").string()), "not a folder");
  EXPECT_EQ(GameFolderProblem((dir.path() / "file" / "x").string()), "not a folder");
}

// The player itself, as a user starts it. The working directory holds a game of its own,
// which a folder that cannot be used must never fall back to.
class PlayerStart : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(base_.path() / "empty");
    std::ofstream(base_.path() / "file") << "x";
  }
  ProgramRun Start(std::vector<std::string> args) {
    ProgramStart how;
    how.args = std::move(args);
    how.directory = base_.path();
    how.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    how.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    return RunProgram(PlayerProgram(), how);
  }
  TempDir base_;
};

TEST_F(PlayerStart, AFolderThatCannotBeUsedIsNamedWithAFailingStatus) {
  struct Case {
    std::vector<std::string> args;
    std::string named, why;
  };
  const std::string missing = (base_.path() / "missing").string();
  const std::string file = (base_.path() / "file").string();
  const Case cases[] = {
      {{missing}, missing, "no such folder"},
      {{file}, file, "not a folder"},
      {{"-wm", "window", missing}, missing, "no such folder"},
      {{"-nostop", "-wm", "window", "file"}, "file", "not a folder"},
      {{"empty", "other"}, "other", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    ProgramRun run = Start(c.args);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("\"" + c.named + "\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    // One line, and not the start-up's own message about a missing scene.scn.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

// Every line the start-up reads starts the game: a value it does not know is named in one
// warning line, and the game folder is the word that is no option's value.
TEST_F(PlayerStart, AnUnknownValueIsNamedAndTheGameStarts) {
  const std::vector<std::string> lines[] = {
      {"-color", "24"},      {"-ws", "off"},       {"-wm", "window2"},
      {"-wm", "fullscreen"}, {"-vs", "-va", "50"},
  };
  for (const std::vector<std::string>& options : lines) {
    std::vector<std::string> args = options;
    args.push_back("empty");
    SCOPED_TRACE(args[1]);
    ProgramRun run = Start(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("シーンファイルが開けませんでした。"), std::string::npos) << run.err;
    const std::string named = options.size() == 3 ? options[0] : options[1];
    EXPECT_NE(run.err.find("warning: \"" + named + "\""), std::string::npos) << run.err;
    size_t warnings = 0;
    for (size_t at = run.err.find("warning:"); at != std::string::npos;
         at = run.err.find("warning:", at + 1))
      ++warnings;
    EXPECT_EQ(warnings, 1u) << run.err;
  }
  // A folder that does not exist is still refused, after the warning.
  const std::string missing = (base_.path() / "missing").string();
  ProgramRun run = Start({"-ws", "off", missing});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("\"" + missing + "\": no such folder"), std::string::npos) << run.err;
}

// A folder that exists but holds no scene.scn is the game folder all the same: the start-up
// says it cannot open the scene file and ends as it does for that.
TEST_F(PlayerStart, AFolderWithoutASceneFileGetsTheStartUpsOwnMessage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"empty"}, {"-wm", "window", "empty"}}) {
    ProgramRun run = Start(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("シーンファイルが開けませんでした。"), std::string::npos) << run.err;
  }
}

}  // namespace
