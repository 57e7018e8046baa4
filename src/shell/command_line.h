#pragma once
// The player's own command line: `orvane [game folder] [options]`, the folder before, after
// or between the options. The options are read later from the argument string, as the
// start-up reads them; the folder is not part of it.
#include <optional>
#include <string>
#include <vector>

struct PlayerCommandLine {
  std::optional<std::string> folder;  // the game folder named; none: the working directory
  std::string arguments;              // every other word, joined by blanks
  std::string error;                  // not empty: the words cannot be used, and why
  std::vector<std::string> warnings;  // words the start-up will not know, one line each
};

// From the words after the program's name. A word that starts with '-' is an option, and
// the word after "-wm", "-color", "-ws", "-vs" or "-va" is that option's value unless it is an
// option the start-up knows; the one other word is the game folder. An option or a value the
// start-up does not know gets a warning: the start-up still reads what it knows of the line.
PlayerCommandLine ReadPlayerCommandLine(const std::vector<std::string>& words);

// Why `folder` cannot be the game folder ("no such folder", "not a folder"), or nothing.
std::optional<std::string> GameFolderProblem(const std::string& folder);
