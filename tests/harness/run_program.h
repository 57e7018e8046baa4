#pragma once
// Runs a program of the build as a child process, as a user would start it from a shell.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // the exit status; 128 + the signal's number when a signal ended it
  std::string out;  // what it wrote to standard output
  std::string err;  // what it wrote to standard error
};

struct ProgramStart {
  std::vector<std::string> args;           // after the program's own name
  std::filesystem::path directory;         // the working directory; empty: the test's own
  std::map<std::string, std::string> env;  // variables set, over the test's own environment
  std::vector<std::string> unset;          // variables removed from the environment
  int timeoutSeconds = 30;                 // then the program is killed (status 128 + SIGKILL)
};

ProgramRun RunProgram(const std::filesystem::path& program, const ProgramStart& how);

// The player the build made.
std::filesystem::path PlayerProgram();
