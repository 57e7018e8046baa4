#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <deque>

#include "platform/files/folder_entries.h"
#include "platform/files/game_names.h"

#ifndef SYS_openat2
#define SYS_openat2 437
#endif

namespace platform {
namespace fs = std::filesystem;
namespace {

std::atomic<bool> gKernelBeneath{true};

// A descriptor closed with its owner.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& o) noexcept : fd_(o.Release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      Reset();
      fd_ = o.Release();
    }
    return *this;
  }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

using Components = std::vector<std::string>;

// Opens `path` (components without "." or "..") beneath `root`, following no link at all.
Fd OpenBeneath(int root, const Components& path, int flags, mode_t mode = 0) {
  flags |= O_CLOEXEC | O_NOFOLLOW;
  if (path.empty()) return Fd(openat(root, ".", flags & ~O_NOFOLLOW, mode));
  if (gKernelBeneath.load(std::memory_order_relaxed)) {
    std::string joined;
    for (const auto& c : path) {
      if (!joined.empty()) joined += '/';
      joined += c;
    }
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd = syscall(SYS_openat2, root, joined.c_str(), &how, sizeof how);
    if (fd >= 0) return Fd(static_cast<int>(fd));
    // A kernel without it, or a sandbox that forbids it: the walk below is as strict.
    if (errno != ENOSYS && errno != EPERM) return Fd();
    gKernelBeneath.store(false, std::memory_order_relaxed);
  }
  Fd dir;
  int at = root;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    Fd next(openat(at, path[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return Fd();
    dir = std::move(next);
    at = dir.Get();
  }
  return Fd(openat(at, path.back().c_str(), flags, mode));
}

// Splits a link's target at its slashes; "." and empty parts drop out.
void PushTarget(const std::string& target, std::deque<NamePart>& todo) {
  std::vector<NamePart> parts;
  size_t start = 0;
  while (start <= target.size()) {
    size_t end = target.find('/', start);
    if (end == std::string::npos) end = target.size();
    std::string part = target.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back({part, {}});
    start = end + 1;
  }
  todo.insert(todo.begin(), parts.begin(), parts.end());
}

constexpr int kMaxLinks = 40;  // as the kernel allows in one path
// Components walked for one name, its links' targets included: far more than any game's
// names need, and few enough that chains of long relative links cannot make a name costly.
constexpr int kMaxSteps = 256;

// The real components, beneath `root`, that the name's components lead to, with every link
// met on the way replaced by where it points. A link with an absolute target, a ".." above
// the root, a component that is not a folder but has more after it, and a name beyond the
// cost limits resolve to nothing. With `lastMayBeMissing` the last component may name an
// entry that does not exist yet, which is then named in its UTF-8 form. `step` is called
// before each component is walked, `read` whenever a folder's whole list is read.
std::optional<Components> RealComponents(int root, const std::vector<NamePart>& name,
                                         bool lastMayBeMissing, FolderEntries& entries,
                                         const std::function<void()>& step,
                                         const std::function<void()>& read) {
  std::deque<NamePart> todo(name.begin(), name.end());
  Components at;
  int links = 0;
  int steps = 0;
  while (!todo.empty()) {
    if (++steps > kMaxSteps) return std::nullopt;
    if (step) step();
    NamePart c = std::move(todo.front());
    todo.pop_front();
    if (c.utf8 == ".") continue;
    if (c.utf8 == "..") {
      if (at.empty()) return std::nullopt;  // would leave the game folder
      at.pop_back();
      continue;
    }
    Fd dir = OpenBeneath(root, at, O_RDONLY | O_DIRECTORY);
    if (!dir) return std::nullopt;
    std::optional<std::string> real = entries.Find(dir.Get(), c, read);
    if (!real) {
      if (!todo.empty() || !lastMayBeMissing) return std::nullopt;
      at.push_back(c.utf8);
      return at;
    }
    struct stat st;
    if (fstatat(dir.Get(), real->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return std::nullopt;
      std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
      ssize_t n = readlinkat(dir.Get(), real->c_str(), target.data(), target.size());
      if (n <= 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
      target.resize(static_cast<size_t>(n));
      if (target[0] == '/') return std::nullopt;  // absolute: not beneath the folder
      PushTarget(target, todo);
      continue;
    }
    if (!todo.empty() && !S_ISDIR(st.st_mode)) return std::nullopt;
    at.push_back(*real);
  }
  if (at.empty()) return std::nullopt;
  return at;
}

fs::path Join(const fs::path& root, const Components& parts) {
  fs::path p = root;
  for (const auto& c : parts) p /= c;
  return p;
}

// Temporaries are named ".orv-" + 8 hex digits that stand for the target's name + "-" + 16
// random hex digits + ".tmp": short, whatever the target's length, so that any valid target
// name has a valid temporary; nobody can know one in advance; and the stale ones of a target
// can be told from everything else.
constexpr std::string_view kTempStart = ".orv-";
constexpr std::string_view kTempEnd = ".tmp";
constexpr size_t kTagDigits = 8, kRandomDigits = 16;
constexpr size_t kTempLength = kTempStart.size() + kTagDigits + 1 + kRandomDigits + kTempEnd.size();
constexpr time_t kStaleSeconds = 60;  // another copy of the player may still be writing it

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += kHex[bytes[i] >> 4];
    s += kHex[bytes[i] & 15];
  }
  return s;
}

// The target's tag: FNV-1a of its name.
std::string TargetTag(const std::string& target) {
  uint32_t h = 2166136261u;
  for (unsigned char c : target) h = (h ^ c) * 16777619u;
  const uint8_t bytes[4] = {uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
  return Hex(bytes, sizeof bytes);
}

std::string TemporaryName(const std::string& target) {
  uint8_t random[kRandomDigits / 2];
  size_t got = 0;
  while (got < sizeof random) {
    ssize_t n = getrandom(random + got, sizeof random - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    got += static_cast<size_t>(n);
  }
  return std::string(kTempStart) + TargetTag(target) + "-" + Hex(random, sizeof random) +
         std::string(kTempEnd);
}

bool LowerHex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Whether `name` is exactly a temporary's name; of the target with `tag` when one is given.
bool IsTemporaryName(std::string_view name, std::string_view tag) {
  if (name.size() != kTempLength || name.substr(0, kTempStart.size()) != kTempStart ||
      name.substr(name.size() - kTempEnd.size()) != kTempEnd)
    return false;
  std::string_view mid = name.substr(kTempStart.size(), kTagDigits + 1 + kRandomDigits);
  if (mid[kTagDigits] != '-' || !LowerHex(mid.substr(0, kTagDigits)) ||
      !LowerHex(mid.substr(kTagDigits + 1)))
    return false;
  return tag.empty() || mid.substr(0, kTagDigits) == tag;
}

// Removes from `dir` the temporaries (of the target with `tag`, or of any target) that a save
// interrupted long enough ago left behind: only regular files of this user, not written for
// a while. Anything else of such a name is left alone.
void RemoveStaleTemporaries(int dir, std::string_view tag) {
  int copy = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return;
  DIR* d = fdopendir(copy);
  if (!d) {
    close(copy);
    return;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(d))
    if (IsTemporaryName(entry->d_name, tag)) names.emplace_back(entry->d_name);
  const time_t now = std::time(nullptr);
  for (const auto& name : names) {
    struct stat st;
    if (fstatat(dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (st.st_mtim.tv_sec > now - kStaleSeconds) continue;
    unlinkat(dirfd(d), name.c_str(), 0);
  }
  closedir(d);
}

bool WriteWhole(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void SetBeneathOpen(BeneathOpen how) { gKernelBeneath.store(how == BeneathOpen::Kernel); }

GameFile::~GameFile() {
  if (fd_ >= 0) close(fd_);
}

GameFile& GameFile::operator=(GameFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::string GameFile::OpenName() const { return "/proc/self/fd/" + std::to_string(fd_); }

std::FILE* GameFile::ToStream() {
  if (fd_ < 0) return nullptr;
  std::FILE* f = fdopen(fd_, "rb");
  if (!f) close(fd_);
  fd_ = -1;
  return f;
}

GameFolder::GameFolder(fs::path root)
    : root_(std::move(root)), entries_(std::make_unique<FolderEntries>()) {
  // A save that meets the file-size limit then fails as any other write that cannot
  // complete, and the old file stays; by default the signal would end the player.
  signal(SIGXFSZ, SIG_IGN);
  held_ = open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (held_ >= 0) RemoveStaleTemporaries(held_, {});
}

GameFolder::~GameFolder() {
  if (held_ >= 0) close(held_);
}

void GameFolder::Reached(ResolveStep step) const {
  if (resolveStepHook_) resolveStepHook_(step);
}

std::optional<Components> GameFolder::Real(const std::vector<NamePart>& parts,
                                           bool lastMayBeMissing) const {
  if (held_ < 0) return std::nullopt;
  std::function<void()> step, read;
  if (resolveStepHook_) {
    step = [this] { Reached(ResolveStep::Component); };
    read = [this] { Reached(ResolveStep::FolderRead); };
  }
  auto real = RealComponents(held_, parts, lastMayBeMissing, *entries_, step, read);
  if (real) Reached(ResolveStep::Checked);
  return real;
}

std::optional<fs::path> GameFolder::Resolve(std::string_view cp932Name) const {
  auto parts = SplitGameName(cp932Name);
  if (!parts) return std::nullopt;
  auto real = Real(*parts, false);
  if (!real) return std::nullopt;
  return Join(root_, *real);
}

std::optional<GameFile> GameFolder::Open(std::string_view cp932Name) const {
  auto parts = SplitGameName(cp932Name);
  if (!parts) return std::nullopt;
  auto real = Real(*parts, false);
  if (!real) return std::nullopt;
  // What the name leads to is checked before it is opened for reading: a pipe or a device
  // is never opened at all, since an open alone may wait on it or act on the device.
  Fd where = OpenBeneath(held_, *real, O_PATH);
  if (!where) return std::nullopt;
  struct stat checked;
  if (fstat(where.Get(), &checked) != 0 || !S_ISREG(checked.st_mode)) return std::nullopt;
  // The checked file itself, opened through its descriptor.
  const std::string self = "/proc/self/fd/" + std::to_string(where.Get());
  Fd fd(open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd && errno == ENOENT) {
    // No process file system: the name again, without waiting, and only the same file.
    fd = OpenBeneath(held_, *real, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    int fl = fd ? fcntl(fd.Get(), F_GETFL) : -1;
    if (fl < 0 || fcntl(fd.Get(), F_SETFL, fl & ~O_NONBLOCK) != 0) return std::nullopt;
  }
  struct stat st;
  if (!fd || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != checked.st_dev ||
      st.st_ino != checked.st_ino)
    return std::nullopt;
  return GameFile(fd.Release());
}

bool GameFolder::ReadAll(std::string_view cp932Name, std::vector<uint8_t>& out) const {
  auto file = Open(cp932Name);
  if (!file) return false;
  std::vector<uint8_t> bytes;
  struct stat st;
  if (fstat(file->Fd(), &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = read(file->Fd(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  out = std::move(bytes);
  return true;
}

bool GameFolder::Step(WriteStep step) const {
  if (writeStepHook_ && !writeStepHook_(step)) {
    errno = EIO;
    return false;
  }
  return true;
}

bool GameFolder::WriteAll(std::string_view cp932Name, const void* data, size_t size) const {
  auto parts = SplitGameName(cp932Name);
  if (!parts) return false;
  auto real = Real(*parts, true);
  if (!real) return false;
  const std::string target = real->back();
  real->pop_back();
  Fd dir = OpenBeneath(held_, *real, O_RDONLY | O_DIRECTORY);
  if (!dir) return false;
  struct stat st;
  if (fstatat(dir.Get(), target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
    return false;
  // From here the folder may change; its kept entries go, however the write ends.
  struct DropWhenDone {
    FolderEntries& entries;
    int dir;
    ~DropWhenDone() { entries.Drop(dir); }
  } drop{*entries_, dir.Get()};
  RemoveStaleTemporaries(dir.Get(), TargetTag(target));

  std::string temp;
  Fd out;
  if (Step(WriteStep::Create)) {
    for (int attempt = 0; attempt < 8 && !out; ++attempt) {
      temp = TemporaryName(target);
      if (temp.empty()) return false;
      out = Fd(openat(dir.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666));
      if (!out && errno != EEXIST) return false;
    }
  }
  if (!out) return false;
  bool written = Step(WriteStep::Write) &&
                 WriteWhole(out.Get(), static_cast<const uint8_t*>(data), size) &&
                 Step(WriteStep::SyncFile) && fsync(out.Get()) == 0 && Step(WriteStep::Close);
  if (written) written = close(out.Release()) == 0;
  if (written)
    written = Step(WriteStep::Rename) &&
              renameat(dir.Get(), temp.c_str(), dir.Get(), target.c_str()) == 0;
  if (!written) {
    out.Reset();
    unlinkat(dir.Get(), temp.c_str(), 0);
    return false;
  }
  // The new name is only durable once the folder holding it is.
  return Step(WriteStep::SyncFolder) && fsync(dir.Get()) == 0;
}

}  // namespace platform
