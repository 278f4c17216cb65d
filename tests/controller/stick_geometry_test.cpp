// stick_geometry_test.cpp - reach, roundness, centre at rest and inner dead zone over tables of polls, the clock passed in.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stick_geometry.h"

namespace {

constexpr DWORD WRAP = 0xFFFFFFF0u;  // 16 ms before the clock wraps
const double PI = 3.14159265358979323846;

// One poll of a table: its time, whether it read a sample, and one stick's raw position.
struct Poll {
  DWORD time;
  bool read;
  LONG x, y;
};

// The polls as the given side's axes; the other stick rests in the middle.
PollHistory History(const std::vector<Poll>& polls, int side = SIDE_LEFT) {
  PollHistory h{};
  for (const Poll& p : polls) {
    PollRecord r{};
    r.time = p.time;
    r.read = p.read;
    if (p.read) {
      r.axes[0] = r.axes[2] = 400;
      r.axes[1] = r.axes[5] = 1000;
      r.axes[side == SIDE_LEFT ? 0 : 2] = p.x;
      r.axes[side == SIDE_LEFT ? 1 : 5] = p.y;
    }
    RecordPoll(&h, r);
  }
  return h;
}

// A raw position at this deflection (x right, y up, fractions of the half-ranges).
Poll At(DWORD time, double x, double y) {
  return {time, true, static_cast<LONG>(std::lround(400 + 400 * x)), static_cast<LONG>(std::lround(1000 - 1000 * y))};
}

// n samples 10 ms apart round a circle of this radius, from..to degrees.
std::vector<Poll> Circle(DWORD start, double radius, int n, double fromDeg = 0, double toDeg = 360) {
  std::vector<Poll> polls;
  for (int i = 0; i < n; ++i) {
    double a = (fromDeg + (toDeg - fromDeg) * i / n) * PI / 180;
    polls.push_back(At(start + 10u * static_cast<DWORD>(i), radius * std::cos(a), radius * std::sin(a)));
  }
  return polls;
}

// A square gate: the stick runs along the ends of both axes, a sample every
// half degree from..to degrees.
std::vector<Poll> Square(DWORD start, double fromDeg, double toDeg) {
  std::vector<Poll> polls;
  DWORD t = start;
  for (double deg = fromDeg; deg < toDeg; deg += 0.5) {
    double a = deg * PI / 180;
    double r = 1 / std::max(std::fabs(std::cos(a)), std::fabs(std::sin(a)));
    polls.push_back(At(t += 10, r * std::cos(a), r * std::sin(a)));
  }
  return polls;
}

// A whole turn round the square, taken in three windows as a running
// measurement takes them (the ring holds 256 polls).
StickReach SquareTurn() {
  StickReach reach{};
  for (int third = 0; third < 3; ++third) {
    std::vector<Poll> polls = Square(0, third * 120.0, third * 120.0 + 120.0);
    MergeReach(&reach, MeasureReach(History(polls), SIDE_LEFT, polls.back().time, 100000));
  }
  return reach;
}

// The square's reach in the direction of bin d: 1 / cos(angle from the
// nearest axis), largest at the edge of the bin's 5 degrees either side
// that is nearest a diagonal.
double SquareReach(int d) {
  double degrees = std::fmod(d * 10.0, 90.0);
  double fromDiagonal = std::max(std::fabs(degrees - 45.0) - 5.0, 0.0);
  return 1.0 / std::cos((45.0 - fromDiagonal) * PI / 180);
}

TEST(StickGeometry, DeflectionAndDirectionFollowTheGamesAxes) {
  double x = 0, y = 0;
  ASSERT_TRUE(StickDeflection(SIDE_LEFT, 800, 0, &x, &y));
  EXPECT_DOUBLE_EQ(x, 1.0);  // right
  EXPECT_DOUBLE_EQ(y, 1.0);  // low vertical values are up
  ASSERT_TRUE(StickDeflection(SIDE_RIGHT, 400, 1500, &x, &y));
  EXPECT_DOUBLE_EQ(x, 0.0);
  EXPECT_DOUBLE_EQ(y, -0.5);
  EXPECT_FALSE(StickDeflection(SIDE_CENTER, 400, 1000, &x, &y));

  struct Case {
    double degrees;
    int direction;
  };
  const Case cases[] = {{0, 0}, {4.9, 0}, {5.1, 1}, {90, 9}, {180, 18}, {270, 27}, {354.9, 35}, {355.1, 0}};
  for (const Case& c : cases) {
    double a = c.degrees * PI / 180;
    EXPECT_EQ(StickDirection(std::cos(a), std::sin(a)), c.direction) << c.degrees;
  }
  EXPECT_EQ(StickDirection(0, 0), -1);
}

TEST(StickGeometry, RoundnessAgainstTheFullRangeCircle) {
  struct Case {
    const char* what;
    std::vector<Poll> polls;
    int reached;
    double meanReach, meanDeviation, worstDeviation;
    double tolerance;  // the raw values are whole numbers
  };
  double squareSum = 0, squareWorst = 0;
  for (int d = 0; d < STICK_DIRECTIONS; ++d) {
    squareSum += (SquareReach(d) - 1) * 100;
    squareWorst = std::max(squareWorst, (SquareReach(d) - 1) * 100);
  }
  const Case cases[] = {
      {"a perfect circle at the full range", Circle(0, 1.0, 180), 36, 100, 0, 0, 0.3},
      {"a circle of 0.9 of the range", Circle(0, 0.9, 180), 36, 90, 10, 10, 0.3},
      {"samples inside half the range are no edge", Circle(0, 0.45, 180), 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    StickReach reach = MeasureReach(History(c.polls), SIDE_LEFT, 3600, 100000);
    Roundness r = MeasureRoundness(reach);
    EXPECT_EQ(r.reached, c.reached) << c.what;
    EXPECT_NEAR(r.meanReach, c.meanReach, c.tolerance) << c.what;
    EXPECT_NEAR(r.meanDeviation, c.meanDeviation, c.tolerance) << c.what;
    EXPECT_NEAR(r.worstDeviation, c.worstDeviation, c.tolerance) << c.what;
  }
  // A square gate: 17.2 % on average, 41.4 % (the square root of 2, less 1) in its corners.
  EXPECT_NEAR(squareSum / STICK_DIRECTIONS, 17.2, 0.05);
  EXPECT_NEAR(squareWorst, 41.4, 0.05);
  Roundness square = MeasureRoundness(SquareTurn());
  EXPECT_EQ(square.reached, 36);
  EXPECT_NEAR(square.meanReach, 100 + squareSum / STICK_DIRECTIONS, 0.3);
  EXPECT_NEAR(square.meanDeviation, squareSum / STICK_DIRECTIONS, 0.3);
  EXPECT_NEAR(square.worstDeviation, squareWorst, 0.3);
  EXPECT_TRUE(square.worstDirection % 9 == 4 || square.worstDirection % 9 == 5) << square.worstDirection;  // a corner
}

TEST(StickGeometry, ADirectionNeverReachedReadsNotReached) {
  // Three quarters of a circle: 0..270 degrees, never down-right.
  StickReach reach = MeasureReach(History(Circle(0, 1.0, 136, 0, 272)), SIDE_LEFT, 2700, 100000);
  for (int d = 0; d < STICK_DIRECTIONS; ++d) {
    bool expect = d <= 27;
    EXPECT_EQ(reach.reached[d], expect) << d;
    if (!expect) {
      EXPECT_EQ(reach.reach[d], 0.0) << d;
    }
  }
  Roundness r = MeasureRoundness(reach);
  EXPECT_EQ(r.reached, 28);
  EXPECT_NEAR(r.meanDeviation, 0, 0.3);  // over the directions reached only, no made-up ones

  // Nothing reached at all: no figures.
  Roundness none = MeasureRoundness(StickReach{});
  EXPECT_EQ(none.reached, 0);
  EXPECT_EQ(none.meanReach, 0.0);
  EXPECT_EQ(none.worstDeviation, 0.0);
}

TEST(StickGeometry, ReachTakesTheWindowTheSideAndReadSamplesOnly) {
  struct Case {
    const char* what;
    std::vector<Poll> polls;
    int side;
    DWORD now;
    int reached;  // directions reached on the left stick
  };
  const Case cases[] = {
      {"no samples", {}, SIDE_LEFT, 1000, 0},
      {"a poll that read nothing is passed over", {{10, false, 800, 1000}}, SIDE_LEFT, 10, 0},
      {"one sample to the right", {At(10, 1, 0)}, SIDE_LEFT, 10, 1},
      {"older than the window is forgotten", {At(10, 1, 0), At(3000, 0, 1)}, SIDE_LEFT, 3000, 1},
      {"the clock wraps", {At(WRAP, 1, 0), At(WRAP + 20, 0, 1), At(WRAP + 40, -1, 0)}, SIDE_LEFT, WRAP + 40, 3},
      {"the right stick's axes are not the left's", {At(10, 1, 0)}, SIDE_RIGHT, 10, 0},
  };
  for (const Case& c : cases) {
    StickReach left = MeasureReach(History(c.polls, c.side), SIDE_LEFT, c.now, 2000);
    EXPECT_EQ(MeasureRoundness(left).reached, c.reached) << c.what;
  }
  StickReach right = MeasureReach(History({At(10, 0, -1)}, SIDE_RIGHT), SIDE_RIGHT, 10, 2000);
  EXPECT_TRUE(right.reached[27]);  // down
  EXPECT_NEAR(right.reach[27], 1.0, 1e-9);
  EXPECT_EQ(MeasureRoundness(MeasureReach(History({At(10, 1, 0)}), SIDE_OUT, 10, 2000)).reached, 0);
}

TEST(StickGeometry, MergedReachKeepsTheLargestSeenAndCountsNothingTwice) {
  StickReach running{};
  StickReach a = MeasureReach(History({At(0, 0.8, 0), At(10, 0, 1)}), SIDE_LEFT, 10, 2000);
  StickReach b = MeasureReach(History({At(0, 1.0, 0), At(10, -0.7, 0)}), SIDE_LEFT, 10, 2000);
  MergeReach(&running, a);
  MergeReach(&running, a);  // the same window taken in again
  MergeReach(&running, b);
  EXPECT_NEAR(running.reach[0], 1.0, 0.003);
  EXPECT_NEAR(running.reach[9], 1.0, 0.003);
  EXPECT_NEAR(running.reach[18], 0.7, 0.003);
  EXPECT_EQ(MeasureRoundness(running).reached, 3);
  // A smaller reach later does not shrink it.
  MergeReach(&running, MeasureReach(History({At(0, 0.6, 0)}), SIDE_LEFT, 0, 2000));
  EXPECT_NEAR(running.reach[0], 1.0, 0.003);
}

TEST(StickGeometry, RestCentreIsTheMeanAndSpreadOfTheSamplesNearTheMiddle) {
  struct Case {
    const char* what;
    std::vector<Poll> polls;
    DWORD now;
    int samples;
    double x, y;
    LONG leastX, mostX, leastY, mostY;
  };
  const Case cases[] = {
      {"no samples", {}, 100, 0, 0, 0, 0, 0, 0, 0},
      {"a stick held at the edge is not at rest", {{0, true, 800, 1000}, {10, true, 0, 1000}}, 10, 0, 0, 0, 0, 0, 0,
       0},
      {"a centred stick", {{0, true, 400, 1000}, {10, true, 400, 1000}}, 10, 2, 400, 1000, 400, 400, 1000, 1000},
      {"jitter round a drifted centre, the edge left out",
       {{0, true, 410, 1030}, {10, true, 412, 1026}, {20, true, 408, 1034}, {30, true, 800, 1000}, {40, true, 410, 1030}},
       40, 4, 410, 1030, 408, 412, 1026, 1034},
      {"a poll that read nothing is passed over", {{0, true, 402, 1000}, {10, false, 0, 0}}, 10, 1, 402, 1000, 402, 402,
       1000, 1000},
      {"older than the window is forgotten", {{0, true, 300, 1000}, {2500, true, 402, 998}}, 2500, 1, 402, 998, 402,
       402, 998, 998},
      {"the clock wraps", {{WRAP, true, 398, 1000}, {WRAP + 20, true, 402, 1000}}, WRAP + 20, 2, 400, 1000, 398, 402,
       1000, 1000},
  };
  for (const Case& c : cases) {
    RestCentre rest = MeasureRest(History(c.polls), SIDE_LEFT, c.now, 2000);
    EXPECT_EQ(rest.samples, c.samples) << c.what;
    if (c.samples == 0) continue;
    EXPECT_NEAR(rest.x, c.x, 1e-9) << c.what;
    EXPECT_NEAR(rest.y, c.y, 1e-9) << c.what;
    EXPECT_EQ(rest.leastX, c.leastX) << c.what;
    EXPECT_EQ(rest.mostX, c.mostX) << c.what;
    EXPECT_EQ(rest.leastY, c.leastY) << c.what;
    EXPECT_EQ(rest.mostY, c.mostY) << c.what;
  }
  // The spread as a deflection: the farthest sample from the mean, 2 of 400 across and 4 of 1000 up.
  RestCentre rest = MeasureRest(History(cases[3].polls), SIDE_LEFT, 40, 2000);
  EXPECT_NEAR(rest.radius, std::hypot(2.0 / 400, 4.0 / 1000), 1e-9);
}

// The polls, then the stick pushed right from x = from to x = to, one unit a poll.
std::vector<Poll> Sweep(std::vector<Poll> polls, LONG from, LONG to) {
  DWORD t = polls.empty() ? 0 : polls.back().time;
  for (LONG x = from; x <= to; ++x) polls.push_back({t += 10, true, x, 1000});
  return polls;
}

TEST(StickGeometry, InnerDeadZoneIsTheSmallestDeflectionBeyondTheRest) {
  struct Case {
    const char* what;
    std::vector<Poll> polls;
    bool found;
    double deadZone;
  };
  const Case cases[] = {
      {"no samples", {}, false, 0},
      {"only the rest: nothing moved beyond it", {{0, true, 400, 1000}, {10, true, 400, 1000}}, false, 0},
      {"no rest to measure from", {{0, true, 800, 1000}, {10, true, 700, 1000}}, false, 0},
      {"from rest straight to the edge", {{0, true, 400, 1000}, {10, true, 400, 1000}, {20, true, 800, 1000}}, false,
       0},
      // A push from rest one unit a poll: the steps within the rest's
      // tolerance (6 of 400) cannot be told from jitter; the first beyond it can.
      {"no dead zone: the first step beyond the rest's tolerance",
       Sweep({{0, true, 400, 1000}, {10, true, 400, 1000}, {20, true, 400, 1000}}, 400, 440),
       true,
       7.0 / 400},
      {"a pad that holds the centre until 10 %",
       {{0, true, 400, 1000}, {10, true, 400, 1000}, {20, true, 440, 1000}, {30, true, 480, 1000}},
       true,
       0.1},
      {"up and down count as well",
       {{0, true, 400, 1000}, {10, true, 400, 950}, {20, true, 400, 900}},
       true,
       0.05},
      {"measured from a drifted rest, beyond its jitter",
       {{0, true, 410, 1000}, {10, true, 411, 1000}, {20, true, 410, 1000}, {30, true, 450, 1000}},
       true,
       (450 - 410.333333333) / 400},
  };
  for (const Case& c : cases) {
    PollHistory h = History(c.polls);
    DWORD now = c.polls.empty() ? 0 : c.polls.back().time;
    RestCentre rest = MeasureRest(h, SIDE_LEFT, now, 2000);
    double deadZone = -1;
    EXPECT_EQ(MeasureInnerDeadZone(h, SIDE_LEFT, rest, now, 2000, &deadZone), c.found) << c.what;
    if (c.found) {
      EXPECT_NEAR(deadZone, c.deadZone, 1e-6) << c.what;
    }
  }
}

}  // namespace
