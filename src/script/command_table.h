#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "script/script_state.h"

struct Engine;

// The shared empty command: opcode 0, and opcode 13 when there is no sound device.
void DoNothing(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Opcode 17: the object restart as a command (its four arguments are not used).
void ResetObject(Engine& e, int32_t index, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// One command: its opcode, its handler's name and the handler.
struct CommandEntry {
  int32_t opcode;
  std::string_view name;
  CommandHandler handler;
};

// The command table as one list, in opcode order 0-258.
std::span<const CommandEntry> CommandEntries();

// Fills `CommandTable`: every opcode 0-258 gets its handler. Runs once, after the sound layer
// has started.
void InitCommandTable(Engine& e);

// The handler name of an opcode ("" outside 0-258).
std::string_view CommandName(int32_t opcode);
// The opcode of a handler name, -1 when none has it.
int32_t FindCommand(std::string_view name);
