// pad_mapping.cpp - the one place where pad axes, buttons and hats become joystick record members.
#include "pad_mapping.h"

#include <cstddef>
#include <cstring>

namespace platform {
namespace dinput {
namespace {

// Turns one raw pad sample into a complete DIJOYSTATE2 record. MapPadSample first resets the
// record, then hands it to one of two mappers, which write only the members that have a control
// behind them. Both mappers scale sticks through ScaleAxis, look up ranges by record slot rather
// than by pad axis, and turn hats into angles through HatToPov. Nothing is kept between calls, so
// the record depends on the arguments alone.
constexpr BYTE PRESSED = 0x80;
constexpr DWORD POV_CENTRED = 0xFFFFFFFF;
// A trigger counts as a pressed button from half its travel on.
constexpr int TRIGGER_PRESS_THRESHOLD = 16384;

// Indexed by AxisSlot, so the order here must follow that enum.
constexpr size_t AXIS_OFFSETS[AXIS_SLOT_COUNT] = {
    offsetof(DIJOYSTATE2, lX),  offsetof(DIJOYSTATE2, lY),  offsetof(DIJOYSTATE2, lZ),
    offsetof(DIJOYSTATE2, lRx), offsetof(DIJOYSTATE2, lRy), offsetof(DIJOYSTATE2, lRz),
    offsetof(DIJOYSTATE2, rglSlider[0]), offsetof(DIJOYSTATE2, rglSlider[1])};

// Division by a positive number, rounded to the nearest whole number.
int64_t RoundedDiv(int64_t num, int64_t den) {
  // Integer division truncates towards zero, so half the divisor is added to the magnitude and the
  // sign put back afterwards: -7 / 2 gives -((7 + 1) / 2) = -4.
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

LONG* AxisMember(DIJOYSTATE2* out, int slot) {
  return reinterpret_cast<LONG*>(reinterpret_cast<BYTE*>(out) + AXIS_OFFSETS[slot]);
}

// The game-controller button behind each record button, in record order.
// The triggers (6 and 7) are not buttons on the pad; they are filled apart.
constexpr int GAMEPAD_BUTTONS[] = {
    backend::PAD_BUTTON_WEST,       backend::PAD_BUTTON_SOUTH,          backend::PAD_BUTTON_EAST,
    backend::PAD_BUTTON_NORTH,      backend::PAD_BUTTON_LEFT_SHOULDER,  backend::PAD_BUTTON_RIGHT_SHOULDER,
    -1,                             -1,                                 backend::PAD_BUTTON_BACK,
    backend::PAD_BUTTON_START,      backend::PAD_BUTTON_LEFT_STICK,     backend::PAD_BUTTON_RIGHT_STICK,
    backend::PAD_BUTTON_GUIDE};

// A plain joystick's axes 0..7, in the record's slots.
constexpr AxisSlot JOYSTICK_AXES[backend::PAD_MAX_AXES] = {AXIS_X,  AXIS_Y,  AXIS_Z,       AXIS_RZ,
                                                           AXIS_RX, AXIS_RY, AXIS_SLIDER0, AXIS_SLIDER1};

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void MapGamepad(const backend::PadSample& s, const AxisRange (&ranges)[AXIS_SLOT_COUNT], DIJOYSTATE2* out) {
  // A game controller's layout is fixed, so its counts are not consulted.
  out->lX = ScaleAxis(s.axes[backend::PAD_AXIS_LEFT_X], ranges[AXIS_X]);
  out->lY = ScaleAxis(s.axes[backend::PAD_AXIS_LEFT_Y], ranges[AXIS_Y]);
  out->lZ = ScaleAxis(s.axes[backend::PAD_AXIS_RIGHT_X], ranges[AXIS_Z]);
  out->lRz = ScaleAxis(s.axes[backend::PAD_AXIS_RIGHT_Y], ranges[AXIS_RZ]);
  int left = s.axes[backend::PAD_AXIS_TRIGGER_LEFT];
  int right = s.axes[backend::PAD_AXIS_TRIGGER_RIGHT];
  out->lRx = ScaleTrigger(left, ranges[AXIS_RX]);
  out->lRy = ScaleTrigger(right, ranges[AXIS_RY]);

  // i is the record's button number; the -1 entries are skipped, which leaves 6 and 7 to the
  // trigger tests below.
  for (size_t i = 0; i < sizeof(GAMEPAD_BUTTONS) / sizeof(GAMEPAD_BUTTONS[0]); ++i) {
    int b = GAMEPAD_BUTTONS[i];
    if (b >= 0 && s.buttons[b]) out->rgbButtons[i] = PRESSED;
  }
  // Compares the raw trigger value, so the press point does not move with the axis range.
  if (left >= TRIGGER_PRESS_THRESHOLD) out->rgbButtons[6] = PRESSED;
  if (right >= TRIGGER_PRESS_THRESHOLD) out->rgbButtons[7] = PRESSED;

  // The d-pad arrives as four buttons; as hat bits it gets the same diagonals and cancelling as a
  // real hat.
  uint8_t hat = 0;
  if (s.buttons[backend::PAD_BUTTON_DPAD_UP]) hat |= backend::PAD_HAT_UP;
  if (s.buttons[backend::PAD_BUTTON_DPAD_RIGHT]) hat |= backend::PAD_HAT_RIGHT;
  if (s.buttons[backend::PAD_BUTTON_DPAD_DOWN]) hat |= backend::PAD_HAT_DOWN;
  if (s.buttons[backend::PAD_BUTTON_DPAD_LEFT]) hat |= backend::PAD_HAT_LEFT;
  out->rgdwPOV[0] = HatToPov(hat);
}

void MapJoystick(const backend::PadSample& s, const AxisRange (&ranges)[AXIS_SLOT_COUNT], DIJOYSTATE2* out) {
  // Bounds the reads of the sample and of JOYSTICK_AXES. Axes past the count stay 0, whatever
  // their range.
  int axes = Clamp(s.numAxes, 0, backend::PAD_MAX_AXES);
  for (int a = 0; a < axes; ++a) *AxisMember(out, JOYSTICK_AXES[a]) = ScaleAxis(s.axes[a], ranges[JOYSTICK_AXES[a]]);
  int buttons = Clamp(s.numButtons, 0, backend::PAD_MAX_BUTTONS);
  for (int b = 0; b < buttons; ++b)
    if (s.buttons[b]) out->rgbButtons[b] = PRESSED;
  int hats = Clamp(s.numHats, 0, backend::PAD_MAX_HATS);
  for (int h = 0; h < hats; ++h) out->rgdwPOV[h] = HatToPov(s.hats[h]);
}

}  // namespace

int AxisSlotAtOffset(DWORD offset) {
  for (int slot = 0; slot < AXIS_SLOT_COUNT; ++slot)
    if (AXIS_OFFSETS[slot] == offset) return slot;
  return -1;
}

LONG ScaleAxis(int value, AxisRange range) {
  // Taken in 64 bits because max - min can exceed a LONG, as can the product with step.
  int64_t span = int64_t{range.max} - range.min;
  int64_t step = int64_t{Clamp(value, -32768, 32767)} + 32768;
  // For -1000..1000 a centred stick has step 32768, and 32768 * 2000 / 65535 rounds to 1000,
  // giving 0.
  return static_cast<LONG>(range.min + RoundedDiv(step * span, 65535));
}

LONG ScaleTrigger(int value, AxisRange range) {
  int64_t span = int64_t{range.max} - range.min;
  // A released trigger is step 0 and so reports min, not the middle of the range.
  int64_t step = Clamp(value, 0, 32767);
  return static_cast<LONG>(range.min + RoundedDiv(step * span, 32767));
}

DWORD HatToPov(uint8_t bits) {
  bool up = (bits & backend::PAD_HAT_UP) && !(bits & backend::PAD_HAT_DOWN);
  bool down = (bits & backend::PAD_HAT_DOWN) && !(bits & backend::PAD_HAT_UP);
  bool right = (bits & backend::PAD_HAT_RIGHT) && !(bits & backend::PAD_HAT_LEFT);
  bool left = (bits & backend::PAD_HAT_LEFT) && !(bits & backend::PAD_HAT_RIGHT);
  // Opposites are already cancelled, so up, left and right together give plain north, 0.
  if (up) return right ? 4500 : left ? 31500 : 0;
  if (down) return right ? 13500 : left ? 22500 : 18000;
  if (right) return 9000;
  if (left) return 27000;
  return POV_CENTRED;
}

void MapPadSample(const backend::PadSample& sample, bool gamepad, const AxisRange (&ranges)[AXIS_SLOT_COUNT],
                  DIJOYSTATE2* out) {
  // Must precede the mappers: they set pressed buttons but never clear released ones.
  std::memset(out, 0, sizeof(*out));
  // A zeroed POV would read as north, not as centred.
  for (DWORD& pov : out->rgdwPOV) pov = POV_CENTRED;
  if (gamepad)
    MapGamepad(sample, ranges, out);
  else
    MapJoystick(sample, ranges, out);
}

}  // namespace dinput
}  // namespace platform
