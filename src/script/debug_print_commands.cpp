#include "script/debug_print_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine.h"
#include "media/draw/mo_draw.h"
#include "media/draw/sheet_fonts.h"
#include "script/arguments.h"

namespace {

using Args = int32_t;

// The formats carry a double, so they are printed here and handed to the system font as
// text. The longest line they make is well under this: an object number, a name of at
// most seven characters and a float printed in full.
constexpr size_t kLine = 128;

// The name of a slot as text: at most its eight bytes, empty for slot 0.
std::string Name(int32_t slot) {
  const char* name = VarName(slot);
  return std::string(name, strnlen(name, 8));
}

// "object)name=value" of slot `slot` read on object `target`.
void PrintNamedValue(Engine& e, int32_t target, int32_t slot, int32_t x, int32_t y) {
  const double value = GetVar(e, target, slot);
  char line[kLine];
  std::snprintf(line, sizeof line, "%d)%s=%.2f", target, Name(slot).c_str(), value);
  moDraw::SysFontText(e, x, y, line);
}

// Runs `show` with `CurrentObject` set to `target`, so the variables that describe the
// current object describe the one being shown, then puts it back.
template <typename Show>
void AsCurrent(Engine& e, int32_t target, Show show) {
  const int32_t kept = e.objects.CurrentObject;
  e.objects.CurrentObject = target;
  show();
  e.objects.CurrentObject = kept;
}

}  // namespace

void CmdDebugPrintVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  char line[kLine];
  std::snprintf(line, sizeof line, "%.2f", GetVar(e, object, a1));
  moDraw::SysFontText(e, a2, a3, line);
  if (a4 != 0) moDraw::Present(e);
}

void CmdShowObjectVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  PrintNamedValue(e, object, a1, a2, a3);
  if (a4 != 0) moDraw::Present(e);
}

void CmdShowVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  const int32_t target = a4 != 0 ? a4 : object;
  AsCurrent(e, target, [&] { PrintNamedValue(e, target, a1, a2, a3); });
}

void CmdShowVarBits(Engine& e, Args, Args a1, Args a2, Args a3, Args a4) {
  const int32_t target = a4;
  AsCurrent(e, target, [&] {
    const uint32_t value = uint32_t(SlotInt(e, target, a1));
    // Bits 23 down to 0, a blank between the groups of eight.
    char bits[3 * 9];
    size_t at = 0;
    for (int bit = 23; bit >= 0; --bit) {
      bits[at++] = (value >> bit) & 1 ? '1' : '0';
      if (bit % 8 == 0 && bit != 0) bits[at++] = ' ';
    }
    bits[at] = '\0';
    char line[kLine];
    std::snprintf(line, sizeof line, "%d)%s=%s", target, Name(a1).c_str(), bits);
    moDraw::SysFontText(e, a2, a3, line);
  });
}
