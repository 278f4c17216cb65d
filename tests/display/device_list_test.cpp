// device_list_test.cpp - the controller page's list of controllers, F2 moving play round it, and F3's force-feedback test, on the fake back-end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controller_page.h"
#include "device_list.h"
#include "force_test.h"
#include "layer.h"
#include "layout.h"
#include "pad_list.h"
#include "support/frame_reader.h"
#include "support/game_fixture.h"

namespace {

using framereader::InkIn;
using framereader::RowReads;

// Raw left stick positions well inside each zone (the pad's -32768..32767
// over the game's 0..2000: zones from 1000).
const int16_t STICK_UP = 1000;
const int16_t STICK_BOTTOM = 22000;

struct PadSpec {
  const char* name;
  uint16_t vendor, product;
  int rumble;  // PadRumbleCaps
};

class DeviceListTest : public GameTest {
 protected:
  void TearDown() override {
    StopForceTest(&forceTest);
    GameTest::TearDown();
  }

  int Add(const PadSpec& p) {
    int index = AddPad(p.name);
    backend::PadIdentity id;
    id.vendorId = p.vendor;
    id.productId = p.product;
    fake.SetPadIdentity(index, id);
    fake.SetPadRumbleCaps(index, p.rumble);
    return index;
  }
  void Frame() {
    HoldRate();
    RenderFrame();
  }
  void Press(int vk) {
    Key(vk);
    Play(30);
    Frame();
  }
  // The instance guids enumeration gives now, as the page writes them.
  static BOOL CALLBACK Collect(LPCDIDEVICEINSTANCEA d, LPVOID ref) {
    char text[48];
    const GUID& g = d->guidInstance;
    std::snprintf(text, sizeof(text), "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    static_cast<std::vector<std::string>*>(ref)->push_back(text);
    return DIENUM_CONTINUE;
  }
  std::vector<std::string> Guids() {
    void* object = nullptr;
    std::vector<std::string> out;
    if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object,
                                  nullptr)))
      return out;
    auto* di = static_cast<IDirectInput8A*>(object);
    di->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &out, DIEDFL_ATTACHEDONLY);
    di->Release();
    return out;
  }
  ::testing::AssertionResult ListRow(int line, const std::string& text) {
    return RowReads(fake, DEVICE_LIST_FIRST_Y + line * DEVICE_LIST_ROW_STEP, text);
  }
  // "low/high" of each motor setting the pad took since the last call, with
  // a run of the same setting (a hold renewed) written once.
  std::vector<std::string> TakeMotors() {
    std::vector<std::string> out;
    for (const auto& r : fake.Rumbles()) {
      char line[32];
      std::snprintf(line, sizeof(line), "%u/%u", r.motors.low, r.motors.high);
      if (out.empty() || out.back() != line) out.push_back(line);
    }
    fake.ClearRumbles();
    return out;
  }
};

const PadSpec PAD_A = {"Pad A", 0x045E, 0x028E, backend::PAD_RUMBLE_MOTORS};
const PadSpec PAD_B = {"Pad B", 0x054C, 0x09CC, 0};
const PadSpec PAD_C = {"Pad C", 0x057E, 0x2009, backend::PAD_RUMBLE_MOTORS | backend::PAD_RUMBLE_TRIGGERS};

TEST_F(DeviceListTest, ListsEveryControllerWithItsIdentityAndFollowsPlugging) {
  Add(PAD_A);
  int b = Add(PAD_B);
  Add(PAD_C);
  Start();
  Play(50);
  Press(VK_F1);
  std::vector<std::string> guids = Guids();
  ASSERT_EQ(guids.size(), 3u);
  EXPECT_TRUE(RowReads(fake, DEVICE_LIST_TITLE_Y,
                       "Controllers attached: 3   F2: play with the next   F3: force-feedback test   "));
  EXPECT_TRUE(ListRow(0, "> 1. Pad A  (instance: Pad A)   VID 045E  PID 028E"));
  EXPECT_TRUE(ListRow(1, "      " + guids[0] + "   6 axes  13 buttons  1 POV   force feedback: yes"));
  EXPECT_TRUE(ListRow(2, "  2. Pad B  (instance: Pad B)   VID 054C  PID 09CC"));
  EXPECT_TRUE(ListRow(3, "      " + guids[1] + "   6 axes  13 buttons  1 POV   force feedback: no"));
  EXPECT_TRUE(ListRow(4, "  3. Pad C  (instance: Pad C)   VID 057E  PID 2009"));
  EXPECT_TRUE(ListRow(5, "      " + guids[2] + "   6 axes  13 buttons  1 POV   force feedback: yes"));
  EXPECT_TRUE(RowReads(fake, DEVICE_LIST_FORCE_Y, "F3 force-feedback test: not played yet"));

  // B goes: within a second the list has two, C moved up with its own guid.
  fake.SetPadPlugged(b, false);
  Play(1100);
  Frame();
  EXPECT_TRUE(RowReads(fake, DEVICE_LIST_TITLE_Y,
                       "Controllers attached: 2   F2: play with the next   F3: force-feedback test   "));
  EXPECT_TRUE(ListRow(2, "  2. Pad C  (instance: Pad C)   VID 057E  PID 2009"));
  EXPECT_TRUE(ListRow(3, "      " + guids[2] + "   6 axes  13 buttons  1 POV   force feedback: yes"));
  EXPECT_EQ(InkIn(fake, 0, DEVICE_LIST_FIRST_Y + 4 * DEVICE_LIST_ROW_STEP, 640, DEVICE_LIST_FORCE_Y), 0);

  // Off the page (through the stick view) the frame is the game's own again, and nothing is listed.
  Press(VK_F1);
  Press(VK_F1);
  ASSERT_FALSE(game.controllerPage || game.stickView);
  EXPECT_EQ(InkIn(fake, 0, DEVICE_LIST_TOP, 129, 480), 0);
}

TEST_F(DeviceListTest, F2MovesPlayToTheNextControllerRoundTheList) {
  int a = Add(PAD_A), b = Add(PAD_B), c = Add(PAD_C);
  for (int p : {a, b, c}) fake.SetPadAxis(p, backend::PAD_AXIS_LEFT_Y, STICK_UP);
  Start();
  Play(50);
  Press(VK_F1);
  struct Step {
    int moves;        // the pad whose stick moves before the check
    const char* plays;
    int markedRow;    // list row of the marked controller
  };
  // A plays first; each F2 moves play on, and after C comes A again.
  const Step steps[] = {{a, "Pad A", 0}, {b, "Pad B", 2}, {c, "Pad C", 4}, {a, "Pad A", 0}};
  for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
    const Step& s = steps[i];
    if (i > 0) Press(VK_F2);
    EXPECT_STREQ(controllerInput.deviceInfo.tszInstanceName, s.plays) << i;
    // The others' sticks move the mallet no longer; this one's does.
    for (int p : {a, b, c})
      if (p != s.moves) fake.SetPadAxis(p, backend::PAD_AXIS_LEFT_Y, STICK_BOTTOM);
    Play(50);
    EXPECT_EQ(game.leftMalletSlot, 0) << s.plays << ": another pad moved the mallet";
    fake.SetPadAxis(s.moves, backend::PAD_AXIS_LEFT_Y, STICK_BOTTOM);
    Play(50);
    EXPECT_EQ(game.leftMalletSlot, 2) << s.plays << " does not move the mallet";
    for (int p : {a, b, c}) fake.SetPadAxis(p, backend::PAD_AXIS_LEFT_Y, STICK_UP);
    Play(50);
    Frame();
    char marked[160];
    DeviceEntryText(s.markedRow / 2, 0, marked, sizeof(marked));
    EXPECT_EQ(marked[0], '>') << s.plays;
    EXPECT_TRUE(ListRow(s.markedRow, marked)) << s.plays;
  }
  EXPECT_EQ(LiveCount(platform::Live::DEVICE), 1);  // the one in use; the list let go of the rest
}

// F2 with one controller or none: the page says so and play stays as it was.
class F2AloneTest : public DeviceListTest, public ::testing::WithParamInterface<int> {};

TEST_P(F2AloneTest, SaysSoAndChangesNothing) {
  int pads = GetParam();
  if (pads) Add(PAD_A);
  Start();
  Play(50);
  Press(VK_F1);
  IDirectInputDevice8A* before = controllerInput.device;
  Press(VK_F2);
  EXPECT_EQ(controllerInput.device, before);
  EXPECT_EQ(before != nullptr, pads == 1);
  EXPECT_TRUE(RowReads(fake, DEVICE_LIST_TITLE_Y,
                       std::string("Controllers attached: ") + (pads ? "1" : "0") +
                           "   F2: play with the next   F3: force-feedback test   " +
                           (pads ? "F2: this is the only controller" : "F2: no controller attached")));
}

INSTANTIATE_TEST_SUITE_P(Pads, F2AloneTest, ::testing::Values(1, 0));

TEST_F(DeviceListTest, F3PlaysHalfAndFullConstantForceThenASine) {
  Add(PAD_A);
  Start();
  Play(50);
  Press(VK_F1);
  Key(VK_F3);
  Play(100);
  Frame();
  EXPECT_TRUE(RowReads(fake, DEVICE_LIST_FORCE_Y,
                       "F3 force-feedback test: constant force, half magnitude, 500 ms: playing"));
  Play(500);
  Frame();
  EXPECT_TRUE(RowReads(fake, DEVICE_LIST_FORCE_Y,
                       "F3 force-feedback test: constant force, full magnitude, 500 ms: playing"));
  Play(500);
  Frame();
  EXPECT_TRUE(RowReads(fake, DEVICE_LIST_FORCE_Y, "F3 force-feedback test: sine, 100 ms period, 500 ms: playing"));
  Play(600);
  Frame();
  EXPECT_TRUE(RowReads(fake, DEVICE_LIST_FORCE_Y, "F3 force-feedback test: all three played"));

  std::vector<std::string> motors = TakeMotors();
  // Half, full, then the sine's ten half periods taking turns, and off; a
  // constant force may end a poll before the next step starts.
  std::vector<std::string> strong;
  for (const std::string& m : motors)
    if (m != "0/0") strong.push_back(m);
  std::vector<std::string> expected = {"32768/32768", "65535/65535"};
  for (int half = 0; half < 10; ++half) expected.push_back(half % 2 ? "0/65535" : "65535/0");
  EXPECT_EQ(strong, expected);
  ASSERT_FALSE(motors.empty());
  EXPECT_EQ(motors.back(), "0/0");
  EXPECT_EQ(forceTest.effect, nullptr);  // let go once played
}

TEST_F(DeviceListTest, F3OnAControllerWithoutMotorsSaysSo) {
  Add(PAD_B);
  Start();
  Play(50);
  Press(VK_F1);
  Press(VK_F3);
  EXPECT_TRUE(RowReads(fake, DEVICE_LIST_FORCE_Y,
                       "F3 force-feedback test: constant force, half magnitude, 500 ms: no force feedback on this "
                       "controller"));
  EXPECT_EQ(forceTest.autoCenterAnswer, DIERR_UNSUPPORTED);
  EXPECT_TRUE(fake.Rumbles().empty());
}

TEST_F(DeviceListTest, F3TwentyTimesQuicklyReplacesTheTestEachTime) {
  Add(PAD_A);
  Start();
  Play(50);
  Press(VK_F1);
  int objects = LiveCount(platform::Live::COM_OBJECT);
  for (int press = 0; press < 20; ++press) {
    Key(VK_F3);
    Play(20);
  }
  EXPECT_EQ(forceTest.runs, 20);
  EXPECT_EQ(LiveCount(platform::Live::COM_OBJECT), objects + 1);  // the one effect of the last run
  EXPECT_EQ(TakeMotors().back(), "32768/32768");  // each run starts again at half
  Play(1600);
  EXPECT_EQ(forceTest.step, FORCE_DONE);
  EXPECT_EQ(LiveCount(platform::Live::COM_OBJECT), objects);
  EXPECT_EQ(TakeMotors().back(), "0/0");
}

TEST_F(DeviceListTest, UnplugDuringTheTestStopsItAndAfterReplugItPlaysAgain) {
  int a = Add(PAD_A);
  Start();
  Play(50);
  Press(VK_F1);
  Key(VK_F3);
  Play(200);
  fake.SetPadPlugged(a, false);
  Play(800);
  Frame();
  EXPECT_EQ(forceTest.step, FORCE_STOPPED);
  char line[256];
  ForceLineText(line, sizeof(line));
  EXPECT_TRUE(RowReads(fake, DEVICE_LIST_FORCE_Y, line));
  // The half step played until the unplug; the full one could not start.
  EXPECT_NE(std::string(line).find("full magnitude"), std::string::npos) << line;
  EXPECT_NE(std::string(line).find("not acquired"), std::string::npos) << line;
  EXPECT_EQ(forceTest.effect, nullptr);

  fake.SetPadPlugged(a, true);
  Play(100);  // the polls acquire it again
  fake.ClearRumbles();
  Key(VK_F3);
  Play(100);
  EXPECT_EQ(TakeMotors(), (std::vector<std::string>{"32768/32768"}));
  EXPECT_EQ(forceTest.step, FORCE_HALF);
}

}  // namespace
