/*
 * Turns window messages into the shell state for the mouse, the window's place and its activity,
 * and starts the shutdown or a relaunch from the keyboard. WindowProc handles a message itself or
 * hands it to DefWindowProc, which may post a further one, so a close command comes back later as
 * WM_CLOSE. CloseState and WindowCreated keep the shutdown and the window's destruction from
 * running twice when several close messages arrive.
 */
#include "shell/window_proc.h"

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "media/input/mo_system.h"
#include "media/music/mo_music.h"
#include "media/sound/mo_sound.h"
#include "shell/frame_pacing.h"
#include "shell/shutdown.h"

using namespace platform;

namespace {

// Signed, because a window's origin can lie left of or above the desktop's origin: 0xFFFF gives
// -1.
int LowWordSigned(intptr_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFF); }
int HighWordSigned(intptr_t v) {
  return static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF);
}
int LowWordUnsigned(intptr_t v) { return static_cast<int>(static_cast<uint32_t>(v) & 0xFFFF); }
int HighWordUnsigned(intptr_t v) {
  return static_cast<int>((static_cast<uint32_t>(v) >> 16) & 0xFFFF);
}

void OnMouseMove(Engine& e, intptr_t lParam) {
  ShellState& sh = e.shell;
  // An lParam of 0x00F00140 gives x 320 and y 240.
  int x = LowWordUnsigned(lParam), y = HighWordUnsigned(lParam);
  if (sh.FullScreenFlag) {
    sh.MouseX = x;
    sh.MouseY = y;
    return;
  }
  // A window shown at another size than the screen: scale back to screen pixels.
  double sx = sh.DisplayWidth ? double(e.draw.BackSurfaceWidth) / sh.DisplayWidth : 1.0;
  // A 640 x 480 back surface shown at 1280 x 960 has a factor of 0.5, so a client x of 300 becomes
  // 150. A display size of 0 keeps the factor at 1 and avoids a division by zero.
  double sy = sh.DisplayHeight ? double(e.draw.BackSurfaceHeight) / sh.DisplayHeight : 1.0;
  sh.MouseX = TruncToInt(sx * x);
  sh.MouseY = TruncToInt(sy * y);
}

}  // namespace

intptr_t DefWindowProc(Engine& e, const Msg& msg) {
  switch (msg.message) {
    case WM_SYSKEYDOWN:
      // Alt+F4 becomes the close command.
      if (msg.wParam == static_cast<uintptr_t>(VK_F4))
        e.platform.window->PostMessage({WM_SYSCOMMAND, SC_CLOSE, 0});
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked off before
      // the comparison.
      if ((msg.wParam & 0xFFF0) == SC_CLOSE) e.platform.window->PostMessage({WM_CLOSE, 0, 0});
      return 0;
    case WM_CLOSE:
      DestroyMainWindow(e);
      return 0;
    default:
      return 0;
  }
}

// WindowCreated is cleared before anything else, so a second or nested call returns at once and
// WM_DESTROY is handled a single time.
void DestroyMainWindow(Engine& e) {
  if (!e.shell.WindowCreated) return;
  e.shell.WindowCreated = 0;
  e.platform.window->Destroy();
  WindowProc(e, {WM_DESTROY, 0, 0});
}

intptr_t WindowProc(Engine& e, const Msg& msg) {
  ShellState& sh = e.shell;
  switch (msg.message) {
    case WM_DESTROY:
      e.platform.window->PostQuitMessage(0);
      return 0;
    case WM_MOVE:
      sh.ClientOriginX = LowWordSigned(msg.lParam);
      sh.ClientOriginY = HighWordSigned(msg.lParam);
      // An origin of (100, 50) with a 640 x 480 display gives the rectangle 100, 50, 740, 530.
      sh.PresentDestRect = {sh.ClientOriginX, sh.ClientOriginY, sh.ClientOriginX + sh.DisplayWidth,
                            sh.ClientOriginY + sh.DisplayHeight};
      return DefWindowProc(e, msg);
    case WM_SIZE:
      if (msg.wParam == SIZE_MINIMIZED || msg.wParam == SIZE_MAXHIDE) {
        moSystem::SetActive(e, 0);
        sh.NotMinimised = 0;
      } else {
        // Only the flag comes back here; SetActive(e, 1) waits for WM_ACTIVATEAPP.
        sh.NotMinimised = 1;
      }
      return DefWindowProc(e, msg);
    case WM_PAINT:
      moDraw::Repaint(e);
      return 0;
    case WM_CLOSE:
      if (sh.CloseState == 0) {
        // Set before ShutdownEngine, which posts another WM_CLOSE while the state is 0. In state 2
        // the shutdown has already run and only the window is left to destroy.
        sh.CloseState = 1;
        ShutdownEngine(e);
      } else if (sh.CloseState == 1) {
        ShutdownEngine(e);
      }
      DestroyMainWindow(e);
      return 0;
    case WM_ACTIVATEAPP:
      moSound::SetAppActive(e, msg.wParam != 0);
      if (msg.wParam) {
        moSystem::SetActive(e, 1);
        ResetFrameClock(e);
      } else {
        moSystem::SetActive(e, 0);
        if (!sh.CursorVisible) {
          e.platform.window->ShowCursor(true);
          sh.CursorVisible = 1;
        }
      }
      return 0;
    case WM_SETCURSOR:
      if (sh.FullScreenFlag) {
        e.platform.window->SetCursorHiddenOverWindow(true);
        return 1;
      }
      return DefWindowProc(e, msg);
    case WM_KEYDOWN:
      OnKeyDown(e, static_cast<int>(msg.wParam));
      return DefWindowProc(e, msg);
    case WM_SYSKEYDOWN:
      // Returns before both OnKeyDown and DefWindowProc, so neither Alt+F4 nor Alt+Enter acts yet.
      if (sh.SysKeyPolicy == 0) return 0;
      OnKeyDown(e, static_cast<int>(msg.wParam));
      return DefWindowProc(e, msg);
    case WM_SYSCOMMAND:
      // Swallowing this command keeps the screen saver from starting.
      if ((msg.wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
      return DefWindowProc(e, msg);
    case WM_MOUSEMOVE:
      OnMouseMove(e, msg.lParam);
      return DefWindowProc(e, msg);
    case WM_LBUTTONDOWN:
      sh.MouseLeftHeld = 1;
      // Stays set when the button goes up, so a press and release between two frames can still be
      // noticed.
      sh.MouseLeftClicked = 1;
      return DefWindowProc(e, msg);
    case WM_LBUTTONUP:
      sh.MouseLeftHeld = 0;
      return DefWindowProc(e, msg);
    case WM_LBUTTONDBLCLK:
      // Windows sends this message in place of the second button-down, so that press sets neither
      // the held nor the clicked flag.
      sh.MouseLeftDouble = 1;
      return 0;
    case WM_RBUTTONDOWN:
      sh.MouseRightHeld = 1;
      sh.MouseRightClicked = 1;
      return DefWindowProc(e, msg);
    case WM_RBUTTONUP:
      sh.MouseRightHeld = 0;
      return DefWindowProc(e, msg);
    case WM_RBUTTONDBLCLK:
      sh.MouseRightDouble = 1;
      return 0;
    case MM_MCINOTIFY:
      // Other notices, such as an aborted or superseded playback, are not passed to the music
      // layer.
      if (msg.wParam == MCI_NOTIFY_SUCCESSFUL) moMusic::OnMciNotify(e);
      return DefWindowProc(e, msg);
    case WM_MEDIA_EVENT:
      moMusic::PumpMediaEvents(e);
      return DefWindowProc(e, msg);
    default:
      return DefWindowProc(e, msg);
  }
}

void OnKeyDown(Engine& e, int key) {
  ShellState& sh = e.shell;
  // The top bit of the key state means the key is down, which makes the value negative.
  bool alt = e.platform.window->GetKeyState(VK_MENU) < 0;
  if (key == VK_ESCAPE || (key == VK_F4 && alt)) {
    if (sh.BusyFlag) return;
    ReleaseGameSystem(e);
    ShutdownEngine(e);
    return;
  }
  if (key == VK_RETURN && alt) {
    if (sh.BusyFlag) return;
    // From full screen to a window of the desktop's depth, from a window to full screen.
    int mode = e.script.sScreen == 1 ? 2 : 1;
    // From full screen on a 32-bit desktop this gives mode 2 and colour 2; from a window, mode 1
    // and colour 0, which keeps the depth option.
    int colour = e.script.sScreen == 1 ? (sh.DesktopBitDepth == 32 ? 2 : 1) : 0;
    if (sh.SceneChangePending) {
      // A script has asked for another scene, whose load has not begun: the game holds the
      // new scene's number and the old scene's objects. The relaunch waits for the new scene
      // as a script's display change does.
      sh.ScreenChangeRequest = mode;
      sh.ColorChangeRequest = colour;
      return;
    }
    // On success TempSaved stops RestartWithScreenMode from saving again. If the save fails, that
    // function tries once more and then returns with the game still running.
    SaveTempState(e);
    RestartWithScreenMode(e, mode, colour);
  }
}
