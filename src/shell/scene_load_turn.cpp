#include "shell/scene_load_turn.h"

#include <algorithm>
#include <cstdio>

#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/mo_draw.h"
#include "save/save_state.h"
#include "scene/carry_over.h"
#include "scene/scene_loader.h"
#include "shell/error_box.h"
#include "shell/frame_seams.h"
#include "shell/shutdown.h"

namespace {

void Shutdown(Engine& e) {
  ReleaseGameSystem(e);
  ShutdownEngine(e);
}

// A Windows colour value, red in the low byte.
int32_t ColorRef(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<int32_t>(r | (g << 8) | (b << 16));
}

// The top-left pixel of an image object, read as the desktop reads a surface; false when the
// object has no surface or it cannot be read.
bool ReadCornerColor(Engine& e, int slot, int32_t& colorref) {
  platform::Surface* s = moDraw::ObjectSurface(e, slot);
  if (!s || s->IsLost() || s->Width() <= 0 || s->Height() <= 0) return false;
  colorref = static_cast<int32_t>(s->GetPixel(0, 0) & 0xFFFFFF);
  return true;
}

void KeyTexture(Engine& e, int texture, int32_t colorref) {
  mo4D::SetColorKey(e, static_cast<float>((colorref & 0xFF) / 255.0),
                    static_cast<float>(((colorref >> 8) & 0xFF) / 255.0),
                    static_cast<float>(((colorref >> 16) & 0xFF) / 255.0));
  mo4D::ColorKeyToAlpha(e, texture);
}

// After the load: a "-reload" restores the temporary state, else a requested load its slot.
void ApplyPendingLoad(Engine& e) {
  ShellState& sh = e.shell;
  if (sh.ReloadPending) {
    if (!LoadState(e, kTempStateFile)) {
      ShowMessage(e, "一時退避データの読込みに失敗しました。\nアプリケーションを終了します。");
      sh.QuitFlag = 1;
    }
    sh.ReloadPending = 0;
  } else if (sh.LoadRequest) {
    if (!LoadState(e, nullptr)) {
      ShowMessage(e, "データの読込みに失敗しました。\nアプリケーションを終了します。");
      sh.QuitFlag = 1;
    }
    sh.LoadRequest = 0;
  }
}

}  // namespace

void ApplySceneColorKeys(Engine& e) {
  const ScreenSettings& ss = e.objects.Screen;
  const SceneData& sd = e.scene;
  int32_t given = ColorRef(ss.KeyRed, ss.KeyGreen, ss.KeyBlue);
  int mode = ss.ColorKeyMode;
  if (mode > 2) return;

  for (int32_t image : sd.SceneImageTable) {
    if (image == 0) continue;
    if (mode == 0)
      moDraw::SetColorKey(e, image, 0);
    else if (mode == 1)
      moDraw::SetColorKeyFromCorner(e, image);
    else
      moDraw::SetColorKey(e, image, given);
  }
  if (e.draw.WorkImage != 0) moDraw::SetColorKey(e, e.draw.WorkImage, mode == 0 ? 0 : given);

  size_t images = sd.SceneImages.size();
  for (size_t k = 0; k < images; ++k) {
    const SceneImage& im = sd.SceneImages[k];
    if (im.Texture == 0 || im.OwnAlpha != 0) continue;
    int32_t key = mode == 2 ? given : 0;
    if (mode == 1) {
      // The plain image object's top-left pixel; black when there is none to read.
      int plain = k < sd.SceneImageTable.size() ? sd.SceneImageTable[k] : 0;
      if (plain == 0 || !ReadCornerColor(e, plain, key)) key = 0;
    }
    KeyTexture(e, im.Texture, key);
  }
}

void ApplySceneClip(Engine& e) {
  const ScreenSettings& ss = e.objects.Screen;
  moDraw::SetClip(e, std::max(ss.Left, 0), std::max(ss.Top, 0),
                  std::min(ss.Right, e.draw.BackSurfaceWidth),
                  std::min(ss.Bottom, e.draw.BackSurfaceHeight));
  if (e.script.s3DFlg) mo4D::SetViewport(e, ss.Left, ss.Top, ss.Right, ss.Bottom);
}

void RunSceneLoadTurn(Engine& e) {
  ShellState& sh = e.shell;
  sh.BusyFlag = 1;
  int r = LoadSceneStep(e);
  if (r == 0) {
    moDraw::Present(e);  // the loading screen drawn into the back buffer
    return;
  }
  if (r < 0) {
    sh.SceneChangePending = 0;
    char text[256];
    std::snprintf(
        text, sizeof text,
        "シーン:#%d のイベントファイルの呼び出しに失敗しました。\nアプリケーションを終了します。",
        e.script.sScene);
    ShowMessage(e, text);
    Shutdown(e);
    return;
  }

  CreateObjectFlats(e);
  RestoreObjectState(e);
  ApplySceneColorKeys(e);
  ApplySceneClip(e);
  ApplyPendingLoad(e);
  sh.SceneChangePending = 0;
  if (sh.QuitFlag) {
    Shutdown(e);
    return;
  }
  sh.BusyFlag = 0;
}
