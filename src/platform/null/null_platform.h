#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/null/null_audio.h"
#include "platform/null/null_cdaudio.h"
#include "platform/null/null_display.h"
#include "platform/null/null_input.h"
#include "platform/null/null_midi.h"
#include "platform/platform.h"

namespace platform {

// The null platform: deterministic, no devices, everything inspectable by a test.

class ManualClock : public Clock {
 public:
  // A busy wait reads the clock until time passes: `advancePerRead` lets a test make it pass.
  uint32_t Now() override {
    uint32_t t = now;
    now += advancePerRead;
    return t;
  }
  // Sleep(0) gives up a time slice, which here lasts 1 ms; a longer Sleep wakes
  // `sleepOverrun` ms late, as on a busy machine.
  void Sleep(uint32_t ms) override {
    now += ms == 0 ? 1 : ms + sleepOverrun;
    ++sleeps;
  }
  void Advance(uint32_t ms) { now += ms; }
  // The date and time of day a test sets; it does not move with the millisecond clock.
  LocalDateTime LocalTime() override { return localTime; }

  uint32_t now = 0;
  LocalDateTime localTime{2000, 1, 1, 0, 0, 0, 0, 6};
  uint32_t advancePerRead = 0;
  uint32_t sleepOverrun = 0;
  int sleeps = 0;
};

class NullWindow : public Window {
 public:
  DesktopInfo Desktop() override { return desktop; }
  bool Create(const WindowSpec& spec) override;
  bool Exists() const override { return created && !destroyed; }
  void Destroy() override;
  void SetTitle(const std::string& utf8) override { title = utf8; }

  bool PeekMessage(Msg& out) override;
  void WaitMessage() override { ++waits; }
  void PostMessage(const Msg& msg) override { queue.push_back(msg); }
  void PostQuitMessage(int exitCode) override;

  void ShowCursor(bool show) override {
    cursorShown = show;
    ++showCursorCalls;
  }
  void SetCursorHiddenOverWindow(bool hidden) override { cursorHiddenOverWindow = hidden; }
  Point GetCursorPos() override { return cursor; }
  void SetCursorPos(int x, int y) override { cursor = {x, y}; }
  void ClipCursor(const Rect* rect) override;
  short GetKeyState(int virtualKey) override {
    auto it = keysDown.find(virtualKey);
    return it != keysDown.end() && it->second ? short(-128) : short(0);
  }
  void DisableTextInput() override { textInputOff = true; }

  // Test controls and records.
  DesktopInfo desktop{1920, 1080, 32};
  bool failCreate = false;
  bool created = false;
  bool destroyed = false;
  int createCalls = 0;
  int destroyCalls = 0;
  WindowSpec spec;
  std::string title;
  std::deque<Msg> queue;
  int waits = 0;
  bool cursorShown = true;
  int showCursorCalls = 0;
  bool cursorHiddenOverWindow = false;
  Point cursor{-1, -1};
  bool clipped = false;
  Rect clip;
  std::map<int, bool> keysDown;
  bool textInputOff = false;
};

class NullDialog : public Dialog {
 public:
  struct Box {
    std::string caption;
    std::string text;
    BoxKind kind;
  };
  BoxAnswer Show(const std::string& caption, const std::string& text, BoxKind kind) override {
    boxes.push_back({caption, text, kind});
    return kind == BoxKind::YesNoQuestion ? questionAnswer : BoxAnswer::Ok;
  }
  BoxAnswer questionAnswer = BoxAnswer::No;
  std::vector<Box> boxes;
};

// A table of fake libraries: name -> symbol names it exports.
class NullLibrary : public Library {
 public:
  void* Open(const std::string& windowsName) override;
  void* Symbol(void* module, const std::string& name) override;
  void Close(void* module) override;

  std::map<std::string, std::map<std::string, void*>> libraries;
  std::vector<std::string> opened;
  int closes = 0;
};

class NullProcess : public Process {
 public:
  bool Relaunch(const std::string& commandLine) override {
    relaunches.push_back(commandLine);
    return true;
  }
  std::vector<std::string> relaunches;
};

// Providers a test lists; records how many the enumeration reported before it was stopped.
class NullNetProviders : public NetProviders {
 public:
  int32_t Enumerate(const std::function<bool(const ServiceProvider&)>& callback) override {
    ++enumerations;
    reported = 0;
    for (const ServiceProvider& p : providers) {
      ++reported;
      if (!callback(p)) break;
    }
    return result;
  }
  std::vector<ServiceProvider> providers;
  int32_t result = 0;
  int enumerations = 0;
  int reported = 0;
};

struct NullPlatform : Platform {
  explicit NullPlatform(const std::filesystem::path& gameFolder);

  NullWindow& nullWindow() { return static_cast<NullWindow&>(*window); }
  NullDialog& nullDialog() { return static_cast<NullDialog&>(*dialog); }
  ManualClock& manualClock() { return static_cast<ManualClock&>(*clock); }
  NullLibrary& nullLibrary() { return static_cast<NullLibrary&>(*library); }
  NullProcess& nullProcess() { return static_cast<NullProcess&>(*process); }
  NullAudio& nullAudio() { return static_cast<NullAudio&>(*audio); }
  NullMidi& nullMidi() { return static_cast<NullMidi&>(*midi); }
  NullCdAudio& nullCd() { return static_cast<NullCdAudio&>(*cdaudio); }
  NullInput& nullInput() { return static_cast<NullInput&>(*input); }
  NullDisplay& nullDisplay() { return static_cast<NullDisplay&>(*display); }
  NullNetProviders& nullNet() { return static_cast<NullNetProviders&>(*net); }
};

}  // namespace platform
