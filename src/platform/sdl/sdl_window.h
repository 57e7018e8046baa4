#pragma once
#include <SDL.h>

#include <deque>

#include "platform/window/window.h"

namespace platform::sdl {

// Starts SDL's video and event subsystems once; false when no video driver works.
bool EnsureVideo();
bool IsHeadless();
// Posts the media players' event message from any thread: an SDL user event that the
// window's queue turns into WM_MEDIA_EVENT.
void PostMediaEvent();

class SdlWindow : public Window {
 public:
  ~SdlWindow() override;

  DesktopInfo Desktop() override;
  bool Create(const WindowSpec& spec) override;
  bool Exists() const override { return window_ != nullptr; }
  void Destroy() override;
  void SetTitle(const std::string& utf8) override;

  bool PeekMessage(Msg& out) override;
  void WaitMessage() override;
  void PostMessage(const Msg& msg) override { posted_.push_back(msg); }
  void PostQuitMessage(int exitCode) override;

  void ShowCursor(bool show) override;
  void SetCursorHiddenOverWindow(bool hidden) override;
  Point GetCursorPos() override;
  void SetCursorPos(int x, int y) override;
  void ClipCursor(const Rect* rect) override;
  short GetKeyState(int virtualKey) override;
  void DisableTextInput() override;

  SDL_Window* Handle() const { return window_; }

 private:
  void Translate(const SDL_Event& e);
  void PumpEvents();

  SDL_Window* window_ = nullptr;
  std::deque<Msg> posted_;
  std::deque<Msg> input_;
};

}  // namespace platform::sdl
