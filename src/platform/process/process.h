#pragma once
#include <string>

namespace platform {

// Starting the program again with a new command line: the program path (quoted when it
// holds blanks) followed by the argument words.
class Process {
 public:
  virtual ~Process() = default;
  // Returns false when the new process could not be started.
  virtual bool Relaunch(const std::string& commandLine) = 0;
};

}  // namespace platform
