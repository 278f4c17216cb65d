// pad_mapping_test.cpp - the one mapping from a back-end pad sample to the DirectInput joystick record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "backend/backend.h"
#include "dinput/pad_mapping.h"

namespace {

using backend::PadSample;
using platform::dinput::AxisRange;
using platform::dinput::AxisSlot;
using platform::dinput::DEFAULT_AXIS_RANGE;
using platform::dinput::MapPadSample;

// Checks how MapPadSample turns a back-end pad sample into a DIJOYSTATE2, both for gamepads with a
// fixed layout and for plain joysticks mapped by index. Each test fills a PadSample, sends it
// through Map with a set of axis ranges, and compares members of the returned record. Map prefills
// the record with a junk pattern, so a member the mapping leaves alone shows up as a wrong value.
// The constant here is the POV value expected when no direction is held.
constexpr DWORD CENTRED = 0xFFFFFFFF;

struct Ranges {
  AxisRange r[platform::dinput::AXIS_SLOT_COUNT];
  // Starts every slot at the default range, so a test overrides just the slots it is about.
  Ranges() {
    for (AxisRange& a : r) a = DEFAULT_AXIS_RANGE;
  }
};

DIJOYSTATE2 Map(const PadSample& sample, bool gamepad, const Ranges& ranges = Ranges()) {
  DIJOYSTATE2 out;
  // 0x5A is neither 0x00 nor 0x80, so a skipped button byte fails whichever state the test
  // expects.
  std::memset(&out, 0x5A, sizeof(out));  // every member must be written
  MapPadSample(sample, gamepad, ranges.r, &out);
  return out;
}

// The counts must be set because controls beyond them are ignored. The tests also rely on a fresh
// sample having nothing pressed and its axes at 0.
PadSample Gamepad() {
  PadSample s;
  s.numAxes = backend::PAD_AXIS_COUNT;
  s.numButtons = backend::PAD_BUTTON_COUNT;
  return s;
}

TEST(PadMappingTest, GamepadAxesScaleIntoTheRangeOfTheirMember) {
  struct Case {
    int padAxis;
    int16_t value;
    AxisSlot slot;
    // A pointer to member lets one loop read a different field of the record for each row.
    LONG DIJOYSTATE2::*member;
    AxisRange range;
    LONG expected;
  };
  using platform::dinput::AXIS_RX;
  using platform::dinput::AXIS_RY;
  using platform::dinput::AXIS_RZ;
  using platform::dinput::AXIS_X;
  using platform::dinput::AXIS_Y;
  using platform::dinput::AXIS_Z;
  // Sticks scale from -32768..32767, so 0 lands mid-range: 32768 * 800 / 65535 gives 400. Triggers
  // scale from 0..32767, so 0 is the range minimum and 16384 * 2000 / 32767 gives 1000.
  const Case cases[] = {
      {backend::PAD_AXIS_LEFT_X, -32768, AXIS_X, &DIJOYSTATE2::lX, {0, 800}, 0},
      {backend::PAD_AXIS_LEFT_X, 0, AXIS_X, &DIJOYSTATE2::lX, {0, 800}, 400},
      {backend::PAD_AXIS_LEFT_X, 32767, AXIS_X, &DIJOYSTATE2::lX, {0, 800}, 800},
      {backend::PAD_AXIS_LEFT_Y, -32768, AXIS_Y, &DIJOYSTATE2::lY, {0, 2000}, 0},
      {backend::PAD_AXIS_LEFT_Y, 0, AXIS_Y, &DIJOYSTATE2::lY, {0, 2000}, 1000},
      {backend::PAD_AXIS_LEFT_Y, 32767, AXIS_Y, &DIJOYSTATE2::lY, {0, 2000}, 2000},
      {backend::PAD_AXIS_RIGHT_X, -32768, AXIS_Z, &DIJOYSTATE2::lZ, {0, 800}, 0},
      {backend::PAD_AXIS_RIGHT_X, 32767, AXIS_Z, &DIJOYSTATE2::lZ, {0, 800}, 800},
      {backend::PAD_AXIS_RIGHT_Y, 0, AXIS_RZ, &DIJOYSTATE2::lRz, {0, 2000}, 1000},
      {backend::PAD_AXIS_RIGHT_Y, 32767, AXIS_RZ, &DIJOYSTATE2::lRz, {0, 2000}, 2000},
      {backend::PAD_AXIS_TRIGGER_LEFT, 0, AXIS_RX, &DIJOYSTATE2::lRx, {0, 800}, 0},
      {backend::PAD_AXIS_TRIGGER_LEFT, 32767, AXIS_RX, &DIJOYSTATE2::lRx, {0, 800}, 800},
      {backend::PAD_AXIS_TRIGGER_RIGHT, 16384, AXIS_RY, &DIJOYSTATE2::lRy, {0, 2000}, 1000},
      // Without a range set: 0..65535.
      {backend::PAD_AXIS_LEFT_X, -32768, AXIS_X, &DIJOYSTATE2::lX, DEFAULT_AXIS_RANGE, 0},
      {backend::PAD_AXIS_LEFT_X, 0, AXIS_X, &DIJOYSTATE2::lX, DEFAULT_AXIS_RANGE, 32768},
      {backend::PAD_AXIS_LEFT_X, 32767, AXIS_X, &DIJOYSTATE2::lX, DEFAULT_AXIS_RANGE, 65535},
      // The widest range needs 64-bit arithmetic to land on its ends.
      {backend::PAD_AXIS_RIGHT_Y, -32768, AXIS_RZ, &DIJOYSTATE2::lRz, {INT32_MIN, INT32_MAX}, INT32_MIN},
      {backend::PAD_AXIS_RIGHT_Y, 32767, AXIS_RZ, &DIJOYSTATE2::lRz, {INT32_MIN, INT32_MAX}, INT32_MAX},
      {backend::PAD_AXIS_LEFT_Y, -32768, AXIS_Y, &DIJOYSTATE2::lY, {-1000, 1000}, -1000},
      {backend::PAD_AXIS_LEFT_Y, 0, AXIS_Y, &DIJOYSTATE2::lY, {-1000, 1000}, 0},
  };
  for (const Case& c : cases) {
    PadSample s = Gamepad();
    s.axes[c.padAxis] = c.value;
    Ranges ranges;
    // Ranges are indexed by the record's slot, not by the pad axis: the right stick's X takes its
    // range from AXIS_Z.
    ranges.r[c.slot] = c.range;
    EXPECT_EQ(Map(s, true, ranges).*c.member, c.expected)
        << "pad axis " << c.padAxis << " = " << c.value << " into " << c.range.min << ".." << c.range.max;
  }
}

TEST(PadMappingTest, EachGamepadControlPressesExactlyItsButton) {
  struct Case {
    const char* control;
    int padButton;  // -1: none
    int16_t leftTrigger;
    int16_t rightTrigger;
    int expected;  // record button, -1: none
  };
  // A trigger counts as a button from 16384 upward; 16383 leaves it released.
  const Case cases[] = {
      {"west", backend::PAD_BUTTON_WEST, 0, 0, 0},
      {"south", backend::PAD_BUTTON_SOUTH, 0, 0, 1},
      {"east", backend::PAD_BUTTON_EAST, 0, 0, 2},
      {"north", backend::PAD_BUTTON_NORTH, 0, 0, 3},
      {"left shoulder", backend::PAD_BUTTON_LEFT_SHOULDER, 0, 0, 4},
      {"right shoulder", backend::PAD_BUTTON_RIGHT_SHOULDER, 0, 0, 5},
      {"left trigger at half", -1, 16384, 0, 6},
      {"right trigger full", -1, 0, 32767, 7},
      {"left trigger just below half", -1, 16383, 0, -1},
      {"back", backend::PAD_BUTTON_BACK, 0, 0, 8},
      {"start", backend::PAD_BUTTON_START, 0, 0, 9},
      {"left stick click", backend::PAD_BUTTON_LEFT_STICK, 0, 0, 10},
      {"right stick click", backend::PAD_BUTTON_RIGHT_STICK, 0, 0, 11},
      {"guide", backend::PAD_BUTTON_GUIDE, 0, 0, 12},
      {"d-pad up is a POV, not a button", backend::PAD_BUTTON_DPAD_UP, 0, 0, -1},
  };
  for (const Case& c : cases) {
    PadSample s = Gamepad();
    // Trigger rows carry -1, which must not be used as an index.
    if (c.padButton >= 0) s.buttons[c.padButton] = 1;
    s.axes[backend::PAD_AXIS_TRIGGER_LEFT] = c.leftTrigger;
    s.axes[backend::PAD_AXIS_TRIGGER_RIGHT] = c.rightTrigger;
    DIJOYSTATE2 out = Map(s, true);
    // Going through all 128 buttons also catches a control that presses a second one.
    for (int b = 0; b < 128; ++b)
      EXPECT_EQ(out.rgbButtons[b], b == c.expected ? 0x80 : 0x00) << c.control << ", record button " << b;
  }
}

TEST(PadMappingTest, DpadIsPovZeroInHundredthsOfDegreesClockwise) {
  enum { U = 1, R = 2, D = 4, L = 8 };
  struct Case {
    int pressed;
    DWORD expected;
  };
  // Opposite directions cancel before the angle is chosen: up, down and right together leave
  // right, 9000, while all four leave nothing and read as centred.
  const Case cases[] = {{0, CENTRED},       {U, 0},          {U | R, 4500},      {R, 9000},
                        {D | R, 13500},     {D, 18000},      {D | L, 22500},     {L, 27000},
                        {U | L, 31500},     {U | D, CENTRED}, {U | D | R, 9000}, {U | D | L | R, CENTRED}};
  for (const Case& c : cases) {
    PadSample s = Gamepad();
    // The comparison turns the masked bit into 0 or 1, so left, bit 8, is stored as 1 like the
    // others.
    s.buttons[backend::PAD_BUTTON_DPAD_UP] = (c.pressed & U) != 0;
    s.buttons[backend::PAD_BUTTON_DPAD_RIGHT] = (c.pressed & R) != 0;
    s.buttons[backend::PAD_BUTTON_DPAD_DOWN] = (c.pressed & D) != 0;
    s.buttons[backend::PAD_BUTTON_DPAD_LEFT] = (c.pressed & L) != 0;
    DIJOYSTATE2 out = Map(s, true);
    EXPECT_EQ(out.rgdwPOV[0], c.expected) << "d-pad bits " << c.pressed;
    for (int p = 1; p < 4; ++p) EXPECT_EQ(out.rgdwPOV[p], CENTRED) << "unused POV " << p;
  }
}

TEST(PadMappingTest, PlainJoystickGivesAxesButtonsAndHatsByIndex) {
  PadSample s;
  s.numAxes = 6;
  s.numButtons = 12;
  s.numHats = 2;
  const int16_t axes[6] = {-32768, 32767, 0, 32767, -32768, 32767};
  for (int a = 0; a < 6; ++a) s.axes[a] = axes[a];
  // Set to full scale so that a leak past numAxes would show; rglSlider[0] is expected to be 0
  // below.
  s.axes[6] = 32767;  // beyond numAxes: not a control
  s.buttons[1] = 1;
  s.buttons[11] = 1;
  s.buttons[12] = 1;  // beyond numButtons
  s.hats[0] = backend::PAD_HAT_RIGHT;
  s.hats[1] = backend::PAD_HAT_DOWN | backend::PAD_HAT_LEFT;
  // Up would read as 0 in the third POV, so finding it centred proves the hat count is honoured.
  s.hats[2] = backend::PAD_HAT_UP;  // beyond numHats
  Ranges ranges;
  // X and Y get their own ranges; the remaining axes keep the default, which is why axis 2 at 0
  // reads 32768.
  ranges.r[platform::dinput::AXIS_X] = {0, 800};
  ranges.r[platform::dinput::AXIS_Y] = {0, 2000};
  DIJOYSTATE2 out = Map(s, false, ranges);
  EXPECT_EQ(out.lX, 0);
  EXPECT_EQ(out.lY, 2000);
  EXPECT_EQ(out.lZ, 32768);
  // Index order is not member order here: axis 3 goes to lRz, ahead of lRx and lRy.
  EXPECT_EQ(out.lRz, 65535);  // axis 3
  EXPECT_EQ(out.lRx, 0);      // axis 4
  EXPECT_EQ(out.lRy, 65535);  // axis 5
  EXPECT_EQ(out.rglSlider[0], 0);
  for (int b = 0; b < 128; ++b) EXPECT_EQ(out.rgbButtons[b], (b == 1 || b == 11) ? 0x80 : 0) << "button " << b;
  EXPECT_EQ(out.rgdwPOV[0], 9000u);
  EXPECT_EQ(out.rgdwPOV[1], 22500u);
  EXPECT_EQ(out.rgdwPOV[2], CENTRED);
  EXPECT_EQ(out.rgdwPOV[3], CENTRED);
}

}  // namespace
