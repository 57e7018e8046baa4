// The process entry: finds the game folder, builds the platform and runs the shell's entry.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine.h"
#include "platform/platform.h"
#include "platform/process/library_path.h"
#include "platform/process/stop_signals.h"
#include "platform/sdl/relaunch.h"
#include "shell/command_line.h"
#include "shell/win_main.h"

namespace {

std::string Quoted(const std::string& word) {
  return word.find(' ') != std::string::npos ? "\"" + word + "\"" : word;
}

// Our own usage errors, one line each; the start-up's messages are the game's.
int Refuse(const std::string& text) {
  std::fprintf(stderr, "orvane: %s\n", text.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is loaded by name: the libraries that pxtone and SDL's back ends need are
  // found along the loader's path, which must not lead into the game folder.
  if (!platform::StartWithAbsoluteLibraryPath(argv))
    std::fprintf(stderr,
                 "orvane: could not start again without the relative library path "
                 "elements; no pxtone library is loaded\n");
  // Before any library can install handlers of its own.
  platform::InstallStopSignals();
  std::string program = argc > 0 ? argv[0] : "orvane";
  std::error_code ec;
  if (program.find('/') != std::string::npos) {
    std::filesystem::path absolute = std::filesystem::absolute(program, ec);
    if (!ec) program = absolute.string();
  }

  // Starting the program with a game folder is starting it from that folder: the folder
  // becomes the working directory and is not one of the options. Without one the working
  // directory is the game folder; a folder named that cannot be used never falls back to it.
  PlayerCommandLine line = ReadPlayerCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  for (const std::string& warning : line.warnings)
    std::fprintf(stderr, "orvane: %s\n", warning.c_str());
  if (!line.error.empty()) return Refuse(line.error);
  if (line.folder) {
    if (auto problem = GameFolderProblem(*line.folder))
      return Refuse("game folder \"" + *line.folder + "\": " + *problem);
    if (chdir(line.folder->c_str()) != 0)
      return Refuse("game folder \"" + *line.folder + "\": " + std::strerror(errno));
  }
  std::string full = Quoted(program);
  if (!line.arguments.empty()) full += " " + line.arguments;

  int status = 0;
  {
    // The working directory itself rather than its path: the folder held from here on is the
    // one this process was started in, and a relaunch, which inherits the directory, holds
    // the same folder again whatever its path has come to name meanwhile.
    auto platform = platform::MakeSdlPlatform(".");
    Engine engine(*platform);
    status = WinMain(engine, full, line.arguments);
  }
  platform::sdl::RunPendingRelaunch();
  return status;
}
