// layer.cpp - back-end selection, live-object counts, injected faults and the reset between tests.
#include "layer.h"

#include "com_object.h"
#include "user/user_internal.h"

namespace platform {

// Holds the layer's process-wide state: the installed back-end with the outcome of opening it, the
// live-object counts and the armed faults. OpenBackend opens the back-end on first need and
// remembers the result until UseBackend clears it. The counters are plain ints without locking.
const GUID IID_IUNKNOWN = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {
backend::Backend* gBackend = nullptr;
bool gOpened = false;
bool gOpenFailed = false;
std::string& gOpenWhy = *new std::string;  // never destroyed (see layer.h)
int gLive[static_cast<int>(Live::KIND_COUNT)] = {};
int gFaults[static_cast<int>(Fault::KIND_COUNT)] = {};
int gFaultDelay[static_cast<int>(Fault::KIND_COUNT)] = {};
}  // namespace

void UseBackend(backend::Backend* b) {
  gBackend = b;
  gOpened = false;
  gOpenFailed = false;
  gOpenWhy.clear();
}

backend::Backend* CurrentBackend() { return gBackend; }

backend::Backend* OpenBackend(std::string* why) {
  if (!gBackend) {
    if (why) *why = "no display back-end installed";
    return nullptr;
  }
  // A failure is remembered like a success, so Open is not retried; later calls get the stored
  // reason again.
  if (!gOpened && !gOpenFailed) {
    if (gBackend->Open(&gOpenWhy)) {
      gOpened = true;
    } else {
      gOpenFailed = true;
    }
  }
  if (gOpenFailed) {
    if (why) *why = gOpenWhy;
    return nullptr;
  }
  return gBackend;
}

int LiveCount(Live kind) { return gLive[static_cast<int>(kind)]; }
void LiveAdd(Live kind, int delta) { gLive[static_cast<int>(kind)] += delta; }

void InjectFault(Fault fault, int times, int after) {
  gFaults[static_cast<int>(fault)] = times;
  gFaultDelay[static_cast<int>(fault)] = after;
}

bool TakeFault(Fault fault) {
  int& left = gFaults[static_cast<int>(fault)];
  if (left <= 0) return false;
  int& delay = gFaultDelay[static_cast<int>(fault)];
  // The delay runs down before any failure is spent: with times 2 and after 1, the answers are
  // false, true, true, then false.
  if (delay > 0) {
    --delay;
    return false;
  }
  --left;
  return true;
}

void ResetUserState() {
  for (int& f : gFaults) f = 0;
  for (int& f : gFaultDelay) f = 0;
  ResetSystem();
  ResetMessages();
  ResetWindows();
  // Reinstalling the same pointer clears the open flags, so the next OpenBackend calls Open again.
  // Live counts are not zeroed here.
  UseBackend(CurrentBackend());  // forget that it was opened
}

}  // namespace platform
