// sdl_signals.cpp - SIGINT, SIGTERM and SIGHUP as close requests, with a watchdog for a game stuck on its display.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "sdl_signals.h"

namespace backend {
namespace {

volatile sig_atomic_t gCloseSignal = 0;
int gInstalled = 0;  // how many back-ends asked for the handlers
struct sigaction gOldInt {}, gOldTerm {}, gOldHup {}, gOldAlarm {};
timer_t gWatchdog{};
bool gWatchdogMade = false;
constexpr long WATCHDOG_NANOS = 900L * 1000 * 1000;

// Everything here is async-signal-safe: a flag, and timer_settime.
void OnCloseSignal(int) {
  int saved = errno;
  gCloseSignal = 1;
  if (gWatchdogMade) {
    itimerspec in{};
    in.it_value.tv_nsec = WATCHDOG_NANOS;
    timer_settime(gWatchdog, 0, &in, nullptr);
  }
  errno = saved;
}

// The game was asked to close and has not managed to: end it as it would
// have ended itself.
void OnWatchdog(int) { _exit(0); }

}  // namespace

void InstallCloseSignals() {
  if (gInstalled++ > 0) return;
  gCloseSignal = 0;
  sigevent ev{};
  ev.sigev_notify = SIGEV_SIGNAL;
  ev.sigev_signo = SIGALRM;
  gWatchdogMade = timer_create(CLOCK_MONOTONIC, &ev, &gWatchdog) == 0;
  struct sigaction alarm {};
  alarm.sa_handler = OnWatchdog;
  sigemptyset(&alarm.sa_mask);
  sigaction(SIGALRM, &alarm, &gOldAlarm);
  struct sigaction sa {};
  sa.sa_handler = OnCloseSignal;
  sigemptyset(&sa.sa_mask);
  // One signal asks politely; a second one, should the game not close,
  // meets the default action and ends the process.
  sa.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &sa, &gOldInt);
  sigaction(SIGTERM, &sa, &gOldTerm);
  sigaction(SIGHUP, &sa, &gOldHup);
}

void RestoreCloseSignals() {
  if (gInstalled == 0 || --gInstalled > 0) return;
  sigaction(SIGINT, &gOldInt, nullptr);
  sigaction(SIGTERM, &gOldTerm, nullptr);
  sigaction(SIGHUP, &gOldHup, nullptr);
  if (gWatchdogMade) timer_delete(gWatchdog);
  gWatchdogMade = false;
  sigaction(SIGALRM, &gOldAlarm, nullptr);
  gCloseSignal = 0;
}

bool CloseSignalPending() { return gCloseSignal != 0; }

bool TakeCloseSignal() {
  if (!gCloseSignal) return false;
  gCloseSignal = 0;
  return true;
}

}  // namespace backend
