#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine.h"
#include "media/draw/draw_fixture.h"
#include "media/draw/fonts.h"
#include "platform/text/text_encoding.h"
#include "script/command_table.h"
#include "script/message_text/message_block.h"
#include "script/message_text/message_text.h"
#include "script/variables.h"

// The window's image and text area.
inline constexpr int kWidth = 96, kHeight = 64;
inline constexpr int kX1 = 4, kY1 = 4, kX2 = 92, kY2 = 52;

// A message window on a started 32-bit display with the IPA Gothic face: object 1 is the
// window sprite showing scene image 0 (96 x 64), its text area (4, 4)-(92, 52); scene image
// 1 is a background picture. Both working copies start missing, so the command loads them
// from the scene's image records. The block lies at i0 (slot 200) of the window, the text
// number in l0 (slot 300); the scene's texts are the test's.
class MessageTextTest : public ::testing::Test {
 protected:
  static constexpr int kWindow = 1;
  static constexpr int kPicture = 3;  // an object whose frame "%e" can show
  static constexpr int kObjects = 8;
  static constexpr int32_t kBase = 200;
  static constexpr int32_t kTextSlot = 300;
  static constexpr uint32_t kBackgroundColour = 0x204060;

  static std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }

  void SetUp() override {
    const std::filesystem::path gothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    if (!std::filesystem::exists(gothic)) GTEST_SKIP() << "fonts-ipafont-gothic missing";
    t.platform().fonts->UseFontFile(gothic);
    ASSERT_TRUE(t.Start(128, 96));
    e().shell.ScreenWidth = 128;
    e().shell.ScreenHeight = 96;
    moDraw::InitFonts(e());
    e().draw.WorkImage = moDraw::CreateObject(e(), 128, 128, moDraw::kSystemMemory);
    e().draw.WorkImageSide = 128;
    InitVarGetterTable(e());
    InitVarSetterTable(e());
    InitCommandTable(e());

    // The window image starts with pixels, so a cleared page shows.
    t.WriteFile("win.bmp",
                MakeBmp24(kWidth, kHeight, std::vector<uint32_t>(kWidth * kHeight, 0x808080)));
    t.WriteFile("back.bmp", MakeBmp24(kWidth, kHeight,
                                      std::vector<uint32_t>(kWidth * kHeight, kBackgroundColour)));
    t.WriteFile("pic.bmp", MakeBmp24(8, 8, std::vector<uint32_t>(64, 0x00FF00)));
    SceneData& s = e().scene;
    s.SceneTable.resize(3);
    s.SceneTable[0].SetText("win.bmp");
    s.SceneTable[1].SetText("back.bmp");
    s.SceneTable[2].SetText("pic.bmp");
    s.ImageCount = 3;
    s.SceneImages.assign(3, {});
    for (int k = 0; k < 3; ++k) s.SceneImages[size_t(k)].Record = k;
    s.SceneImageTable.assign(6, 0);
    for (int k = 0; k < 3; ++k)
      s.SceneImageTable[size_t(k)] =
          moDraw::LoadObject(e(), s.SceneTable[size_t(k)].Text(), moDraw::kDriverPlaced);

    e().objects.ObjectTable.assign(kObjects + 1, {});
    e().objects.Counts.Total = kObjects;
    ObjectRecord& w = Obj(kWindow);
    w.SetKind(kKindSprite);
    w.SetState(kStateActive);
    w.Set(field::dBMPID, 0);
    w.Set(field::CellWidth, kWidth);
    w.Set(field::CellHeight, kHeight);
    w.Set(field::dDrawX2, kWidth);
    w.Set(field::dDrawY2, kHeight);
    w.Set(field::cHitX1, kX1);
    w.Set(field::cHitY1, kY1);
    w.Set(field::cHitX2, kX2);
    w.Set(field::cHitY2, kY2);
    ObjectRecord& p = Obj(kPicture);
    p.SetKind(kKindSprite);
    p.SetState(kStateActive);
    p.Set(field::dBMPID, 2);
    p.Set(field::CellWidth, 8);
    p.Set(field::CellHeight, 8);
    p.Set(field::dDrawX2, 8);
    p.Set(field::dDrawY2, 8);

    // White text, a shadow, speed 1, the base size (24).
    Texts({"A"});
    SetB(message_text::msgRed, 255);
    SetB(message_text::msgGreen, 255);
    SetB(message_text::msgBlue, 255);
    SetB(message_text::msgFont, 1);
  }

  Engine& e() { return t.e(); }
  ObjectRecord& Obj(int n) { return *e().objects.At(n); }

  void Texts(const std::vector<std::string>& texts) { e().scene.TextTable = texts; }

  // Block slot k.
  double B(int32_t k) { return GetVar(e(), kWindow, kBase + k); }
  void SetB(int32_t k, double v) { SetVar(e(), kWindow, kBase + k, v); }
  double Var(const char* name) { return GetVar(e(), kWindow, FindVariable(name)); }
  void SetVarNamed(const char* name, double v) { SetVar(e(), kWindow, FindVariable(name), v); }
  double TextVar() { return GetVar(e(), kWindow, kTextSlot); }

  // One frame of the window's script: the command on text `text` through l0.
  void Run(int32_t flags = 0, int32_t base = kBase) {
    CmdMessageText(e(), kWindow, 0, kTextSlot, base, flags);
  }
  // Shows text `n` from its start: the text variable set, the block restarted.
  void Start(int n, int32_t speed = 1) {
    SetVar(e(), kWindow, kTextSlot, n);
    SetB(message_text::msgSpeed, speed);
    SetB(message_text::msgState, message_text::kRestart);
  }
  void Frames(int n, int32_t flags = 0) {
    for (int k = 0; k < n; ++k) Run(flags);
  }

  // The images of the window.
  platform::Surface& Display() { return *moDraw::ObjectSurface(e(), e().scene.SceneImageTable[0]); }
  int32_t CopyId() { return e().scene.SceneImageTable[3]; }
  // Pixels of the display image's rectangle that equal `value`.
  int Count(int left, int top, int right, int bottom, uint32_t value) {
    platform::Surface& s = Display();
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += s.RawPixel(x, y) == value;
    return n;
  }
  // Pixels of the rectangle that are neither 0 nor `except`.
  int Ink(int left, int top, int right, int bottom, uint32_t except = 0) {
    platform::Surface& s = Display();
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        uint32_t v = s.RawPixel(x, y) & 0xFFFFFF;
        n += v != 0 && v != except;
      }
    return n;
  }

  DrawTest t{32};
};
