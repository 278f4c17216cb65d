// pad_mapping.h - how one back-end pad sample becomes a DIJOYSTATE2 joystick record.
#pragma once

#include <dinput.h>

#include "backend/backend.h"

namespace platform {
namespace dinput {

// The eight axes of DIJOYSTATE2, in the order of their byte offsets.
enum AxisSlot { AXIS_X, AXIS_Y, AXIS_Z, AXIS_RX, AXIS_RY, AXIS_RZ, AXIS_SLIDER0, AXIS_SLIDER1,
                AXIS_SLOT_COUNT };

struct AxisRange {
  LONG min;
  LONG max;
};

// The range every axis reports until one is set: 0..65535.
constexpr AxisRange DEFAULT_AXIS_RANGE = {0, 65535};

// The axis slot whose value lies at this DIJOYSTATE2 byte offset, or -1 when
// the offset is not the start of an axis.
int AxisSlotAtOffset(DWORD offset);

// Scales a stick value linearly from -32768..32767 into min..max; the two
// ends land exactly on min and max.
LONG ScaleAxis(int value, AxisRange range);
// Scales a trigger value from 0..32767 into min..max; below 0 counts as 0.
LONG ScaleTrigger(int value, AxisRange range);
// A hat's PadHat bits as a POV: hundredths of a degree clockwise from north,
// 0xFFFFFFFF when centred. Opposite bits cancel each other.
DWORD HatToPov(uint8_t bits);

// Writes the whole record from one sample. A pad the back-end knows as a game
// controller: X/Y left stick, Z/Rz right stick, Rx/Ry left/right trigger,
// POV 0 the d-pad, buttons 0 west, 1 south, 2 east, 3 north, 4/5 shoulders,
// 6/7 triggers pulled past half, 8 back, 9 start, 10/11 stick clicks,
// 12 guide. Any other joystick: axes 0..3 as X, Y, Z, Rz, 4..5 as Rx, Ry,
// 6..7 as the sliders, buttons by index, hats as POVs. Members with no
// control behind them are 0, POVs without a hat 0xFFFFFFFF; pressed buttons
// are 0x80.
void MapPadSample(const backend::PadSample& sample, bool gamepad, const AxisRange (&ranges)[AXIS_SLOT_COUNT],
                  DIJOYSTATE2* out);

}  // namespace dinput
}  // namespace platform
