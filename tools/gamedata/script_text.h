#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "objects/object_record.h"

namespace gamedata {

using EventScript = std::array<ScriptLine, 50>;

// Assembles readable script lines, one command a line:
//   CmdName arg arg arg arg     # comment
// The command is a handler name of the command table (or an opcode number); an argument is
// an integer (decimal or 0x hex; values are written in hundredths where the command takes a
// value) or a variable name such as cXpos or g0, which stands for its slot number. Missing
// arguments are 0, blank and comment lines are skipped, lines after the last are opcode 0.
// False with a message naming the line on a mistake (unknown name, more than 50 lines...).
bool AssembleScript(std::string_view text, EventScript& out, std::string* error = nullptr);

// Writes the 50 lines into an object record and makes it an event script.
void WriteEventObject(const EventScript& script, ObjectRecord& record);

}  // namespace gamedata
