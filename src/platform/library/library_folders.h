#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The folders the system keeps its shared libraries in, in the order the dynamic loader
// searches them: the absolute elements of LD_LIBRARY_PATH (none in a set-user-ID or
// set-group-ID process, as for the loader), the folders of the loader's configuration
// (/etc/ld.so.conf and what it includes), then /lib and /usr/lib. Only absolute folders, each
// once: an empty or relative element names a folder beneath the working directory, which is
// the game folder while the player runs.
std::vector<std::filesystem::path> SystemLibraryFolders();

// The same from the given search path (nullptr: none), configuration file and secure flag.
std::vector<std::filesystem::path> LibraryFolders(const char* searchPath,
                                                  const std::filesystem::path& loaderConfig,
                                                  bool secure);

}  // namespace platform
