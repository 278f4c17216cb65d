// controller.h - the game controller: its sample record, classification, device and polling.
#pragma once

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#include <dinput.h>

#include <cstdint>

#include "pad_meter.h"

// Side of a horizontal axis value.
enum { SIDE_LEFT = 0, SIDE_RIGHT = 1, SIDE_CENTER = -1, SIDE_OUT = -2 };
// Zone of an offset vertical axis value; the valid zones are the slot numbers.
enum { ZONE_UP = 0, ZONE_CENTER = 1, ZONE_BOTTOM = 2, ZONE_DEAD = -1, ZONE_OUT = -2 };

// The ranges Create gives the axes the game reads; the others keep
// DirectInput's own range, 0..65535.
const LONG HORIZONTAL_AXIS_MAX = 800;  // X and Z
const LONG VERTICAL_AXIS_MAX = 2000;   // Y and Rz
const LONG DEFAULT_AXIS_MAX = 65535;

// Sent to the notify window at every poll tick.
#define WM_CONTROLLER_POLL (WM_USER + 1)

// One sample of the controller, as the game and the overlay see it.
struct ControllerState {
  int32_t leftX;
  int32_t leftY;  // already offset by yOffset, so negative below it
  int32_t rightX;
  int32_t rightY;
  int32_t leftButton;
  int32_t rightButton;
  int32_t selectButton;
  int32_t startButton;
  int32_t leftSide;
  int32_t rightSide;
  int32_t leftZone;
  int32_t rightZone;
};

class ControllerInput {
 public:
  ControllerInput();
  // Releases the device (Release).
  virtual ~ControllerInput();

  // yOffset = 2000 - 10*s, yRange = 5*s + 300. No bounds.
  void SetSensitivity(int s);
  // Refills every field of *state from one raw sample.
  void FillControllerState(ControllerState* state, const DIJOYSTATE2& sample) const;

  // Opens the first attached game controller that can be opened, sets its
  // axis ranges and starts the poll timer that sends WM_CONTROLLER_POLL to
  // window every periodMs. False when no controller could be set up (what
  // was opened stays until Release).
  bool Create(HWND window, UINT periodMs);
  // Polls and reads one sample into *state, and the whole record into *sample
  // when sample is not null. False when no sample could be read: then, if a
  // device is open, the four button fields of *state (and the buttons of
  // *sample) read as released while axes, sides and zones keep their values;
  // without a device nothing is touched. A lost device is re-acquired for the
  // next tick.
  bool ReadState(ControllerState* state, DIJOYSTATE2* sample = nullptr);
  // Stops the poll timer and releases the device and DirectInput; safe to
  // call at any time, also twice.
  void Release();
  // DIPROP_RANGE of the axis at this DIJOYSTATE2 byte offset. False without a device.
  bool SetAxisRange(DWORD offset, LONG max, LONG min);

  static BOOL CALLBACK EnumControllerCallback(LPCDIDEVICEINSTANCEA instance, LPVOID reference);
  static void CALLBACK PollTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

  IDirectInput8A* directInput;
  IDirectInputDevice8A* device;
  // The poll timer this device started; 0 while none runs.
  UINT_PTR pollTimerId;
  int32_t yOffset;
  int32_t yRange;
  // The opened device as DirectInput describes it; all zero until Create
  // opens one (and after a failed GetDeviceInfo).
  DIDEVICEINSTANCEA deviceInfo;
};

// Side of a raw horizontal value (X or Z, 0..800): SIDE_OUT below 0 or
// above 800, SIDE_CENTER for 381..419, SIDE_LEFT for 0..380, SIDE_RIGHT for
// 420..800. The thresholds are fixed; they follow neither the sensitivity nor
// the axis range.
int ClassifySide(int x);
// Zone of a vertical value already offset by yOffset: ZONE_OUT below 0 or
// above yRange; with t = yRange / 3 (truncated), ZONE_DEAD strictly within
// 40 of t or of 2t; else ZONE_UP up to t, ZONE_CENTER up to 2t, ZONE_BOTTOM
// above. Low values are up. With a negative yRange everything is ZONE_OUT.
int ClassifyZone(int v, int yRange);

extern ControllerInput controllerInput;
extern ControllerState controllerState;
// The whole record of the latest sample read (buttons released since, when
// the latest poll read none), for the controller page; RestingSample() until
// the first sample.
extern DIJOYSTATE2 controllerSample;
// A record with every axis at 0, no button down and every hat centred.
DIJOYSTATE2 RestingSample();
// The window that receives WM_CONTROLLER_POLL: the one the latest Create was given.
extern HWND notifyWindow;
// The controller Create opens when it is attached (its instance guid); all
// zero, as at start, for the first one that opens. When it is not attached
// Create opens the first one that opens instead.
extern GUID preferredController;
