/*
 * Turns script text into a fixed array of 50 opcode lines and stores it in an object record. Each
 * line is cut into words; the first is looked up as a command and the rest as variables, with a
 * plain number as the fallback for both.
 */
#include "gamedata/script_text.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "script/command_table.h"
#include "script/variables.h"

namespace gamedata {
namespace {

bool ParseInteger(const std::string& word, int32_t& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(word.c_str(), &end, 0);
  // Accepts -2147483648 to 4294967295; the upper half wraps, so 0xFFFFFFFF becomes -1.
  if (*end != '\0' || errno != 0 || v < INT32_MIN || v > UINT32_MAX) return false;
  out = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

std::vector<std::string> Words(std::string line) {
  if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
  // Commas count as blanks, so "a,,b" is two words and an empty argument holds no place.
  for (char& c : line)
    if (c == ',' || c == '\t' || c == '\r') c = ' ';
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool Fail(std::string* error, int lineNo, const std::string& what) {
  if (error) *error = "script line " + std::to_string(lineNo) + ": " + what;
  return false;
}

}  // namespace

bool AssembleScript(std::string_view text, EventScript& out, std::string* error) {
  out = {};
  std::istringstream in{std::string(text)};
  int lineNo = 0, count = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    // Checked before the slot is taken: the 50th command fits and the 51st fails. Skipped lines
    // use no slot.
    if (count == 50) return Fail(error, lineNo, "more than 50 script lines");
    if (words.size() > 5) return Fail(error, lineNo, "more than four arguments");
    ScriptLine& l = out[count++];
    int32_t op = FindCommand(words[0]);
    if (op < 0 && !ParseInteger(words[0], op))
      return Fail(error, lineNo, "unknown command \"" + words[0] + "\"");
    l.op = op;
    for (size_t k = 1; k < words.size(); ++k) {
      int32_t v = FindVariable(words[k]);
      // A negative lookup result means no such name. The number's own sign is not tested, so -1 is
      // a valid argument.
      if (v < 0 && !ParseInteger(words[k], v))
        return Fail(error, lineNo, "unknown variable \"" + words[k] + "\"");
      int32_t* args[4] = {&l.a1, &l.a2, &l.a3, &l.a4};
      *args[k - 1] = v;
    }
  }
  return true;
}

void WriteEventObject(const EventScript& script, ObjectRecord& record) {
  for (int n = 0; n < 50; ++n) record.SetLine(n, script[n]);
  record.SetKind(kKindEvent);
}

}  // namespace gamedata
