// force_test.cpp - playing the force-feedback test through DirectInput's effect calls.
#include "force_test.h"

#include <cstring>

// Plays a three-step force-feedback test as a small state machine driven by the caller's clock.
// StartForceTest turns auto-centring off and starts the first effect, and TickForceTest moves on
// when a step's time is up. A failed effect call releases the effect and leaves the step and its
// answer in the ForceTest for the text functions to put into words. The device pointer and effect
// parameters are shared by the whole file, so only one test can run at a time.
ForceTest forceTest;

namespace {

const DWORD MICROS_PER_MS = 1000;

// The effect's parameters; the device copies them at each call.
DWORD effectAxes[2] = {DIJOFS_X, DIJOFS_Y};
LONG effectDirection[2] = {0, 0};
DICONSTANTFORCE constantForce;
DIPERIODIC periodic;
DIEFFECT effectParams;

// Rebuilds the shared parameter block for each call. Both type-specific structures are filled, but
// lpvTypeSpecificParams and its size select just one, and the two must agree.
const DIEFFECT* Params(bool sine, DWORD magnitude) {
  std::memset(&effectParams, 0, sizeof(effectParams));
  constantForce.lMagnitude = static_cast<LONG>(magnitude);
  std::memset(&periodic, 0, sizeof(periodic));
  periodic.dwMagnitude = magnitude;
  // DirectInput counts time in microseconds: the 100 ms period becomes 100000 and the 500 ms
  // duration 500000.
  periodic.dwPeriod = FORCE_SINE_PERIOD_MS * MICROS_PER_MS;
  effectParams.dwSize = sizeof(DIEFFECT);
  effectParams.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
  effectParams.dwDuration = FORCE_STEP_MS * MICROS_PER_MS;
  effectParams.dwGain = DI_FFNOMINALMAX;
  effectParams.dwTriggerButton = DIEB_NOTRIGGER;
  effectParams.cAxes = 2;
  effectParams.rgdwAxes = effectAxes;
  effectParams.rglDirection = effectDirection;
  effectParams.cbTypeSpecificParams = sine ? sizeof(DIPERIODIC) : sizeof(DICONSTANTFORCE);
  effectParams.lpvTypeSpecificParams = sine ? static_cast<void*>(&periodic) : static_cast<void*>(&constantForce);
  return &effectParams;
}

// Borrowed, with no reference added here, so the device must outlive a running test; StopForceTest
// clears the pointer.
IDirectInputDevice8A* testDevice = nullptr;

void LetGo(ForceTest* test) {
  if (!test->effect) return;
  test->effect->Stop();
  test->effect->Release();
  test->effect = nullptr;
}

// The failing step is copied before step is overwritten with FORCE_STOPPED, otherwise the page
// could not tell where the test ended.
void Fail(ForceTest* test, HRESULT answer) {
  LetGo(test);
  test->failedStep = test->step;
  test->answer = answer;
  test->step = FORCE_STOPPED;
}

// Makes and starts this step's effect; false when a call failed (the test stopped).
bool Play(ForceTest* test, int step, bool sine, DWORD magnitude, DWORD now) {
  // Set before any call, so that Fail records this step and not the previous one.
  test->step = step;
  test->stepStart = now;
  HRESULT hr = testDevice->CreateEffect(sine ? GUID_Sine : GUID_ConstantForce, Params(sine, magnitude),
                                        &test->effect, nullptr);
  if (FAILED(hr)) {
    test->effect = nullptr;
    Fail(test, hr);
    return false;
  }
  hr = test->effect->Start(1, 0);
  // Kept on success too: a success code other than DI_OK stays readable while the test runs on.
  test->answer = hr;
  if (FAILED(hr)) Fail(test, hr);
  return SUCCEEDED(hr);
}

}  // namespace

void StartForceTest(ForceTest* test, IDirectInputDevice8A* device, DWORD now) {
  LetGo(test);
  test->runs += 1;
  test->failedStep = FORCE_IDLE;
  testDevice = device;
  if (!device) {
    // Gives Fail a step to record; without it failedStep would take whatever the previous run left
    // in step.
    test->step = FORCE_HALF;
    Fail(test, DIERR_NOTINITIALIZED);
    return;
  }
  // Windows takes the centring spring's setting only from a device that is
  // not acquired; the next poll would acquire it again, this does it at once.
  DIPROPDWORD centre;
  std::memset(&centre, 0, sizeof(centre));
  centre.diph.dwSize = sizeof(centre);
  centre.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  centre.diph.dwHow = DIPH_DEVICE;
  centre.dwData = DIPROPAUTOCENTER_OFF;
  device->Unacquire();
  test->autoCenterAnswer = device->SetProperty(DIPROP_AUTOCENTER, &centre.diph);
  device->Acquire();
  Play(test, FORCE_HALF, false, DI_FFNOMINALMAX / 2, now);
}

void TickForceTest(ForceTest* test, DWORD now) {
  if (test->step != FORCE_HALF && test->step != FORCE_FULL && test->step != FORCE_SINE) return;
  // Unsigned subtraction survives the clock's wrap: from 0xFFFFFF00 to 0x100 is 512 ms, so the
  // step is over.
  if (now - test->stepStart < FORCE_STEP_MS) return;
  if (test->step == FORCE_HALF) {
    test->step = FORCE_FULL;
    test->stepStart = now;
    // The constant-force effect still exists, so only its magnitude is sent, and DIEP_START plays
    // it again from the beginning. A sine is another effect type and needs a new effect, which is
    // why the next branch releases this one first.
    HRESULT hr = test->effect->SetParameters(Params(false, DI_FFNOMINALMAX), DIEP_TYPESPECIFICPARAMS | DIEP_START);
    test->answer = hr;
    if (FAILED(hr)) Fail(test, hr);
  } else if (test->step == FORCE_FULL) {
    LetGo(test);
    Play(test, FORCE_SINE, true, DI_FFNOMINALMAX, now);
  } else {
    // Stop is called here for its answer, because LetGo ignores the result of its own Stop.
    HRESULT hr = test->effect->Stop();
    LetGo(test);
    test->answer = hr;
    if (FAILED(hr)) {
      test->failedStep = FORCE_SINE;
      test->step = FORCE_STOPPED;
    } else {
      test->step = FORCE_DONE;
    }
  }
}

void StopForceTest(ForceTest* test) {
  // Only a test cut short becomes FORCE_STOPPED; one that is done or never started keeps its step.
  bool running = test->step == FORCE_HALF || test->step == FORCE_FULL || test->step == FORCE_SINE;
  LetGo(test);
  if (running) {
    test->failedStep = test->step;
    test->step = FORCE_STOPPED;
  }
  testDevice = nullptr;
}

const char* ForceStepText(int step) {
  switch (step) {
    case FORCE_HALF:
      return "constant force, half magnitude, 500 ms";
    case FORCE_FULL:
      return "constant force, full magnitude, 500 ms";
    case FORCE_SINE:
      return "sine, 100 ms period, 500 ms";
    case FORCE_DONE:
      return "all three played";
    default:
      return "not played";
  }
}

const char* ForceAnswerText(HRESULT answer) {
  // A table, not a switch: some SDKs spell these codes as unsigned numbers.
  static const struct {
    HRESULT code;
    const char* text;
  } ANSWERS[] = {
      {static_cast<HRESULT>(DI_OK), "playing"},
      {static_cast<HRESULT>(DI_DOWNLOADSKIPPED), "made, to be sent when the controller is acquired"},
      {static_cast<HRESULT>(DIERR_UNSUPPORTED), "no force feedback on this controller"},
      {static_cast<HRESULT>(DIERR_DEVICENOTREG), "this controller does not play that effect"},
      {static_cast<HRESULT>(DIERR_INPUTLOST), "the controller was lost (unplugged?)"},
      {static_cast<HRESULT>(DIERR_NOTACQUIRED),
       "the controller is not acquired (unplugged, or the game is in the background)"},
      {static_cast<HRESULT>(DIERR_NOTEXCLUSIVEACQUIRED), "the controller is not acquired exclusively"},
      {static_cast<HRESULT>(DIERR_NOTINITIALIZED), "no game controller in use"},
      {static_cast<HRESULT>(DIERR_INCOMPLETEEFFECT), "the effect is incomplete"},
      {static_cast<HRESULT>(DIERR_INVALIDPARAM), "the controller refused the effect's parameters"},
  };
  for (const auto& a : ANSWERS)
    if (a.code == answer) return a.text;
  return "the controller refused it";
}
