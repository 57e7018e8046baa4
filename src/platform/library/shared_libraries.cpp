#include <dlfcn.h>

#include "platform/library/library.h"
#include "platform/library/library_folders.h"
#include "platform/process/library_path.h"

namespace platform {

SharedLibraries::SharedLibraries(std::filesystem::path programDirectory)
    : SharedLibraries(std::move(programDirectory), SystemLibraryFolders()) {}

SharedLibraries::SharedLibraries(std::filesystem::path programDirectory,
                                 std::vector<std::filesystem::path> systemFolders) {
  folders_.push_back(std::move(programDirectory));
  for (auto& f : systemFolders) folders_.push_back(std::move(f));
}

void* SharedLibraries::Open(const std::string& windowsName) {
  std::string base = windowsName;
  if (base.size() > 4 && (base.ends_with(".dll") || base.ends_with(".DLL")))
    base.resize(base.size() - 4);
  // The libraries it needs are looked for along the loader's path as this process started
  // with it: when that reaches into the working directory, nothing is loaded.
  if (!StartLibraryPathIsAbsolute()) return nullptr;
  const std::string names[] = {"lib" + base + ".so", base + ".so"};
  for (const auto& folder : folders_) {
    // A path with a slash is opened as it stands; only an absolute one is independent of the
    // working directory.
    if (!folder.is_absolute()) continue;
    for (const auto& n : names) {
      if (void* h = dlopen((folder / n).c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    }
  }
  return nullptr;
}

void* SharedLibraries::Symbol(void* module, const std::string& name) {
  return module ? dlsym(module, name.c_str()) : nullptr;
}

void SharedLibraries::Close(void* module) {
  if (module) dlclose(module);
}

std::filesystem::path ProgramDirectory() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return {};
  return self.parent_path();
}

}  // namespace platform
