// dinput_conformance.cpp - DirectInput 8 as the game relies on it, on our layer and on Windows, on a machine without a game controller.
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#include <dinput.h>

#include <stddef.h>
#include <string.h>

#include "check.h"

namespace {

using conformance::Case;

// Checks DirectInput 8 from the outside in: the memory layout of the joystick record, then
// creation by version and interface, then enumeration and device creation with no controller
// attached. Layout needs no DirectInput object; Creation and WithoutController each make and
// release their own. CountDevice is the enumeration callback, and reports through the Enumerated
// record whose address is passed as its reference. The controller checks expect none to be plugged
// in and fail otherwise.
const GUID NOT_A_DEVICE = {0x0BADBEEF, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID NOT_AN_INTERFACE = {0x12345678, 0x1234, 0x5678, {8, 7, 6, 5, 4, 3, 2, 1}};
// DirectInput's answers to a version newer than itself, and to one older than
// the interface asked for (taken for a prerelease).
const HRESULT NEWER_VERSION_NEEDED = static_cast<HRESULT>(0x8007047EL);
const HRESULT PRERELEASE_VERSION = static_cast<HRESULT>(0x80070481L);

struct Enumerated {
  int calls = 0;
  int stopAfter = 0;  // 0: never stop
  DWORD firstType = 0;
};

BOOL CALLBACK CountDevice(LPCDIDEVICEINSTANCEA instance, LPVOID reference) {
  Enumerated* e = static_cast<Enumerated*>(reference);
  if (e->calls++ == 0) e->firstType = instance->dwDevType;
  // The call is counted before the test, so stopAfter = 1 stops on the first device.
  return e->stopAfter && e->calls >= e->stopAfter ? DIENUM_STOP : DIENUM_CONTINUE;
}

void Layout() {
  Case("the joystick record");
  // The offsets add up from the members: 8 axis values make 32 bytes, 4 hats bring it to 48, 128
  // buttons to 176, and 24 velocity, acceleration and force values to 272.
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
  // 164 is one object per member: 8 + 4 + 128 + 24.
  CHECK_DIVERGES(OURS, c_dfDIJoystick2.dwNumObjs == 164 && c_dfDIJoystick2.rgodf != nullptr,
                 "ours names the format by its size alone, without its list of objects");
  Case("");
}

void Creation() {
  HINSTANCE module = GetModuleHandleA(nullptr);
  struct Create {
    const char* name;
    DWORD version;
    const IID* iid;
    // The answer expected from implementations other than ours, and from ours too where oursToo is
    // true.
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
    // The pointer starts null, so it must be set exactly when the call succeeded.
    CHECK_EQ(object != nullptr, SUCCEEDED(hr));
    if (object) {
      IDirectInput8A* di = static_cast<IDirectInput8A*>(object);
      // A new object starts with one reference, so the counts run 2, 1, 0 and the last call frees
      // it.
      CHECK_EQ(di->AddRef(), 2u);
      CHECK_EQ(di->Release(), 1u);
      CHECK_EQ(di->Release(), 0u);
    }
  }
  Case("");
}

// What the game does at start on a machine without a controller.
void WithoutController() {
  void* object = nullptr;
  if (!CHECK_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object,
                                   nullptr),
                DI_OK))
    return;
  IDirectInput8A* di = static_cast<IDirectInput8A*>(object);

  Case("EnumDevices: game controllers, attached only");
  Enumerated pads;
  CHECK_EQ(di->EnumDevices(DI8DEVCLASS_GAMECTRL, CountDevice, &pads, DIEDFL_ATTACHEDONLY), DI_OK);
  CHECK_EQ(pads.calls, 0);

  Case("EnumDevices: everything");
  Enumerated all;
  CHECK_EQ(di->EnumDevices(DI8DEVCLASS_ALL, CountDevice, &all, DIEDFL_ATTACHEDONLY), DI_OK);
  // A keyboard and a mouse make the two devices expected elsewhere.
  CHECK_DIVERGES(OURS, all.calls >= 2, "ours offers game controllers only, no keyboard or mouse");
  Enumerated first;
  first.stopAfter = 1;
  CHECK_EQ(di->EnumDevices(DI8DEVCLASS_ALL, CountDevice, &first, DIEDFL_ATTACHEDONLY), DI_OK);
  // With an empty list the callback never runs, so 0 is right there; otherwise it must run once.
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
    // A non-null start value proves that the failing call itself writes null.
    IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(1);
    CHECK_EQ(di->CreateDevice(*d.guid, &device, nullptr), DIERR_DEVICENOTREG);
    CHECK_EQ(device, static_cast<IDirectInputDevice8A*>(nullptr));
  }

  Case("a run without a device");
  // Reaching 0 shows that the refused CreateDevice calls left no reference on the object.
  CHECK_EQ(di->Release(), 0u);
  Case("");
}

}  // namespace

int ConformanceMain() {
  Layout();
  Creation();
  WithoutController();
  return conformance::Summary("dinput_conformance");
}
