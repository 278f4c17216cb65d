// pacing_grid_test.cpp - the refresh grid's own rules: how early and how late a frame may go, and the grid after a stall.
#include <gtest/gtest.h>
#include <windows.h>
#include <ddraw.h>

#include <vector>

#include "pacing.h"
#include "platform/ddraw/ddraw_fixture.h"

namespace {

namespace pacing = platform::pacing;

class PacingGridTest : public ::testing::Test {
 protected:
  void SetUp() override { pacing::Reset(); }
  void TearDown() override { pacing::Reset(); }
  // A grid running at this period whose next frame is due at `due`.
  static void RunningGrid(uint64_t period, uint64_t due) {
    pacing::ShowTime(due - period, period);
    pacing::Shown(due - period, period);
  }
};

// How far from its grid point a frame with nothing new goes: drawn at once
// when due within a quarter of a period (at most 4 ms), and put off onto a
// timer due at most two fifths of a period after it.
TEST_F(PacingGridTest, AFrameGoesALittleEarlyOrLateOnlyWithinItsSlack) {
  struct Rate {
    uint64_t period;
    uint64_t early;  // longest a frame is drawn before its grid point
    uint64_t late;   // longest a frame waits past it for a timer
  } rates[] = {
      {16667, 4000, 6666},   // 60 Hz
      {6944, 1736, 2777},    // 144 Hz
      {33333, 4000, 13333},  // 30 Hz
  };
  const uint64_t DUE = 10000000;
  for (const Rate& r : rates) {
    SCOPED_TRACE(r.period);
    pacing::Reset();
    RunningGrid(r.period, DUE);
    EXPECT_EQ(pacing::ShowTime(DUE - r.early, r.period), DUE - r.early);  // at once
    EXPECT_EQ(pacing::ShowTime(DUE - r.early - 1, r.period), DUE);        // waits for its point
    EXPECT_EQ(pacing::IdleUntil(DUE - r.early), 0u);
    EXPECT_EQ(pacing::IdleUntil(DUE - r.early - 1), DUE);
    EXPECT_EQ(pacing::WakeTime(DUE, DUE + r.late), DUE + r.late);  // rides on the timer
    EXPECT_EQ(pacing::WakeTime(DUE, DUE + r.late + 1), DUE);       // too late: a wake-up of its own
    EXPECT_EQ(pacing::WakeTime(DUE, DUE - 1), DUE - 1);            // a timer before it comes first
    // ... unless the back-end lets timers wait up to a period for the frame
    EXPECT_EQ(pacing::WakeTime(DUE, DUE - r.period, r.period), DUE);
    EXPECT_EQ(pacing::WakeTime(DUE, DUE - r.period - 1, r.period), DUE - r.period - 1);
    EXPECT_EQ(pacing::WakeTime(DUE, DUE + r.late, r.period), DUE + r.late);  // and still rides on a later one
    pacing::NoteInput();
    EXPECT_EQ(pacing::WakeTime(DUE - r.period, DUE - r.period + 1), DUE - r.period);  // input is never put off
    EXPECT_EQ(pacing::WakeTime(DUE - r.period, DUE - 2 * r.period, r.period), DUE - r.period);
  }
}

// After the process was stopped, the frame drawn late goes at once, and
// the grid starts again from it: the next waits a whole period, as it
// would have had nothing stopped.
TEST_F(PacingGridTest, AfterAStallTheGridStartsAgainFromTheLateFrame) {
  const uint64_t P = 16667;
  uint64_t now = 1000000;
  for (int i = 0; i < 5; ++i) {
    uint64_t at = pacing::ShowTime(now, P);
    EXPECT_EQ(at, 1000000 + i * P);
    now = at;
    pacing::Shown(now, P);
  }
  struct Stall {
    uint64_t by;    // how long nothing was drawn after a frame
    uint64_t next;  // when the frame after the late one is due, after it
  } stalls[] = {
      {25000, 8334},     // half a period late: the grid keeps its phase
      {33334, 16667},    // a whole period late: the grid starts again
      {1000000, 16667},  // stopped for a second
  };
  for (const Stall& stall : stalls) {
    SCOPED_TRACE(stall.by);
    now += stall.by;
    ASSERT_EQ(pacing::ShowTime(now, P), now);  // late: at once
    pacing::Shown(now, P);
    EXPECT_EQ(pacing::ShowTime(now + 1, P), now + stall.next);
    EXPECT_EQ(pacing::IdleUntil(now + 1), now + stall.next);
    now += stall.next;
    ASSERT_EQ(pacing::ShowTime(now, P), now);
    pacing::Shown(now, P);
  }
}

// The same seen from the game: flips after the process was stopped for a
// second come one a refresh again from the first.
class PacingAfterStallTest : public ddrawtest::DDrawTest {};

TEST_F(PacingAfterStallTest, FlipsAfterTheProcessWasStoppedForASecondComeOneARefresh) {
  for (int i = 0; i < 30; ++i) ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  fake.AdvanceMicros(1000000);
  uint64_t resumed = fake.NowMicros();
  std::vector<uint64_t> shown;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    shown.push_back(fake.LastPresentMicros());
  }
  EXPECT_EQ(shown[0], resumed);  // the late frame goes at once
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i] - shown[i - 1], ddrawtest::PERIOD) << i;
}

}  // namespace
