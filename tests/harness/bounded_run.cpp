/*
 * Forks a child for the work and polls it until it exits or the watchdog time passes, taking its
 * peak memory from the usage that wait4 reports.
 */
#include "harness/bounded_run.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

BoundedRun RunInChild(const std::function<int()>& work, int watchdogSeconds) {
  BoundedRun run;
  pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    int result = work();
    // Only eight bits reach the parent: -1 arrives as 255 and 256 as 0. _exit also skips the exit
    // handlers copied from the test process.
    _exit(result < 0 ? 255 : result & 0xFF);
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(watchdogSeconds);
  int status = 0;
  struct rusage usage {};
  for (;;) {
    pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (done < 0 || std::chrono::steady_clock::now() > until) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      run.peakKilobytes = usage.ru_maxrss;
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.peakKilobytes = usage.ru_maxrss;
  // A child ended by a signal leaves `ended` false and `result` -1.
  if (WIFEXITED(status)) {
    run.ended = true;
    run.result = WEXITSTATUS(status);
  }
  return run;
}
