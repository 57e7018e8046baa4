#include <algorithm>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_frame.h"
#include "script/message_text/output_step.h"

// The "%" codes of the message text. Every number, variable, object and text number a code
// names is checked before it is used; a code cut off by the end of the text reads the
// terminator and stops there.
namespace message_text {

namespace {

constexpr int32_t kUserB = 64;          // b0-b63 of the window object
constexpr int32_t kGlobals = 100;       // g0-g99
constexpr int64_t kTextLimit = 100000;  // jump, choice and assignment values
constexpr int64_t kWaitLimit = 10000;   // waits and step delays

// A run of decimal digits. Every value a code accepts has at most six digits; a longer run
// is read whole (its length counts) and its value stays far beyond every limit.
struct Number {
  int64_t value = 0;
  int64_t length = 0;
  bool Given() const { return length != 0; }
};
constexpr int64_t kNumberCap = 1'000'000'000'000;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

Number ReadNumber(const OutputStep& s, int64_t k) {
  Number n;
  while (IsDigit(s.At(k + n.length))) {
    n.value = std::min(n.value * 10 + (s.At(k + n.length) - '0'), kNumberCap);
    ++n.length;
  }
  return n;
}

// "%?": the choosing state with the lowest existing anchor selected.
void StartChoice(OutputStep& s) {
  const MessageBlock& b = s.block;
  b.Set(msgState, kChoosing);
  for (int32_t k = 0; k < kAnchors; ++k) {
    if (b.Get(AnchorY(k)) < 0) continue;
    b.Set(msgChoice, k);
    b.Set(msgChoiceX, b.Get(AnchorX(k)));
    b.Set(msgChoiceY, b.Get(AnchorY(k)));
    break;
  }
  s.i += 2;
  s.ended = true;
}

// "%0" to "%9", with an optional ":" and target.
void SetAnchor(OutputStep& s, int32_t k) {
  const MessageBlock& b = s.block;
  b.Set(AnchorX(k), double(s.penX));
  b.Set(AnchorY(k), double(s.penY));
  b.Set(AnchorTarget(k), -1);
  int64_t end = s.i + 2;
  if (s.At(end) == ':' && IsDigit(s.At(end + 1))) {
    Number target = ReadNumber(s, end + 1);
    end += 1 + target.length;
    if (target.value < kTextLimit) b.Set(AnchorTarget(k), double(target.value));
  }
  s.i = end;
}

// "%T" and "%t".
void SetDelay(OutputStep& s, bool once) {
  Number n = ReadNumber(s, s.i + 2);
  if (n.Given() && n.value < kWaitLimit) {
    s.block.Set(once ? msgWait : msgStepDelay, double(n.value));
    if (once) s.waitSet = true;
  }
  s.i += 2 + n.length;
}

// The variable a "%b", "%g" or "%i" code names: b n of the window object or g n.
struct FlagVariable {
  OutputStep& s;
  bool global;

  int32_t Limit() const { return global ? kGlobals : kUserB; }
  int32_t Get(int64_t n) const {
    if (global) return s.e.script.GlobalVars[size_t(n)];
    const ObjectRecord* r = s.e.objects.At(s.object);
    return r ? r->Get(field::b(uint32_t(n))) : 0;
  }
  void Set(int64_t n, int32_t v) const {
    if (global) {
      s.e.script.GlobalVars[size_t(n)] = v;
    } else if (ObjectRecord* r = s.e.objects.At(s.object)) {
      r->Set(field::b(uint32_t(n)), v);
    }
  }
};

// "%b" and "%g": an assignment with "=", else a toggle.
void ChangeVariable(OutputStep& s, bool global) {
  FlagVariable var{s, global};
  Number n = ReadNumber(s, s.i + 2);
  int64_t end = s.i + 2 + n.length;
  if (n.Given() && s.At(end) == '=') {
    Number v = ReadNumber(s, end + 1);
    end += 1 + v.length;
    if (n.value < var.Limit() && v.value < kTextLimit) var.Set(n.value, int32_t(v.value));
  } else if (n.Given() && n.value < var.Limit()) {
    var.Set(n.value, var.Get(n.value) == 0 ? 1 : 0);
  }
  s.i = end;
}

// "%ib" and "%ig": a jump to the first target when the variable is not 0, else the second.
void BranchOnVariable(OutputStep& s, bool global) {
  FlagVariable var{s, global};
  Number n = ReadNumber(s, s.i + 3);
  int64_t end = s.i + 3 + n.length;
  int64_t targets[2] = {-1, -1};
  for (int64_t& t : targets) {
    if (s.At(end) != ':') break;
    Number v = ReadNumber(s, end + 1);
    end += 1 + v.length;
    if (v.Given()) t = v.value;
  }
  if (n.Given() && n.value < var.Limit()) {
    int64_t target = var.Get(n.value) != 0 ? targets[0] : targets[1];
    if (target >= 0 && target < kTextLimit) {
      s.Jump(target);
      return;
    }
  }
  s.i = end;
}

// "%c": a colour by its letter; false for a letter that names none.
bool SetColour(OutputStep& s, uint8_t letter) {
  const MessageBlock& b = s.block;
  int64_t c[3] = {b.Get(msgRed), b.Get(msgGreen), b.Get(msgBlue)};
  struct Named {
    uint8_t letter;
    int32_t r, g, bl;
  };
  static constexpr Named kNamed[] = {{'k', 16, 16, 16},   {'w', 255, 255, 255}, {'r', 255, 16, 16},
                                     {'g', 16, 255, 16},  {'b', 16, 16, 255},   {'y', 255, 255, 16},
                                     {'s', 16, 255, 255}, {'p', 255, 16, 255}};
  bool found = false;
  for (const Named& n : kNamed) {
    if (n.letter != letter) continue;
    c[0] = n.r, c[1] = n.g, c[2] = n.bl;
    found = true;
  }
  if (letter == 'l') {
    for (int64_t& v : c) v = std::min<int64_t>(v + 32, 255);
    found = true;
  } else if (letter == 'd') {
    for (int64_t& v : c) v = std::max<int64_t>(v - 32, 16);
    found = true;
  }
  if (!found) return false;
  b.Set(msgRed, double(c[0]));
  b.Set(msgGreen, double(c[1]));
  b.Set(msgBlue, double(c[2]));
  return true;
}

// "%f": font flags, face and size mode; false for a letter that names none.
bool SetFont(OutputStep& s, uint8_t letter) {
  const MessageBlock& b = s.block;
  switch (letter) {
    case 'B':
      b.Set(msgBold, 1);
      return true;
    case 'I':
      b.Set(msgItalic, 1);
      return true;
    case 'L':
      b.Set(msgUnderline, 1);
      return true;
    case 'N':
      b.Set(msgBold, 0);
      b.Set(msgItalic, 0);
      b.Set(msgUnderline, 0);
      return true;
    case 'M':
      b.Set(msgFont, 0);
      return true;
    case 'G':
      b.Set(msgFont, 1);
      return true;
    case 'l':
      b.Set(msgSizeMode, 1);
      return true;
    case 'm':
      b.Set(msgSizeMode, 0);
      return true;
    case 's':
      b.Set(msgSizeMode, 2);
      return true;
    default:
      return false;
  }
}

// "%e": the current frame of a live object, inline at the pen.
void InlinePicture(OutputStep& s) {
  Engine& e = s.e;
  Number n = ReadNumber(s, s.i + 2);
  int64_t end = s.i + 2 + n.length;
  const ObjectRecord* o =
      n.Given() && n.value < e.objects.Counts.Total ? e.objects.At(int32_t(n.value)) : nullptr;
  if (!o || o->State() < kStateStopped) {
    s.i = end;
    return;
  }
  int32_t width = o->Get(field::CellWidth);
  if (s.penX + width >= s.window.x2) {
    s.NewLine();
    s.ended = true;
    return;
  }
  if (int image = PlainImage(e, *o)) {
    int64_t x = SaturateToInt32(s.penX);
    int64_t y = SaturateToInt32(s.penY);
    moDraw::BltKeyed(e, int(x), int(y), image, o->Get(field::dDrawX1), o->Get(field::dDrawY1),
                     o->Get(field::dDrawX2), o->Get(field::dDrawY2));
  }
  s.penX += width;
  s.i = end;
}

// "%p": the next page starts just after the code.
void PageBreak(OutputStep& s) {
  s.pageStart += s.i + 2;
  s.block.Set(msgPageStart, double(s.pageStart));
  s.block.Set(msgState, kPageWait);
  s.i = 0;
  s.ended = true;
}

}  // namespace

void RunMarkup(OutputStep& s) {
  uint8_t code = s.At(s.i + 1);
  uint8_t letter = s.At(s.i + 2);
  switch (code) {
    case '?':
      StartChoice(s);
      return;
    case 'T':
      SetDelay(s, false);
      return;
    case 't':
      SetDelay(s, true);
      return;
    case 'b':
      ChangeVariable(s, false);
      return;
    case 'g':
      ChangeVariable(s, true);
      return;
    case 'c':
      s.i += SetColour(s, letter) ? 3 : 1;
      return;
    case 'e':
      InlinePicture(s);
      return;
    case 'f':
      s.i += SetFont(s, letter) ? 3 : 1;
      return;
    case 'i':
      if (letter == 'b' || letter == 'g')
        BranchOnVariable(s, letter == 'g');
      else
        s.i += 1;
      return;
    case 'j': {
      Number n = ReadNumber(s, s.i + 2);
      if (n.Given() && n.value < kTextLimit)
        s.Jump(n.value);
      else
        s.i += 2 + n.length;
      return;
    }
    case 'p':
      PageBreak(s);
      return;
    case 's':
      s.block.Set(msgState, kStopped);
      s.i += 2;
      s.ended = true;
      return;
    default:
      if (IsDigit(code)) {
        SetAnchor(s, code - '0');
        return;
      }
      // Not a code: only the "%" is consumed; what follows is text.
      s.i += 1;
      return;
  }
}

}  // namespace message_text
