/*
 * Turns file names from game data into real paths below one root folder, and reads or writes whole
 * files there. Both directions start in Split, which reduces a name to plain components, and then
 * walk down from root_ one component at a time through FindEntry. Nothing found is remembered
 * between calls, so each lookup sees the folder as it is on disk at that moment. Failures come
 * back as an empty optional or false.
 */
#include "platform/files.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/text_encoding.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Case folding of ASCII only, as the original file system did for the names games use;
// other characters must match exactly.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values, which bytes of a multi-byte UTF-8 character become
    // where char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The exact spelling wins; otherwise the first match in directory order, which is unspecified, is
// taken. A folder that cannot be listed sets ec and gives nothing.
std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::path exact = dir / name;
  if (fs::exists(exact, ec)) return exact;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameName(it->path().filename().string(), name)) return it->path();
  }
  return std::nullopt;
}

}  // namespace

GameFolder::GameFolder(fs::path root) : root_(std::move(root)) {}

// For example, "bgm\..\data\.\a.txt" becomes {"data", "a.txt"}.
std::optional<std::vector<std::string>> GameFolder::Split(std::string_view cp932Name) const {
  std::string name = Cp932ToUtf8(cp932Name);
  if (name.empty()) return std::nullopt;
  if (name[0] == '/' || name[0] == '\\') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // drive letter
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  std::vector<std::string> kept;
  for (auto& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (kept.empty()) return std::nullopt;  // would leave the game folder
      kept.pop_back();
      continue;
    }
    kept.push_back(p);
  }
  // A name such as "a\.." ends up empty and is refused; ResolveForWriting relies on at least one
  // component when it calls back().
  if (kept.empty()) return std::nullopt;
  return kept;
}

std::optional<fs::path> GameFolder::Resolve(std::string_view cp932Name) const {
  auto parts = Split(cp932Name);
  if (!parts) return std::nullopt;
  fs::path at = root_;
  for (auto& p : *parts) {
    auto next = FindEntry(at, p);
    if (!next) return std::nullopt;
    at = *next;
  }
  return at;
}

std::optional<fs::path> GameFolder::ResolveForWriting(std::string_view cp932Name) const {
  auto parts = Split(cp932Name);
  if (!parts) return std::nullopt;
  fs::path at = root_;
  for (size_t i = 0; i + 1 < parts->size(); ++i) {
    auto next = FindEntry(at, (*parts)[i]);
    if (!next || !fs::is_directory(*next)) return std::nullopt;
    at = *next;
  }
  auto last = FindEntry(at, parts->back());
  return last ? *last : at / parts->back();
}

bool GameFolder::ReadAll(std::string_view cp932Name, std::vector<uint8_t>& out) const {
  auto path = Resolve(cp932Name);
  if (!path) return false;
  std::error_code ec;
  // Resolve also finds folders. Until the assign below, a failure leaves the caller's buffer
  // untouched.
  if (!fs::is_regular_file(*path, ec)) return false;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool GameFolder::WriteAll(std::string_view cp932Name, const void* data, size_t size) const {
  auto path = ResolveForWriting(cp932Name);
  if (!path) return false;
  // Write beside and rename, so a failed write never leaves half a file in place of a save.
  fs::path temp = *path;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Pushes buffered bytes out now, so that a full disk shows in the check below, before the
    // rename.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, *path, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace platform
