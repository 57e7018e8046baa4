#pragma once
#include <string>
#include <vector>

namespace platform::sdl {

// The relaunch is carried out when the old program has released everything and its main
// loop has ended: main() calls RunPendingRelaunch last.
std::string& PendingRelaunch();
std::vector<std::string> SplitCommandLine(const std::string& line);
void RunPendingRelaunch();

}  // namespace platform::sdl
