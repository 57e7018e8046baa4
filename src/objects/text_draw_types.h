#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "objects/object_record.h"

// The text a text draw type prints: a format and the integer arguments it is given. The
// format is game data, so the printing layer formats it with integer conversions only.
struct LabelText {
  std::string format;
  std::array<int32_t, 5> args{};
  int32_t count = 0;
};

// Ends the label at its twelfth byte (the record is changed, as the text types do).
void TerminateLabel(ObjectRecord& o);
// The debug box's text: the label with l0 five times, or "%d" with the object number when
// the label is empty.
LabelText DebugBoxText(const ObjectRecord& o, int32_t object);
