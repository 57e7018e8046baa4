#include "platform/process/library_path.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

constexpr char kVariable[] = "LD_LIBRARY_PATH";
// The environment a process starts with, as the loader read it, is far smaller than this;
// a larger one is not read through.
constexpr size_t kLargestStartEnvironment = size_t(8) << 20;

// The value of the variable in the environment the process started with; nothing when it was
// not set or cannot be read.
std::optional<std::string> StartValue(bool& readable) {
  readable = false;
  std::ifstream in("/proc/self/environ", std::ios::binary);
  if (!in) return std::nullopt;
  const std::string prefix = std::string(kVariable) + "=";
  std::string entry;
  size_t total = 0;
  while (std::getline(in, entry, '\0')) {
    total += entry.size() + 1;
    if (total > kLargestStartEnvironment) return std::nullopt;
    if (entry.compare(0, prefix.size(), prefix) == 0) {
      readable = true;
      return entry.substr(prefix.size());
    }
  }
  readable = in.eof();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> AbsoluteLibraryPath(const std::string& path) {
  // The loader ignores an empty path, and splits any other at colons and semicolons.
  if (path.empty()) return std::nullopt;
  std::string kept;
  bool changed = false;
  size_t start = 0;
  for (;;) {
    size_t end = path.find_first_of(":;", start);
    std::string element =
        path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!element.empty() && element.front() == '/') {
      if (!kept.empty()) kept += ':';
      kept += element;
    } else {
      changed = true;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!changed) return std::nullopt;
  return kept;
}

bool StartLibraryPathIsAbsolute() {
  if (getauxval(AT_SECURE) != 0) return true;
  bool readable = false;
  std::optional<std::string> value = StartValue(readable);
  if (!readable) return false;
  return !value || !AbsoluteLibraryPath(*value);
}

bool StartWithAbsoluteLibraryPath(char** argv) {
  if (getauxval(AT_SECURE) != 0) return true;
  const char* value = std::getenv(kVariable);
  if (!value) return true;
  std::optional<std::string> cleaned = AbsoluteLibraryPath(value);
  if (!cleaned) return true;
  int set = cleaned->empty() ? unsetenv(kVariable) : setenv(kVariable, cleaned->c_str(), 1);
  // The new start must find nothing to change, or it would start again and again.
  const char* now = std::getenv(kVariable);
  if (set != 0 || (now && AbsoluteLibraryPath(now))) return false;
  // This very program file, whatever its name has come to mean.
  execv("/proc/self/exe", argv);
  return false;
}

}  // namespace platform
