#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gamedata {

// One line of an event script: opcode and four arguments.
struct ScriptLine {
  int32_t op = 0;
  int32_t a[4] = {0, 0, 0, 0};
};
using EventScript = std::array<ScriptLine, 50>;

// Assembles readable script lines, one command a line:
//   CmdName arg arg arg arg     # comment
// The command is a handler name of the command table (or an opcode number); an argument is
// an integer (decimal or 0x hex; values are written in hundredths where the command takes a
// value) or a variable name such as cXpos or g0, which stands for its slot number. Missing
// arguments are 0, blank and comment lines are skipped, lines after the last are opcode 0.
// False with a message naming the line on a mistake (unknown name, more than 50 lines...).
bool AssembleScript(std::string_view text, EventScript& out, std::string* error = nullptr);

// Writes the 50 lines into an object record of 1032 bytes and makes it an event script.
void WriteEventObject(const EventScript& script, uint8_t* record);

}  // namespace gamedata
