#include "shell/command_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

bool OneOf(const std::string& word, std::initializer_list<const char*> values) {
  return std::any_of(values.begin(), values.end(), [&](const char* v) { return word == v; });
}

// A volume's value: what the start-up's decimal conversion reads as a number.
bool LooksLikeNumber(const std::string& word) {
  if (word.empty()) return false;
  unsigned char c = static_cast<unsigned char>(word[0]);
  return std::isdigit(c) || c == '+' || c == '-' || c == '.';
}

// Whether `value` is a value the option `option` takes.
bool TakesValue(const std::string& option, const std::string& value) {
  if (option == "-wm") return OneOf(value, {"full", "window", "w2", "w3", "w4", "wh", "wq"});
  if (option == "-color") return OneOf(value, {"16", "32"});
  if (option == "-ws") return OneOf(value, {"vsync", "novsync"});
  if (option == "-vs" || option == "-va") return LooksLikeNumber(value);
  return false;
}

// A word the start-up can find again in the argument string, blanks and all.
std::string Quoted(const std::string& word) {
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
    if (!w.empty() && w[0] == '-') {
      keep(w);
      if (i + 1 < words.size() && TakesValue(w, words[i + 1])) keep(words[++i]);
    } else if (!line.folder) {
      line.folder = w;
    } else if (line.error.empty()) {
      line.error = "\"" + w + "\": one game folder only (\"" + *line.folder + "\" is the first)";
    }
  }
  return line;
}

std::optional<std::string> GameFolderProblem(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) {
    if (errno == ENOENT) return "no such folder";
    if (errno == ENOTDIR) return "not a folder";
    return std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  return std::nullopt;
}
