#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Run-time loading of an outside shared library by its Windows name ("pxtone.dll").
class Library {
 public:
  virtual ~Library() = default;
  // nullptr when the library is not found.
  virtual void* Open(const std::string& windowsName) = 0;
  virtual void* Symbol(void* module, const std::string& name) = 0;
  virtual void Close(void* module) = 0;
};

// The real loader. "pxtone.dll" becomes "libpxtone.so" or "pxtone.so", looked for beside the
// player's own program, then in the system's library folders, always by its full path.
// Never in the game folder: loading a library runs its code, and a game's files are data. A
// bare name would let the dynamic loader search an empty or relative element of its search
// path, which names the working directory: the game folder.
class SharedLibraries : public Library {
 public:
  explicit SharedLibraries(std::filesystem::path programDirectory);
  // With the system's folders given, for tests.
  SharedLibraries(std::filesystem::path programDirectory,
                  std::vector<std::filesystem::path> systemFolders);
  void* Open(const std::string& windowsName) override;
  void* Symbol(void* module, const std::string& name) override;
  void Close(void* module) override;

 private:
  std::vector<std::filesystem::path> folders_;  // in the order they are tried
};

// The folder of the running program file; empty when it cannot be found.
std::filesystem::path ProgramDirectory();

}  // namespace platform
