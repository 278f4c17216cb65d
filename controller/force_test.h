// force_test.h - the controller page's force-feedback test: auto-centring off, a constant force at half and full, then a sine.
#pragma once

#include "controller.h"

// The steps of the test, in order; each plays for FORCE_STEP_MS.
enum ForceStep {
  FORCE_IDLE,      // never started
  FORCE_HALF,      // constant force, half magnitude
  FORCE_FULL,      // constant force, full magnitude
  FORCE_SINE,      // sine of FORCE_SINE_PERIOD_MS
  FORCE_DONE,      // all three played
  FORCE_STOPPED,   // a step's call failed: `answer` says how
};
const DWORD FORCE_STEP_MS = 500;
const DWORD FORCE_SINE_PERIOD_MS = 100;

struct ForceTest {
  int step = FORCE_IDLE;
  int failedStep = FORCE_IDLE;  // the step that failed, when stopped
  DWORD stepStart = 0;          // timeGetTime when the step began
  HRESULT answer = DI_OK;       // the device's latest answer
  HRESULT autoCenterAnswer = DI_OK;
  IDirectInputEffect* effect = nullptr;  // the one effect the test holds
  int runs = 0;                 // how many times it was started
};

extern ForceTest forceTest;

// Starts the test on device from its first step, letting go of whatever
// the last run still holds (a new press replaces the old run): DIPROP_AUTOCENTER
// off (the device unacquired for it and acquired again), then a constant force
// of half magnitude made and started. Without a device the test stops at once
// with DIERR_NOTINITIALIZED.
void StartForceTest(ForceTest* test, IDirectInputDevice8A* device, DWORD now);
// Moves the test on once a step has played its time: full magnitude through
// SetParameters, then the sine in place of the constant force, then done.
// Called at every poll; nothing while the test is not running.
void TickForceTest(ForceTest* test, DWORD now);
// Stops and lets go of the effect; the test reads stopped where it was.
void StopForceTest(ForceTest* test);

// What a step plays, in words.
const char* ForceStepText(int step);
// A DirectInput answer to an effect call, in words.
const char* ForceAnswerText(HRESULT answer);
