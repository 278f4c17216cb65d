// pad_meter_test.cpp - the measurements of the controller page over tables of polls, the clock passed in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controller.h"

namespace {

// Feeds tables of made-up polls and flips to the measuring functions and compares the figures they
// return. History turns a table into PollRecords and stores them through RecordPoll, after which
// each measure looks back from a given time over a given window. Strike timing keeps its own state
// and is driven by poll and flip events in order of time. Since ages are unsigned differences, a
// table can run across the clock's wrap: WRAP + 30 is 14, yet lies 30 ms after WRAP.
constexpr DWORD WRAP = 0xFFFFFFF0u;  // 16 ms before the clock wraps

// One poll of a table: its time, whether it read a sample, one axis value
// standing for the whole sample, and the zones.
struct Poll {
  DWORD time;
  bool read;
  LONG x;
  // The defaults let a row stop after x when zones and buttons do not matter. The order of the
  // fields is part of the tables, because rows are filled by position.
  int32_t leftZone = ZONE_UP;
  int32_t rightZone = ZONE_UP;
  DWORD buttons = 0;
  // DirectInput reports a centered hat with all bits set.
  DWORD pov = 0xFFFFFFFF;
};

// Records go in by order of the table, so rows must run from oldest to newest. An unread poll
// keeps only its time and its flag: any axis or zone given in its row is dropped and the record
// holds zeros, which the measures have to pass over.
PollHistory History(const std::vector<Poll>& polls) {
  PollHistory h{};
  for (const Poll& p : polls) {
    PollRecord r{};
    r.time = p.time;
    r.read = p.read;
    if (p.read) {
      r.axes[0] = p.x;
      r.buttons = p.buttons;
      for (DWORD& pov : r.povs) pov = p.pov;
      r.zones[SIDE_LEFT] = p.leftZone;
      r.zones[SIDE_RIGHT] = p.rightZone;
    }
    RecordPoll(&h, r);
  }
  return h;
}

// Reads every 10 ms from start, each sample x = i (so each one changes).
std::vector<Poll> Steady(DWORD start, int n, bool changing = true) {
  // With changing off each sample is 7, so the polls go on but no sample differs from the one
  // before.
  std::vector<Poll> polls;
  for (int i = 0; i < n; ++i) polls.push_back({start + 10u * static_cast<DWORD>(i), true, changing ? i : 7});
  return polls;
}

// Buttons are packed one bit each, button b into bit b. Buttons 0 and 31 are down, 2 lacks bit 7
// and 32 does not fit, which leaves 0x80000001.
TEST(PadMeter, PollRecordTakesTheAxesPovsFirst32ButtonsAndZones) {
  DIJOYSTATE2 s;
  std::memset(&s, 0, sizeof(s));
  const LONG axes[PAD_AXES] = {1, 2, 3, 4, 5, 6, 7, 8};
  s.lX = 1, s.lY = 2, s.lZ = 3, s.lRx = 4, s.lRy = 5, s.lRz = 6, s.rglSlider[0] = 7, s.rglSlider[1] = 8;
  s.rgdwPOV[0] = 9000;
  s.rgdwPOV[3] = 0xFFFFFFFF;
  s.rgbButtons[0] = 0x80;
  s.rgbButtons[2] = 0x7F;  // bit 7 clear: up
  s.rgbButtons[31] = 0xFF;
  s.rgbButtons[32] = 0x80;  // beyond the 32 kept
  PollRecord r = MakePollRecord(1234, true, s, ZONE_DEAD, ZONE_BOTTOM);
  EXPECT_EQ(r.time, 1234u);
  EXPECT_TRUE(r.read);
  for (int a = 0; a < PAD_AXES; ++a) EXPECT_EQ(r.axes[a], axes[a]) << a;
  EXPECT_EQ(r.povs[0], 9000u);
  EXPECT_EQ(r.povs[3], 0xFFFFFFFFu);
  EXPECT_EQ(r.buttons, 0x80000001u);
  EXPECT_EQ(r.zones[SIDE_LEFT], ZONE_DEAD);
  EXPECT_EQ(r.zones[SIDE_RIGHT], ZONE_BOTTOM);

  // The same filled sample is passed, but a poll marked as unread must not carry its values over,
  // or stale data would look like a fresh reading.
  PollRecord unread = MakePollRecord(99, false, s, ZONE_DEAD, ZONE_BOTTOM);
  EXPECT_EQ(unread.time, 99u);
  EXPECT_FALSE(unread.read);
  EXPECT_EQ(unread.axes[0], 0);
  EXPECT_EQ(unread.buttons, 0u);
}

// With room for 256 polls, 300 are recorded, numbered 0 to 299, and the first 44 are overwritten.
// The newest is number 299 at 2990 ms.
TEST(PadMeter, TheRingKeepsTheNewestAndDropsTheOldest) {
  PollHistory h = History(Steady(0, POLL_HISTORY_SIZE + 44));
  EXPECT_EQ(h.count, POLL_HISTORY_SIZE);
  ASSERT_NE(NewestPoll(h), nullptr);
  EXPECT_EQ(NewestPoll(h)->time, 10u * (POLL_HISTORY_SIZE + 43));
  EXPECT_EQ(NewestPoll(PollHistory{}), nullptr);
  // The oldest kept is poll 44: a window reaching back past it sees 255 changes, not 299.
  EXPECT_EQ(CountSampleChanges(h, NewestPoll(h)->time, 100000), POLL_HISTORY_SIZE - 1);
}

// A change belongs to the time of the newer sample, and that sample must be less than a window
// old. With now at 1500, the sample at 1000 counts although the one it is compared with, at 300,
// is 1200 ms old. With now at 2000, the sample at 1000 is exactly 1000 ms old and does not count.
TEST(PadMeter, SampleChangesCountOnlyNewSamplesInTheWindow) {
  struct Case {
    const char* what;
    std::vector<Poll> polls;
    DWORD now;
    int changes;
  };
  const Case cases[] = {
      {"empty history", {}, 1000, 0},
      {"one sample has nothing to differ from", {{1000, true, 5}}, 1000, 0},
      {"every sample new", Steady(100, 5), 140, 4},
      {"a pad repeating the same sample", Steady(100, 50, false), 590, 0},
      {"back to an earlier value is a change", {{0, true, 1}, {10, true, 1}, {20, true, 2}, {30, true, 1}}, 30, 2},
      {"a poll that read nothing is passed over",
       {{0, true, 1}, {10, false, 0}, {20, true, 1}, {30, false, 0}, {40, true, 2}},
       40,
       1},
      {"only the last second counts; the one before may be older",
       {{0, true, 1}, {300, true, 2}, {1000, true, 3}, {1500, true, 4}},
       1500,
       2},
      {"a poll exactly a window old is out", {{500, true, 1}, {1000, true, 2}, {2000, true, 3}}, 2000, 1},
      {"the clock wraps between polls",
       {{WRAP, true, 1}, {WRAP + 10, true, 2}, {WRAP + 20, true, 3}, {WRAP + 30, true, 4}},
       WRAP + 30,
       3},
      {"a button alone is a change",
       {{0, true, 1}, {10, true, 1, ZONE_UP, ZONE_UP, 0x4}, {20, true, 1, ZONE_UP, ZONE_UP, 0x4}},
       20,
       1},
      {"a hat alone is a change",
       {{0, true, 1}, {10, true, 1, ZONE_UP, ZONE_UP, 0, 18000}, {20, true, 1, ZONE_UP, ZONE_UP, 0, 18000}},
       20,
       1},
      // 125 Hz read every 10 ms sees a new sample at every poll; 50 Hz at every second one.
      {"a pad faster than the polls: one change a poll", Steady(0, 101), 1000, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(CountSampleChanges(History(c.polls), c.now, 1000), c.changes) << c.what;

  std::vector<Poll> slow;  // a 50 Hz pad read every 10 ms repeats each sample once
  // The values run 0, 0, 1, 1 and so on up to a single 50 at 1000 ms, so the value steps 50 times
  // in 101 polls.
  for (int i = 0; i <= 100; ++i) slow.push_back({10u * static_cast<DWORD>(i), true, i / 2});
  EXPECT_EQ(CountSampleChanges(History(slow), 1000, 1000), 50);
}

// An interval counts only when both of its polls lie in the window, unlike a sample change, whose
// earlier sample may be older. With now at 1010, the poll at 0 is out, so the 990 ms gap
// disappears and two intervals of 10 remain. In the jitter row the gaps 10, 10, 11 and 9 sort to
// 9, 10, 10, 11, and the lower middle one is 10.
TEST(PadMeter, PollIntervalsGiveTheMedianAndTheSpread) {
  struct Case {
    const char* what;
    std::vector<Poll> polls;
    DWORD now;
    IntervalStats want;
  };
  const Case cases[] = {
      {"empty history", {}, 0, {0, 0, 0, 0}},
      {"one poll has no interval", {{50, true, 1}}, 50, {0, 0, 0, 0}},
      {"steady 10 ms", Steady(0, 11), 100, {10, 10, 10, 10}},
      {"jitter", {{0, true, 1}, {10, true, 1}, {20, true, 1}, {31, true, 1}, {40, true, 1}}, 40, {4, 10, 9, 11}},
      {"of two middle ones the smaller", {{0, true, 1}, {8, true, 1}, {20, true, 1}}, 20, {2, 8, 8, 12}},
      {"polls that read nothing are polls all the same", {{0, true, 1}, {10, false, 0}, {25, true, 1}}, 25,
       {2, 10, 10, 15}},
      {"an interval reaching out of the window is left out",
       {{0, true, 1}, {990, true, 1}, {1000, true, 1}, {1010, true, 1}},
       1010,
       {2, 10, 10, 10}},
      {"the clock wraps between polls", {{WRAP, true, 1}, {WRAP + 10, true, 1}, {WRAP + 30, true, 1}}, WRAP + 30,
       {2, 10, 10, 20}},
  };
  for (const Case& c : cases) {
    IntervalStats s = PollIntervals(History(c.polls), c.now, 1000);
    EXPECT_EQ(s.count, c.want.count) << c.what;
    EXPECT_EQ(s.median, c.want.median) << c.what;
    EXPECT_EQ(s.least, c.want.least) << c.what;
    EXPECT_EQ(s.most, c.want.most) << c.what;
  }
}

// Only samples that were read and lie in the window widen the range. With now at 2500, the value 0
// from time 0 is 2500 ms old and drops out, leaving 500 to 510.
TEST(PadMeter, AxisRangeCoversTheSamplesReadInTheWindow) {
  struct Case {
    const char* what;
    std::vector<Poll> polls;
    DWORD now;
    ValueRange want;
  };
  const Case cases[] = {
      {"empty history", {}, 5000, {false, 0, 0}},
      {"only polls that read nothing", {{10, false, 0}, {20, false, 0}}, 20, {false, 0, 0}},
      {"a stick at rest", {{0, true, 400}, {10, true, 401}, {20, true, 399}, {30, true, 400}}, 30, {true, 399, 401}},
      {"an unread poll's zero does not count", {{0, true, 400}, {10, false, 0}, {20, true, 402}}, 20,
       {true, 400, 402}},
      {"older than two seconds is forgotten", {{0, true, 0}, {1000, true, 500}, {2500, true, 510}}, 2500,
       {true, 500, 510}},
      {"negative values", {{0, true, -3}, {10, true, -9}}, 10, {true, -9, -3}},
      {"the clock wraps", {{WRAP, true, 7}, {WRAP + 20, true, 2}}, WRAP + 20, {true, 2, 7}},
  };
  for (const Case& c : cases) {
    ValueRange v = AxisRangeSeen(History(c.polls), 0, c.now, 2000);
    EXPECT_EQ(v.seen, c.want.seen) << c.what;
    // The limits mean something only when a sample was seen, so they are not compared otherwise.
    if (v.seen && c.want.seen) {
      EXPECT_EQ(v.least, c.want.least) << c.what;
      EXPECT_EQ(v.most, c.want.most) << c.what;
    }
  }
  // PAD_AXES is one past the last axis index; the answer must be that nothing was seen, even
  // though the history holds a sample.
  EXPECT_FALSE(AxisRangeSeen(History({{0, true, 1}}), PAD_AXES, 0, 2000).seen);  // no such axis
}

// A chatter is a zone left and entered again no more than 50 ms after leaving it. The time runs
// from the first poll in the other zone: out at 10 and back at 60 is 50 ms and counts, back at 61
// does not. On a band edge the five changes from 10 to 50 give 2, so overlapping there-and-back
// runs are not each counted.
TEST(PadMeter, ZoneChatterCountsChangesThatComeBackWithin50ms) {
  const int U = ZONE_UP, D = ZONE_DEAD, C = ZONE_CENTER;
  struct Case {
    const char* what;
    std::vector<Poll> polls;
    DWORD now;
    int left, right;
  };
  const Case cases[] = {
      {"empty history", {}, 100, 0, 0},
      {"a steady zone", {{0, true, 0, U}, {10, true, 0, U}, {20, true, 0, U}}, 20, 0, 0},
      {"into the dead band and back", {{0, true, 0, U}, {10, true, 0, D}, {20, true, 0, D}, {30, true, 0, U}}, 30, 1,
       0},
      {"back after exactly 50 ms", {{0, true, 0, U}, {10, true, 0, D}, {60, true, 0, U}}, 60, 1, 0},
      {"back after 51 ms is a move", {{0, true, 0, U}, {10, true, 0, D}, {61, true, 0, U}}, 61, 0, 0},
      {"through the band to the next zone", {{0, true, 0, U}, {10, true, 0, D}, {20, true, 0, C}}, 20, 0, 0},
      {"resting on a band edge",
       {{0, true, 0, U}, {10, true, 0, D}, {20, true, 0, U}, {30, true, 0, D}, {40, true, 0, U}, {50, true, 0, D}},
       50,
       2,
       0},
      {"each side on its own",
       {{0, true, 0, U, C}, {10, true, 0, U, D}, {20, true, 0, D, C}, {30, true, 0, U, C}},
       30,
       1,
       1},
      {"polls that read nothing are passed over",
       {{0, true, 0, U}, {10, true, 0, D}, {20, false, 0, C}, {30, true, 0, U}},
       30,
       1,
       0},
      {"older than the window is forgotten", {{0, true, 0, U}, {10, true, 0, D}, {20, true, 0, U}, {3000, true, 0, U}},
       3000,
       0,
       0},
      {"the clock wraps", {{WRAP, true, 0, U}, {WRAP + 10, true, 0, D}, {WRAP + 30, true, 0, U}}, WRAP + 30, 1, 0},
  };
  for (const Case& c : cases) {
    PollHistory h = History(c.polls);
    EXPECT_EQ(CountZoneChatter(h, SIDE_LEFT, c.now, 2000, 50), c.left) << c.what;
    EXPECT_EQ(CountZoneChatter(h, SIDE_RIGHT, c.now, 2000, 50), c.right) << c.what;
  }
}

// A measurement starts only at a poll where the button goes from up to down and a strike begins.
// The first later flip that shows the side striking ends it, and a flip that shows it not striking
// discards it. In the row pressed twice, the times are 105 - 100 = 5 and 150 - 120 = 30; the last
// is 30 and the median is the smaller middle one, 5.
TEST(PadMeter, StrikeTimeRunsFromThePressThatStruckToTheFlipThatShowedIt) {
  struct Event {
    // One list holds both kinds of event, since the result depends on how polls and flips
    // interleave. A flip ignores the started field.
    bool poll;  // else a flip
    int side;
    bool down;     // poll: the button; flip: the side shown striking
    bool started;  // poll: a strike began
    DWORD time;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;
    int count;
    DWORD last, median;
  };
  const Case cases[] = {
      {"a press that struck, shown at the next flip",
       {{true, SIDE_LEFT, true, true, 100}, {false, SIDE_LEFT, true, false, 117}},
       1, 17, 17},
      {"only the first flip that shows it counts",
       {{true, SIDE_LEFT, true, true, 100}, {false, SIDE_LEFT, true, false, 117}, {false, SIDE_LEFT, true, false, 134}},
       1, 17, 17},
      {"a press that did not strike", {{true, SIDE_LEFT, true, false, 100}, {false, SIDE_LEFT, false, false, 117}}, 0,
       0, 0},
      {"a held button striking again is no press",
       {{true, SIDE_RIGHT, true, false, 100}, {true, SIDE_RIGHT, true, true, 110}, {false, SIDE_RIGHT, true, false, 117}},
       0, 0, 0},
      {"a strike that ended before any frame showed it is dropped",
       {{true, SIDE_LEFT, true, true, 100}, {false, SIDE_LEFT, false, false, 117}, {false, SIDE_LEFT, true, false, 134}},
       0, 0, 0},
      {"released and pressed again is a new press",
       {{true, SIDE_LEFT, true, true, 100}, {false, SIDE_LEFT, true, false, 105},
        {true, SIDE_LEFT, false, false, 110}, {true, SIDE_LEFT, true, true, 120}, {false, SIDE_LEFT, true, false, 150}},
       2, 30, 5},
      {"the sides are timed apart",
       {{true, SIDE_LEFT, true, true, 100}, {true, SIDE_RIGHT, true, true, 104}, {false, SIDE_RIGHT, true, false, 110},
        {false, SIDE_LEFT, true, false, 112}},
       2, 12, 6},
      {"the clock wraps", {{true, SIDE_LEFT, true, true, WRAP + 8}, {false, SIDE_LEFT, true, false, WRAP + 24}}, 1, 16,
       16},
  };
  for (const Case& c : cases) {
    StrikeTiming t{};
    for (const Event& e : c.events) {
      if (e.poll)
        NoteStrikePoll(&t, e.side, e.down, e.started, e.time);
      else
        NoteStrikeFrame(&t, e.side, e.down, e.time);
    }
    EXPECT_EQ(t.count, c.count) << c.what;
    DWORD last = 0, median = 0;
    EXPECT_EQ(LastStrikeTime(t, &last), c.count > 0) << c.what;
    EXPECT_EQ(MedianStrikeTime(t, &median), c.count > 0) << c.what;
    // With nothing measured both functions return false, and the times are then not compared.
    if (c.count > 0) {
      EXPECT_EQ(last, c.last) << c.what;
      EXPECT_EQ(median, c.median) << c.what;
    }
  }
}

// The 25 strikes overflow the 20 places, so those of 1 to 5 ms are dropped. Of the 20 left, the
// tenth in order is 15.
TEST(PadMeter, StrikeTimesKeepTheLast20) {
  StrikeTiming t{};
  // Strikes taking 1, 2, .. 25 ms: the last 20 are 6..25.
  for (DWORD ms = 1; ms <= 25; ++ms) {
    // Strikes lie a second apart and the button is let go 500 ms after each press, well after its
    // flip. Without that release the next poll would see a held button and start no measurement.
    DWORD at = 1000 * ms;
    NoteStrikePoll(&t, SIDE_LEFT, true, true, at);
    NoteStrikeFrame(&t, SIDE_LEFT, true, at + ms);
    NoteStrikePoll(&t, SIDE_LEFT, false, false, at + 500);
  }
  EXPECT_EQ(t.count, STRIKE_TIMES_SIZE);
  DWORD last = 0, median = 0;
  ASSERT_TRUE(LastStrikeTime(t, &last));
  ASSERT_TRUE(MedianStrikeTime(t, &median));
  EXPECT_EQ(last, 25u);
  EXPECT_EQ(median, 15u);  // of 6..25, the smaller middle one
}

}  // namespace
