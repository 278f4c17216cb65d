// stick_geometry.cpp - reach, roundness, centre at rest and inner dead zone of a stick over the latest polls.
#include "stick_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const double PI = 3.14159265358979323846;

bool InWindow(DWORD time, DWORD now, DWORD windowMs) { return now - time < windowMs; }

// The i-th record kept, oldest first.
const PollRecord& At(const PollHistory& h, int i) {
  return h.records[(h.next - h.count + i + POLL_HISTORY_SIZE) % POLL_HISTORY_SIZE];
}

// Calls f(x, y) with the deflection of every sample of that side read in the window.
template <typename F>
void ForEachDeflection(const PollHistory& history, int side, DWORD now, DWORD windowMs, F f) {
  int xAxis = 0, yAxis = 0;
  LONG xMax = 0, yMax = 0;
  if (!StickAxes(side, &xAxis, &yAxis, &xMax, &yMax)) return;
  for (int i = 0; i < history.count; ++i) {
    const PollRecord& r = At(history, i);
    if (!r.read || !InWindow(r.time, now, windowMs)) continue;
    double x = 0, y = 0;
    StickDeflection(side, r.axes[xAxis], r.axes[yAxis], &x, &y);
    f(r, x, y);
  }
}

// The deflection of the mean rest position (not a whole raw value).
void RestDeflection(const RestCentre& rest, LONG xMax, LONG yMax, double* x, double* y) {
  double halfX = xMax / 2.0, halfY = yMax / 2.0;
  *x = (rest.x - halfX) / halfX;
  *y = (halfY - rest.y) / halfY;
}

}  // namespace

bool StickAxes(int side, int* xAxis, int* yAxis, LONG* xMax, LONG* yMax) {
  if (side != SIDE_LEFT && side != SIDE_RIGHT) return false;
  *xAxis = side == SIDE_LEFT ? 0 : 2;  // X or Z
  *yAxis = side == SIDE_LEFT ? 1 : 5;  // Y or Rz
  *xMax = HORIZONTAL_AXIS_MAX;
  *yMax = VERTICAL_AXIS_MAX;
  return true;
}

bool StickDeflection(int side, LONG rawX, LONG rawY, double* x, double* y) {
  int xAxis = 0, yAxis = 0;
  LONG xMax = 0, yMax = 0;
  if (!StickAxes(side, &xAxis, &yAxis, &xMax, &yMax)) return false;
  double halfX = xMax / 2.0, halfY = yMax / 2.0;
  *x = (rawX - halfX) / halfX;
  *y = (halfY - rawY) / halfY;  // low values are up
  return true;
}

int StickDirection(double x, double y) {
  if (x == 0 && y == 0) return -1;
  double degrees = std::atan2(y, x) * 180.0 / PI;
  if (degrees < 0) degrees += 360.0;
  int d = static_cast<int>(std::floor(degrees / (360.0 / STICK_DIRECTIONS) + 0.5));
  return d % STICK_DIRECTIONS;
}

StickReach MeasureReach(const PollHistory& history, int side, DWORD now, DWORD windowMs) {
  StickReach reach{};
  ForEachDeflection(history, side, now, windowMs, [&](const PollRecord&, double x, double y) {
    double r = std::sqrt(x * x + y * y);
    if (r < STICK_EDGE_MIN) return;
    int d = StickDirection(x, y);
    reach.reached[d] = true;
    reach.reach[d] = std::max(reach.reach[d], r);
  });
  return reach;
}

void MergeReach(StickReach* into, const StickReach& more) {
  for (int d = 0; d < STICK_DIRECTIONS; ++d) {
    if (!more.reached[d]) continue;
    into->reach[d] = into->reached[d] ? std::max(into->reach[d], more.reach[d]) : more.reach[d];
    into->reached[d] = true;
  }
}

Roundness MeasureRoundness(const StickReach& reach) {
  Roundness r{};
  double reachSum = 0, deviationSum = 0;
  for (int d = 0; d < STICK_DIRECTIONS; ++d) {
    if (!reach.reached[d]) continue;
    double deviation = std::fabs(reach.reach[d] - 1.0) * 100.0;
    if (r.reached == 0 || deviation > r.worstDeviation) {
      r.worstDeviation = deviation;
      r.worstDirection = d;
    }
    ++r.reached;
    reachSum += reach.reach[d] * 100.0;
    deviationSum += deviation;
  }
  if (r.reached == 0) return Roundness{};
  r.meanReach = reachSum / r.reached;
  r.meanDeviation = deviationSum / r.reached;
  return r;
}

RestCentre MeasureRest(const PollHistory& history, int side, DWORD now, DWORD windowMs) {
  RestCentre rest{};
  int xAxis = 0, yAxis = 0;
  LONG xMax = 0, yMax = 0;
  if (!StickAxes(side, &xAxis, &yAxis, &xMax, &yMax)) return rest;
  // The stick let go is where most of the samples near the middle are: their
  // median. Those within the rest's tolerance of it are the rest; a slow push
  // through the middle leaves the median where the stick rested.
  // At most one sample a record: no allocation, a frame may ask every time.
  LONG nearX[POLL_HISTORY_SIZE], nearY[POLL_HISTORY_SIZE];
  int nearCount = 0;
  ForEachDeflection(history, side, now, windowMs, [&](const PollRecord& p, double x, double y) {
    if (std::sqrt(x * x + y * y) > STICK_REST_RADIUS) return;
    nearX[nearCount] = p.axes[xAxis];
    nearY[nearCount] = p.axes[yAxis];
    ++nearCount;
  });
  if (nearCount == 0) return rest;
  auto median = [nearCount](const LONG* values) {
    LONG sorted[POLL_HISTORY_SIZE];
    std::copy(values, values + nearCount, sorted);
    std::sort(sorted, sorted + nearCount);
    return sorted[(nearCount - 1) / 2];
  };
  LONG medianX = median(nearX), medianY = median(nearY);
  double toleranceX = STICK_REST_TOLERANCE * xMax / 2.0, toleranceY = STICK_REST_TOLERANCE * yMax / 2.0;
  double sumX = 0, sumY = 0;
  for (int i = 0; i < nearCount; ++i) {
    LONG rawX = nearX[i], rawY = nearY[i];
    if (std::labs(rawX - medianX) > toleranceX || std::labs(rawY - medianY) > toleranceY) continue;
    if (rest.samples == 0) {
      rest.leastX = rest.mostX = rawX;
      rest.leastY = rest.mostY = rawY;
    }
    rest.leastX = std::min(rest.leastX, rawX);
    rest.mostX = std::max(rest.mostX, rawX);
    rest.leastY = std::min(rest.leastY, rawY);
    rest.mostY = std::max(rest.mostY, rawY);
    sumX += rawX;
    sumY += rawY;
    ++rest.samples;
  }
  rest.x = sumX / rest.samples;
  rest.y = sumY / rest.samples;
  double centreX = 0, centreY = 0;
  RestDeflection(rest, xMax, yMax, &centreX, &centreY);
  for (int i = 0; i < nearCount; ++i) {
    if (std::labs(nearX[i] - medianX) > toleranceX || std::labs(nearY[i] - medianY) > toleranceY) continue;
    double x = 0, y = 0;
    StickDeflection(side, nearX[i], nearY[i], &x, &y);
    rest.radius = std::max(rest.radius, std::hypot(x - centreX, y - centreY));
  }
  return rest;
}

bool MeasureInnerDeadZone(const PollHistory& history, int side, const RestCentre& rest, DWORD now, DWORD windowMs,
                          double* deadZone) {
  if (rest.samples == 0) return false;
  int xAxis = 0, yAxis = 0;
  LONG xMax = 0, yMax = 0;
  if (!StickAxes(side, &xAxis, &yAxis, &xMax, &yMax)) return false;
  double centreX = 0, centreY = 0;
  RestDeflection(rest, xMax, yMax, &centreX, &centreY);
  bool found = false;
  double least = 0;
  ForEachDeflection(history, side, now, windowMs, [&](const PollRecord&, double x, double y) {
    double d = std::hypot(x - centreX, y - centreY);
    // A small margin over the rest's own spread, for rounding; a jump out
    // to the edge says nothing of where the pad starts to report.
    if (d <= rest.radius + 1e-9 || d >= STICK_EDGE_MIN) return;
    if (!found || d < least) least = d;
    found = true;
  });
  if (found) *deadZone = least;
  return found;
}
