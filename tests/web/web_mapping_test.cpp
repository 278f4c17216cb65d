// web_mapping_test.cpp - browser key names and Gamepad API readings become the codes and records the native build gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "backend/common/key_table.h"
#include "backend/web/gamepad_sample.h"
#include "backend/web/key_codes.h"
#include "dinput/pad_mapping.h"

namespace {

// Turns browser key names and hand-built gamepad readings into Win32 virtual keys, pad samples and
// DirectInput records, and checks the exact values. A key name passes through two lookups, name to
// USB usage and usage to virtual key, which this helper chains. A pad test fills a Reading, whose
// Sample() runs the web converter; where the DirectInput result matters, Record() then maps that
// sample to a DIJOYSTATE2. Reading::Sample() shares one static buffer between calls.
int VkOf(const char* code) { return backend::VirtualKeyFromUsbUsage(backend::UsbUsageFromKeyCode(code)); }

TEST(WebKeys, BrowserKeyNamesGiveTheNativeVirtualKeys) {
  struct Case {
    const char* code;
    int vk;
  };
  // The mapping is not one to one: both Shift keys give 0x10, Enter and NumpadEnter give 0x0D, and
  // Backslash and IntlHash give 0xDC, while MetaLeft and OSRight stay apart as 0x5B and 0x5C.
  const Case cases[] = {
      {"KeyQ", 'Q'},         {"KeyA", 'A'},          {"KeyZ", 'Z'},          {"KeyW", 'W'},
      {"Digit0", '0'},       {"Digit1", '1'},        {"Digit9", '9'},        {"Escape", 0x1B},
      {"Enter", 0x0D},       {"NumpadEnter", 0x0D},  {"Space", 0x20},        {"Tab", 0x09},
      {"Backspace", 0x08},   {"F1", 0x70},           {"F10", 0x79},          {"F12", 0x7B},
      {"F13", 0x7C},         {"F24", 0x87},          {"Numpad0", 0x60},      {"Numpad1", 0x61},
      {"Numpad9", 0x69},     {"NumpadDecimal", 0x6E}, {"NumpadComma", 0x6C}, {"NumpadAdd", 0x6B},
      {"ShiftLeft", 0x10},   {"ShiftRight", 0x10},   {"ControlRight", 0x11}, {"AltLeft", 0x12},
      {"AltRight", 0x12},    {"MetaLeft", 0x5B},     {"OSRight", 0x5C},      {"ContextMenu", 0x5D},
      {"ArrowLeft", 0x25},   {"ArrowUp", 0x26},      {"ArrowRight", 0x27},   {"ArrowDown", 0x28},
      {"PageUp", 0x21},      {"End", 0x23},          {"Insert", 0x2D},       {"Delete", 0x2E},
      {"Pause", 0x13},       {"CapsLock", 0x14},     {"NumLock", 0x90},      {"ScrollLock", 0x91},
      {"Semicolon", 0xBA},   {"Equal", 0xBB},        {"Comma", 0xBC},        {"Minus", 0xBD},
      {"Period", 0xBE},      {"Slash", 0xBF},        {"Backquote", 0xC0},    {"BracketLeft", 0xDB},
      {"Backslash", 0xDC},   {"IntlHash", 0xDC},     {"BracketRight", 0xDD}, {"Quote", 0xDE},
      {"IntlBackslash", 0xE2},
  };
  for (const Case& c : cases) EXPECT_EQ(VkOf(c.code), c.vk) << c.code;
}

TEST(WebKeys, NamesNotInTheTableGiveNoKey) {
  // Near misses of valid names: a bare prefix, the wrong case, a trailing character, or a number
  // just outside the range, such as F0 and F25 around F1 to F24.
  for (const char* code : {"", "Key", "Keya", "KeyAB", "Digit", "Digit10", "F0", "F25", "F1x", "Numpad10",
                           "Numpad", "Fn", "escape", "Unidentified", "MediaPlayPause"})
    EXPECT_EQ(backend::UsbUsageFromKeyCode(code), 0) << code;
  EXPECT_EQ(backend::UsbUsageFromKeyCode(nullptr), 0);
}

// A reading of a pad, built up in the test.
struct Reading {
  std::vector<double> axes;
  std::vector<double> values;
  std::vector<char> pressed;  // vector<bool> has no data()
  bool standard = true;

  // The vectors start zero-filled, so a new reading is at rest.
  Reading(int numAxes, int numButtons, bool isStandard)
      : axes(static_cast<size_t>(numAxes)), values(static_cast<size_t>(numButtons)),
        pressed(static_cast<size_t>(numButtons)), standard(isStandard) {}
  // Only values above 0.5 set the pressed flag, so Press(6, 0.25) leaves the button unpressed but
  // with a value of 0.25. The button must be below the numButtons given to the constructor.
  void Press(int button, double value = 1.0) {
    pressed[static_cast<size_t>(button)] = value > 0.5;
    values[static_cast<size_t>(button)] = value;
  }
  backend::PadSample Sample() const {
    // Plain bools to point buttonPressed at, since pressed holds chars. The array is shared by all
    // readings, so a reading may have at most 64 buttons; the largest here has 40.
    static bool flags[64];
    for (size_t i = 0; i < pressed.size(); ++i) flags[i] = pressed[i] != 0;
    backend::GamepadReading r;
    r.standard = standard;
    // Counted from the vectors as they are now, so a test that assigns a new list to axes also
    // changes the count passed on.
    r.numAxes = static_cast<int>(axes.size());
    r.numButtons = static_cast<int>(values.size());
    r.axes = axes.data();
    r.buttonValues = values.data();
    r.buttonPressed = flags;
    backend::PadSample out;
    backend::PadSampleFromGamepad(r, &out);
    return out;
  }
};

DIJOYSTATE2 Record(const backend::PadSample& sample, bool gamepad) {
  platform::dinput::AxisRange ranges[platform::dinput::AXIS_SLOT_COUNT];
  // With this default range a full negative axis maps to 0 and a full positive one to 65535, as
  // the raw joystick test checks.
  for (auto& r : ranges) r = platform::dinput::DEFAULT_AXIS_RANGE;
  DIJOYSTATE2 out{};
  platform::dinput::MapPadSample(sample, gamepad, ranges, &out);
  return out;
}

TEST(WebPads, StandardSticksAndTriggersInTheGamepadOrder) {
  Reading r(4, 17, true);
  r.axes = {-1.0, 1.0, 0.5, -0.5};
  r.Press(6, 0.25);  // a trigger only partly pulled
  r.Press(7, 1.0);
  backend::PadSample s = r.Sample();
  EXPECT_EQ(s.numAxes, backend::PAD_AXIS_COUNT);
  EXPECT_EQ(s.numButtons, backend::PAD_BUTTON_COUNT);
  EXPECT_EQ(s.numHats, 0);
  EXPECT_EQ(s.axes[backend::PAD_AXIS_LEFT_X], -32768);
  EXPECT_EQ(s.axes[backend::PAD_AXIS_LEFT_Y], 32767);  // down is positive, as SDL reports it
  // Half of 32767 is 16383.5, so a conversion that simply cut off the fraction would give 16383
  // and fail here.
  EXPECT_EQ(s.axes[backend::PAD_AXIS_RIGHT_X], 16384);
  EXPECT_EQ(s.axes[backend::PAD_AXIS_RIGHT_Y], -16384);
  // The trigger axis follows the button's value, not its pressed flag: 0.25 is too little to count
  // as pressed, yet gives 8192.
  EXPECT_EQ(s.axes[backend::PAD_AXIS_TRIGGER_LEFT], 8192);
  EXPECT_EQ(s.axes[backend::PAD_AXIS_TRIGGER_RIGHT], 32767);
  r.axes = {0.0, 0.0, 0.0, 0.0};
  s = r.Sample();
  // Stops at the four stick axes because buttons 6 and 7 are still held in this reading.
  for (int a = 0; a < 4; ++a) EXPECT_EQ(s.axes[a], 0) << a;
}

// Each button of the standard layout lands on the DirectInput button that
// the same button of an SDL game controller gives (README: button 1 south,
// 2 east, 8 back, 9 start, ...), the d-pad on POV 0.
TEST(WebPads, StandardButtonsGiveTheNativeDirectInputRecord) {
  struct Case {
    int standardButton;
    int directInputButton;  // -1: none
    // In hundredths of a degree clockwise from up, so right is 9000 and down 18000.
    DWORD pov;
  };
  const DWORD centred = 0xFFFFFFFFu;
  // Standard buttons 6 and 7 are left out because they are the triggers, checked as axes above.
  const Case cases[] = {
      {0, 1, centred},  {1, 2, centred},  {2, 0, centred},  {3, 3, centred},   {4, 4, centred},
      {5, 5, centred},  {8, 8, centred},  {9, 9, centred},  {10, 10, centred}, {11, 11, centred},
      {16, 12, centred}, {12, -1, 0},     {13, -1, 18000},  {14, -1, 27000},   {15, -1, 9000},
  };
  for (const Case& c : cases) {
    Reading r(4, 17, true);
    r.Press(c.standardButton);
    DIJOYSTATE2 record = Record(r.Sample(), true);
    // Checks all 32 buttons so that a press landing on a second one fails too. For the d-pad rows,
    // -1 matches no index, so all must be up.
    for (int b = 0; b < 32; ++b)
      EXPECT_EQ(record.rgbButtons[b], b == c.directInputButton ? 0x80 : 0) << c.standardButton << " " << b;
    EXPECT_EQ(record.rgdwPOV[0], c.pov) << c.standardButton;
  }
}

TEST(WebPads, AStandardPadWithFewerControlsReadsTheMissingOnesAsAtRest) {
  Reading r(2, 4, true);
  r.axes = {0.5, 0.25};
  r.Press(0);
  backend::PadSample s = r.Sample();
  EXPECT_EQ(s.axes[backend::PAD_AXIS_LEFT_X], 16384);
  EXPECT_EQ(s.axes[backend::PAD_AXIS_RIGHT_Y], 0);
  // A missing trigger rests at 0, not at the negative end of the axis.
  EXPECT_EQ(s.axes[backend::PAD_AXIS_TRIGGER_RIGHT], 0);
  EXPECT_EQ(s.buttons[backend::PAD_BUTTON_SOUTH], 1);
  EXPECT_EQ(s.buttons[backend::PAD_BUTTON_START], 0);
  EXPECT_EQ(s.buttons[backend::PAD_BUTTON_GUIDE], 0);
}

TEST(WebPads, AnyOtherPadIsAPlainJoystickOfItsRawControls) {
  Reading r(10, 40, false);
  // Ten axes, two more than the eight expected below, with 2.0 and -3.0 out of range to show
  // clamping.
  r.axes = {0.0, -1.0, 1.0, 0.5, 2.0, -3.0, std::nan(""), 0.25, 1.0, 1.0};
  r.Press(1);
  r.Press(31);
  r.Press(39);  // beyond what a record holds
  backend::PadSample s = r.Sample();
  EXPECT_EQ(s.numAxes, backend::PAD_MAX_AXES);
  EXPECT_EQ(s.numButtons, backend::PAD_MAX_BUTTONS);
  EXPECT_EQ(s.numHats, 0);
  const int16_t expected[8] = {0, -32768, 32767, 16384, 32767, -32768, 0, 8192};  // clamped, NaN at rest
  for (int a = 0; a < 8; ++a) EXPECT_EQ(s.axes[a], expected[a]) << a;
  // Button 39 must be dropped rather than wrapped round, which would show as button 7 (39 - 32).
  for (int b = 0; b < 32; ++b) EXPECT_EQ(s.buttons[b], b == 1 || b == 31 ? 1 : 0) << b;
  DIJOYSTATE2 record = Record(s, false);
  EXPECT_EQ(record.rgbButtons[1], 0x80);  // the game's left strike, as natively
  // Axis 1 was -1.0, which becomes -32768 in the sample and the low end of the range here.
  EXPECT_EQ(record.lY, 0);
  EXPECT_EQ(record.lZ, 65535);  // axis 2 is Z, axis 3 Rz
}

TEST(WebPads, NoArraysReadAsNothingPressed) {
  backend::GamepadReading r;
  r.standard = true;
  // The counts promise controls while the array pointers are left as constructed, so the converter
  // can't rely on the counts alone.
  r.numAxes = 4;
  r.numButtons = 17;
  backend::PadSample s;
  backend::PadSampleFromGamepad(r, &s);
  for (int a = 0; a < backend::PAD_AXIS_COUNT; ++a) EXPECT_EQ(s.axes[a], 0);
  for (int b = 0; b < backend::PAD_BUTTON_COUNT; ++b) EXPECT_EQ(s.buttons[b], 0);
}

TEST(WebPads, GuidIsTheSameForTheSameIdAndDiffersBetweenIds) {
  // Left uninitialised, so the comparisons below depend on all 16 bytes being written.
  uint8_t a[16], b[16], c[16], empty[16], none[16];
  backend::GuidFromGamepadId("Pad (Vendor: 045e Product: 028e)", a);
  backend::GuidFromGamepadId("Pad (Vendor: 045e Product: 028e)", b);
  // Differs from the first id only in the last hex digit.
  backend::GuidFromGamepadId("Pad (Vendor: 045e Product: 028f)", c);
  backend::GuidFromGamepadId("", empty);
  backend::GuidFromGamepadId(nullptr, none);
  EXPECT_EQ(std::memcmp(a, b, 16), 0);
  EXPECT_NE(std::memcmp(a, c, 16), 0);
  // A null id gives the same bytes as an empty one.
  EXPECT_EQ(std::memcmp(empty, none, 16), 0);
  EXPECT_NE(std::memcmp(std::begin(a), std::begin(a) + 8, 8), 0);  // the two halves are not one hash twice
}

}  // namespace
