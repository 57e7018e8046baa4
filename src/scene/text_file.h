#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Engine;

// A text file is one CP932 text. When its first byte is 0xFF, the text is the rest of the
// file with every byte inverted. The text ends at its first NUL byte, if any, and is divided
// into entries by each pair of percent signs ("%%"), taken from left to right: entry 0 is
// everything before the first mark, entry k everything between mark k and mark k + 1; what
// follows the last mark is no entry.
std::vector<std::string> SplitTextFile(const std::vector<uint8_t>& file);

// Reads a text file into the scene's text table (replacing it). The file and its entries
// count against the memory budget (the entries until the scene is freed); a text beyond it
// fails like a missing one. Failure shows the system's message, sets the quit flag and
// leaves the table as it was.
void ReadTextFile(Engine& e, const char* name);
