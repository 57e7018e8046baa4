#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The game folder: where names from game data (CP932 bytes, backslashes, any letter case)
// meet the real file system. A name is decoded to UTF-8 before its separators are looked
// at, split at either slash, and each component matched case-insensitively against the
// folder's real entries. Absolute names, drive letters and names that would climb out of
// the folder are refused, exactly as a file that cannot be opened.
class GameFolder {
 public:
  explicit GameFolder(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }

  // The real path of an existing file or folder, or nothing.
  std::optional<std::filesystem::path> Resolve(std::string_view cp932Name) const;
  // The real path to write a file at: the folders must exist, the last component may be new
  // (an existing entry of another letter case is reused).
  std::optional<std::filesystem::path> ResolveForWriting(std::string_view cp932Name) const;

  bool ReadAll(std::string_view cp932Name, std::vector<uint8_t>& out) const;
  bool WriteAll(std::string_view cp932Name, const void* data, size_t size) const;

 private:
  std::optional<std::vector<std::string>> Split(std::string_view cp932Name) const;
  std::filesystem::path root_;
};

}  // namespace platform
