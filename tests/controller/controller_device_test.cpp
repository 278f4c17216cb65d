// controller_device_test.cpp - the game's controller device on the DirectInput layer: opening, reading, losing, releasing.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "controller.h"
#include "dinput/dinput_internal.h"
#include "support/layer_fixture.h"

namespace {

using platform::Live;
using platform::LiveCount;

// Runs a real ControllerInput against a fake pad back-end and checks its whole life: which pad
// Create opens, what ReadState writes with and without a sample, and what Release or the
// destructor frees. Restart lays down a fresh back-end and records how many devices, COM objects
// and timers are alive at that moment. Each test then adds pads, makes a window and creates
// controllers, and ExpectNothingLeft compares the live counts with that starting point. Pads
// therefore have to be added after Restart, and a controller has to be released or out of scope
// before the counts are compared.
class ControllerDeviceTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    Restart();
  }

  // A fresh fake back-end and layer, for each case of a table.
  void Restart() {
    // The live counts are taken last, once the state is reset and the new back-end is in use, so
    // that they describe the starting point of this case and not of the one before. Assigning a
    // new FakeBackend also drops the earlier pads, which is why the tables can name their first
    // pad as index 0 in every case.
    platform::ResetUserState();
    fake = backend::FakeBackend();
    platform::UseBackend(&fake);
    devices_ = LiveCount(Live::DEVICE);
    objects_ = LiveCount(Live::COM_OBJECT);
    timers_ = LiveCount(Live::TIMER);
  }

  HWND MakeWindow() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ControllerDeviceTest";
    RegisterClassExA(&wc);  // a second window reuses the class
    HWND w = CreateWindowExA(0, "ControllerDeviceTest", "controller test", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                             nullptr, nullptr, nullptr, nullptr);
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot stand
    // in a function that returns a handle. The test goes on with whatever handle came back.
    EXPECT_NE(w, nullptr);
    return w;
  }

  // Returns the index that the fake's other calls take. A gamepad gets the back-end's full axis
  // and button counts, a plain stick 4 axes and 12 buttons.
  int AddPad(const char* name, bool gamepad, uint8_t model) {
    backend::PadInfo info;
    std::snprintf(info.name, sizeof(info.name), "%s", name);
    // Each model gets its own run of 16 bytes: model 1 gives 16..31, model 2 gives 32..47. Model
    // 15 ends at 255; from 16 on the cast wraps and the GUIDs repeat those of lower models.
    for (int i = 0; i < 16; ++i) info.guid[i] = static_cast<uint8_t>(model * 16 + i);
    info.isGamepad = gamepad;
    return gamepad ? fake.AddPad(info, backend::PAD_AXIS_COUNT, backend::PAD_BUTTON_COUNT, 0)
                   : fake.AddPad(info, 4, 12, 1);
  }

  // Equality catches both directions: a leak leaves a count above its starting value, a double
  // release takes it below.
  void ExpectNothingLeft() {
    EXPECT_EQ(LiveCount(Live::DEVICE), devices_);
    EXPECT_EQ(LiveCount(Live::COM_OBJECT), objects_);
    EXPECT_EQ(LiveCount(Live::TIMER), timers_);
  }

  // A record whose every field differs from anything a sample gives.
  static ControllerState Untouched() {
    ControllerState s;
    // Filling by memset gives any padding a known value too, which the bytewise comparison in Same
    // depends on.
    std::memset(&s, 0x77, sizeof(s));
    return s;
  }
  static bool Same(const ControllerState& a, const ControllerState& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

  // Starting counts taken by Restart; the tests compare against these and not against zero.
  int devices_ = 0, objects_ = 0, timers_ = 0;
};

TEST_F(ControllerDeviceTest, OpensTheFirstPadThatOpensAndNeverTouchesTheNext) {
  struct Case {
    bool firstFails;
    int expectedOpen;
    int expectedOpensOfSecond;
  };
  // With a working first pad the second sees no open at all. With a failing first pad both see
  // exactly one, since the failed attempt counts in PadOpens as well.
  const Case cases[] = {{false, 0, 0}, {true, 1, 1}};
  for (const Case& c : cases) {
    Restart();
    AddPad("First", true, 1);
    AddPad("Second", true, 2);
    fake.SetPadOpenFails(0, c.firstFails);
    HWND window = MakeWindow();
    {
      // Nothing calls Release here: the inner block ends the controller's life, so the check after
      // it covers what the destructor frees.
      ControllerInput controller;
      EXPECT_TRUE(controller.Create(window, 10)) << "first fails: " << c.firstFails;
      EXPECT_EQ(fake.PadOpens(0), 1);
      EXPECT_EQ(fake.PadOpens(1), c.expectedOpensOfSecond);
      EXPECT_EQ(fake.PadIsOpen(0), c.expectedOpen == 0);
      EXPECT_EQ(fake.PadIsOpen(1), c.expectedOpen == 1);
      EXPECT_STREQ(controller.deviceInfo.tszProductName, c.expectedOpen == 0 ? "First" : "Second");
    }
    ExpectNothingLeft();
  }
}

TEST_F(ControllerDeviceTest, KeepsTheDescriptionOfTheDeviceItOpened) {
  struct Case {
    const char* name;
    bool gamepad;
    DWORD type;
  };
  const Case cases[] = {{"Pad With A Layout", true, DI8DEVTYPE_GAMEPAD}, {"Plain Stick", false, DI8DEVTYPE_JOYSTICK}};
  for (const Case& c : cases) {
    Restart();
    AddPad(c.name, c.gamepad, 3);
    HWND window = MakeWindow();
    ControllerInput controller;
    ASSERT_TRUE(controller.Create(window, 10)) << c.name;
    EXPECT_EQ(controller.deviceInfo.dwSize, sizeof(DIDEVICEINSTANCEA));
    EXPECT_STREQ(controller.deviceInfo.tszProductName, c.name);
    EXPECT_STREQ(controller.deviceInfo.tszInstanceName, c.name);
    // The low byte of dwDevType holds the device type; the bits above it carry a subtype that this
    // test leaves open.
    EXPECT_EQ(controller.deviceInfo.dwDevType & 0xFF, c.type) << c.name;
  }
  // Without a pad there is nothing to describe.
  Restart();
  // Restart has just removed the pads, so Create fails and the product name has to be empty, not
  // left over or undefined.
  ControllerInput none;
  EXPECT_FALSE(none.Create(MakeWindow(), 10));
  EXPECT_STREQ(none.deviceInfo.tszProductName, "");
}

TEST_F(ControllerDeviceTest, FirstReadAcquiresAndTheSecondReadsScaledValues) {
  int pad = AddPad("Pad", true, 1);
  fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_X, 32767);
  fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_Y, -32768);
  fake.SetPadAxis(pad, backend::PAD_AXIS_RIGHT_X, 0);
  fake.SetPadAxis(pad, backend::PAD_AXIS_RIGHT_Y, 32767);
  fake.SetPadButton(pad, backend::PAD_BUTTON_SOUTH, true);
  fake.SetPadButton(pad, backend::PAD_BUTTON_START, true);
  HWND window = MakeWindow();
  ControllerInput controller;
  controller.SetSensitivity(100);
  ASSERT_TRUE(controller.Create(window, 10));

  ControllerState state = Untouched();
  DIJOYSTATE2 sample;
  // A pattern unlike the one in the state record, so that a sample written too early would show up
  // in lX.
  std::memset(&sample, 0x33, sizeof(sample));
  const DIJOYSTATE2 unread = sample;
  // The first read acquires; nothing had been read, so there is no button to let go of.
  EXPECT_FALSE(controller.ReadState(&state, &sample));
  EXPECT_EQ(state.leftX, Untouched().leftX);
  // The failed read still writes the buttons: this field held the 0x77 pattern and now reads 0,
  // while leftX above kept it.
  EXPECT_EQ(state.leftButton, 0);
  EXPECT_EQ(sample.lX, unread.lX);
  ASSERT_TRUE(controller.ReadState(&state, &sample));
  EXPECT_EQ(state.leftX, 800);
  // Written as raw value less centre. Vertical axes run 0..2000 with 1000 in the middle, so -32768
  // gives raw 0 and a state of -1000; horizontal ones run 0..800 and are stored as they are.
  EXPECT_EQ(state.leftY, 0 - 1000);
  EXPECT_EQ(state.rightX, 400);
  EXPECT_EQ(state.rightY, 2000 - 1000);
  EXPECT_EQ(state.leftButton, 1);  // south
  EXPECT_EQ(state.rightButton, 0);
  EXPECT_EQ(state.selectButton, 0);
  EXPECT_EQ(state.startButton, 1);  // start
  // The whole record comes along: the game's four axes and what it does not read.
  EXPECT_EQ(sample.lX, 800);
  EXPECT_EQ(sample.lRz, 2000);
  EXPECT_EQ(sample.lRx, 0);  // the left trigger at rest
  EXPECT_EQ(sample.rgdwPOV[0], 0xFFFFFFFFu);
  EXPECT_EQ(sample.rgbButtons[1], 0x80);
  EXPECT_EQ(sample.rgbButtons[9], 0x80);
  EXPECT_EQ(sample.rgbButtons[0], 0);

  fake.SetPadButton(pad, backend::PAD_BUTTON_SOUTH, false);
  fake.SetPadButton(pad, backend::PAD_BUTTON_START, false);
  fake.SetPadButton(pad, backend::PAD_BUTTON_EAST, true);
  fake.SetPadButton(pad, backend::PAD_BUTTON_BACK, true);
  fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_Y, 0);
  // The sample argument is optional; this call fills the state record alone.
  ASSERT_TRUE(controller.ReadState(&state));
  EXPECT_EQ(state.leftY, 1000 - 1000);
  // A stick resting in the middle, raw 1000, already lies in the upper zone.
  EXPECT_EQ(state.leftZone, ZONE_UP);
  EXPECT_EQ(state.leftButton, 0);
  EXPECT_EQ(state.rightButton, 1);   // east
  EXPECT_EQ(state.selectButton, 1);  // back
  EXPECT_EQ(state.startButton, 0);
}

// Unlike a record simply left as it was, the four buttons read as released:
// a button nobody can be seen holding must not go on striking.
TEST_F(ControllerDeviceTest, WithoutASampleTheButtonsReadAsReleasedAndTheRestStays) {
  enum Loss { BACKGROUND, UNPLUGGED };
  struct Case {
    const char* what;
    Loss loss;
  };
  const Case cases[] = {{"in the background", BACKGROUND}, {"unplugged", UNPLUGGED}};
  for (const Case& c : cases) {
    Restart();
    int pad = AddPad("Pad", true, 1);
    fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_Y, 8000);
    // Four of these have a field in the game's state. West has none and shows only in the sample's
    // button array, which must be cleared as well.
    for (int b : {backend::PAD_BUTTON_SOUTH, backend::PAD_BUTTON_EAST, backend::PAD_BUTTON_BACK,
                  backend::PAD_BUTTON_START, backend::PAD_BUTTON_WEST})
      fake.SetPadButton(pad, b, true);
    HWND window = MakeWindow();
    ControllerInput controller;
    controller.SetSensitivity(100);
    ASSERT_TRUE(controller.Create(window, 10)) << c.what;
    // Kept to show later that recovery acquires this same device again; together with the open
    // count of 1 it rules out a silent reopening.
    IDirectInputDevice8A* device = controller.device;
    ControllerState state = Untouched();
    DIJOYSTATE2 sample;
    // The result is ignored on purpose: this read only acquires, and the next one brings the first
    // sample.
    controller.ReadState(&state, &sample);
    ASSERT_TRUE(controller.ReadState(&state, &sample)) << c.what;
    ASSERT_EQ(state.leftButton + state.rightButton + state.selectButton + state.startButton, 4) << c.what;
    // Copied from the last good record with just the buttons cleared. Same compares the whole of
    // it, so axes and zones must hold their last values through the loss.
    ControllerState expected = state;
    expected.leftButton = expected.rightButton = expected.selectButton = expected.startButton = 0;
    const DIJOYSTATE2 before = sample;

    if (c.loss == BACKGROUND) fake.SetForeground(false);
    if (c.loss == UNPLUGGED) fake.SetPadPlugged(pad, false);
    fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_X, 32767);  // unseen while no sample comes
    // Counts reads that succeeded, unlike PadReadAttempts. It must stand still during the loss
    // even though attempts go on.
    int reads = fake.PadReads(pad);
    for (int tick = 0; tick < 5; ++tick) {
      int attempts = fake.PadReadAttempts(pad);
      EXPECT_FALSE(controller.ReadState(&state, &sample)) << c.what << ", tick " << tick;
      // A device that stays lost is tried a few times per tick, never endlessly.
      EXPECT_LE(fake.PadReadAttempts(pad) - attempts, 8) << c.what << ", tick " << tick;
      EXPECT_TRUE(Same(state, expected)) << c.what << ", tick " << tick;
      for (int b = 0; b < 128; ++b) EXPECT_EQ(sample.rgbButtons[b], 0) << c.what << ", button " << b;
      EXPECT_EQ(sample.lX, before.lX) << c.what;
      EXPECT_EQ(sample.lY, before.lY) << c.what;
    }
    EXPECT_EQ(fake.PadReads(pad), reads) << c.what;

    if (c.loss == BACKGROUND) fake.SetForeground(true);
    if (c.loss == UNPLUGGED) fake.SetPadPlugged(pad, true);
    EXPECT_FALSE(controller.ReadState(&state, &sample)) << c.what;  // acquires again
    ASSERT_TRUE(controller.ReadState(&state, &sample)) << c.what;
    // The stick was moved during the loss, so 800 proves that this is a new sample and not the
    // kept record.
    EXPECT_EQ(state.leftX, 800) << c.what;
    EXPECT_EQ(state.leftButton, 1) << c.what;  // still held: down again with the first sample
    EXPECT_EQ(controller.device, device) << c.what;
    EXPECT_EQ(fake.PadOpens(pad), 1) << c.what;
  }
}

TEST_F(ControllerDeviceTest, WithoutADeviceReadingTouchesNothing) {
  ControllerInput controller;
  EXPECT_FALSE(controller.Create(MakeWindow(), 10));
  ControllerState state = Untouched();
  EXPECT_FALSE(controller.ReadState(&state));
  // With no device even the buttons keep their pattern, unlike after a loss, where they are
  // cleared.
  EXPECT_TRUE(Same(state, Untouched()));
}

TEST_F(ControllerDeviceTest, ReleaseAfterEachFailedCreateFreesWhatExistsAndNothingMore) {
  enum Failure { NONE, NO_PADS, PAD_WONT_OPEN, FORMAT_REFUSED, LEVEL_REFUSED };
  struct Case {
    const char* what;
    Failure failure;
    bool created;
    bool deviceLeft;  // the device stays until Release
  };
  // Create cleans up after itself when no device could be opened. Once one is open, a refused
  // format or level leaves it and the DirectInput object for Release.
  const Case cases[] = {
      {"everything works", NONE, true, true},
      {"no pads", NO_PADS, false, false},
      {"the only pad will not open", PAD_WONT_OPEN, false, false},
      {"data format refused", FORMAT_REFUSED, false, true},
      {"cooperative level refused", LEVEL_REFUSED, false, true},
  };
  for (const Case& c : cases) {
    Restart();
    if (c.failure != NO_PADS) AddPad("Pad", true, 1);
    if (c.failure == PAD_WONT_OPEN) fake.SetPadOpenFails(0, true);
    if (c.failure == FORMAT_REFUSED) platform::InjectFault(platform::Fault::SET_DATA_FORMAT, 1);
    HWND window = MakeWindow();
    // The handle is already dead when Create receives it, which makes the cooperative level fail
    // with no injected fault.
    if (c.failure == LEVEL_REFUSED) DestroyWindow(window);
    {
      ControllerInput controller;
      EXPECT_EQ(controller.Create(window, 10), c.created) << c.what;
      EXPECT_EQ(controller.device != nullptr, c.deviceLeft) << c.what;
      EXPECT_EQ(controller.directInput != nullptr, c.deviceLeft) << c.what;
      EXPECT_EQ(LiveCount(Live::DEVICE), devices_ + (c.deviceLeft ? 1 : 0)) << c.what;
      EXPECT_EQ(LiveCount(Live::COM_OBJECT), objects_ + (c.deviceLeft ? 1 : 0)) << c.what;
      // Only a fully successful Create leaves a poll timer running; a refused format or level
      // leaves a device without one.
      EXPECT_EQ(LiveCount(Live::TIMER), timers_ + (c.created ? 1 : 0)) << c.what;
      controller.Release();
      EXPECT_EQ(controller.device, nullptr) << c.what;
      EXPECT_EQ(controller.directInput, nullptr) << c.what;
      if (c.failure != NO_PADS) {
        EXPECT_FALSE(fake.PadIsOpen(0)) << c.what;
      }
      ExpectNothingLeft();
      controller.Release();  // a second time finds nothing to free
    }
    // By now the destructor has run after two Releases, so a count below the start would show up
    // here.
    ExpectNothingLeft();
  }
}

// Each device owns its poll timer: releasing one leaves the other polling.
TEST_F(ControllerDeviceTest, TwoDevicesKeepTheirOwnTimers) {
  AddPad("Pad A", true, 1);
  AddPad("Pad B", true, 2);
  HWND window = MakeWindow();
  ControllerInput first, second;
  ASSERT_TRUE(first.Create(window, 10));
  ASSERT_TRUE(second.Create(window, 10));
  EXPECT_NE(first.pollTimerId, 0u);
  EXPECT_NE(second.pollTimerId, 0u);
  EXPECT_NE(first.pollTimerId, second.pollTimerId);
  EXPECT_EQ(LiveCount(Live::TIMER), timers_ + 2);
  first.Release();
  // Release sets the id back to 0, so a nonzero id marks a controller whose timer is running.
  EXPECT_EQ(first.pollTimerId, 0u);
  EXPECT_EQ(LiveCount(Live::TIMER), timers_ + 1);
  EXPECT_NE(second.pollTimerId, 0u);
  second.Release();
  // Checked while both controllers still exist, so the explicit Releases alone must have freed
  // everything.
  ExpectNothingLeft();
}

}  // namespace
