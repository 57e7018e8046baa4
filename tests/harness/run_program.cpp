/*
 * Starts a program with fork and execve, polls until it ends or its time runs out, and returns its
 * status with what it wrote. Output goes to two files in a temporary folder, so a child that
 * writes a lot never blocks on a full pipe while the parent just waits. The files are read before
 * the folder goes away on return.
 */
#include "harness/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "harness/temp_dir.h"

extern char** environ;

namespace {

std::string ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

ProgramRun RunProgram(const std::filesystem::path& program, const ProgramStart& how) {
  TempDir files;
  const std::string outPath = (files.path() / "out").string();
  const std::string errPath = (files.path() / "err").string();

  // Everything the child needs is made before the fork.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // The split is at the first '=', so "A=b=c" gives the name A and the value "b=c".
    size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // Removal comes before setting, so a name in both `unset` and `env` ends up set.
  for (const auto& name : how.unset) env.erase(name);
  for (const auto& [name, value] : how.env) env[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  // These pointers refer to the strings in envText, which must not grow or change from here on;
  // argv depends on argText in the same way.
  std::vector<char*> envp;
  for (auto& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText{program.string()};
  argText.insert(argText.end(), how.args.begin(), how.args.end());
  std::vector<char*> argv;
  for (auto& s : argText) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string dir = how.directory.string();

  ProgramRun run;
  pid_t pid = fork();
  if (pid < 0) return run;
  // The child leaves through _exit, which skips the destructor of `files` and does not flush stdio
  // buffers copied from the parent.
  if (pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    // No PATH search takes place, and a relative program path is resolved after the chdir above.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(how.timeoutSeconds);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // The status stays -1 here, as it does when fork fails.
    if (done < 0) return run;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // This wait blocks until the killed child is reaped. Had it exited just before the kill, its
      // real exit status is what comes back.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadWhole(outPath);
  run.err = ReadWhole(errPath);
  return run;
}

std::filesystem::path PlayerProgram() { return ORV_PLAYER; }
