/*
 * Builds the Platform object from its SDL parts and system services, and restarts the program in
 * two stages. A relaunch request only stores a command line in one shared string;
 * RunPendingRelaunch later splits that line into words, shuts SDL down and replaces the running
 * process. The dialog and the display work on the same window object, which the Platform ends up
 * owning.
 */
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/midi/fluid_midi.h"
#include "platform/platform.h"
#include "platform/sdl/relaunch.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"

namespace platform {
namespace sdl {
namespace {

class SdlDialog : public Dialog {
 public:
  explicit SdlDialog(SdlWindow& window) : window_(window) {}

  // When there is no display, or SDL cannot show the box, the text goes to stderr instead and a
  // question counts as answered with Yes.
  BoxAnswer Show(const std::string& caption, const std::string& text, BoxKind kind) override {
    BoxAnswer fallback = kind == BoxKind::YesNoQuestion ? BoxAnswer::Yes : BoxAnswer::Ok;
    if (!IsHeadless() && EnsureVideo()) {
      SDL_MessageBoxButtonData yesNo[] = {
          {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "はい"},
          {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "いいえ"},
      };
      SDL_MessageBoxButtonData ok[] = {
          {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1,
           "OK"},
      };
      SDL_MessageBoxData data{};
      data.flags = kind == BoxKind::Warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
      data.window = window_.Handle();
      data.title = caption.c_str();
      data.message = text.c_str();
      data.numbuttons = kind == BoxKind::YesNoQuestion ? 2 : 1;
      data.buttons = kind == BoxKind::YesNoQuestion ? yesNo : ok;
      int pressed = -1;
      if (SDL_ShowMessageBox(&data, &pressed) == 0) {
        if (kind != BoxKind::YesNoQuestion) return BoxAnswer::Ok;
        // A box closed without choosing a button does not report 1, so it counts as No.
        return pressed == 1 ? BoxAnswer::Yes : BoxAnswer::No;
      }
    }
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return fallback;
  }

 private:
  SdlWindow& window_;
};

class ExecProcess : public Process {
 public:
  bool Relaunch(const std::string& commandLine) override {
    PendingRelaunch() = commandLine;
    return true;
  }
};

}  // namespace

std::string& PendingRelaunch() {
  static std::string pending;
  return pending;
}

// Only a space outside quotes ends a word, and the quotes themselves are dropped. The flag any
// marks a word as begun even while it is still empty: a "" b gives three words, the middle one
// empty, while a run of spaces adds none.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

void RunPendingRelaunch() {
  const std::string& line = PendingRelaunch();
  if (line.empty()) return;
  std::vector<std::string> words = SplitCommandLine(line);
  if (words.empty()) return;
  std::vector<char*> argv;
  // These pointers lead into the strings of words, which must stay unchanged until execv has read
  // them; execv also needs the closing null.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  SDL_Quit();
  // The program file by its own name, so that the new process is listed as this one was;
  // /proc/self/exe when the link cannot be read.
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // execv returns only when it fails, so the next line is a second attempt.
  if (!ec && !self.empty()) execv(self.c_str(), argv.data());
  execv("/proc/self/exe", argv.data());
  // Not started: the old process simply ends, as it would after starting the new one.
}

}  // namespace sdl

std::unique_ptr<Platform> MakeSdlPlatform(const std::filesystem::path& gameFolder) {
  auto p = std::make_unique<Platform>();
  // The dialog and the display keep references to this window. Moving the unique_ptr later changes
  // its owner but not the object's address.
  auto window = std::make_unique<sdl::SdlWindow>();
  p->dialog = std::make_unique<sdl::SdlDialog>(*window);
  p->display = std::make_unique<sdl::SdlDisplay>(*window);
  p->window = std::move(window);
  p->clock = MakeSteadyClock();
  p->files = std::make_unique<GameFolder>(gameFolder);
  p->fonts = std::make_unique<FontSystem>();
  p->net = std::make_unique<NoNetProviders>();
  p->library = std::make_unique<SharedLibraries>(ProgramDirectory());
  p->process = std::make_unique<sdl::ExecProcess>();
  p->audio = sdl::OpenAudio();
  p->media = std::make_unique<Media>(sdl::PostMediaEvent, DebianSoundFonts());
  p->display->videoWindows = &p->media->videoWindows;
  // The synthesizer takes the mixer's output rate, so audio has to be opened first.
  p->midi = std::make_unique<FluidMidi>(DebianSoundFonts(), p->audio->mixer().OutputRate());
  p->cdaudio = std::make_unique<NoCdDrive>();
  p->input = sdl::MakeSdlInput(*p->clock);
  return p;
}

}  // namespace platform
