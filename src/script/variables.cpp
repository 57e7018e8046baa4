#include "script/variables.h"

#include <array>
#include <cstring>
#include <utility>

#include "common/numeric.h"
#include "script/script_numbers.h"
#include "engine.h"
#include "script/object_access.h"
#include "shell/window_proc.h"

namespace {

using Names = std::array<std::array<char, 8>, kVariableSlots>;

// ---- Access forms -------------------------------------------------------------------

double GetZero(Engine&, const uint8_t*) { return 0.0; }
void SetNothing(Engine&, uint8_t*, float) {}

// Integer stores keep two's-complement wrap-around without undefined arithmetic.
inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

template <int Off>
double GetI(Engine&, const uint8_t* r) {
  return LoadI32(r + Off);
}
template <int Off>
void SetI(Engine&, uint8_t* r, float v) {
  StoreI32(r + Off, TruncToInt(v));
}
template <int Off>
double GetH(Engine&, const uint8_t* r) {
  return LoadI16(r + Off);
}
template <int Off>
void SetH(Engine&, uint8_t* r, float v) {
  StoreU16(r + Off, static_cast<uint16_t>(static_cast<uint32_t>(TruncToInt(v))));
}
template <int Off>
double GetF(Engine&, const uint8_t* r) {
  return LoadF32(r + Off);
}
template <int Off>
void SetF(Engine&, uint8_t* r, float v) {
  StoreF32(r + Off, v);
}

template <int32_t ScriptState::*M>
double GetGI(Engine& e, const uint8_t*) {
  return e.script.*M;
}
template <int32_t ScriptState::*M>
void SetGI(Engine& e, uint8_t*, float v) {
  e.script.*M = TruncToInt(v);
}
template <int32_t ScriptState::*M>
double GetGB(Engine& e, const uint8_t*) {
  return e.script.*M != 0 ? 1.0 : 0.0;
}
template <int32_t ScriptState::*M>
void SetGB(Engine& e, uint8_t*, float v) {
  e.script.*M = TruncToInt(v) != 0 ? 1 : 0;
}
template <float ScriptState::*M>
double GetGF(Engine& e, const uint8_t*) {
  return e.script.*M;
}
template <float ScriptState::*M>
void SetGF(Engine& e, uint8_t*, float v) {
  e.script.*M = v;
}
template <int32_t ShellState::*M>
double GetShellGB(Engine& e, const uint8_t*) {
  return e.shell.*M != 0 ? 1.0 : 0.0;
}

template <int K>
double GetGlobal(Engine& e, const uint8_t*) {
  return e.script.GlobalVars[K];
}
template <int K>
void SetGlobal(Engine& e, uint8_t*, float v) {
  e.script.GlobalVars[K] = TruncToInt(v);
}

// ---- Object fields with their own rules ---------------------------------------------

constexpr int kSrcY1 = 0x06C, kSrcY2 = 0x074, kNowFrm = 0x080;
constexpr int kColumns = 0x0C8, kCellHeight = 0x0D0;
constexpr int kDrawY1 = 0x3E8, kDrawY2 = 0x3F0;
constexpr int kCentX = 0x3DC, kCentY = 0x3E0;
constexpr int kXpos = 0x048, kYpos = 0x04C, kXdw = 0x3FC, kYdw = 0x400;
constexpr int kParent = 0x014;
constexpr int kPtNSpd = 0x098, kPtNPoi = 0x09C, kPtWait = 0x09E, kRouteBaseX = 0x0A0,
              kRouteBaseY = 0x0A2;
constexpr int kPathInitialSpeed = 0x008;

// Moves the default source rectangle to row y1 keeping its height, and the current frame
// rectangle to the sheet row of the current frame. A sheet without columns counts as one
// row, so nothing divides by zero.
void SetAnimY(Engine&, uint8_t* r, float v) {
  int32_t y1 = TruncToInt(v);
  int64_t height = int64_t(LoadI32(r + kSrcY2)) - LoadI32(r + kSrcY1);
  StoreI32(r + kSrcY1, y1);
  StoreI32(r + kSrcY2, Wrap(y1 + height));
  int32_t columns = LoadI32(r + kColumns);
  int32_t cell = LoadI32(r + kCellHeight);
  int64_t row = columns != 0 ? LoadI16(r + kNowFrm) / columns : 0;
  int32_t drawY1 = Wrap(y1 + row * cell);
  StoreI32(r + kDrawY1, drawY1);
  StoreI32(r + kDrawY2, Wrap(int64_t(drawY1) + cell));
}

uint8_t* CurrentRecord(Engine& e) { return ObjectBytes(e, e.objects.CurrentObject); }

double GetNowSt(Engine& e, const uint8_t*) {
  const uint8_t* cur = CurrentRecord(e);
  return cur ? LoadI32(cur + rec::kState) : 0.0;
}
void SetNowSt(Engine& e, uint8_t*, float v) {
  if (uint8_t* cur = CurrentRecord(e)) StoreI32(cur + rec::kState, TruncToInt(v));
}
double GetEvtID(Engine& e, const uint8_t*) { return e.objects.CurrentObject; }

template <int Offset, int Pos>
double GetCentre(Engine&, const uint8_t* r) {
  return double(LoadI32(r + Offset)) + double(LoadF32(r + Pos));
}
template <int Offset, int Pos>
void SetCentreMove(Engine&, uint8_t* r, float v) {
  StoreF32(r + Pos, static_cast<float>(double(v) - LoadI32(r + Offset)));
}

double GetParID(Engine& e, const uint8_t* r) {
  return double(int64_t(LoadI32(r + kParent)) + e.objects.CurrentObject);
}
void SetParID(Engine& e, uint8_t* r, float v) {
  StoreI32(r + kParent, Wrap(int64_t(TruncToInt(v)) - e.objects.CurrentObject));
}

// Follows a new route: only a path object, and only when it is not the one followed now.
void SetPthEvt(Engine& e, uint8_t* r, float v) {
  int32_t n = TruncToInt(v);
  const uint8_t* path = ObjectBytes(e, n);
  if (!path || LoadI32(path + rec::kKind) != kKindPath) return;
  if (n == LoadI32(r + rec::kPathEvent)) return;
  StoreI32(r + rec::kPathEvent, n);
  StoreI16(r + kPtNPoi, -1);
  StoreU32(r + kPtNSpd, LoadU32(path + kPathInitialSpeed));
  StoreI16(r + kPtWait, 0);
  StoreI16(r + kRouteBaseX, 0);
  StoreI16(r + kRouteBaseY, 0);
}

// ---- System state ---------------------------------------------------------------------

double GetMouseX(Engine& e, const uint8_t*) { return e.shell.MouseX; }
double GetMouseY(Engine& e, const uint8_t*) { return e.shell.MouseY; }
void MoveCursor(Engine& e) {
  const ShellState& sh = e.shell;
  e.platform.window->SetCursorPos(sh.MouseX + sh.ClientOriginX, sh.MouseY + sh.ClientOriginY);
  if (e.input.MouseDevice) {
    e.input.MousePosX = sh.MouseX;
    e.input.MousePosY = sh.MouseY;
    e.input.MousePosChanged = 1;
  }
}
void SetMouseX(Engine& e, uint8_t*, float v) {
  e.shell.MouseX = TruncToInt(v);
  MoveCursor(e);
}
void SetMouseY(Engine& e, uint8_t*, float v) {
  e.shell.MouseY = TruncToInt(v);
  MoveCursor(e);
}
void SetCursorClip(Engine& e, uint8_t*, float v) {
  if (TruncToInt(v) != 0)
    ClipCursorToWindow(e);
  else
    ReleaseCursorClip(e);
}

void SetRfMode(Engine& e, uint8_t*, float v) {
  if (e.shell.OptNoVsync) return;
  e.script.sRfMode = TruncToInt(v);
  e.shell.OptRefreshGiven = 1;
}

const moSystem::JoystickState& Joystick(Engine& e, int pad) {
  return e.input.JoystickStates[pad];
}

// Up, right, down, left of a joystick's x and y axes.
template <int Pad, int Dir>
bool JoyDir(Engine& e) {
  const auto& j = Joystick(e, Pad);
  switch (Dir) {
    case 0: return j.Axes[1] < 0;
    case 1: return j.Axes[0] > 0;
    case 2: return j.Axes[1] > 0;
    default: return j.Axes[0] < 0;
  }
}
template <int Pad, int Dir>
double GetJoyDir(Engine& e, const uint8_t*) {
  return JoyDir<Pad, Dir>(e) ? 1.0 : 0.0;
}
template <int Pad, int Button>
double GetJoyButton(Engine& e, const uint8_t*) {
  return Joystick(e, Pad).Buttons[Button] != 0 ? 1.0 : 0.0;
}
template <int Pad, int Axis>
double GetJoyAxis(Engine& e, const uint8_t*) {
  return Joystick(e, Pad).Axes[Axis];
}
// The number of the one raw button that is down, 0 when none or several are.
template <int Pad>
double GetJoyButtonNumber(Engine& e, const uint8_t*) {
  int found = 0;
  const auto& j = Joystick(e, Pad);
  for (int k = 0; k < 12; ++k) {
    if (j.RawButtons[k] == 0) continue;
    if (found) return 0.0;
    found = k + 1;
  }
  return found;
}

// Replayed input, else the key, else joystick 1.
template <int Flag, int32_t ScriptState::*Key>
double GetKeyOrJoyDir(Engine& e, const uint8_t*) {
  return e.script.ReplayInputFlags[Flag] != 0 || e.script.*Key != 0 || JoyDir<1, Flag>(e) ? 1.0
                                                                                           : 0.0;
}
template <int Flag, int32_t ScriptState::*Key>
double GetKeyOrJoyButton(Engine& e, const uint8_t*) {
  return e.script.ReplayInputFlags[Flag] != 0 || e.script.*Key != 0 ||
                 Joystick(e, 1).Buttons[Flag - 4] != 0
             ? 1.0
             : 0.0;
}

// 1.0 in the frame in which the hold counter became 1.
template <int32_t ScriptState::*Counter>
double GetTrigger(Engine& e, const uint8_t*) {
  return e.script.*Counter == 1 ? 1.0 : 0.0;
}

double GetScreen(Engine& e, const uint8_t*) {
  if (e.script.sScreen == 1) return 1.0;
  switch (e.shell.OptWindowMode) {
    case 3: return 2.0;
    case 4: return 3.0;
    case 5: return 4.0;
    case 6: return 5.0;
    case 7: return 6.0;
    default: return 0.0;
  }
}
// 0-6 ask for window, full screen, w2, w3, w4, wh, wq unless already in that mode.
void SetScreen(Engine& e, uint8_t*, float v) {
  static constexpr int32_t kModeWord[7] = {2, 1, 3, 4, 5, 6, 7};
  int32_t n = TruncToInt(v);
  if (n < 0 || n > 6) return;
  bool full = e.script.sScreen == 1;
  if (n == 1) {
    if (!full) e.shell.ScreenChangeRequest = 1;
    return;
  }
  if (full || e.shell.OptWindowMode != kModeWord[n]) e.shell.ScreenChangeRequest = kModeWord[n];
}
void SetColor(Engine& e, uint8_t*, float v) {
  int32_t n = TruncToInt(v);
  if (n != 0 && e.script.sColor == 0)
    e.shell.ColorChangeRequest = 2;
  else if (n == 0 && e.script.sColor == 1)
    e.shell.ColorChangeRequest = 1;
}

template <float ScriptState::*M>
double GetPercent(Engine& e, const uint8_t*) {
  return double(e.script.*M) * 100.0;
}
template <float ScriptState::*M>
void SetPercent(Engine& e, uint8_t*, float v) {
  e.script.*M = static_cast<float>(double(v) * 0.01);
}

// ---- The tables -----------------------------------------------------------------------

struct Tables {
  std::array<VarGetter, kVariableSlots> get{};
  std::array<VarSetter, kVariableSlots> set{};
  Names names{};

  void Def(int slot, const char* name, VarGetter g, VarSetter s = SetNothing) {
    get[slot] = g;
    set[slot] = s;
    names[slot].fill(0);
    std::memcpy(names[slot].data(), name, strnlen(name, 7));
  }
  template <int Off>
  void I(int slot, const char* name) {
    Def(slot, name, GetI<Off>, SetI<Off>);
  }
  template <int Off>
  void Iro(int slot, const char* name) {
    Def(slot, name, GetI<Off>);
  }
  template <int Off>
  void H(int slot, const char* name) {
    Def(slot, name, GetH<Off>, SetH<Off>);
  }
  template <int Off>
  void F(int slot, const char* name) {
    Def(slot, name, GetF<Off>, SetF<Off>);
  }
  template <int Off>
  void Fro(int slot, const char* name) {
    Def(slot, name, GetF<Off>);
  }
  template <int Base, int Step, bool Float, size_t... K>
  void Block(int firstSlot, char prefix, std::index_sequence<K...>) {
    (
        [&] {
          char name[8] = {prefix};
          std::snprintf(name + 1, 7, "%d", int(K));
          if constexpr (Float)
            F<Base + Step * int(K)>(firstSlot + int(K), name);
          else
            I<Base + Step * int(K)>(firstSlot + int(K), name);
        }(),
        ...);
  }
  template <size_t... K>
  void Globals(std::index_sequence<K...>) {
    (
        [&] {
          char name[8] = {'g'};
          std::snprintf(name + 1, 7, "%d", int(K));
          Def(500 + int(K), name, GetGlobal<int(K)>, SetGlobal<int(K)>);
        }(),
        ...);
  }

  Tables();
};

Tables::Tables() {
  for (int s = 0; s < kVariableSlots; ++s) {
    get[s] = GetZero;
    set[s] = SetNothing;
    std::memcpy(names[s].data(), "---\0\0\0\0", 8);
  }
  names[0].fill(0);

  using S = ScriptState;
  // Object fields.
  I<0x124>(1, "cRetVal");
  I<0x12C>(2, "cAnmCnt");
  Def(3, "cAnimY", GetI<0x06C>, SetAnimY);
  I<0x148>(4, "cNowFlg");
  I<0x130>(5, "cHitEvt");
  I<0x144>(6, "cScrCnt");
  Def(7, "dHalfAB", GetGB<&S::dHalfAB>, SetGB<&S::dHalfAB>);
  Def(8, "cNowSt", GetNowSt, SetNowSt);
  Def(9, "cEvtID", GetEvtID);
  F<0x048>(10, "cXpos");
  F<0x04C>(11, "cYpos");
  F<0x050>(12, "cZpos");
  F<0x054>(13, "cXnpos");
  F<0x058>(14, "cYnpos");
  F<0x05C>(15, "cZnpos");
  I<0x060>(16, "dSXsiz");
  I<0x064>(17, "dSYsiz");
  F<0x0D8>(18, "cXadd");
  F<0x0DC>(19, "cYadd");
  F<0x0E0>(20, "cZadd");
  H<0x07C>(21, "cNowAnm");
  H<0x080>(22, "cNowFrm");
  I<0x084>(23, "cAnimSp");
  I<0x088>(24, "dAngle");
  I<0x08C>(25, "dDwType");
  I<0x090>(26, "dFallSp");
  I<0x0A4>(27, "dWaveWt");
  I<0x0A8>(28, "dWaveSz");
  I<0x0AC>(29, "dWaveSp");
  I<0x0B0>(30, "dWaveMd");
  I<0x0A4>(31, "dTilXSp");
  I<0x0A8>(32, "dTilYSp");
  I<0x0AC>(33, "dDwSize");
  I<0x0B0>(34, "dLineIv");
  I<0x0B4>(35, "dGapSz");
  I<0x0B8>(36, "dBlend");
  F<0x0BC>(37, "dZoom");
  Fro<0x3F4>(38, "cXlsadd");
  Fro<0x3F8>(39, "cYlsadd");
  F<kXdw>(40, "dXdwpos");
  F<kYdw>(41, "dYdwpos");
  I<0x0C0>(42, "dDrawFn");
  I<0x134>(43, "cHitX1");
  I<0x138>(44, "cHitY1");
  I<0x13C>(45, "cHitX2");
  I<0x140>(46, "cHitY2");
  Def(47, "cCentX", GetCentre<kCentX, kXpos>, SetI<kCentX>);
  Def(48, "cCentY", GetCentre<kCentY, kYpos>, SetI<kCentY>);
  Def(49, "cCentnX", GetCentre<kCentX, rec::kXnpos>, SetCentreMove<kCentX, rec::kXnpos>);
  Def(50, "cCentnY", GetCentre<kCentY, rec::kYnpos>, SetCentreMove<kCentY, rec::kYnpos>);
  Def(51, "dCentdX", GetCentre<kCentX, kXdw>);
  Def(52, "dCentdY", GetCentre<kCentY, kYdw>);
  I<0x018>(53, "cMAngle");
  F<0x01C>(54, "cMSpeed");
  Def(55, "cParID", GetParID, SetParID);
  I<0x024>(56, "dLayer");
  I<0x0C4>(57, "dBMPID");
  I<0x028>(58, "cHitDir");
  I<0x014>(59, "cParent");
  I<0x010>(60, "cHitRan");
  I<0x3E4>(61, "dDrawX1");
  I<0x3E8>(62, "dDrawY1");
  I<0x3EC>(63, "dDrawX2");
  I<0x3F0>(64, "dDrawY2");
  I<0x040>(65, "cDataCp");
  I<0x004>(66, "cInitX");
  I<0x008>(67, "cInitY");
  I<0x02C>(68, "cActEvt");
  I<0x0AC>(69, "cTexRev");

  // System state.
  Def(70, "sMse_LC", GetGB<&S::sMse_LC>);
  Def(71, "sMse_RC", GetGB<&S::sMse_RC>);
  Def(72, "sMse_LP", GetGB<&S::sMse_LP>);
  Def(73, "sMse_RP", GetGB<&S::sMse_RP>);
  Def(74, "sMse_LD", GetGB<&S::sMse_LD>);
  Def(75, "sMse_RD", GetGB<&S::sMse_RD>);
  Def(76, "sMse_X", GetMouseX, SetMouseX);
  Def(77, "sMse_Y", GetMouseY, SetMouseY);
  Def(78, "sMse_IS", GetShellGB<&ShellState::CursorClipped>, SetCursorClip);
  Def(80, "sKArJ_U", GetKeyOrJoyDir<0, &S::sKArwU>);
  Def(81, "sKArJ_R", GetKeyOrJoyDir<1, &S::sKArwR>);
  Def(82, "sKArJ_D", GetKeyOrJoyDir<2, &S::sKArwD>);
  Def(83, "sKArJ_L", GetKeyOrJoyDir<3, &S::sKArwL>);
  Def(84, "sKeyJSp", GetGB<&S::sKeySp>);
  Def(85, "sKJB1Sh", GetKeyOrJoyButton<4, &S::sKeySh>);
  Def(86, "sKJB2_Z", GetKeyOrJoyButton<5, &S::sKey_Z>);
  Def(87, "sKJB3_X", GetKeyOrJoyButton<6, &S::sKey_X>);
  Def(88, "sKJB4_C", GetKeyOrJoyButton<7, &S::sKey_C>);
  Def(89, "sSleepW", GetGI<&S::sSleepW>, SetGI<&S::sSleepW>);
  Def(90, "sFpsDat", GetGF<&S::sFpsDat>);
  Def(91, "sRfMode", GetGI<&S::sRfMode>, SetRfMode);
  Def(92, "sScrOut", GetGI<&S::sScrOut>, SetGI<&S::sScrOut>);
  Def(93, "sRefrsh", GetGI<&S::sRefrsh>, SetGI<&S::sRefrsh>);
  Def(94, "sScene", GetGI<&S::sScene>);
  Def(95, "sFrmSkp", GetGI<&S::sFrmSkp>, SetGI<&S::sFrmSkp>);
  Def(96, "sLoadIf", GetGI<&S::sLoadIf>, SetGI<&S::sLoadIf>);
  Def(97, "sHitCom", GetGF<&S::sHitCom>, SetGF<&S::sHitCom>);
  Def(98, "sSleepT", GetGI<&S::sSleepT>);
  Def(99, "s3DFlg", GetGB<&S::s3DFlg>);

  // Per-object user variables.
  Block<0x14C, 4, false>(100, 'b', std::make_index_sequence<64>{});
  Block<0x24C, 4, false>(200, 'i', std::make_index_sequence<64>{});
  Block<0x34C, 4, false>(300, 'l', std::make_index_sequence<32>{});
  Block<0x0EC, 4, true>(400, 'f', std::make_index_sequence<12>{});

  // Route state.
  Def(180, "cPthEvt", GetI<rec::kPathEvent>, SetPthEvt);
  H<kPtNPoi>(181, "cPtNPoi");
  F<kPtNSpd>(182, "cPtNSpd");
  H<kPtWait>(183, "cPtWait");

  Globals(std::make_index_sequence<100>{});

  // Input and settings.
  Def(600, "sKArwU", GetGB<&S::sKArwU>);
  Def(601, "sKArwR", GetGB<&S::sKArwR>);
  Def(602, "sKArwD", GetGB<&S::sKArwD>);
  Def(603, "sKArwL", GetGB<&S::sKArwL>);
  Def(604, "sKeySp", GetGB<&S::sKeySp>);
  Def(605, "sKeySh", GetGB<&S::sKeySh>);
  Def(606, "sKey_Z", GetGB<&S::sKey_Z>);
  Def(607, "sKey_X", GetGB<&S::sKey_X>);
  Def(608, "sKey_C", GetGB<&S::sKey_C>);
  Def(610, "sJ1_U", GetJoyDir<1, 0>);
  Def(611, "sJ1_R", GetJoyDir<1, 1>);
  Def(612, "sJ1_D", GetJoyDir<1, 2>);
  Def(613, "sJ1_L", GetJoyDir<1, 3>);
  Def(615, "sJ1_B1", GetJoyButton<1, 0>);
  Def(616, "sJ1_B2", GetJoyButton<1, 1>);
  Def(617, "sJ1_B3", GetJoyButton<1, 2>);
  Def(618, "sJ1_B4", GetJoyButton<1, 3>);
  Def(619, "sJ1_BNO", GetJoyButtonNumber<1>);
  Def(620, "sJ2_U", GetJoyDir<2, 0>);
  Def(621, "sJ2_R", GetJoyDir<2, 1>);
  Def(622, "sJ2_D", GetJoyDir<2, 2>);
  Def(623, "sJ2_L", GetJoyDir<2, 3>);
  Def(625, "sJ2_B1", GetJoyButton<2, 0>);
  Def(626, "sJ2_B2", GetJoyButton<2, 1>);
  Def(627, "sJ2_B3", GetJoyButton<2, 2>);
  Def(628, "sJ2_B4", GetJoyButton<2, 3>);
  Def(629, "sJ2_BNO", GetJoyButtonNumber<2>);
  Def(630, "sScreen", GetScreen, SetScreen);
  Def(631, "sReload", GetGB<&S::sReload>, SetGB<&S::sReload>);
  Def(632, "sColor", GetGB<&S::sColor>, SetColor);
  Def(633, "sSndVol", GetPercent<&S::sSndVol>, SetPercent<&S::sSndVol>);
  Def(634, "sAudVol", GetPercent<&S::sAudVol>, SetPercent<&S::sAudVol>);
  Def(640, "sJ1P_X", GetJoyAxis<1, 0>);
  Def(641, "sJ1P_Y", GetJoyAxis<1, 1>);
  Def(642, "sJ1P_Z", GetJoyAxis<1, 2>);
  Def(643, "sJ1R_X", GetJoyAxis<1, 3>);
  Def(644, "sJ1R_Y", GetJoyAxis<1, 4>);
  Def(645, "sJ1R_Z", GetJoyAxis<1, 5>);
  Def(646, "sJ1SL1", GetJoyAxis<1, 6>);
  Def(647, "sJ1SL2", GetJoyAxis<1, 7>);
  Def(648, "sJ1PV1", GetJoyAxis<1, 8>);
  Def(649, "sJ1PV2", GetJoyAxis<1, 9>);
  Def(650, "sJ2P_X", GetJoyAxis<2, 0>);
  Def(651, "sJ2P_Y", GetJoyAxis<2, 1>);
  Def(652, "sJ2P_Z", GetJoyAxis<2, 2>);
  Def(653, "sJ2R_X", GetJoyAxis<2, 3>);
  Def(654, "sJ2R_Y", GetJoyAxis<2, 4>);
  Def(655, "sJ2R_Z", GetJoyAxis<2, 5>);
  Def(656, "sJ2SL1", GetJoyAxis<2, 6>);
  Def(657, "sJ2SL2", GetJoyAxis<2, 7>);
  Def(658, "sJ2PV1", GetJoyAxis<2, 8>);
  Def(659, "sJ2PV2", GetJoyAxis<2, 9>);
  Def(660, "sTr_U", GetTrigger<&S::sCt_U>);
  Def(661, "sTr_R", GetTrigger<&S::sCt_R>);
  Def(662, "sTr_D", GetTrigger<&S::sCt_D>);
  Def(663, "sTr_L", GetTrigger<&S::sCt_L>);
  Def(664, "sTrSp", GetTrigger<&S::sCtSp>);
  Def(665, "sTrB1Sh", GetTrigger<&S::sCtB1Sh>);
  Def(666, "sTrB2_Z", GetTrigger<&S::sCtB2_Z>);
  Def(667, "sTrB3_X", GetTrigger<&S::sCtB3_X>);
  Def(668, "sTrB4_C", GetTrigger<&S::sCtB4_C>);
  Def(670, "sCt_U", GetGI<&S::sCt_U>);
  Def(671, "sCt_R", GetGI<&S::sCt_R>);
  Def(672, "sCt_D", GetGI<&S::sCt_D>);
  Def(673, "sCt_L", GetGI<&S::sCt_L>);
  Def(674, "sCtSp", GetGI<&S::sCtSp>);
  Def(675, "sCtB1Sh", GetGI<&S::sCtB1Sh>);
  Def(676, "sCtB2_Z", GetGI<&S::sCtB2_Z>);
  Def(677, "sCtB3_X", GetGI<&S::sCtB3_X>);
  Def(678, "sCtB4_C", GetGI<&S::sCtB4_C>);
}

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

inline bool SlotInRange(int32_t slot) { return slot >= 0 && slot < kVariableSlots; }

}  // namespace

void InitVarGetterTable(Engine& e) { e.script.VarGetterTable = TheTables().get; }
void InitVarSetterTable(Engine& e) { e.script.VarSetterTable = TheTables().set; }

double GetVarOn(Engine& e, const uint8_t* record, int32_t slot) {
  if (!record || !SlotInRange(slot)) return 0.0;
  VarGetter g = e.script.VarGetterTable[slot];
  return g ? g(e, record) : 0.0;
}

void SetVarOn(Engine& e, uint8_t* record, int32_t slot, double value) {
  if (!record || !SlotInRange(slot)) return;
  if (VarSetter s = e.script.VarSetterTable[slot]) s(e, record, NarrowToFloat(value));
}

double GetVar(Engine& e, int32_t object, int32_t slot) {
  return GetVarOn(e, ObjectBytes(e, object), slot);
}

void SetVar(Engine& e, int32_t object, int32_t slot, double value) {
  SetVarOn(e, ObjectBytes(e, object), slot, value);
}

const char* VarName(int32_t slot) {
  static const char kNone[8] = {};
  return SlotInRange(slot) ? TheTables().names[slot].data() : kNone;
}

int32_t FindVariable(std::string_view name) {
  if (name.empty() || name == "---") return -1;
  const Names& names = TheTables().names;
  for (int s = 1; s < kVariableSlots; ++s)
    if (name == std::string_view(names[s].data(), strnlen(names[s].data(), 8))) return s;
  return -1;
}
