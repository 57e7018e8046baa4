/*
 * Cuts the program path off the full command line and turns the option text into shell and script
 * settings. An option that is absent leaves its setting as it was. The order of the tests matters
 * where two options touch the same setting.
 */
#include "shell/options.h"

#include <cstdlib>

#include "engine.h"

std::string FindProgramPath(const std::string& full) {
  for (size_t i = 0; i < full.size(); ++i) {
    if (full[i] == ' ' && full.find('"', i) == std::string::npos) return full.substr(0, i);
  }
  return full;
}

namespace {

// "-vs" and "-va" take the decimal number that starts 4 characters after the option.
// Nothing there (the option ends the line): the default stays.
void ReadVolume(const std::string& line, const char* option, float& volume) {
  size_t at = line.find(option);
  if (at == std::string::npos) return;
  // With "-vs 80" the number starts at offset 4 and gives 0.8. Text there that is no number reads
  // as 0.
  if (at + 4 >= line.size()) return;
  volume = static_cast<float>(std::strtod(line.c_str() + at + 4, nullptr) * 0.01);
}

}  // namespace

void ReadOptions(Engine& e) {
  const std::string& line = e.shell.CommandLine;
  auto has = [&](const char* text) { return line.find(text) != std::string::npos; };
  ShellState& sh = e.shell;
  ScriptState& sv = e.script;

  if (has("-reload")) {
    sh.ReloadPending = 1;
    sv.sReload = 1;
  }
  if (has("-novsync")) sh.OptNoVsync = 1;
  if (has("-sleep0")) sv.sSleepW = 0;
  if (has("-nosleep")) sv.sSleepW = -1;
  if (has("-nostop")) sh.WindowFlags |= 2;
  if (has("-wm")) {
    static const char* const kModes[] = {"-wm full", "-wm window", "-wm w2", "-wm w3",
                                         "-wm w4",   "-wm wh",     "-wm wq"};
    // The mode is the index plus 1: "-wm w3" has index 3 and gives mode 4, which ChooseDisplayMode
    // shows at 3 times the size. An unknown value changes nothing.
    for (int i = 0; i < 7; ++i) {
      if (has(kModes[i])) {
        sh.OptWindowMode = i + 1;
        break;
      }
    }
  }
  if (has("-color")) {
    if (has("-color 16"))
      sh.OptColor = 1;
    else if (has("-color 32"))
      sh.OptColor = 2;
  }
  if (has("-ws")) {
    if (has("-ws vsync")) {
      // "-novsync" has been read by now and wins: sRfMode then stays, though the option still
      // counts as given.
      if (!sh.OptNoVsync) sv.sRfMode = 1;
      sh.OptRefreshGiven = 1;
    } else if (has("-ws novsync")) {
      if (!sh.OptNoVsync) sv.sRfMode = 0;
      sh.OptRefreshGiven = 1;
    }
  }
  ReadVolume(line, "-vs", sv.sSndVol);
  ReadVolume(line, "-va", sv.sAudVol);
  if (has("-no3d")) sh.OptNo3D = 1;
}
