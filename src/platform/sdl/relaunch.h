#pragma once
#include <string>
#include <vector>

namespace platform::sdl {

// The relaunch is carried out when the old program has released everything and its main
// loop has ended: main() calls RunPendingRelaunch last.
std::string& PendingRelaunch();
std::vector<std::string> SplitCommandLine(const std::string& line);
void RunPendingRelaunch();
// Whether the program's first argument names the game folder to start in: an existing folder
// and no option. A relaunch passes options only, and a folder of the game that happens to be
// named as one of them must not take the new process elsewhere.
bool IsGameFolderArgument(const char* word);

}  // namespace platform::sdl
