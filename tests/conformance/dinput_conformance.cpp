// dinput_conformance.cpp - DirectInput 8 as the game relies on it, on our layer and on Windows, on a machine without a game controller.
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#include <dinput.h>
#include <mmsystem.h>

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"

namespace {

using conformance::Case;

// Well-formed GUIDs that name nothing, so lookups with them must fail because the id is unknown
// and not because an argument is malformed.
const GUID NOT_A_DEVICE = {0x0BADBEEF, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID NOT_AN_INTERFACE = {0x12345678, 0x1234, 0x5678, {8, 7, 6, 5, 4, 3, 2, 1}};
// DirectInput's answers to a version newer than itself, and to one older than
// the interface asked for (taken for a prerelease).
const HRESULT NEWER_VERSION_NEEDED = static_cast<HRESULT>(0x8007047EL);
const HRESULT PRERELEASE_VERSION = static_cast<HRESULT>(0x80070481L);

// Handed by pointer to EnumDevices as the callback's reference. The count is not reset between
// enumerations, so reusing one record adds the runs together.
struct Enumerated {
  int calls = 0;
  int stopAfter = 0;  // 0: never stop
  DWORD firstType = 0;
};

// The post-increment tests the old count, so firstType is taken from the first device alone. With
// stopAfter = 1 the first call raises calls to 1, 1 >= 1 holds and the enumeration is told to
// stop; with 0 the && fails and it goes on to the end.
BOOL CALLBACK CountDevice(LPCDIDEVICEINSTANCEA instance, LPVOID reference) {
  Enumerated* e = static_cast<Enumerated*>(reference);
  if (e->calls++ == 0) e->firstType = instance->dwDevType;
  return e->stopAfter && e->calls >= e->stopAfter ? DIENUM_STOP : DIENUM_CONTINUE;
}

// The record is eight LONG axes (bytes 0 to 31), four POV DWORDs (32 to 47), 128 button bytes (48
// to 175) and 24 more LONGs, which end at 176 + 96 = 272. WithController addresses axes by these
// same byte offsets, so a shift here would send its ranges to the wrong axis.
void Layout() {
  Case("the joystick record");
  CHECK_EQ(sizeof(DIJOYSTATE2), static_cast<size_t>(272));
  CHECK_EQ(offsetof(DIJOYSTATE2, lY), static_cast<size_t>(4));
  CHECK_EQ(offsetof(DIJOYSTATE2, lRz), static_cast<size_t>(20));
  CHECK_EQ(offsetof(DIJOYSTATE2, rgdwPOV), static_cast<size_t>(32));
  CHECK_EQ(offsetof(DIJOYSTATE2, rgbButtons), static_cast<size_t>(48));
  CHECK_EQ(offsetof(DIJOYSTATE2, lVX), static_cast<size_t>(176));
  CHECK_EQ(offsetof(DIJOYSTATE2, rglFSlider), static_cast<size_t>(264));
  CHECK_EQ(c_dfDIJoystick2.dwSize, static_cast<DWORD>(sizeof(DIDATAFORMAT)));
  CHECK_EQ(c_dfDIJoystick2.dwObjSize, static_cast<DWORD>(sizeof(DIOBJECTDATAFORMAT)));
  CHECK_EQ(c_dfDIJoystick2.dwDataSize, static_cast<DWORD>(sizeof(DIJOYSTATE2)));
  // The count follows from the record: 8 axes + 4 POVs + 128 buttons + 24 further axis values =
  // 164 objects.
  CHECK_DIVERGES(OURS, c_dfDIJoystick2.dwNumObjs == 164 && c_dfDIJoystick2.rgodf != nullptr,
                 "ours names the format by its size alone, without its list of objects");
  Case("");
}

// The force-feedback records and values, as each side's header has them.
void ForceFeedbackLayout() {
  Case("force-feedback records");
  CHECK_EQ(sizeof(DIDEVCAPS), static_cast<size_t>(44));
  CHECK_EQ(sizeof(DIPROPDWORD), static_cast<size_t>(20));
  CHECK_EQ(sizeof(DIENVELOPE), static_cast<size_t>(20));
  CHECK_EQ(sizeof(DICONSTANTFORCE), static_cast<size_t>(4));
  CHECK_EQ(sizeof(DIPERIODIC), static_cast<size_t>(16));
  CHECK_EQ(offsetof(DIEFFECT, cAxes), static_cast<size_t>(28));
  CHECK_EQ(offsetof(DIEFFECT, rgdwAxes), static_cast<size_t>(32));
  // Eight DWORDs put the first pointer at 32 on both widths. With 4-byte pointers the rest adds
  // 24, giving 56. With 8-byte pointers three of them reach 56, a DWORD and its padding reach 64,
  // the last pointer reaches 72, and the final DWORD is padded out to 80.
  CHECK_EQ(sizeof(DIEFFECT), static_cast<size_t>(sizeof(void*) == 8 ? 80 : 56));
  Case("force-feedback values");
  CHECK_EQ(DIERR_UNSUPPORTED, E_NOTIMPL);
  CHECK_EQ(DIERR_NOTEXCLUSIVEACQUIRED, static_cast<HRESULT>(0x80040205L));
  CHECK_EQ(DIERR_INCOMPLETEEFFECT, static_cast<HRESULT>(0x80040206L));
  CHECK_EQ(DIERR_NOTINITIALIZED, static_cast<HRESULT>(0x80070015L));
  CHECK_EQ(DI_DOWNLOADSKIPPED, static_cast<HRESULT>(3));
  CHECK_EQ(static_cast<DWORD>(DIEDFL_FORCEFEEDBACK), 0x100u);
  CHECK_EQ(static_cast<DWORD>(DIDC_FORCEFEEDBACK), 0x100u);
  CHECK_EQ(static_cast<DWORD>(DIDC_ATTACHED), 1u);
  CHECK_EQ(static_cast<DWORD>(DIEP_TYPESPECIFICPARAMS), 0x100u);
  CHECK_EQ(static_cast<DWORD>(DIEP_ALLPARAMS), 0x3FFu);
  CHECK_EQ(static_cast<DWORD>(DIEP_START), 0x20000000u);
  CHECK_EQ(static_cast<DWORD>(DIES_SOLO), 1u);
  CHECK_EQ(static_cast<DWORD>(DIEGES_PLAYING), 1u);
  CHECK_EQ(static_cast<DWORD>(DI_FFNOMINALMAX), 10000u);
  CHECK_EQ(static_cast<DWORD>(DIEFF_OBJECTOFFSETS | DIEFF_CARTESIAN), 0x12u);
  // In the Windows header a property name is a reference whose address is the number itself, so
  // only the address is taken here. Reading through it would touch address 9, which is why the
  // check below tests Running() before it looks at Data1.
  CHECK_EQ_DIVERGES(OURS, static_cast<const void*>(&DIPROP_AUTOCENTER), reinterpret_cast<const void*>(9),
                    "ours makes each property a GUID object holding its number");
  CHECK_EQ_DIVERGES(OURS, static_cast<const void*>(&DIPROP_VIDPID), reinterpret_cast<const void*>(24),
                    "ours makes each property a GUID object holding its number");
  // Read only on ours: elsewhere the names are the numbers' addresses.
  CHECK_ON(OURS, conformance::Running() == conformance::OURS && DIPROP_AUTOCENTER.Data1 == 9 &&
                     DIPROP_VIDPID.Data1 == 24);
  CHECK_EQ(GUID_ConstantForce.Data1, 0x13541C20u);
  CHECK_EQ(GUID_Sine.Data1, 0x13541C23u);
  // The two effect GUIDs differ in Data1 but share their last eight bytes, so a mistyped tail in
  // one of them shows up here.
  CHECK(memcmp(GUID_ConstantForce.Data4, GUID_Sine.Data4, 8) == 0 && GUID_Sine.Data2 == 0x8E33);
  Case("");
}

// Runs a table of version and interface pairs, then checks that a success hands over exactly one
// reference and a failure hands over no object.
void Creation() {
  HINSTANCE module = GetModuleHandleA(nullptr);
  struct Create {
    const char* name;
    DWORD version;
    const IID* iid;
    HRESULT result;
    bool oursToo;  // false: ours answers DIERR_NOINTERFACE instead
  } creates[] = {
      {"DirectInput 8", 0x0800, &IID_IDirectInput8A, DI_OK, true},
      {"another interface", 0x0800, &NOT_AN_INTERFACE, DIERR_NOINTERFACE, true},
      {"an older version", 0x0700, &IID_IDirectInput8A, PRERELEASE_VERSION, false},
      {"a newer version", 0x0900, &IID_IDirectInput8A, NEWER_VERSION_NEEDED, false},
  };
  for (const Create& c : creates) {
    Case("DirectInput8Create: %s", c.name);
    void* object = nullptr;
    HRESULT hr = DirectInput8Create(module, c.version, *c.iid, &object, nullptr);
    if (c.oursToo)
      CHECK_EQ(hr, c.result);
    else {
      CHECK_EQ_DIVERGES(OURS, hr, c.result, "ours answers DIERR_NOINTERFACE to any other version");
      CHECK_ON(OURS, hr == DIERR_NOINTERFACE);
    }
    // object starts out null, so this holds whether a failing call clears the pointer or leaves it
    // alone.
    CHECK_EQ(object != nullptr, SUCCEEDED(hr));
    if (object) {
      IDirectInput8A* di = static_cast<IDirectInput8A*>(object);
      // Going from 2 to 1 to 0 shows that the new object came with a single reference. The last
      // Release frees it, so di must not be used afterwards.
      CHECK_EQ(di->AddRef(), 2u);
      CHECK_EQ(di->Release(), 1u);
      CHECK_EQ(di->Release(), 0u);
    }
  }
  Case("");
}

// What the game does at start on a machine without a controller, or without
// one that has force feedback.
void WithoutController() {
  void* object = nullptr;
  // The check's result doubles as the guard: without an interface there is nothing to call, so the
  // remaining cases are skipped.
  if (!CHECK_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object,
                                   nullptr),
                DI_OK))
    return;
  IDirectInput8A* di = static_cast<IDirectInput8A*>(object);

  Case("EnumDevices: game controllers, attached only");
  Enumerated pads;
  CHECK_EQ(di->EnumDevices(DI8DEVCLASS_GAMECTRL, CountDevice, &pads, DIEDFL_ATTACHEDONLY), DI_OK);
  // None, unless the one virtual pad (which cannot vibrate) was loaded in.
  CHECK_EQ(pads.calls, getenv("KORVANE_CONFORMANCE_PAD") ? 1 : 0);

  Case("EnumDevices: game controllers with force feedback");
  Enumerated ff;
  CHECK_EQ(di->EnumDevices(DI8DEVCLASS_GAMECTRL, CountDevice, &ff, DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK), DI_OK);
  CHECK_EQ(ff.calls, 0);
  // ff still holds the count from the call before, so the second zero is a total over both
  // enumerations. Dropping DIEDFL_ATTACHEDONLY must not bring in devices that are merely
  // installed.
  CHECK_EQ(di->EnumDevices(DI8DEVCLASS_GAMECTRL, CountDevice, &ff, DIEDFL_FORCEFEEDBACK), DI_OK);
  CHECK_EQ(ff.calls, 0);

  Case("EnumDevices: everything");
  Enumerated all;
  CHECK_EQ(di->EnumDevices(DI8DEVCLASS_ALL, CountDevice, &all, DIEDFL_ATTACHEDONLY), DI_OK);
  CHECK_DIVERGES(OURS, all.calls >= 2, "ours offers game controllers only, no keyboard or mouse");
  Enumerated first;
  // Stopping after one device means the count must be 1 even when the full enumeration above found
  // several, and 0 when it found none.
  first.stopAfter = 1;
  CHECK_EQ(di->EnumDevices(DI8DEVCLASS_ALL, CountDevice, &first, DIEDFL_ATTACHEDONLY), DI_OK);
  CHECK_EQ(first.calls, all.calls ? 1 : 0);  // DIENUM_STOP ends it

  struct Device {
    const char* name;
    const GUID* guid;
  } devices[] = {
      {"an unknown GUID", &NOT_A_DEVICE},
      {"GUID_Joystick", &GUID_Joystick},
  };
  for (const Device& d : devices) {
    Case("CreateDevice: %s", d.name);
    // A non-null filler that points at nothing: the null check after the call then proves that a
    // failing CreateDevice cleared the pointer itself. It must never be dereferenced or released.
    IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(1);
    CHECK_EQ(di->CreateDevice(*d.guid, &device, nullptr), DIERR_DEVICENOTREG);
    CHECK_EQ(device, static_cast<IDirectInputDevice8A*>(nullptr));
  }

  // The effect calls where a device has no force feedback: the system mouse,
  // which Windows always has and ours does not offer.
  Case("CreateEffect on a device without force feedback");
  IDirectInputDevice8A* mouse = nullptr;
  HRESULT made = di->CreateDevice(GUID_SysMouse, &mouse, nullptr);
  CHECK_EQ_DIVERGES(OURS, made, DI_OK, "ours offers game controllers only, no keyboard or mouse");
  if (mouse) {
    DIDEVCAPS caps;
    memset(&caps, 0, sizeof(caps));
    // The caller states the structure's size before the call; DirectInput uses it to tell which
    // layout it has been given and rejects an unknown one.
    caps.dwSize = sizeof(caps);
    CHECK_EQ(mouse->GetCapabilities(&caps), DI_OK);
    CHECK_EQ(caps.dwFlags & DIDC_FORCEFEEDBACK, 0u);
    DICONSTANTFORCE force = {5000};
    DIEFFECT effect;
    memset(&effect, 0, sizeof(effect));
    effect.dwSize = sizeof(effect);
    effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    // Durations are in microseconds, so this is half a second. The force of 5000 is half the
    // nominal maximum of 10000, and the gain is the full 10000. The effect is filled in so that
    // the refusal comes from the device and not from an empty description.
    effect.dwDuration = 500000;
    effect.dwGain = DI_FFNOMINALMAX;
    effect.dwTriggerButton = DIEB_NOTRIGGER;
    effect.cbTypeSpecificParams = sizeof(force);
    effect.lpvTypeSpecificParams = &force;
    // Seeded with a non-null filler, like device above, so that null afterwards means CreateEffect
    // wrote it.
    IDirectInputEffect* e = reinterpret_cast<IDirectInputEffect*>(1);
    CHECK_EQ(mouse->CreateEffect(GUID_ConstantForce, &effect, &e, nullptr), DIERR_UNSUPPORTED);
    CHECK_EQ(e, static_cast<IDirectInputEffect*>(nullptr));
    DIPROPDWORD centre;
    memset(&centre, 0, sizeof(centre));
    centre.diph.dwSize = sizeof(centre);
    centre.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    // DIPH_DEVICE addresses the device as a whole and needs dwObj to be 0, which the memset has
    // seen to.
    centre.diph.dwHow = DIPH_DEVICE;
    centre.dwData = DIPROPAUTOCENTER_OFF;
    CHECK(FAILED(mouse->SetProperty(DIPROP_AUTOCENTER, &centre.diph)));
    // Zero shows that the refused CreateEffect left no reference behind on the device.
    CHECK_EQ(mouse->Release(), 0u);
  } else {
    CHECK_ON(OURS, made == DIERR_DEVICENOTREG);
  }

  Case("a run without a device");
  // Zero here means that neither the enumerations nor the CreateDevice attempts kept a reference
  // to the interface.
  CHECK_EQ(di->Release(), 0u);
  Case("");
}

// --- with a game controller: ours runs these with SDL's virtual pad loaded
// into the program (its FIFO in KORVANE_VPAD_CONTROL); a machine without a
// controller (Wine in CI) lists them as not run. ---

const char* const NEEDS_A_PAD = "DIPROP_RANGE by offset, Acquire and Poll, DIERR_NOTACQUIRED, DIERR_INPUTLOST on "
                                "losing the foreground, 0x80 buttons, a pad without force feedback";

// Copies the instance GUID, which is what CreateDevice takes, and ends the enumeration. With no
// device it is not called at all, so the caller's zeroed GUID stays zero and serves as the "none
// found" answer.
BOOL CALLBACK TakeFirst(LPCDIDEVICEINSTANCEA instance, LPVOID reference) {
  *static_cast<GUID*>(reference) = instance->guidInstance;
  return DIENUM_STOP;
}

// Tells the virtual pad something; false where there is none to tell.
bool TellPad(const char* command) {
  // The control path is opened and closed for each command, so the line is flushed before the
  // function returns. True means that the command was written, not that the pad has acted on it,
  // which is why callers go on to wait in PollButton.
  const char* control = getenv("KORVANE_VPAD_CONTROL");
  if (!control || !*control) return false;
  FILE* f = fopen(control, "w");
  if (!f) return false;
  fprintf(f, "%s\n", command);
  fclose(f);
  return true;
}

// Polls until the button's byte is what is wanted, for up to two seconds;
// the last record read is left in *state.
BYTE PollButton(IDirectInputDevice8A* device, int button, BYTE wanted, DIJOYSTATE2* state) {
  memset(state, 0, sizeof(*state));
  // The elapsed time is an unsigned difference, so it stays right even if the millisecond counter
  // wraps during the wait.
  DWORD start = timeGetTime();
  do {
    device->Poll();
    // 0xEE is neither 0x80 nor 0, so a failed read cannot pass for a pressed or a released button.
    if (FAILED(device->GetDeviceState(sizeof(*state), state))) return 0xEE;
    if (state->rgbButtons[button] == wanted) break;
  } while (timeGetTime() - start < 2000);
  // After a timeout this is the last byte read, still not the wanted one, so the caller's
  // comparison fails and shows the value.
  return state->rgbButtons[button];
}

// Sets or reads an axis range, with min and max going in and coming back out. The axis is named by
// its byte offset in the data format, so SetDataFormat must have been called first; X is at 0 and
// Rz at 20.
HRESULT Range(IDirectInputDevice8A* device, bool set, DWORD offset, LONG* min, LONG* max) {
  DIPROPRANGE range;
  memset(&range, 0, sizeof(range));
  range.diph.dwSize = sizeof(range);
  range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  range.diph.dwObj = offset;
  range.diph.dwHow = DIPH_BYOFFSET;
  range.lMin = *min;
  range.lMax = *max;
  HRESULT hr = set ? device->SetProperty(DIPROP_RANGE, &range.diph) : device->GetProperty(DIPROP_RANGE, &range.diph);
  *min = range.lMin;
  *max = range.lMax;
  return hr;
}

void WithController() {
  // The same variable makes WithoutController expect one pad, so here a missing pad is a failure
  // when it is set and only a printed note when it is not.
  bool required = getenv("KORVANE_CONFORMANCE_PAD") != nullptr;
  void* object = nullptr;
  if (!CHECK_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object,
                                   nullptr),
                DI_OK))
    return;
  IDirectInput8A* di = static_cast<IDirectInput8A*>(object);
  GUID pad;
  memset(&pad, 0, sizeof(pad));
  di->EnumDevices(DI8DEVCLASS_GAMECTRL, TakeFirst, &pad, DIEDFL_ATTACHEDONLY);
  IDirectInputDevice8A* device = nullptr;
  if (pad.Data1 == 0 && pad.Data2 == 0) {
    Case("a game controller to check");
    CHECK(!required);  // asked for and missing: the virtual pad did not come
    printf("dinput_conformance: no game controller here, not run: %s\n", NEEDS_A_PAD);
    di->Release();
    Case("");
    return;
  }

  WNDCLASSEXA wc;
  memset(&wc, 0, sizeof(wc));
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "DinputConformance";
  RegisterClassExA(&wc);
  // The cooperative level needs a top-level window of this process, and foreground access needs it
  // to be visible. The default window procedure is enough because no input is read from messages.
  HWND window = CreateWindowExA(0, "DinputConformance", "dinput conformance", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);

  Case("a game controller: set up as the game does");
  CHECK_EQ(di->CreateDevice(pad, &device, nullptr), DI_OK);
  if (!device) {
    di->Release();
    return;
  }
  // The order matters: the format gives the offsets below their meaning, and both it and the
  // cooperative level must be settled before Acquire. Until then Poll and GetDeviceState must
  // answer DIERR_NOTACQUIRED.
  CHECK_EQ(device->SetDataFormat(&c_dfDIJoystick2), DI_OK);
  CHECK_EQ(device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  DIJOYSTATE2 state;
  CHECK_EQ(device->Poll(), DIERR_NOTACQUIRED);
  CHECK_EQ(device->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);

  struct Axis {
    const char* name;
    DWORD offset;
    LONG min, max;
  } axes[] = {{"X", 0, 0, 800}, {"Y", 4, -1000, 1000}, {"Z", 8, 0, 800}, {"Rz", 20, 0, 2000}};
  for (const Axis& a : axes) {
    Case("DIPROP_RANGE by offset: %s", a.name);
    LONG min = a.min, max = a.max;
    CHECK_EQ(Range(device, true, a.offset, &min, &max), DI_OK);
    // Overwrites both ends with a value found in none of the ranges, so the comparison passes only
    // if GetProperty filled them in.
    min = max = 12345;
    CHECK_EQ(Range(device, false, a.offset, &min, &max), DI_OK);
    CHECK_EQ(min, a.min);
    CHECK_EQ(max, a.max);
  }
  Case("DIPROP_RANGE at an offset inside an axis");
  LONG min = 0, max = 10;
  // Offset 2 falls inside lX, which covers bytes 0 to 3, and so names no object. The refused range
  // must not stick either: 0 to 10 would move the centre of X to 5, while 400 is expected further
  // down.
  CHECK(FAILED(Range(device, true, 2, &min, &max)));

  Case("Acquire and Poll");
  CHECK_EQ(device->Acquire(), DI_OK);
  // A repeated Acquire succeeds with S_FALSE, and SUCCEEDED would not tell it from the first.
  CHECK_EQ(device->Acquire(), S_FALSE);
  CHECK(SUCCEEDED(device->Poll()));
  // The size must equal the format's dwDataSize: 268 is refused where 272 is accepted.
  CHECK_EQ(device->GetDeviceState(sizeof(state) - 4, &state), DIERR_INVALIDPARAM);
  // Fills the record with a pattern so that stale bytes cannot pass for centred axes.
  memset(&state, 0x5A, sizeof(state));
  CHECK_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
  // A pad at rest is centred on each range.
  CHECK_EQ(state.lX, 400);
  CHECK_EQ(state.lY, 0);
  CHECK_EQ(state.lRz, 1000);

  Case("a pressed button reads 0x80, a released one 0");
  if (TellPad("button 0 1")) {
    // SDL's first button is the pad's south button, the record's second.
    CHECK_EQ(PollButton(device, 1, 0x80, &state), 0x80);
    // The neighbours on both sides stay 0, so the press landed on one button and was not shifted
    // or spread.
    CHECK_EQ(state.rgbButtons[0], 0);
    CHECK_EQ(state.rgbButtons[2], 0);
    TellPad("button 0 0");
    CHECK_EQ(PollButton(device, 1, 0, &state), 0);
  } else {
    printf("dinput_conformance: no way to press a button here, not run: 0x80 buttons\n");
  }

  Case("a pad without force feedback");
  DIDEVCAPS caps;
  memset(&caps, 0, sizeof(caps));
  caps.dwSize = sizeof(caps);
  CHECK_EQ(device->GetCapabilities(&caps), DI_OK);
  CHECK(caps.dwFlags & DIDC_ATTACHED);
  CHECK(caps.dwAxes >= 4 && caps.dwButtons >= 10);
  // A physical pad may well have force feedback, so the refusal is expected only where the
  // capabilities deny it.
  if (!(caps.dwFlags & DIDC_FORCEFEEDBACK)) {
    DICONSTANTFORCE force = {5000};
    DIEFFECT effect;
    memset(&effect, 0, sizeof(effect));
    effect.dwSize = sizeof(effect);
    effect.dwDuration = 500000;
    effect.dwGain = DI_FFNOMINALMAX;
    effect.cbTypeSpecificParams = sizeof(force);
    effect.lpvTypeSpecificParams = &force;
    IDirectInputEffect* e = nullptr;
    CHECK_EQ(device->CreateEffect(GUID_ConstantForce, &effect, &e, nullptr), DIERR_UNSUPPORTED);
    CHECK_EQ(e, static_cast<IDirectInputEffect*>(nullptr));
  }

  Case("losing the foreground loses the device");
  ShowWindow(window, SW_HIDE);
  // Both calls are made before either result is tested, because the loss may be reported by the
  // Poll or by the read that follows. Putting them straight into the || could skip the second.
  HRESULT polled = device->Poll();
  HRESULT read = device->GetDeviceState(sizeof(state), &state);
  CHECK(polled == DIERR_INPUTLOST || read == DIERR_INPUTLOST);
  // Foreground access cannot be regained while the window is hidden. Once it is shown again the
  // device does not come back by itself: the program has to call Acquire.
  CHECK(FAILED(device->Acquire()));
  ShowWindow(window, SW_SHOW);
  CHECK_EQ(device->Acquire(), DI_OK);
  CHECK(SUCCEEDED(device->Poll()));

  Case("Unacquire");
  CHECK_EQ(device->Unacquire(), DI_OK);
  // Releasing a device that is not acquired is no error: DI_NOEFFECT is a success code, so it is
  // compared exactly.
  CHECK_EQ(device->Unacquire(), DI_NOEFFECT);
  CHECK_EQ(device->Poll(), DIERR_NOTACQUIRED);
  CHECK_EQ(device->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);

  // The device goes first, then the interface that made it, and the window last, since the
  // device's cooperative level is tied to it.
  CHECK_EQ(device->Release(), 0u);
  CHECK_EQ(di->Release(), 0u);
  DestroyWindow(window);
  Case("");
}

}  // namespace

// The record layouts are checked before the calls that depend on them. WithoutController also runs
// when a pad is loaded, and then expects one without force feedback.
int ConformanceMain() {
  Layout();
  ForceFeedbackLayout();
  Creation();
  WithoutController();
  WithController();
  return conformance::Summary("dinput_conformance");
}
