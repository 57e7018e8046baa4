#pragma once
#include <filesystem>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/mci/cdaudio.h"
#include "platform/clock/clock.h"
#include "platform/window/dialog.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "platform/text/font.h"
#include "platform/input/input.h"
#include "platform/library/library.h"
#include "platform/media/media.h"
#include "platform/net/net.h"
#include "platform/midi/midi.h"
#include "platform/process/process.h"
#include "platform/window/window.h"

namespace platform {

// Every facility the system's own code calls where the original called the operating system
// or DirectX. One real set over Linux libraries (sdl/) and one null set for tests (null/).
struct Platform {
  std::unique_ptr<Window> window;
  std::unique_ptr<Dialog> dialog;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Library> library;
  std::unique_ptr<Process> process;
  std::unique_ptr<GameFolder> files;
  std::unique_ptr<Audio> audio;
  std::unique_ptr<Media> media;
  std::unique_ptr<Midi> midi;
  std::unique_ptr<CdAudio> cdaudio;
  std::unique_ptr<Input> input;
  std::unique_ptr<FontSystem> fonts;
  std::unique_ptr<NetProviders> net;
  std::unique_ptr<Display> display;  // last: let go of before the window it shows in

  virtual ~Platform() = default;
};

// The real platform over SDL2 and the C library, for a game in `gameFolder`.
std::unique_ptr<Platform> MakeSdlPlatform(const std::filesystem::path& gameFolder);

}  // namespace platform
