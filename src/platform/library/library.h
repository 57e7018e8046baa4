#pragma once
#include <filesystem>
#include <string>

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
// player's own program, then wherever the dynamic loader looks for the system's libraries.
// Never in the game folder: loading a library runs its code, and a game's files are data.
class SharedLibraries : public Library {
 public:
  explicit SharedLibraries(std::filesystem::path programDirectory)
      : programDirectory_(std::move(programDirectory)) {}
  void* Open(const std::string& windowsName) override;
  void* Symbol(void* module, const std::string& name) override;
  void Close(void* module) override;

 private:
  std::filesystem::path programDirectory_;
};

// The folder of the running program file; empty when it cannot be found.
std::filesystem::path ProgramDirectory();

}  // namespace platform
