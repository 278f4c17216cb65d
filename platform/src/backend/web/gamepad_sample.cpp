// gamepad_sample.cpp - the W3C standard gamepad layout in the layer's pad order, and raw joysticks.
#include "gamepad_sample.h"

#include <algorithm>
#include <cmath>

namespace backend {
namespace {

// Button index of the standard layout for each PadButton, in that order.
constexpr int STANDARD_BUTTONS[PAD_BUTTON_COUNT] = {
    0,   // south
    1,   // east
    2,   // west
    3,   // north
    8,   // back / select
    16,  // guide
    9,   // start
    10,  // left stick click
    11,  // right stick click
    4,   // left shoulder
    5,   // right shoulder
    12,  // d-pad up
    13,  // d-pad down
    14,  // d-pad left
    15,  // d-pad right
};
constexpr int STANDARD_LEFT_TRIGGER = 6;
constexpr int STANDARD_RIGHT_TRIGGER = 7;

// -1..1 onto -32768..32767 so that both ends and the centre are exact.
int16_t StickValue(double v) {
  if (!(v == v)) return 0;  // NaN from a broken driver reads as centred
  v = std::clamp(v, -1.0, 1.0);
  long scaled = std::lround(v < 0 ? v * 32768.0 : v * 32767.0);
  return static_cast<int16_t>(scaled);
}

int16_t TriggerValue(double v) {
  if (!(v == v)) return 0;
  return static_cast<int16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 32767.0));
}

double Axis(const GamepadReading& r, int i) { return i < r.numAxes && r.axes ? r.axes[i] : 0.0; }
double ButtonValue(const GamepadReading& r, int i) {
  return i < r.numButtons && r.buttonValues ? r.buttonValues[i] : 0.0;
}
bool ButtonDown(const GamepadReading& r, int i) {
  return i < r.numButtons && r.buttonPressed && r.buttonPressed[i];
}

}  // namespace

void PadSampleFromGamepad(const GamepadReading& reading, PadSample* out) {
  *out = PadSample{};
  if (reading.standard) {
    out->numAxes = PAD_AXIS_COUNT;
    out->numButtons = PAD_BUTTON_COUNT;
    out->axes[PAD_AXIS_LEFT_X] = StickValue(Axis(reading, 0));
    out->axes[PAD_AXIS_LEFT_Y] = StickValue(Axis(reading, 1));
    out->axes[PAD_AXIS_RIGHT_X] = StickValue(Axis(reading, 2));
    out->axes[PAD_AXIS_RIGHT_Y] = StickValue(Axis(reading, 3));
    out->axes[PAD_AXIS_TRIGGER_LEFT] = TriggerValue(ButtonValue(reading, STANDARD_LEFT_TRIGGER));
    out->axes[PAD_AXIS_TRIGGER_RIGHT] = TriggerValue(ButtonValue(reading, STANDARD_RIGHT_TRIGGER));
    for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
      out->buttons[b] = ButtonDown(reading, STANDARD_BUTTONS[b]) ? 1 : 0;
    return;
  }
  out->numAxes = std::clamp(reading.numAxes, 0, PAD_MAX_AXES);
  out->numButtons = std::clamp(reading.numButtons, 0, PAD_MAX_BUTTONS);
  for (int a = 0; a < out->numAxes; ++a) out->axes[a] = StickValue(Axis(reading, a));
  for (int b = 0; b < out->numButtons; ++b) out->buttons[b] = ButtonDown(reading, b) ? 1 : 0;
}

// Two 64-bit FNV-1a hashes of the id with different starting values.
void GuidFromGamepadId(const char* id, uint8_t (&guid)[16]) {
  uint64_t halves[2] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull};
  for (uint64_t& h : halves) {
    for (const char* p = id ? id : ""; *p; ++p) {
      h ^= static_cast<unsigned char>(*p);
      h *= 0x100000001B3ull;
    }
  }
  for (int i = 0; i < 16; ++i) guid[i] = static_cast<uint8_t>(halves[i / 8] >> (8 * (i % 8)));
}

}  // namespace backend
