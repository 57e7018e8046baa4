#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "shell/pxtone.h"

// The application shell's process-wide state: start-up options and settings, the main
// loop and window state, and the shutdown flags.
struct ShellState {
  // Start-up and command line.
  std::string CommandLine;  // the argument string, program path not included
  std::string ProgramPath;  // the program path as the full command line gave it (quotes kept)
  int32_t ReloadPending = 0;
  int32_t OptNoVsync = 0;
  int32_t OptWindowMode = 0;  // 0 none, 1 full, 2 window, 3 w2, 4 w3, 5 w4, 6 wh, 7 wq
  int32_t OptColor = 0;       // 0 none, 1 "-color 16", 2 "-color 32"
  int32_t OptRefreshGiven = 0;
  int32_t OptNo3D = 0;
  int32_t WindowFlags = 1;  // value 2: keep running while inactive
  int32_t ScreenWidth = 640;
  int32_t ScreenHeight = 480;
  int32_t AskFullScreen = 1;
  int32_t DesktopBitDepth = 0;
  int32_t FullScreenFlag = 1;
  int32_t DesktopSizeWindow = 0;
  int32_t WindowClientWidth = 0;
  int32_t WindowClientHeight = 0;
  int32_t DisplayWidth = 0;
  int32_t DisplayHeight = 0;
  int32_t CursorVisible = 1;
  int32_t BusyFlag = 0;
  int32_t QuitFlag = 0;
  int32_t InitFailed = 0;
  int32_t WindowCreated = 0;
  std::string WindowTitle;  // the settings' title text, CP932 bytes
  PxtoneApi pxtone;

  // Main loop and window procedure.
  int32_t AppState = 0;  // 0 before the display, 1 start-up, 2 running
  int32_t AppActive = 0;
  int32_t NotMinimised = 1;
  float FrameDelta = 0;
  uint32_t LastFrameTime = 0;
  uint32_t FrameNow = 0;
  uint32_t MidiPollTime = 0;
  uint32_t FpsTimer = 0;
  int32_t ClientOriginX = 0;
  int32_t ClientOriginY = 0;
  platform::Rect PresentDestRect;
  int32_t MouseX = 0;
  int32_t MouseY = 0;
  int32_t MouseLeftHeld = 0;
  int32_t MouseRightHeld = 0;
  int32_t MouseLeftClicked = 0;
  int32_t MouseRightClicked = 0;
  int32_t MouseLeftDouble = 0;
  int32_t MouseRightDouble = 0;
  int32_t CloseState = 0;  // 0 open, 1 closing through WM_CLOSE, 2 shutdown posted WM_CLOSE
  int32_t CursorClipped = 0;
  platform::Rect CursorClipRect;
  int32_t SysKeyPolicy = 0;  // 0 until the input layer has started: system keys swallowed

  // Shutdown and relaunch.
  int32_t ShutdownStarted = 0;
  int32_t GameSystemReleased = 0;
  int32_t ShutdownDone = 0;
  int32_t TempSaved = 0;
  int32_t ExitCode = 0;
  // Display changes asked for by scripts, acted on by a relaunch at the end of the frame:
  // the window-mode word (1 full screen, 2 window, 3 w2 ... 7 wq), and 1 16-bit, 2 32-bit.
  int32_t ScreenChangeRequest = 0;
  int32_t ColorChangeRequest = 0;

  // Start-up and running frames.
  int32_t StartupFrameDone = 0;     // the first start-up turn has run
  int32_t SceneChangePending = 0;   // the scene `sScene` loads from the next loop turn on
  int32_t LoadRequest = 0;          // read the current save slot after the next scene load
  int32_t SaveRequest = 0;          // write the current save slot after this frame's body
  int32_t SaveSlot = 0;             // the slot the save and load requests name
  std::string SaveRequestFile;      // the file the save request named, in the scene that asked
  std::string LoadFileName;         // the file whose scene the load request chose
  int32_t InRender = 0;             // from the end of the frame body to the end of the frame
  int32_t PresentClockStarted = 0;  // the pacing has taken its first present time
  int32_t FpsFrameCount = 0;        // frames since the last frame-rate measure, at most 999
  int32_t PaceCounter = 0;          // 0-2: the place in the 17, 16, 17 ms cycle
  int32_t SysFontImage = 0;         // the image object of the 8 x 8 system font
  int32_t FadeFlat = -1;            // the 3D flat of the screen fade; -1 none
  // A save held for the scene a script asked for: the asking frame's game, written instead
  // should the game end before that scene stands.
  std::vector<uint8_t> HeldSaveAsAsked;
};
