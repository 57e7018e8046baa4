#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FolderEntries;
struct NamePart;

// An open, read-only file of the game folder. It owns its descriptor.
class GameFile {
 public:
  GameFile() = default;
  explicit GameFile(int fd) : fd_(fd) {}
  ~GameFile();
  GameFile(GameFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  GameFile& operator=(GameFile&& other) noexcept;
  GameFile(const GameFile&) = delete;
  GameFile& operator=(const GameFile&) = delete;

  int Fd() const { return fd_; }
  // A name an outside library that insists on a path can open: this very file, through the
  // process's own descriptor table, so no link planted meanwhile can change what it opens.
  // Valid while this object lives.
  std::string OpenName() const;
  // Hands the descriptor to a C stream, which closes it from then on; nullptr on failure
  // (the descriptor is then closed).
  std::FILE* ToStream();

 private:
  int fd_ = -1;
};

// The steps of writing a file of the game folder, in the order they run.
enum class WriteStep { Create, Write, SyncFile, Close, Rename, SyncFolder };

// The steps of resolving a name: each component walked (a name's own or a link target's),
// then the name resolved and checked, just before what it names is opened. FolderRead is
// reached whenever a folder's whole list of entries is read.
enum class ResolveStep { Component, Checked, FolderRead };

// The game folder: where names from game data (CP932 bytes, backslashes, any letter case)
// meet the real file system. A name is split at either slash, never inside a double-byte
// character, and each component matched regardless of ASCII letter case against the real
// entries of its folder: as UTF-8 and, failing that, as its own CP932 bytes, which a folder
// unpacked without conversion keeps. A new file is named in UTF-8; an existing one keeps the
// form it has. Each folder's entries are read once and kept, until the player writes in it or
// something else changes it. Absolute names, drive letters and names that would climb out
// of the folder are refused, exactly as a file that cannot be opened.
//
// Symbolic links are followed only while they stay beneath the folder: a relative target
// is resolved against the link's own folder and may not climb above the game folder; an
// absolute target is refused. Every open then resolves beneath the folder's own descriptor
// without following any link, so a link swapped in meanwhile makes the open fail instead of
// leading elsewhere. A name costs at most 40 links and a bounded number of steps; beyond
// that it is refused.
//
// The folder itself is opened once, when this object is made, and held: every name resolves
// beneath that very folder for as long as the object lives, whatever its path becomes.
class GameFolder {
 public:
  // Opens and holds `root`; also removes the stale temporaries that an interrupted save left
  // in it, and makes a write past the file-size limit fail instead of ending the process.
  explicit GameFolder(std::filesystem::path root);
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  // The path the folder was opened by, for messages only.
  const std::filesystem::path& Root() const { return root_; }

  // Where an existing file or folder is, links resolved: for messages and comparisons only.
  // Open game files with Open, never by this path.
  std::optional<std::filesystem::path> Resolve(std::string_view cp932Name) const;
  // An existing regular file, opened for reading. A pipe, socket or device is refused
  // without being opened.
  std::optional<GameFile> Open(std::string_view cp932Name) const;

  bool ReadAll(std::string_view cp932Name, std::vector<uint8_t>& out) const;
  // Replaces the file whole or not at all: the data goes to a new file of a name nobody can
  // know in advance, created exclusively beside the target, flushed to disk, renamed over
  // the target, and then the folder itself is flushed. False when any step fails; the old
  // file is then as it was, unless only the last flush failed. The new file's temporary name
  // is short, so a target of any valid length can be written; before the write, temporaries
  // of the same target that a killed save left behind are removed.
  bool WriteAll(std::string_view cp932Name, const void* data, size_t size) const;

  // For tests: called before each step of a write; returning false makes that step fail.
  void SetWriteStepHook(std::function<bool(WriteStep)> hook) { writeStepHook_ = std::move(hook); }
  // For tests: called at each step of resolving a name, so that a test can change the folder
  // at an exact point between the check of a name and the open of what it names.
  void SetResolveStepHook(std::function<void(ResolveStep)> hook) {
    resolveStepHook_ = std::move(hook);
  }

 private:
  bool Step(WriteStep step) const;

  std::optional<std::vector<std::string>> Real(const std::vector<NamePart>& parts,
                                               bool lastMayBeMissing) const;
  void Reached(ResolveStep step) const;

  std::filesystem::path root_;
  int held_ = -1;  // the folder, opened once (O_PATH)
  std::unique_ptr<FolderEntries> entries_;
  std::function<bool(WriteStep)> writeStepHook_;
  std::function<void(ResolveStep)> resolveStepHook_;
};

// How opens resolve beneath the folder: the kernel's own beneath-resolution (openat2) where
// the kernel has it, else one component at a time. Tests force the walk to check it too.
enum class BeneathOpen { Kernel, Walk };
void SetBeneathOpen(BeneathOpen how);

}  // namespace platform
