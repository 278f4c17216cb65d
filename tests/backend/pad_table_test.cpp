// pad_table_test.cpp - which open pad reads which device: identical pads, unplugs, and devices that come back.
#include "backend/common/pad_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/fake/fake_backend.h"

namespace backend {
namespace {

// Three pads of one model and name on the fake back-end: the first at rest,
// the other two held (east button down, left stick up), as another player
// holds them. The game opened the first.
class IdenticalPads : public testing::Test {
 protected:
  int Add(const char* serial, const char* path) {
    PadInfo info;
    std::snprintf(info.name, sizeof info.name, "%s", "Twin Pad");
    info.guid[0] = 7;
    info.isGamepad = true;
    int index = fake_.AddPad(info, PAD_AXIS_COUNT, PAD_BUTTON_COUNT, 0);
    PadIdentity identity;
    std::snprintf(identity.serial, sizeof identity.serial, "%s", serial);
    std::snprintf(identity.path, sizeof identity.path, "%s", path);
    fake_.SetPadIdentity(index, identity);
    return index;
  }
  void Hold(int index) {
    fake_.SetPadButton(index, PAD_BUTTON_EAST, true);
    fake_.SetPadAxis(index, PAD_AXIS_LEFT_Y, -32768);
  }
  // What the id reads: "none" while it reads nothing, else the left stick's
  // value, which the test sets apart per device.
  std::string Reads(int id) {
    PadSample s;
    if (!fake_.PadRead(id, &s)) return "none";
    return std::to_string(s.axes[PAD_AXIS_LEFT_Y]) + (s.buttons[PAD_BUTTON_EAST] ? " east" : "");
  }

  FakeBackend fake_;
};

TEST_F(IdenticalPads, AnUnpluggedPadTakesOnlyItsOwnDeviceBack) {
  struct Id {
    const char* serial;
    const char* path;
  };
  const struct {
    const char* what;
    Id first, second, third, stranger;  // "" where the system cannot tell
    bool strangerArrives;               // a fourth pad of the model is plugged in while the first is out
    bool strangerTaken;                 // ... and is taken for the first
  } cases[] = {
      {"same path", {"", "usb-1.1"}, {"", "usb-1.2"}, {"", "usb-1.3"}, {"", "usb-1.4"}, true, false},
      {"same serial", {"A1", ""}, {"A2", ""}, {"A3", ""}, {"B9", ""}, true, false},
      {"serial before path", {"A1", "usb-1.1"}, {"A2", "usb-1.2"}, {"A3", "usb-1.3"}, {"B9", "usb-1.1"}, true,
       false},
      {"indistinguishable, staying plugged", {"", ""}, {"", ""}, {"", ""}, {"", ""}, false, false},
      {"one serial for all, staying plugged", {"X", ""}, {"X", ""}, {"X", ""}, {"X", ""}, false, false},
      {"indistinguishable, arriving later", {"", ""}, {"", ""}, {"", ""}, {"", ""}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake_ = FakeBackend{};
    int first = Add(c.first.serial, c.first.path);
    Hold(Add(c.second.serial, c.second.path));
    Hold(Add(c.third.serial, c.third.path));
    int id = fake_.PadOpen(first);
    ASSERT_GE(id, 0);
    ASSERT_EQ(Reads(id), "0");

    fake_.SetPadPlugged(first, false);
    for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(Reads(id), "none") << poll;
    if (c.strangerArrives) {
      int stranger = Add(c.stranger.serial, c.stranger.path);
      fake_.SetPadAxis(stranger, PAD_AXIS_LEFT_Y, 444);
      EXPECT_EQ(Reads(id), c.strangerTaken ? "444" : "none");
      if (c.strangerTaken) continue;  // it cannot be told apart: it is the first pad now
    }
    fake_.SetPadPlugged(first, true);
    fake_.SetPadAxis(first, PAD_AXIS_LEFT_Y, 1234);
    EXPECT_EQ(Reads(id), "1234");
  }
}

// Pads another program holds open are never shared either; and the other
// two coming and going while the first is out are arrivals, which the
// first cannot tell from its own.
TEST_F(IdenticalPads, OpenPadsKeepTheirsAndArrivalsAfterTheUnplugCount) {
  int first = Add("", "");
  Hold(Add("", ""));
  Hold(Add("", ""));
  int id = fake_.PadOpen(first);
  int other = fake_.PadOpen(2);
  ASSERT_GE(id, 0);
  ASSERT_NE(other, id);
  fake_.SetPadPlugged(first, false);
  EXPECT_EQ(Reads(id), "none");
  EXPECT_EQ(Reads(other), "-32768 east");
  fake_.SetPadPlugged(1, false);
  EXPECT_EQ(Reads(id), "none");
  fake_.SetPadPlugged(1, true);
  EXPECT_EQ(Reads(id), "-32768 east") << "an identical pad plugged in after the unplug cannot be told apart";
}

// On SDL a serial is known only once the device is open: the table takes an
// arrival first and lets go of it when the serial shows it is another.
TEST(PadTable, ASerialLearnedOnOpeningSendsAStrangerBack) {
  auto device = [](uint32_t instance) {
    PadDevice d;
    d.instance = instance;
    d.guid[0] = 3;
    d.name = "Pad";
    return d;
  };
  PadTable table;
  table.Sync({device(1), device(2)});
  int id = table.Open(1);
  ASSERT_EQ(id, 0);
  table.Learned(1, "S1");
  EXPECT_EQ(table.Open(1), id);
  EXPECT_EQ(table.Reading(id), 1u);

  table.Sync({device(2)});
  EXPECT_EQ(table.Reading(id), 0u);
  table.Sync({device(2), device(3), device(4)});
  EXPECT_EQ(table.Reading(id), 3u) << "the first arrival, until its serial is known";
  table.Learned(3, "S7");
  EXPECT_EQ(table.Reading(id), 4u) << "the next arrival";
  table.Refused(id);  // 4 would not open
  EXPECT_EQ(table.Reading(id), 0u);
  table.Sync({device(2), device(3), device(4), device(5)});
  EXPECT_EQ(table.Reading(id), 5u);
  table.Learned(5, "S1");
  EXPECT_EQ(table.Reading(id), 5u);

  // A closed pad's id reads nothing; its device is free for a new id.
  table.Close(id);
  EXPECT_FALSE(table.IsOpen(id));
  EXPECT_EQ(table.Reading(id), 0u);
  int again = table.Open(5);
  EXPECT_NE(again, id);
  EXPECT_EQ(table.Reading(again), 5u);
  EXPECT_EQ(table.Open(99), -1);
}

// Two pads of the game unplugged: each takes back its own by serial, in
// whatever order they return.
TEST(PadTable, TwoUnpluggedPadsEachTakeTheirOwn) {
  auto device = [](uint32_t instance, const char* serial) {
    PadDevice d;
    d.instance = instance;
    d.name = "Pad";
    d.serial = serial;
    return d;
  };
  PadTable table;
  table.Sync({device(1, "A"), device(2, "B")});
  int a = table.Open(1), b = table.Open(2);
  table.Sync({});
  table.Sync({device(3, "B")});
  EXPECT_EQ(table.Reading(a), 0u);
  EXPECT_EQ(table.Reading(b), 3u);
  table.Sync({device(3, "B"), device(4, "A")});
  EXPECT_EQ(table.Reading(a), 4u);
  EXPECT_EQ(table.Reading(b), 3u);
}

}  // namespace
}  // namespace backend
