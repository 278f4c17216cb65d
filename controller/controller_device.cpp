// controller_device.cpp - opening the controller through DirectInput and polling it every few ms.
#include <cstddef>
#include <cstring>

#include "controller.h"

// The record and property layouts the device code relies on, checked
// against whichever SDK the game is built with.
static_assert(sizeof(DIJOYSTATE2) == 272, "DIJOYSTATE2 is the 272-byte joystick record");
static_assert(offsetof(DIJOYSTATE2, lX) == 0 && offsetof(DIJOYSTATE2, lY) == 4 && offsetof(DIJOYSTATE2, lZ) == 8 &&
                  offsetof(DIJOYSTATE2, lRz) == 20,
              "the axes the game ranges are at their standard offsets");
static_assert(offsetof(DIJOYSTATE2, rgdwPOV) == 32 && offsetof(DIJOYSTATE2, rgbButtons) == 48,
              "hats and buttons are at their standard offsets");
static_assert(sizeof(DIPROPRANGE) == 24 && sizeof(DIPROPHEADER) == 16, "a range property is 24 bytes, its header 16");

HWND notifyWindow = nullptr;
GUID preferredController = {};

namespace {
// A device that keeps answering "input lost" is given this many tries per
// tick, so that it can never hold up the game.
const int ACQUIRE_TRIES = 3;
}  // namespace

bool ControllerInput::Create(HWND window, UINT periodMs) {
  notifyWindow = window;
  void* object = nullptr;
  if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                &object, nullptr))) {
    directInput = nullptr;
    return false;
  }
  directInput = static_cast<IDirectInput8A*>(object);
  HRESULT listed = directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumControllerCallback, this, DIEDFL_ATTACHEDONLY);
  if (SUCCEEDED(listed) && !device && preferredController != GUID{}) {
    // The one asked for has gone: the first that opens, as without a choice.
    GUID asked = preferredController;
    preferredController = GUID{};
    listed = directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumControllerCallback, this, DIEDFL_ATTACHEDONLY);
    preferredController = asked;
  }
  if (FAILED(listed) || !device) {
    directInput->Release();
    directInput = nullptr;
    return false;
  }
  std::memset(&deviceInfo, 0, sizeof(deviceInfo));
  deviceInfo.dwSize = sizeof(deviceInfo);
  if (FAILED(device->GetDeviceInfo(&deviceInfo))) std::memset(&deviceInfo, 0, sizeof(deviceInfo));
  if (FAILED(device->SetDataFormat(&c_dfDIJoystick2))) return false;
  if (FAILED(device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) return false;
  SetAxisRange(offsetof(DIJOYSTATE2, lX), HORIZONTAL_AXIS_MAX, 0);
  SetAxisRange(offsetof(DIJOYSTATE2, lY), VERTICAL_AXIS_MAX, 0);
  SetAxisRange(offsetof(DIJOYSTATE2, lZ), HORIZONTAL_AXIS_MAX, 0);
  SetAxisRange(offsetof(DIJOYSTATE2, lRz), VERTICAL_AXIS_MAX, 0);
  pollTimerId = SetTimer(nullptr, 0, periodMs, PollTimerProc);
  return true;
}

BOOL CALLBACK ControllerInput::EnumControllerCallback(LPCDIDEVICEINSTANCEA instance, LPVOID reference) {
  auto* self = static_cast<ControllerInput*>(reference);
  if (preferredController != GUID{} && instance->guidInstance != preferredController) return DIENUM_CONTINUE;
  IDirectInputDevice8A* opened = nullptr;
  if (FAILED(self->directInput->CreateDevice(instance->guidInstance, &opened, nullptr))) {
    return DIENUM_CONTINUE;
  }
  self->device = opened;
  return DIENUM_STOP;
}

bool ControllerInput::SetAxisRange(DWORD offset, LONG max, LONG min) {
  if (!device) return false;
  DIPROPRANGE range;
  range.diph.dwSize = sizeof(DIPROPRANGE);
  range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  range.diph.dwObj = offset;
  range.diph.dwHow = DIPH_BYOFFSET;
  range.lMin = min;
  range.lMax = max;
  return SUCCEEDED(device->SetProperty(DIPROP_RANGE, &range.diph));
}

void CALLBACK ControllerInput::PollTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  SendMessageA(notifyWindow, WM_CONTROLLER_POLL, 0, 0);
}

namespace {
// Keeping the whole last record when no sample comes would leave a button
// that was down at the last good sample down for ever: the game reads buttons
// as levels, so an unplugged pad, or one whose game went to the background,
// would go on striking and scoring with nobody pressing. Nobody can be known
// to hold a button without a sample, so the buttons read as released; the
// axes, sides and zones stay, so that the mallets do not jump.
void ReleaseButtons(ControllerState* state, DIJOYSTATE2* sample) {
  state->leftButton = state->rightButton = state->selectButton = state->startButton = 0;
  if (sample) std::memset(sample->rgbButtons, 0, sizeof(sample->rgbButtons));
}
}  // namespace

bool ControllerInput::ReadState(ControllerState* state, DIJOYSTATE2* sample) {
  if (!device) return false;
  if (FAILED(device->Poll())) {
    HRESULT hr = device->Acquire();
    for (int tries = 1; hr == DIERR_INPUTLOST && tries < ACQUIRE_TRIES; ++tries) hr = device->Acquire();
    ReleaseButtons(state, sample);
    return false;
  }
  DIJOYSTATE2 read;
  if (FAILED(device->GetDeviceState(sizeof(DIJOYSTATE2), &read))) {
    ReleaseButtons(state, sample);
    return false;
  }
  FillControllerState(state, read);
  if (sample) *sample = read;
  return true;
}

void ControllerInput::Release() {
  if (pollTimerId) {
    KillTimer(nullptr, pollTimerId);
    pollTimerId = 0;
  }
  if (device) {
    device->Unacquire();
    device->Release();
    device = nullptr;
  }
  if (directInput) {
    directInput->Release();
    directInput = nullptr;
  }
  std::memset(&deviceInfo, 0, sizeof(deviceInfo));
}
