/*
 * Builds the ordered list of absolute folders in which shared libraries are looked for: those of
 * the search path, then those named by the configuration file and its includes, then two fixed
 * ones. Every candidate goes through Add, which drops relative folders and repeats, so a folder's
 * rank is set by the first place that names it.
 */
#include "platform/library/library_folders.h"

#include <glob.h>
#include <sys/auxv.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Includes nest at most this deep, so a file that includes itself ends.
constexpr int kMaxIncludeDepth = 8;

void Add(std::vector<fs::path>& out, const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return;
  fs::path p = fs::path(folder).lexically_normal();
  if (!p.has_filename() && p != p.root_path()) p = p.parent_path();  // "/opt/x/" is "/opt/x"
  if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
}

// Includes append to the same list while the including file is still being read, so their folders
// rank where the include line stands. A file that cannot be opened gives no lines and adds
// nothing.
void ReadConfig(const fs::path& file, int depth, std::vector<fs::path>& out) {
  if (depth > kMaxIncludeDepth) return;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    for (char& c : line)
      if (c == ':' || c == ',' || c == '\t') c = ' ';
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "include") {
      std::string pattern;
      while (words >> pattern) {
        // A relative pattern is taken from the including file's folder.
        fs::path full = pattern.front() == '/' ? fs::path(pattern) : file.parent_path() / pattern;
        glob_t found{};
        // glob sorts its matches, so the files of one pattern are read in name order.
        if (glob(full.c_str(), 0, nullptr, &found) == 0) {
          for (size_t i = 0; i < found.gl_pathc; ++i) ReadConfig(found.gl_pathv[i], depth + 1, out);
        }
        globfree(&found);
      }
      continue;
    }
    // Such a line names no folder, so its words must not reach Add.
    if (word == "hwcap") continue;
    do {
      Add(out, word);
    } while (words >> word);
  }
}

}  // namespace

std::vector<fs::path> LibraryFolders(const char* searchPath, const fs::path& loaderConfig,
                                     bool secure) {
  std::vector<fs::path> out;
  if (searchPath && !secure) {
    std::string rest = searchPath;
    size_t start = 0;
    // "/a::b;/c" yields "/a", "", "b" and "/c", of which Add keeps "/a" and "/c".
    for (;;) {
      size_t end = rest.find_first_of(":;", start);
      Add(out, rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  ReadConfig(loaderConfig, 0, out);
  Add(out, "/lib");
  Add(out, "/usr/lib");
  return out;
}

std::vector<fs::path> SystemLibraryFolders() {
  return LibraryFolders(std::getenv("LD_LIBRARY_PATH"), "/etc/ld.so.conf",
                        getauxval(AT_SECURE) != 0);
}

}  // namespace platform
