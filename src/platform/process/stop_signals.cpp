#include "platform/process/stop_signals.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace platform {
namespace {

// Written by the handlers: only flags and the async-signal-safe calls _exit and
// timer_settime.
volatile sig_atomic_t gStopSignal = 0;  // the first stop signal, 0 before one came
volatile sig_atomic_t gTaken = 0;       // the main loop has taken the request
timer_t gGraceTimer{};
bool gTimerMade = false;
uint32_t gGraceMs = 1000;

void ArmGrace(uint32_t ms) {
  if (!gTimerMade) return;
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  timer_settime(gGraceTimer, 0, &when, nullptr);
}

void OnStopSignal(int sig) {
  if (gStopSignal != 0) _exit(128 + sig);
  gStopSignal = sig;
  ArmGrace(gGraceMs);
}

void OnGraceOver(int) {
  if (gStopSignal != 0 && !gTaken) _exit(128 + gStopSignal);
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // One handler at a time: a second stop signal waits for the first handler to finish.
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGALRM);
  sigaction(sig, &action, nullptr);
}

}  // namespace

void InstallStopSignals(uint32_t graceMs) {
  RemoveStopSignals();
  gGraceMs = graceMs;
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  gTimerMade = timer_create(CLOCK_MONOTONIC, &event, &gGraceTimer) == 0;
  Handle(SIGALRM, OnGraceOver);
  Handle(SIGTERM, OnStopSignal);
  Handle(SIGINT, OnStopSignal);
}

void RemoveStopSignals() {
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  if (gTimerMade) timer_delete(gGraceTimer);
  gTimerMade = false;
  signal(SIGALRM, SIG_DFL);
  gStopSignal = 0;
  gTaken = 0;
}

bool TakeStopRequest() {
  if (gStopSignal == 0 || gTaken) return false;
  gTaken = 1;
  ArmGrace(0);  // a zero time disarms
  return true;
}

}  // namespace platform
