// gamepad_sample.h - one reading of a browser gamepad turned into the pad sample the layer reads.
#pragma once

#include <cstdint>

#include "backend/backend.h"

namespace backend {

// What the Gamepad API tells of one pad at one moment: axes in -1..1,
// buttons as an analogue value in 0..1 and a pressed flag.
struct GamepadReading {
  bool standard = false;  // mapping == "standard": the W3C layout of a common pad
  int numAxes = 0;
  int numButtons = 0;
  const double* axes = nullptr;          // numAxes values
  const double* buttonValues = nullptr;  // numButtons values
  const bool* buttonPressed = nullptr;   // numButtons flags
};

// Fills *out from a reading. A standard pad gives the gamepad sample of
// PadAxis/PadButton order that the SDL back-end gives for a game controller:
// sticks -32768..32767 (down positive, as the browser reports it), triggers
// 0..32767 from the trigger buttons' values, the d-pad as four buttons.
// Any other pad gives its first PAD_MAX_AXES axes and PAD_MAX_BUTTONS
// buttons as they are, as a plain joystick does natively, with no hats.
// Values outside their range are clamped; a missing axis or button reads 0.
void PadSampleFromGamepad(const GamepadReading& reading, PadSample* out);

// A stable 16-byte identity for a pad model from the browser's id string
// (the same string always gives the same bytes), for PadInfo::guid.
void GuidFromGamepadId(const char* id, uint8_t (&guid)[16]);

}  // namespace backend
