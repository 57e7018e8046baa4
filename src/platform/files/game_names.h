#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One component of a name from game data, in the two forms a folder may hold it in: UTF-8,
// as a converting unpacker writes it, and the CP932 bytes the game data gives, as a folder
// unpacked without conversion keeps them. The forms are equal for ASCII names; `cp932` is
// empty for a component that names a real entry already (a part of a link's target).
struct NamePart {
  std::string utf8;
  std::string cp932;
};

// Splits a name from game data at either slash, never inside a double-byte character (whose
// second byte may be a backslash), with "." dropped and ".." taken back. Empty, absolute,
// drive-letter names, names holding a NUL and names that would climb out of the folder give
// nothing.
std::optional<std::vector<NamePart>> SplitGameName(std::string_view cp932Name);

// A name with its ASCII letters in one case, read as UTF-8 (every byte below 0x80 is a
// character) or as CP932 (the second byte of a double-byte character is left alone: 'A' there
// is part of another character).
std::string FoldAsUtf8(std::string_view name);
std::string FoldAsCp932(std::string_view name);

}  // namespace platform
