#pragma once
#include <string>

struct Engine;

// The program path at the start of the full command line: up to the first blank that no
// later double quote follows (quotes kept); the whole line when there is none.
std::string FindProgramPath(const std::string& fullCommandLine);

// Reads the options from `e.shell.CommandLine`: each is a case-sensitive substring search,
// in the table's order, so later tests can overwrite earlier ones.
void ReadOptions(Engine& e);
