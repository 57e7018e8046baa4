/*
 * Sorts the player's start-up words into a game folder, one argument string, warnings and an
 * error, and can test whether a folder exists. ReadPlayerCommandLine goes through the words once
 * and looks up each word with a leading dash in kOptions. Unknown options and wrong values bring a
 * warning but still go into the argument string; a second folder sets the error. GameFolderProblem
 * is a separate step that asks the file system.
 */
#include "shell/command_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

enum class Takes { Nothing, Word, Number };

// The options the start-up knows, and the values of those that take one.
struct OptionWords {
  const char* option;
  Takes takes;
  std::vector<const char*> values;  // the words a Word option takes
};

const OptionWords kOptions[] = {
    {"-reload", Takes::Nothing, {}},
    {"-novsync", Takes::Nothing, {}},
    {"-sleep0", Takes::Nothing, {}},
    {"-nosleep", Takes::Nothing, {}},
    {"-nostop", Takes::Nothing, {}},
    {"-no3d", Takes::Nothing, {}},
    {"-wm", Takes::Word, {"full", "window", "w2", "w3", "w4", "wh", "wq"}},
    {"-color", Takes::Word, {"16", "32"}},
    {"-ws", Takes::Word, {"vsync", "novsync"}},
    {"-vs", Takes::Number, {}},
    {"-va", Takes::Number, {}},
};

const OptionWords* FindOption(const std::string& word) {
  for (const OptionWords& o : kOptions)
    if (word == o.option) return &o;
  return nullptr;
}

// A volume's value: a decimal number and nothing else, as the start-up's conversion reads it.
bool IsNumber(const std::string& word) {
  // strtod alone would also take leading blanks, "inf" and hexadecimal, which the character filter
  // keeps out. The end test below then refuses what is converted only in part, such as "1-2".
  if (word.empty() || word.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size();
}

bool IsValueOf(const OptionWords& o, const std::string& value) {
  if (o.takes == Takes::Number) return IsNumber(value);
  return std::any_of(o.values.begin(), o.values.end(), [&](const char* v) { return value == v; });
}

std::string ValuesOf(const OptionWords& o) {
  if (o.takes == Takes::Number) return "a number";
  std::string list;
  for (const char* v : o.values) list += std::string(list.empty() ? "" : ", ") + v;
  return list;
}

std::string Warning(const std::string& word, const std::string& why) {
  return "warning: \"" + word + "\" " + why;
}

// A word the start-up can find again in the argument string, blanks and all.
std::string Quoted(const std::string& word) {
  // Only a space brings quotes; other words go in unchanged.
  return word.find(' ') != std::string::npos ? "\"" + word + "\"" : word;
}

}  // namespace

PlayerCommandLine ReadPlayerCommandLine(const std::vector<std::string>& words) {
  PlayerCommandLine line;
  auto keep = [&](const std::string& word) {
    if (!line.arguments.empty()) line.arguments += ' ';
    line.arguments += Quoted(word);
  };
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.empty() || w[0] != '-') {
      // The first plain word is the folder. Only the first surplus one is reported, since a set
      // error is not overwritten.
      if (!line.folder)
        line.folder = w;
      else if (line.error.empty())
        line.error = "\"" + w + "\": one game folder only (\"" + *line.folder + "\" is the first)";
      continue;
    }
    // Kept before any check, so an option that is unknown here still reaches the argument string.
    keep(w);
    const OptionWords* option = FindOption(w);
    if (!option) {
      line.warnings.push_back(Warning(w, "is not an option of this player"));
      continue;
    }
    if (option->takes == Takes::Nothing) continue;
    // The next word is this option's value, whatever it says, unless it is an option itself.
    if (i + 1 >= words.size() || FindOption(words[i + 1])) {
      line.warnings.push_back(Warning(w, "has no value (" + ValuesOf(*option) + ")"));
      continue;
    }
    // Moving i on keeps the value from being read again as a folder or an option. In "-vs -5" the
    // value is -5, as that is no known option, while in "-wm -color 16" -wm gets the warning above
    // and -color is read next.
    const std::string& value = words[++i];
    keep(value);
    if (!IsValueOf(*option, value))
      line.warnings.push_back(
          Warning(value, "is not a value of " + w + " (" + ValuesOf(*option) + ")"));
  }
  return line;
}

std::optional<std::string> GameFolderProblem(const std::string& folder) {
  struct stat st {};
  // stat follows symbolic links, so a link to a folder is accepted. An empty result means there is
  // no problem.
  if (stat(folder.c_str(), &st) != 0) {
    if (errno == ENOENT) return "no such folder";
    if (errno == ENOTDIR) return "not a folder";
    return std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  return std::nullopt;
}
