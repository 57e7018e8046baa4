/*
 * Splits names from game data into components that can be looked up in folders, and folds names so
 * they compare without regard to letter case. The splitter and the CP932 fold both step by whole
 * characters through CharLength, so a second byte that equals a backslash or a letter is not taken
 * for one.
 */
#include "platform/files/game_names.h"

#include <cstdint>

#include "platform/text/text_encoding.h"

namespace platform {
namespace {

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The length of the CP932 character at `i`: 2 for a lead byte with its second byte, else 1.
size_t CharLength(std::string_view s, size_t i) {
  // A lead byte at the end, or before a byte that cannot follow it, counts as one, so a '/' after
  // a broken character still separates.
  return IsLeadByte(uint8_t(s[i])) && i + 1 < s.size() && IsTrailByte(uint8_t(s[i + 1])) ? 2 : 1;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

std::string FoldAsUtf8(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string FoldAsCp932(std::string_view name) {
  std::string out(name);
  // The bytes 0x83 0x41 stay as they are, while a lone 0x41 becomes 0x61. Lowering leaves each
  // length unchanged, so the step after it is still right.
  for (size_t i = 0; i < out.size(); i += CharLength(out, i))
    if (CharLength(out, i) == 1) out[i] = Lower(out[i]);
  return out;
}

std::optional<std::vector<NamePart>> SplitGameName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (name[0] == '/' || name[0] == '\\') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // drive letter
  std::vector<NamePart> kept;
  // "a/./b//../c" keeps a, skips ".", keeps b, skips the empty part, takes b back and keeps c: the
  // result is a, c.
  auto take = [&kept](std::string_view part) {
    if (part.empty() || part == ".") return true;
    if (part == "..") {
      if (kept.empty()) return false;  // would leave the game folder
      kept.pop_back();
      return true;
    }
    kept.push_back({Cp932ToUtf8(part), std::string(part)});
    return true;
  };
  size_t start = 0;
  for (size_t i = 0; i < name.size(); i += CharLength(name, i)) {
    if (name[i] != '/' && name[i] != '\\') continue;
    if (!take(name.substr(start, i - start))) return std::nullopt;
    start = i + 1;
  }
  if (!take(name.substr(start))) return std::nullopt;
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace platform
