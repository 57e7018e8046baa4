/*
 * Keeps a window, its message queue and a table of fake libraries in memory, and assembles the
 * whole null platform from such parts. Posted messages, the quit message included, leave through
 * PeekMessage in the order they came. The constructor's order matters, because later parts take
 * references, pointers or settings from earlier ones.
 */
#include "platform/null/null_platform.h"

namespace platform {

bool NullWindow::Create(const WindowSpec& s) {
  ++createCalls;
  // A failed creation is counted but leaves the spec, title and state flags as they were.
  if (failCreate) return false;
  spec = s;
  title = s.captionUtf8;
  created = true;
  destroyed = false;
  PostCreationMessages(*this, s.x, s.y, s.clientWidth, s.clientHeight);
  return true;
}

void NullWindow::Destroy() {
  ++destroyCalls;
  destroyed = true;
}

bool NullWindow::PeekMessage(Msg& out) {
  if (queue.empty()) return false;
  out = queue.front();
  queue.pop_front();
  return true;
}

void NullWindow::PostQuitMessage(int exitCode) {
  queue.push_back({WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

void NullWindow::ClipCursor(const Rect* rect) {
  // Null lifts the clipping, while `clip` still holds the last rectangle.
  clipped = rect != nullptr;
  if (rect) clip = *rect;
}

void* NullLibrary::Open(const std::string& windowsName) {
  opened.push_back(windowsName);
  auto it = libraries.find(windowsName);
  // The handle is the address of the library's symbol map, which Symbol casts back. Map entries do
  // not move, so it survives the adding of other libraries.
  return it == libraries.end() ? nullptr : &it->second;
}

void* NullLibrary::Symbol(void* module, const std::string& name) {
  if (!module) return nullptr;
  auto& symbols = *static_cast<std::map<std::string, void*>*>(module);
  auto it = symbols.find(name);
  return it == symbols.end() ? nullptr : it->second;
}

void NullLibrary::Close(void* module) {
  if (module) ++closes;
}

NullPlatform::NullPlatform(const std::filesystem::path& gameFolder) {
  window = std::make_unique<NullWindow>();
  dialog = std::make_unique<NullDialog>();
  clock = std::make_unique<ManualClock>();
  library = std::make_unique<NullLibrary>();
  process = std::make_unique<NullProcess>();
  files = std::make_unique<GameFolder>(gameFolder);
  audio = std::make_unique<NullAudio>();
  // The mix runs on the test's own thread, so the event message goes straight to the queue.
  // MIDI files play with Debian's small General MIDI sound font, as the null MIDI port does.
  media = std::make_unique<Media>(
      [this] {
        window->PostMessage({WM_MEDIA_EVENT, 0, 0});
      },
      std::vector<std::filesystem::path>{kNullSoundFont});
  // The synthesizer takes the mixer's rate, so the audio must already exist.
  midi = std::make_unique<NullMidi>(audio->mixer().OutputRate());
  cdaudio = std::make_unique<NullCdAudio>();
  input = std::make_unique<NullInput>(*clock);
  fonts = std::make_unique<FontSystem>();
  net = std::make_unique<NullNetProviders>();
  auto nullDisplay = std::make_unique<NullDisplay>();
  // Set while the pointer still has the NullDisplay type, which declares `clock`. The display only
  // borrows the clock and the video windows, so neither owner may be replaced while it uses them.
  nullDisplay->clock = clock.get();
  display = std::move(nullDisplay);
  display->videoWindows = &media->videoWindows;
}

}  // namespace platform
