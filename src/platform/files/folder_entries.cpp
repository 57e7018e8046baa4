#include "platform/files/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Names kept over all folders; a folder of more is passed over for each name instead. Far
// above any game's folders, and low enough that a hostile one costs a bounded amount of memory.
constexpr size_t kMaxKeptNames = size_t(1) << 20;

bool HasHighBytes(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Calls `see` with each entry of the open folder `dir` but "." and "..", in the folder's own
// order, until it returns false. False when the folder cannot be read or `see` stopped.
template <class See>
bool EachEntry(int dir, See see) {
  int copy = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return false;
  DIR* d = fdopendir(copy);
  if (!d) {
    close(copy);
    return false;
  }
  bool whole = true;
  while (dirent* entry = readdir(d)) {
    std::string_view n = entry->d_name;
    if (n == "." || n == "..") continue;
    if (!see(n)) {
      whole = false;
      break;
    }
  }
  closedir(d);
  return whole;
}

bool Exists(int dir, const std::string& name) {
  struct stat st;
  return fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

const FolderEntries::Kept* FolderEntries::Entries(int dir, const std::function<void()>& read) {
  struct stat st;
  if (fstat(dir, &st) != 0) return nullptr;
  const Key key{st.st_dev, st.st_ino};
  auto at = kept_.find(key);
  if (at != kept_.end()) {
    if (SameTime(at->second.modified, st.st_mtim) && SameTime(at->second.changed, st.st_ctim))
      return &at->second;
    keptNames_ -= at->second.names.size();
    kept_.erase(at);
  }
  if (read) read();
  Kept k;
  k.modified = st.st_mtim;
  k.changed = st.st_ctim;
  bool whole = EachEntry(dir, [&](std::string_view n) {
    if (k.names.size() >= kMaxKeptNames) return false;
    k.names.emplace_back(n);
    return true;
  });
  if (!whole) return nullptr;
  if (keptNames_ + k.names.size() > kMaxKeptNames) {
    kept_.clear();
    keptNames_ = 0;
  }
  for (size_t i = 0; i < k.names.size(); ++i) {
    const std::string& n = k.names[i];
    k.asUtf8.emplace(FoldAsUtf8(n), i);
    if (HasHighBytes(n)) k.asCp932.emplace(FoldAsCp932(n), i);
  }
  keptNames_ += k.names.size();
  return &kept_.emplace(key, std::move(k)).first->second;
}

std::optional<std::string> FolderEntries::Find(int dir, const NamePart& part,
                                               const std::function<void()>& read) {
  if (Exists(dir, part.utf8)) return part.utf8;
  const bool twoForms = !part.cp932.empty() && part.cp932 != part.utf8;
  const std::string utf8Key = FoldAsUtf8(part.utf8);
  const std::string cp932Key = twoForms ? FoldAsCp932(part.cp932) : std::string();

  std::lock_guard<std::mutex> lock(mutex_);
  if (const Kept* k = Entries(dir, read)) {
    if (auto it = k->asUtf8.find(utf8Key); it != k->asUtf8.end()) return k->names[it->second];
    if (!twoForms) return std::nullopt;
    if (Exists(dir, part.cp932)) return part.cp932;
    if (auto it = k->asCp932.find(cp932Key); it != k->asCp932.end()) return k->names[it->second];
    return std::nullopt;
  }
  // Too large to keep, or unreadable: one pass, looking for both forms at once.
  if (read) read();
  std::optional<std::string> asUtf8, asCp932;
  EachEntry(dir, [&](std::string_view n) {
    if (FoldAsUtf8(n) == utf8Key) {
      asUtf8 = std::string(n);
      return false;
    }
    if (twoForms && !asCp932 && FoldAsCp932(n) == cp932Key) asCp932 = std::string(n);
    return true;
  });
  if (asUtf8 || !twoForms) return asUtf8;
  if (Exists(dir, part.cp932)) return part.cp932;
  return asCp932;
}

void FolderEntries::Drop(int dir) {
  struct stat st;
  if (fstat(dir, &st) != 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  auto at = kept_.find({st.st_dev, st.st_ino});
  if (at == kept_.end()) return;
  keptNames_ -= at->second.names.size();
  kept_.erase(at);
}

}  // namespace platform
