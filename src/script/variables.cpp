/*
 * Builds the table behind the numbered script variables and looks up their names. The Tables
 * constructor first gives every slot a zero getter, a setter that does nothing and the name "---",
 * then overwrites the slots in use, mostly with template functions bound at compile time to one
 * record field or one state member. TheTables builds this once for the whole program.
 * InitVarGetterTable and InitVarSetterTable hand the functions to an engine and must run before
 * its variables are used, since GetVar and SetVar go through the engine's tables, while the name
 * calls read the shared one.
 */
#include "script/variables.h"

#include <array>
#include <cstring>
#include <utility>

#include "common/numeric.h"
#include "engine.h"
#include "media/desktop_window.h"
#include "script/script_numbers.h"

namespace {

using Names = std::array<std::array<char, 8>, kVariableSlots>;

// ---- Access forms -------------------------------------------------------------------

using Rec = ObjectRecord;

double GetZero(Engine&, const Rec&) { return 0.0; }
// Def's default setter, which makes a variable read-only: a script's write is dropped without an
// error.
void SetNothing(Engine&, Rec&, float) {}

// Integer stores keep two's-complement wrap-around without undefined arithmetic.
inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

template <field::I32 F>
double GetI(Engine&, const Rec& r) {
  return r.Get(F);
}
template <field::I32 F>
void SetI(Engine&, Rec& r, float v) {
  r.Set(F, TruncToInt(v));
}
template <field::I16 F>
double GetH(Engine&, const Rec& r) {
  return r.Get(F);
}
template <field::I16 F>
void SetH(Engine&, Rec& r, float v) {
  // Keeps the low 16 bits instead of clamping, so 40000 is stored as -25536. The casts through
  // unsigned types do the cutting.
  r.Set(F, static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(TruncToInt(v)))));
}
template <field::F32 F>
double GetF(Engine&, const Rec& r) {
  return r.Get(F);
}
template <field::F32 F>
void SetF(Engine&, Rec& r, float v) {
  r.Set(F, v);
}

// The member is a template argument, so each variable gets a plain function of its own and the
// tables need no extra data per slot. The record is ignored: such a variable has the same value
// whichever object it is read on.
template <int32_t ScriptState::*M>
double GetGI(Engine& e, const Rec&) {
  return e.script.*M;
}
template <int32_t ScriptState::*M>
void SetGI(Engine& e, Rec&, float v) {
  e.script.*M = TruncToInt(v);
}
template <int32_t ScriptState::*M>
double GetGB(Engine& e, const Rec&) {
  return e.script.*M != 0 ? 1.0 : 0.0;
}
// Stores only 0 or 1. The value is truncated before the test, so writing 0.5 stores 0 and writing
// -3 stores 1.
template <int32_t ScriptState::*M>
void SetGB(Engine& e, Rec&, float v) {
  e.script.*M = TruncToInt(v) != 0 ? 1 : 0;
}
template <float ScriptState::*M>
double GetGF(Engine& e, const Rec&) {
  return e.script.*M;
}
template <float ScriptState::*M>
void SetGF(Engine& e, Rec&, float v) {
  e.script.*M = v;
}
template <int32_t ShellState::*M>
double GetShellGB(Engine& e, const Rec&) {
  return e.shell.*M != 0 ? 1.0 : 0.0;
}

// The g variables belong to the engine, not to an object. Access still needs a valid object,
// because GetVarOn and SetVarOn stop at a null record before they reach this function.
template <int K>
double GetGlobal(Engine& e, const Rec&) {
  return e.script.GlobalVars[K];
}
template <int K>
void SetGlobal(Engine& e, Rec&, float v) {
  e.script.GlobalVars[K] = TruncToInt(v);
}

// ---- Object fields with their own rules ---------------------------------------------

// Moves the default source rectangle to row y1 keeping its height, and the current frame
// rectangle to the sheet row of the current frame. A sheet without columns counts as one
// row, so nothing divides by zero.
void SetAnimY(Engine&, Rec& r, float v) {
  int32_t y1 = TruncToInt(v);
  // Must be read before SrcY1 is overwritten, or the rectangle would change its height. With SrcY1
  // 32, SrcY2 64 and a new y1 of 128, the height 32 gives a new SrcY2 of 160.
  int64_t height = int64_t(r.Get(field::SrcY2)) - r.Get(field::SrcY1);
  r.Set(field::SrcY1, y1);
  r.Set(field::SrcY2, Wrap(y1 + height));
  int32_t columns = r.Get(field::SheetColumns);
  int32_t cell = r.Get(field::CellHeight);
  // Frames are counted along a row, then down. With 4 columns, frame 6 lies in row 1; for y1 128
  // and a cell height of 32 the drawn rectangle then runs from 160 to 192.
  int64_t row = columns != 0 ? r.Get(field::cNowFrm) / columns : 0;
  int32_t drawY1 = Wrap(y1 + row * cell);
  r.Set(field::dDrawY1, drawY1);
  r.Set(field::dDrawY2, Wrap(int64_t(drawY1) + cell));
}

// The running object's record, which may differ from the record a getter or setter is given. The
// result can be null, so callers test it.
Rec* CurrentRecord(Engine& e) { return e.objects.At(e.objects.CurrentObject); }

// Reads the state of the running object even when the variable is asked for on another object, and
// 0 when there is no running record.
double GetNowSt(Engine& e, const Rec&) {
  const Rec* cur = CurrentRecord(e);
  return cur ? cur->State() : 0.0;
}
void SetNowSt(Engine& e, Rec&, float v) {
  if (Rec* cur = CurrentRecord(e)) cur->SetState(TruncToInt(v));
}
double GetEvtID(Engine& e, const Rec&) { return e.objects.CurrentObject; }

template <field::I32 Offset, field::F32 Pos>
double GetCentre(Engine&, const Rec& r) {
  return double(r.Get(Offset)) + double(r.Get(Pos));
}
template <field::I32 Offset, field::F32 Pos>
void SetCentreMove(Engine&, Rec& r, float v) {
  // Solves position + offset = v for the position, so that GetCentre then gives v back: with an
  // offset of 16, writing 100 sets the position to 84. The offset itself stays as it is.
  r.Set(Pos, static_cast<float>(double(v) - r.Get(Offset)));
}

// cParent holds a distance from the running object's number, and this gives the absolute number:
// -2 while object 10 runs reads as 8. SetParID does the reverse, storing -2 for a written 8, so
// the stored value depends on which object is running.
double GetParID(Engine& e, const Rec& r) {
  return double(int64_t(r.Get(field::cParent)) + e.objects.CurrentObject);
}
void SetParID(Engine& e, Rec& r, float v) {
  r.Set(field::cParent, Wrap(int64_t(TruncToInt(v)) - e.objects.CurrentObject));
}

// Follows a new route: only a path object, and only when it is not the one followed now.
void SetPthEvt(Engine& e, Rec& r, float v) {
  int32_t n = TruncToInt(v);
  const Rec* path = e.objects.At(n);
  if (!path || path->Kind() != kKindPath) return;
  // Scripts may write the same path again and again; without this test each write would throw the
  // object back to the start of its route.
  if (n == r.Get(field::cPthEvt)) return;
  r.Set(field::cPthEvt, n);
  // From here the progress of the old route is cleared, so nothing of its point, speed, wait or
  // base carries over into the new one.
  r.Set(field::cPtNPoi, int16_t(-1));
  // Writes through an unsigned view of the float field cPtNSpd, so the bits land as given; a store
  // through the float field would convert the integer to a float and change them.
  r.Set(RecordField<uint32_t>{field::cPtNSpd.offset}, path->Get(field::PathInitialSpeed));
  r.Set(field::cPtWait, int16_t(0));
  r.Set(field::PtBaseX, int16_t(0));
  r.Set(field::PtBaseY, int16_t(0));
}

// ---- System state ---------------------------------------------------------------------

double GetMouseX(Engine& e, const Rec&) { return e.shell.MouseX; }
double GetMouseY(Engine& e, const Rec&) { return e.shell.MouseY; }
// Moves the system cursor, and with a mouse device leaves the new position to the input
// layer so its next poll reports it.
void MoveCursor(Engine& e) {
  const ShellState& sh = e.shell;
  // MouseX and MouseY are relative to the client area, while the window call takes screen
  // coordinates: MouseX 10 with the client origin at 200 becomes 210. The input layer below gets
  // the client values.
  e.platform.window->SetCursorPos(sh.MouseX + sh.ClientOriginX, sh.MouseY + sh.ClientOriginY);
  if (e.input.MouseDevice) {
    e.input.MousePosX = sh.MouseX;
    e.input.MousePosY = sh.MouseY;
    e.input.MousePosChanged = 1;
  }
}
void SetMouseX(Engine& e, Rec&, float v) {
  // Stored before the move, because MoveCursor reads both coordinates from the shell state; the
  // other axis keeps its last value.
  e.shell.MouseX = TruncToInt(v);
  MoveCursor(e);
}
void SetMouseY(Engine& e, Rec&, float v) {
  e.shell.MouseY = TruncToInt(v);
  MoveCursor(e);
}
void SetCursorClip(Engine& e, Rec&, float v) {
  if (TruncToInt(v) != 0)
    ClipCursorToWindow(e);
  else
    ReleaseCursorClip(e);
}

void SetRfMode(Engine& e, Rec&, float v) {
  // With OptNoVsync set the script has no say in the refresh mode and its write is dropped. An
  // accepted write also sets OptRefreshGiven.
  if (e.shell.OptNoVsync) return;
  e.script.sRfMode = TruncToInt(v);
  e.shell.OptRefreshGiven = 1;
}

// The pad number is not checked. It comes from the template arguments in the table below, which
// are 1 or 2, so the entries at those indexes must exist.
const moSystem::JoystickState& Joystick(Engine& e, int pad) { return e.input.JoystickStates[pad]; }

// Up, right, down, left of a joystick's x and y axes.
template <int Pad, int Dir>
bool JoyDir(Engine& e) {
  // There is no dead zone here: an axis value of 1 already counts as a direction, and only 0 is
  // the centre. Both axes are tested apart, so a diagonal sets two directions at once.
  const auto& j = Joystick(e, Pad);
  switch (Dir) {
    case 0:
      return j.Axes[1] < 0;
    case 1:
      return j.Axes[0] > 0;
    case 2:
      return j.Axes[1] > 0;
    default:
      return j.Axes[0] < 0;
  }
}
template <int Pad, int Dir>
double GetJoyDir(Engine& e, const Rec&) {
  return JoyDir<Pad, Dir>(e) ? 1.0 : 0.0;
}
template <int Pad, int Button>
double GetJoyButton(Engine& e, const Rec&) {
  return Joystick(e, Pad).Buttons[Button] != 0 ? 1.0 : 0.0;
}
template <int Pad, int Axis>
double GetJoyAxis(Engine& e, const Rec&) {
  return Joystick(e, Pad).Axes[Axis];
}
// The number of the one raw button that is down, 0 when none or several are.
template <int Pad>
double GetJoyButtonNumber(Engine& e, const Rec&) {
  // Holds the index plus one, so that 0 can mean "none yet": raw button 4 alone gives 5. A second
  // pressed button ends the search with 0.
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
double GetKeyOrJoyDir(Engine& e, const Rec&) {
  return e.script.ReplayInputFlags[Flag] != 0 || e.script.*Key != 0 || JoyDir<1, Flag>(e) ? 1.0
                                                                                          : 0.0;
}
// The button flags follow the four directions, hence the minus 4: Flag 5 reads replay flag 5 and
// Buttons[1]. A Flag below 4 would index before the array.
template <int Flag, int32_t ScriptState::*Key>
double GetKeyOrJoyButton(Engine& e, const Rec&) {
  return e.script.ReplayInputFlags[Flag] != 0 || e.script.*Key != 0 ||
                 Joystick(e, 1).Buttons[Flag - 4] != 0
             ? 1.0
             : 0.0;
}

// 1.0 in the frame in which the hold counter became 1.
template <int32_t ScriptState::*Counter>
double GetTrigger(Engine& e, const Rec&) {
  // Tests for exactly 1 and not for nonzero, so a key that stays down, with its counter at 2 or
  // more, reads 0 and the press acts once.
  return e.script.*Counter == 1 ? 1.0 : 0.0;
}

double GetScreen(Engine& e, const Rec&) {
  // Full screen wins over the window mode, which may still hold the mode from before. The modes 3
  // to 7 read as one less, and other modes read as 0.
  if (e.script.sScreen == 1) return 1.0;
  switch (e.shell.OptWindowMode) {
    case 3:
      return 2.0;
    case 4:
      return 3.0;
    case 5:
      return 4.0;
    case 6:
      return 5.0;
    case 7:
      return 6.0;
    default:
      return 0.0;
  }
}
// 0-6 ask for window, full screen, w2, w3, w4, wh, wq unless already in that mode.
void SetScreen(Engine& e, Rec&, float v) {
  // Turns the script's number into the mode word used by OptWindowMode and the request: 0 becomes
  // 2, 1 stays 1, and 2 to 6 become 3 to 7. It must stay the reverse of GetScreen, so a new mode
  // needs a change in both.
  static constexpr int32_t kModeWord[7] = {2, 1, 3, 4, 5, 6, 7};
  int32_t n = TruncToInt(v);
  if (n < 0 || n > 6) return;
  bool full = e.script.sScreen == 1;
  if (n == 1) {
    if (!full) e.shell.ScreenChangeRequest = 1;
    return;
  }
  // In full screen a window mode is requested even if OptWindowMode already has it: writing 2
  // while full with mode 3 still asks for 3. Only the request is stored here, so reading sScreen
  // straight afterwards gives the old mode.
  if (full || e.shell.OptWindowMode != kModeWord[n]) e.shell.ScreenChangeRequest = kModeWord[n];
}
void SetColor(Engine& e, Rec&, float v) {
  int32_t n = TruncToInt(v);
  // Leaves sColor alone and only files a request, 2 for a nonzero value and 1 for zero, and only
  // when the value differs from the present state.
  if (n != 0 && e.script.sColor == 0)
    e.shell.ColorChangeRequest = 2;
  else if (n == 0 && e.script.sColor == 1)
    e.shell.ColorChangeRequest = 1;
}

// The member holds a fraction and scripts see percent: 0.75 reads as 75, and writing 75 stores
// 0.75. Neither direction clamps, so writing 150 stores 1.5.
template <float ScriptState::*M>
double GetPercent(Engine& e, const Rec&) {
  return double(e.script.*M) * 100.0;
}
template <float ScriptState::*M>
void SetPercent(Engine& e, Rec&, float v) {
  e.script.*M = static_cast<float>(double(v) * 0.01);
}

// ---- The tables -----------------------------------------------------------------------

struct Tables {
  // The three arrays run in parallel, indexed by slot. Def fills all three together, which keeps a
  // function from ending up under another variable's name.
  std::array<VarGetter, kVariableSlots> get{};
  std::array<VarSetter, kVariableSlots> set{};
  Names names{};

  void Def(int slot, const char* name, VarGetter g, VarSetter s = SetNothing) {
    get[slot] = g;
    set[slot] = s;
    names[slot].fill(0);
    // At most seven characters are copied over eight zero bytes, so the last byte stays NUL and
    // VarName can return the array as a C string. A longer name would be cut and could not be
    // found in full.
    std::memcpy(names[slot].data(), name, strnlen(name, 7));
  }
  template <field::I32 Off>
  void I(int slot, const char* name) {
    Def(slot, name, GetI<Off>, SetI<Off>);
  }
  template <field::I32 Off>
  void Iro(int slot, const char* name) {
    Def(slot, name, GetI<Off>);
  }
  template <field::I16 Off>
  void H(int slot, const char* name) {
    Def(slot, name, GetH<Off>, SetH<Off>);
  }
  template <field::F32 Off>
  void F(int slot, const char* name) {
    Def(slot, name, GetF<Off>, SetF<Off>);
  }
  // Passes no setter, so Def puts in SetNothing: scripts can read the field but their writes are
  // dropped.
  template <field::F32 Off>
  void Fro(int slot, const char* name) {
    Def(slot, name, GetF<Off>);
  }
  // Defines a run of variables over consecutive 32-bit fields, 4 bytes apart: with first slot 100
  // and prefix b, K = 3 gives b3 in slot 103 at Base + 12. The offset is a template argument and
  // must be known at compile time, so a run-time loop cannot do this; the comma fold runs the
  // lambda once per K.
  template <uint32_t Base, bool Float, size_t... K>
  void Block(int firstSlot, char prefix, std::index_sequence<K...>) {
    (
        [&] {
          char name[8] = {prefix};
          // The 7 bytes after the prefix hold the digits and the NUL; snprintf keeps within that
          // limit.
          std::snprintf(name + 1, 7, "%d", int(K));
          if constexpr (Float)
            F<field::F32{Base + 4 * uint32_t(K)}>(firstSlot + int(K), name);
          else
            I<field::I32{Base + 4 * uint32_t(K)}>(firstSlot + int(K), name);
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
  // Must come before the definitions, which overwrite it. Numbers that are skipped below, such as
  // 79 or 609, keep these defaults: they read 0 and ignore writes.
  for (int s = 0; s < kVariableSlots; ++s) {
    get[s] = GetZero;
    set[s] = SetNothing;
    // Three dashes, four written NULs and the literal's own closing NUL make exactly the 8 bytes
    // copied.
    std::memcpy(names[s].data(), "---\0\0\0\0", 8);
  }
  // Slot 0 has an empty name instead of "---", but keeps the zero getter and the setter that does
  // nothing.
  names[0].fill(0);

  using S = ScriptState;
  // Object fields.
  I<field::cRetVal>(1, "cRetVal");
  I<field::cAnmCnt>(2, "cAnmCnt");
  // Reading is a plain field access, but writing goes through SetAnimY and also moves the source
  // and drawn rectangles.
  Def(3, "cAnimY", GetI<field::cAnimY>, SetAnimY);
  I<field::cNowFlg>(4, "cNowFlg");
  I<field::cHitEvt>(5, "cHitEvt");
  I<field::cScrCnt>(6, "cScrCnt");
  // Sits among the object fields but lives in ScriptState, so a write on one object is seen by
  // all.
  Def(7, "dHalfAB", GetGB<&S::dHalfAB>, SetGB<&S::dHalfAB>);
  Def(8, "cNowSt", GetNowSt, SetNowSt);
  Def(9, "cEvtID", GetEvtID);
  F<field::cXpos>(10, "cXpos");
  F<field::cYpos>(11, "cYpos");
  F<field::cZpos>(12, "cZpos");
  F<field::cXnpos>(13, "cXnpos");
  F<field::cYnpos>(14, "cYnpos");
  F<field::cZnpos>(15, "cZnpos");
  I<field::dSXsiz>(16, "dSXsiz");
  I<field::dSYsiz>(17, "dSYsiz");
  F<field::cXadd>(18, "cXadd");
  F<field::cYadd>(19, "cYadd");
  F<field::cZadd>(20, "cZadd");
  H<field::cNowAnm>(21, "cNowAnm");
  H<field::cNowFrm>(22, "cNowFrm");
  I<field::cAnimSp>(23, "cAnimSp");
  I<field::dAngle>(24, "dAngle");
  I<field::dDwType>(25, "dDwType");
  I<field::dFallSp>(26, "dFallSp");
  I<field::dWaveWt>(27, "dWaveWt");
  I<field::dWaveSz>(28, "dWaveSz");
  I<field::dWaveSp>(29, "dWaveSp");
  I<field::dWaveMd>(30, "dWaveMd");
  I<field::dTilXSp>(31, "dTilXSp");
  I<field::dTilYSp>(32, "dTilYSp");
  I<field::dDwSize>(33, "dDwSize");
  I<field::dLineIv>(34, "dLineIv");
  I<field::dGapSz>(35, "dGapSz");
  I<field::dBlend>(36, "dBlend");
  F<field::dZoom>(37, "dZoom");
  Fro<field::cXlsadd>(38, "cXlsadd");
  Fro<field::cYlsadd>(39, "cYlsadd");
  F<field::dXdwpos>(40, "dXdwpos");
  F<field::dYdwpos>(41, "dYdwpos");
  I<field::dDrawFn>(42, "dDrawFn");
  I<field::cHitX1>(43, "cHitX1");
  I<field::cHitY1>(44, "cHitY1");
  I<field::cHitX2>(45, "cHitX2");
  I<field::cHitY2>(46, "cHitY2");
  // Writing cCentX stores the offset, not a centre: with cXpos at 50, writing 16 makes it read 66.
  // cCentnX and cCentnY below differ: writing them moves the next position and reads back what was
  // written.
  Def(47, "cCentX", GetCentre<field::CentOffX, field::cXpos>, SetI<field::CentOffX>);
  Def(48, "cCentY", GetCentre<field::CentOffY, field::cYpos>, SetI<field::CentOffY>);
  Def(49, "cCentnX", GetCentre<field::CentOffX, field::cXnpos>,
      SetCentreMove<field::CentOffX, field::cXnpos>);
  Def(50, "cCentnY", GetCentre<field::CentOffY, field::cYnpos>,
      SetCentreMove<field::CentOffY, field::cYnpos>);
  Def(51, "dCentdX", GetCentre<field::CentOffX, field::dXdwpos>);
  Def(52, "dCentdY", GetCentre<field::CentOffY, field::dYdwpos>);
  I<field::cMAngle>(53, "cMAngle");
  F<field::cMSpeed>(54, "cMSpeed");
  Def(55, "cParID", GetParID, SetParID);
  I<field::dLayer>(56, "dLayer");
  I<field::dBMPID>(57, "dBMPID");
  I<field::cHitDir>(58, "cHitDir");
  // The raw relative number; cParID above shows the same field as an absolute object number.
  I<field::cParent>(59, "cParent");
  I<field::cHitRan>(60, "cHitRan");
  I<field::dDrawX1>(61, "dDrawX1");
  I<field::dDrawY1>(62, "dDrawY1");
  I<field::dDrawX2>(63, "dDrawX2");
  I<field::dDrawY2>(64, "dDrawY2");
  I<field::cDataCp>(65, "cDataCp");
  I<field::cInitX>(66, "cInitX");
  I<field::cInitY>(67, "cInitY");
  I<field::cActEvt>(68, "cActEvt");
  I<field::cTexRev>(69, "cTexRev");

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
  Block<field::kB0, false>(100, 'b', std::make_index_sequence<64>{});
  Block<field::kI0, false>(200, 'i', std::make_index_sequence<64>{});
  Block<field::kL0, false>(300, 'l', std::make_index_sequence<32>{});
  Block<field::kF0, true>(400, 'f', std::make_index_sequence<12>{});

  // Route state.
  Def(180, "cPthEvt", GetI<field::cPthEvt>, SetPthEvt);
  H<field::cPtNPoi>(181, "cPtNPoi");
  F<field::cPtNSpd>(182, "cPtNSpd");
  H<field::cPtWait>(183, "cPtWait");

  // Takes slots 500 to 599, right up to the input variables at 600.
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
  // The triggers come from the hold counters that slots 670 to 678 show as raw numbers.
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
  // A function-local static is built once, on first use, even with several threads, and being
  // const it can be shared by all engines.
  static const Tables tables;
  return tables;
}

bool SlotInRange(int32_t slot) { return slot >= 0 && slot < kVariableSlots; }

}  // namespace

void InitVarGetterTable(Engine& e) { e.script.VarGetterTable = TheTables().get; }
void InitVarSetterTable(Engine& e) { e.script.VarSetterTable = TheTables().set; }

double GetVar(Engine& e, int32_t object, int32_t slot) {
  return GetVarOn(e, e.objects.At(object), slot);
}

void SetVar(Engine& e, int32_t object, int32_t slot, double value) {
  SetVarOn(e, e.objects.At(object), slot, value);
}

const char* VarName(int32_t slot) {
  // Static, so the returned pointer outlives the call, just as a pointer into the name table does.
  static const char kNone[8] = {};
  return SlotInRange(slot) ? TheTables().names[slot].data() : kNone;
}

int32_t FindVariable(std::string_view name) {
  // Empty slots all carry the name "---", so a search for it would otherwise return the first
  // unused slot as if it were a variable.
  if (name.empty() || name == "---") return -1;
  const Names& names = TheTables().names;
  // Starts at 1 because slot 0 has no name. The comparison is exact, including upper and lower
  // case, and the lowest matching slot wins.
  for (int s = 1; s < kVariableSlots; ++s)
    if (name == std::string_view(names[s].data(), strnlen(names[s].data(), 8))) return s;
  return -1;
}
