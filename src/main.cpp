// The process entry: finds the game folder, builds the platform and runs the shell's entry.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine.h"
#include "platform/platform.h"
#include "platform/process/stop_signals.h"
#include "platform/sdl/relaunch.h"
#include "shell/win_main.h"

namespace {

std::string Quoted(const std::string& word) {
  return word.find(' ') != std::string::npos ? "\"" + word + "\"" : word;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any library can install handlers of its own.
  platform::InstallStopSignals();
  std::string program = argc > 0 ? argv[0] : "orvane";
  std::error_code ec;
  if (program.find('/') != std::string::npos) {
    std::filesystem::path absolute = std::filesystem::absolute(program, ec);
    if (!ec) program = absolute.string();
  }

  int first = 1;
  // Starting the program with a game folder as its first argument is starting it from that
  // folder: the folder becomes the working directory and is not one of the options.
  if (argc > 1 && platform::sdl::IsGameFolderArgument(argv[1]) && chdir(argv[1]) == 0) first = 2;
  std::string arguments;
  for (int i = first; i < argc; ++i) {
    if (!arguments.empty()) arguments += ' ';
    arguments += Quoted(argv[i]);
  }
  std::string full = Quoted(program);
  if (!arguments.empty()) full += " " + arguments;

  int status = 0;
  {
    // The working directory itself rather than its path: the folder held from here on is the
    // one this process was started in, and a relaunch, which inherits the directory, holds
    // the same folder again whatever its path has come to name meanwhile.
    auto platform = platform::MakeSdlPlatform(".");
    Engine engine(*platform);
    status = WinMain(engine, full, arguments);
  }
  platform::sdl::RunPendingRelaunch();
  return status;
}
