#include <dlfcn.h>

#include "platform/library/library.h"

namespace platform {

void* SharedLibraries::Open(const std::string& windowsName) {
  std::string base = windowsName;
  if (base.size() > 4 && (base.ends_with(".dll") || base.ends_with(".DLL")))
    base.resize(base.size() - 4);
  const std::string names[] = {"lib" + base + ".so", base + ".so"};
  if (!programDirectory_.empty()) {
    for (const auto& n : names) {
      if (void* h = dlopen((programDirectory_ / n).c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    }
  }
  // A bare name: the loader's own search of the system's library path.
  for (const auto& n : names) {
    if (void* h = dlopen(n.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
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
