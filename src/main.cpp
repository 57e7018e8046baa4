// The process entry: finds the game folder, builds the platform and runs the shell's entry.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine.h"
#include "platform/platform.h"
#include "platform/sdl/relaunch.h"
#include "platform/process/stop_signals.h"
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
  if (argc > 1) {
    if (std::filesystem::is_directory(argv[1], ec) && chdir(argv[1]) == 0) first = 2;
  }
  std::string arguments;
  for (int i = first; i < argc; ++i) {
    if (!arguments.empty()) arguments += ' ';
    arguments += Quoted(argv[i]);
  }
  std::string full = Quoted(program);
  if (!arguments.empty()) full += " " + arguments;

  int status = 0;
  {
    auto platform = platform::MakeSdlPlatform(std::filesystem::current_path());
    Engine engine(*platform);
    status = WinMain(engine, full, arguments);
  }
  platform::sdl::RunPendingRelaunch();
  return status;
}
